/*
 * Reads the word list that a warning carries, and turns a pushed warning into a stored tip and a
 * mark on the message it names. The page filter decides by the form that readSensitiveInfo()
 * found. The push handler marks a stored message directly; for one not stored it leaves the mark
 * waiting with SensitiveMarks, then asks for the message.
 */
#include "messaging/SensitiveWarnings.h"

#include "messaging/SensitiveMarks.h"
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
    // A value that isn't an array becomes an empty list here, and the form is still Words.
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

SensitiveWarnings::SensitiveWarnings(DataStore &store, SensitiveMarks &marks, SpecificMessages &fetch)
    : m_store(store),
      m_marks(marks),
      m_fetch(fetch)
{
}

void SensitiveWarnings::onSensitiveWarningChatInGroup(const SensitiveWarningChatMsgInform &warning)
{
    const ClusterID id = clusterOf(warning);
    SensitiveMarks::Telling telling{.isPushed = true};
    for (const auto &word : warning.GetWordInfoList()) {
        // The last match at the warned level wins: type 3 and then type 5, both at level 2, give
        // 5. With none at that level the type stays 0.
        if (word.level == warnedLevel)
            telling.matchType = word.type;
    }

    const quint64 targetId = warning.GetSensMsgID();
    const quint64 ownUid = CoreEngine::instance()->getCurrentUid();
    ChatMsgPtr target;
    const bool isStored = m_store.getChatMsgByMsgID(id, targetId, target);
    if (isStored && target->talkerUID() != ownUid)
        m_marks.mark(target, telling);

    // The tip is stored whether or not the message was found, and also when the message is the
    // user's own.
    const ChatMsgPtr tip = makeTip(ChatMsgType::SensitiveWarningTip, warning, 0);
    tip->encodeToExtra(ExtraKey::SensitiveMsgId, QVariant::fromValue(targetId));
    m_store.saveChatMsg(tip);

    if (isStored)
        return;
    // However late the message comes, and by whichever road, it is marked then.
    m_marks.markWhenStored(id, targetId, ownUid, telling);
    // Asked for after the mark is registered, so that an answer that comes at once finds it
    // waiting.
    m_fetch.requestSpecificChatMsgs(id, {targetId});
}

} // namespace IxoChatEngine
