#pragma once

#include "inclass/InClassTypes.h"

#include <QJsonArray>

#include <functional>
#include <optional>

class IxoNetworkResult;
class QObject;

// The web service that keeps a class's history: its request, and the records of its reply.

namespace IxoChatEngine {

class InClassFilter;

struct InClassPageQuery
{
    ContactsInClassID id;
    quint32 startTime = 0;
    /// The main id before which the page ends; 0 asks for the newest page.
    quint32 lastMsgId = 0;
    quint8 count = 0;
    quint8 identity = 1;
};

struct InClassPage
{
    InClassMessages messages;
    /// How many records were commands or were filtered out.
    quint8 delCount = 0;
};

/// Calls \a onReply on the thread of \a context, and not at all once that is gone.
void requestInClassPage(const InClassPageQuery &query, QObject *context,
                        std::function<void(const IxoNetworkResult &)> onReply);

/// The records of a reply, oldest first. Nothing, after a log line, when the request has failed.
std::optional<QJsonArray> inClassRecordsOf(const IxoNetworkResult &result);

/// Whether \a record is a recall, hiding or recovery rather than a message.
bool isInClassCommand(const QJsonValue &record);

/// Turns records into messages, and writes the thumbnails of the images among them.
InClassPage readInClassPage(const QJsonArray &records, const InClassFilter &filter);

} // namespace IxoChatEngine
