#pragma once

#include "platform/common/ChatMsgType.h"
#include "platform/common/ClusterID.h"

#include <QByteArray>

namespace IxoEngine {

/// The body of a message that this version could not decode, kept for a later one.
struct UnknownMsgRecord
{
    /// Which decoder reads the body again.
    enum class Source : quint32 {
        SessionPreview = 0,
        Record = 1,
        Attachment = 2,
    };

    /// Given by the database; grows with every record.
    quint32 id = 0;
    quint64 msgID = 0;
    ChatMsgType msgType = ChatMsgType::Unknown;
    ClusterID clusterId;
    Source source = Source::SessionPreview;
    quint32 command = 0;
    quint32 length = 0;
    /// The body as QDataStream::writeBytes() writes it.
    QByteArray data;
};

} // namespace IxoEngine
