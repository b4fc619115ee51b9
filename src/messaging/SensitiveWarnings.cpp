#include "messaging/SensitiveWarnings.h"

#include "IxoChatEngine/ChatEngine.h"
#include "IxoChatEngine/SensitiveChatManager.h"
#include "messaging/MessagePublisher.h"
#include "messaging/ServerMessages.h"
#include "messaging/SpecificMessages.h"
#include "platform/core/CoreEngine.h"
#include "store/DataStore.h"
#include "support/Logging.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace IxoChatEngine {

SensitiveInfo readSensitiveInfo(const ChatMsg &warning)
{
    const QString info = warning.decodeFromExtra(ExtraKey::SensitiveInfo, QString()).toString();
    if (info.isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(info.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {SensitiveInfo::Form::Unreadable};
    const QJsonObject object = document.object();
    if (!object.contains(SensitiveKey::WordInfos))
        return {SensitiveInfo::Form::WithoutWords};
    return {SensitiveInfo::Form::Words, object.value(SensitiveKey::WordInfos).toArray()};
}

bool keepsWarningInPage(const SensitiveInfo &info)
{
    if (info.form == SensitiveInfo::Form::Missing)
        return false;
    if (info.form == SensitiveInfo::Form::WithoutWords) {
        qCInfo(lcMessaging) << "json format error";
        return false;
    }
    return true;
}

SensitiveWarnings::SensitiveWarnings(ChatEngine &engine, DataStore &store, MessagePublisher &publisher,
                                     SpecificMessages &fetch)
    : m_engine(engine),
      m_store(store),
      m_publisher(publisher),
      m_fetch(fetch)
{
}

void SensitiveWarnings::onSensitiveWarningChatInGroup(const SensitiveWarningChatMsgInform &warning)
{
    const ClusterID id = clusterOf(warning);
    uint matchType = 0;
    for (const auto &word : warning.GetWordInfoList()) {
        if (word.level == warnedLevel)
            matchType = word.type;
    }

    const quint64 targetId = warning.GetSensMsgID();
    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    const SessionPtr session = m_store.findSession(id);
    ChatMsgPtr target;
    const bool isStored = m_store.getChatMsgByMsgID(id, targetId, target);
    if (isStored && target->talkerUID() != ownUid)
        applyWarning(target, session, matchType);

    const ChatMsgPtr tip = makeTip(ChatMsgType::SensitiveWarningTip, warning, 0);
    tip->encodeToExtra(ExtraKey::SensitiveMsgId, QVariant::fromValue(targetId));
    m_store.saveChatMsg(tip);

    if (isStored)
        return;
    m_fetch.requestSpecificChatMsgs(id, {targetId}).then(&m_engine, [=, this] {
        if (ChatMsgPtr fetched;
            m_store.getChatMsgByMsgID(id, targetId, fetched) && fetched->talkerUID() != ownUid)
            applyWarning(fetched, session, matchType);
    });
}

void SensitiveWarnings::markSensitive(const ChatMsgPtr &target)
{
    mark(target);
    Q_EMIT m_engine.updateFraudComplaintsTip(target);
}

void SensitiveWarnings::mark(const ChatMsgPtr &target)
{
    target->encodeToExtra(ExtraKey::IsSensitiveMsg, true);
    m_store.updateChatMsgExtra(target->clusterID(), target->localID(), ExtraKey::IsSensitiveMsg, true);
}

void SensitiveWarnings::applyWarning(const ChatMsgPtr &target, const SessionPtr &session, uint matchType)
{
    mark(target);
    if (m_publisher.isOpen(target->clusterID())) {
        Q_EMIT m_engine.capturedSensitiveInfo(target->clusterID(), int(matchType));
        Q_EMIT m_engine.updateFraudComplaintsTip(target);
    } else if (session) {
        SensitiveChatManager::instance().saveSensitiveInfo(session->svrIndex(), target, matchType);
    }
}

} // namespace IxoChatEngine
