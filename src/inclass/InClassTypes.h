#pragma once

#include "platform/common/ChatInClassMessage.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "support/Namespaces.h"

#include <QList>
#include <QPair>
#include <QVector>

namespace IxoEngine {
class ChatInClassEngine;
}

namespace IxoChatEngine {

using InClassMessages = QList<ChatInClassMessagePtr>;
using NamedClasses = QList<QPair<ContactsInClassID, QString>>;

inline constexpr ContactsInClassID combinedListId;

/// What the in-class slots return, besides the web proxy's refusals.
namespace InClassResult {
inline constexpr int Refused = -1;
inline constexpr int Done = 0;
inline constexpr int UploadStarted = 1;
} // namespace InClassResult

/// Which parts of a double-teacher class a request goes to. The default suits a single class.
struct InClassAudience
{
    uchar flags = 0;
    QVector<quint64> slaveClassIdVec = {};
};

/// An image on its way, with what its send needs once it is shared. A download has only the message.
struct ImageTransferMsgInfo
{
    bool isLocalClassroom = false;
    bool isInDoubleTeacherClass = false;
    uchar flags = 0;
    QVector<quint64> slaveClassIdVec = {};
    ChatInClassMessagePtr msgPtr;
};

/// The next value of a counter that outlives the engine.
int nextInClassLocalId();
/// Acknowledged: only the server gives an own message its main id.
bool isDelivered(const ChatInClassMessage &msg);

/// The id that names an image message's files.
QString imageIdOf(const ChatInClassMessage &msg);
/// Removes the files of those of \a messages that are images.
void removeImageFiles(const InClassMessages &messages);
void mergeTransferState(ChatInClassMessage &msg, FileTransferStatus status);

} // namespace IxoChatEngine
