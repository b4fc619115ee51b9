/*
 * Asks the robot service for an answer in two chained requests: the first fetches a session id,
 * the second posts the question's fields with that id added. A failure of either skips what is
 * left of the chain and ends in one log line, so callers learn nothing of the outcome.
 */
#include "messaging/AssistantRobot.h"

#include "async/PromiseChain.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/Logging.h"
#include "transfer/WebReply.h"

namespace IxoChatEngine {

namespace {

using ixo_promise::Promise;
using ixo_promise::PromiseError;

const QLatin1String RobotSessionIdKey("session_id");

Promise<QString> requestRobotSessionPromise(const QPointer<QObject> &context)
{
    // The executor captures by reference, so it has to run before this function returns; the reply
    // handler inside outlives it and copies resolve and reject instead.
    return Promise<QString>([&](const auto &resolve, const auto &reject) {
        const QString url =
            IxoNetworkUtil::buildApiUrl(QStringLiteral("useroperating/robot/getSessionID"), QString());
        IxoNetworkUtil::instance()
            ->post(url, IxoNetworkUtil::RequestParams(QVariantMap()))
            ->run(context, [=](const std::shared_ptr<IxoNetworkResult> &result) {
                // A reply that succeeds but lacks the session id is rejected too, since the second
                // request could not be completed without it.
                const WebReply reply = WebReply::of(*result);
                if (reply.ok() && reply.data.contains(RobotSessionIdKey))
                    resolve(reply.data.value(RobotSessionIdKey).toVariant().toString());
                else
                    reject(PromiseError(QStringLiteral("/robot/getSessionID Error!")));
            });
    });
}

Promise<int> requestRobotAnswerPromise(const QPointer<QObject> &context, const QVariantMap &fields)
{
    // The value 0 only marks success, and the next step ignores it.
    return Promise<int>([&](const auto &resolve, const auto &reject) {
        const QString url =
            IxoNetworkUtil::buildApiUrl(QStringLiteral("useroperating/robot/getAnswer"), QString());
        IxoNetworkUtil::instance()
            ->postMultiPart(url, IxoNetworkUtil::RequestParams(fields))
            ->run(context, [=](const std::shared_ptr<IxoNetworkResult> &result) {
                if (WebReply::of(*result).ok())
                    resolve(0);
                else
                    reject(PromiseError(QStringLiteral("/robot/getAnswer Error!")));
            });
    });
}

} // namespace

void processRebotMessage(QObject *context, quint64 messageId, const QString &question,
                         const QString &questionId)
{
    QVariantMap fields{{QStringLiteral("msg_id"), QString::number(messageId)},
                       {QStringLiteral("question"), question}};
    // An empty questionId leaves the field out altogether rather than sending it blank.
    if (!questionId.isEmpty())
        fields.insert(QStringLiteral("question_id"), questionId);

    // A context that ends first leaves the chain unsettled, and so silent.
    const QPointer<QObject> receiver(context);
    requestRobotSessionPromise(context)
        .then([receiver, fields](const QString &sessionId) mutable {
            // The lambda is mutable because it completes its own copy of the fields.
            fields.insert(RobotSessionIdKey, sessionId);
            return requestRobotAnswerPromise(receiver, fields);
        })
        .then([](int) { qCInfo(lcMessaging) << "Successed!"; })
        .fail([](const PromiseError &error) { qCInfo(lcMessaging) << error.message << error.flag; })
        .finally([] { qCInfo(lcMessaging) << "finally!"; });
}

} // namespace IxoChatEngine
