#include "messaging/UnknownMessages.h"

#include "IxoChatEngine/ChatEngine.h"
#include "messaging/MessageDecoder.h"
#include "platform/contacts/ContactsEngine.h"
#include "store/DataStore.h"
#include "store/UnknownMessageManager.h"
#include "support/Logging.h"

#include <QDataStream>

namespace IxoChatEngine {
namespace {

constexpr uint pageSize = 100;

/// The body as QDataStream::writeBytes() keeps it; empty when it is damaged.
QByteArray readKeptBody(const UnknownMsgRecord &record)
{
    QDataStream stream(record.data);
    char *bytes = nullptr;
    uint length = 0;
    stream.readBytes(bytes, length);
    const QByteArray body(bytes, int(length));
    delete[] bytes;
    return body;
}

} // namespace

UnknownMsgRecord makeUnknownRecord(const ChatMsg &msg, ChatMsgType receivedType,
                                   UnknownMsgRecord::Source source, quint32 command, quint32 length,
                                   const char *body)
{
    UnknownMsgRecord record;
    record.msgID = msg.msgID();
    record.msgType = receivedType;
    record.clusterId = msg.clusterID();
    record.source = source;
    record.command = command;
    record.length = length;
    QDataStream stream(&record.data, QIODevice::WriteOnly);
    stream.writeBytes(body, length);
    return record;
}

UnknownMessages::UnknownMessages(ChatEngine &engine, DataStore &store, MessageDecoder &decoder)
    : m_engine(engine),
      m_store(store),
      m_decoder(decoder)
{
}

void UnknownMessages::loadUnknownMsgs()
{
    if (UnknownMessageManager::instance()->isCurrentVersionLoaded())
        return;
    qCInfo(lcMessaging) << "start loadUnknownMsgs";

    uint lastId = 0;
    for (;;) {
        std::vector<UnknownMsgRecord> records;
        m_store.queryUnknownMsgs(records, lastId, pageSize);
        qCInfo(lcMessaging) << "UnknownMsgs Size:" << records.size() << lastId << pageSize;
        if (!records.empty())
            lastId = records.back().id;

        std::vector<uint> done;
        for (const UnknownMsgRecord &record : records) {
            if (retry(record))
                done.push_back(record.id);
        }
        m_store.removeUnknownMsgs(done);

        if (records.size() < pageSize) {
            UnknownMessageManager::instance()->setCurrentVersionLoaded();
            qCInfo(lcMessaging) << "loadUnknownMsgs finished";
            return;
        }
    }
}

bool UnknownMessages::retry(const UnknownMsgRecord &record)
{
    QByteArray body = record.length != 0 ? readKeptBody(record) : QByteArray();
    if (record.source == UnknownMsgRecord::Source::SessionPreview)
        return retryPreview(record, body);

    ChatMsgPtr msg;
    if (!m_store.getChatMsgByMsgID(record.clusterId, record.msgID, msg))
        return false;
    msg->setType(record.msgType);
    if (record.source == UnknownMsgRecord::Source::Record)
        m_decoder.deserializeMsgData(msg->clusterID(), record.command, quint32(body.size()), body.data(),
                                     msg);
    else if (record.source == UnknownMsgRecord::Source::Attachment && ChatMsg::isValidType(msg->type()))
        m_decoder.parseAttachMsgData(msg, quint32(body.size()), body.data());
    if (!msg || !ChatMsg::isValidType(msg->type()))
        return false;
    m_store.saveChatMsg(msg);
    return true;
}

bool UnknownMessages::retryPreview(const UnknownMsgRecord &record, QByteArray &body)
{
    const SessionPtr session = m_store.findSession(record.clusterId);
    if (!session || session->msgID() != record.msgID)
        return true;
    if (record.length == 0)
        return false;
    const SessionPtr resolved = m_store.tryChangeSession(record.clusterId, [&](Session &preview) {
        // The cached session itself, under the store's lock, which keeps its preview from moving on; the
        // contacts engine gets a pointer that owns it, which it may keep.
        if (preview.msgID() != record.msgID || &preview != session.get())
            return false;
        SessionPtr decoded = session;
        ContactsEngine::instance()->decodeSessionMessage(record.command, quint32(body.size()), body.data(),
                                                         decoded, true);
        return preview.msgType() != ChatMsgType::Unknown;
    });
    if (!resolved)
        return false;
    Q_EMIT m_engine.updateSessions({resolved}, true);
    return true;
}

} // namespace IxoChatEngine
