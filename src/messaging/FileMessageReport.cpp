/*
 * Sends the ids of a file message, of its cluster and of its share as one multipart POST, along
 * with the current user's uid and client address. The fields are built first, and the answer is
 * then read through WebReply, which also words the line that is logged on failure.
 */
#include "messaging/FileMessageReport.h"

#include "platform/contacts/ContactsEngine.h"
#include "platform/core/CoreEngine.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/Logging.h"
#include "transfer/WebKeys.h"
#include "transfer/WebReply.h"

namespace IxoChatEngine {

void reportFileMessage(QObject *context, const ChatMsg &msg)
{
    const ClusterID id = msg.clusterID();
    const auto partner = ContactsEngine::instance()->getUserInfo(id);
    // Ids travel as decimal strings. One that can't be determined goes out as "0": a content
    // without a share id decodes to the default 0, and a null partner has no uid to give.
    const QVariantMap fields{
        {WebKey::Uid, QString::number(CoreEngine::instance()->getCurrentUid())},
        {QStringLiteral("localIp"), CoreEngine::instance()->clientIpFromLB()},
        {QStringLiteral("clusterID"), QString::number(id.id())},
        {QStringLiteral("clusterType"), QString::number(quint16(id.type()))},
        {QStringLiteral("msgID"), QString::number(msg.msgID())},
        {QStringLiteral("shareId"),
         QString::number(msg.decodeFromContent(ContentKey::ShareId, 0).toULongLong())},
        {QStringLiteral("option"), QString()},
        {QStringLiteral("targetId"), QString::number(partner ? partner->uid() : 0)},
    };

    const QString url =
        IxoNetworkUtil::buildApiUrl(QStringLiteral("api/cloud.api.php?action=uploadFileMsg"), QString());
    IxoNetworkUtil::instance()
        ->postMultiPart(url, IxoNetworkUtil::RequestParams(fields))
        ->run(context, [](const std::shared_ptr<IxoNetworkResult> &result) {
            if (const WebReply reply = WebReply::of(*result); !reply.ok())
                qCInfo(lcMessaging).noquote() << reply.failureLine();
        });
}

} // namespace IxoChatEngine
