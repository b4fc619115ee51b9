#include "IxoChatEngine/SurveyManager.h"
#include "harness/EngineTest.h"
#include "harness/LogCapture.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/CourseMessages.h"
#include "platform/serverproxy/GroupChatMessages.h"

#include <QMetaMethod>
#include <QRegularExpression>

#include <future>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

using LifeCycle = EngineTest;

/// \a type as a caller outside the engine's namespace spells it.
QByteArray qualified(const QByteArray &type)
{
    static const QRegularExpression ownName(QStringLiteral("(?<![:\\w])(?!Q[A-Z])([A-Z]\\w*)"));
    return QString::fromLatin1(type).replace(ownName, QStringLiteral("IxoEngine::\\1")).toLatin1();
}

TEST_F(LifeCycle, FacadeHasItsMethodsAndEverySignalCanBeQueued)
{
    const QMetaObject &meta = ChatEngine::staticMetaObject;
    EXPECT_EQ(engine->qt_metacast("IxoEngine::ChatEngine"), engine);
    EXPECT_EQ(meta.methodCount() - meta.methodOffset(), 214);

    int signalForms = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        ++signalForms;
        for (const QByteArray &type : method.parameterTypes()) {
            const int id = QMetaType::type(type);
            EXPECT_NE(id, QMetaType::UnknownType) << type.constData();
            EXPECT_EQ(QMetaType::type(qualified(type)), id) << qualified(type).constData();
        }
    }
    EXPECT_EQ(signalForms, 51);
}

TEST_F(LifeCycle, ServerMessageHandlersCanBeInvokedQueuedByName)
{
    const QMetaObject &meta = *engine->metaObject();
    int handlers = 0;
    for (int i = ChatEngine::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QList<QByteArray> types = method.parameterTypes();
        if (types.size() != 1 || !types.front().startsWith("std::shared_ptr<"))
            continue;
        ++handlers;
        EXPECT_NE(QMetaType::type(types.front()), QMetaType::UnknownType)
            << method.methodSignature().constData();
    }
    EXPECT_EQ(handlers, 21);

    auto text = std::make_shared<ChatInGroup::Response>();
    text->clusterId = group.id();
    text->clusterType = quint16(group.type());
    text->msgId = 4711;
    text->sourceUid = Sandbox::Sandbox::peerUid;
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "onChatInGroup", Qt::QueuedConnection,
                                          Q_ARG(std::shared_ptr<ChatInGroup::Response>, text)));
    settle();
    ChatMsgPtr stored;
    ASSERT_TRUE(engine->getChatMsgByMsgID(group, 4711, stored));
    EXPECT_EQ(stored->talkerUID(), Sandbox::Sandbox::peerUid);
}

TEST_F(LifeCycle, RacingCallersGetOneEngineOnItsOwnThread)
{
    ChatEngine::release();
    ChatEngine::release();

    auto other = std::async(std::launch::async, &ChatEngine::instance);
    engine = ChatEngine::instance();
    EXPECT_EQ(other.get(), engine);
    EXPECT_EQ(engine->thread()->objectName(), "QThread-ChatEngineImpl");
    EXPECT_EQ(engine->getCurrentSelectedTab(), -1);

    SignalLog ready(engine, &ChatEngine::initComplete);
    engine->init();
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(LifeCycle, StartsAndStopsCleanlyUnderTraffic)
{
    const LogCapture log;
    std::atomic_bool isRunning = true;
    auto traffic = std::async(std::launch::async, [&] {
        while (isRunning) {
            ServerProxy::Connection::instance().deliver(GetCourseClassList::Response());
            ServerProxy::Connection::instance().flush();
            Q_EMIT ContactsEngine::instance()->receiveSessions({sampleSession(group, 1)}, true, 0, 0, 1);
            Q_EMIT SurveyManager::instance().unreadCountChanged({});
        }
    });
    for (int round = 0; round < 20; ++round) {
        QList<SessionPtr> wanted{sampleSession(group, 1)};
        engine->requestSessionsLatestChatMsgs(wanted);
        if (round % 2 == 0)
            engine->stopWaitThreadWorker();
        restart();
    }
    isRunning = false;
    traffic.get();

    EXPECT_FALSE(log.contains("fallback to direct callback"));
    EXPECT_EQ(log.qtWarnings(), QStringList());
}

TEST_F(LifeCycle, RelaysTheQuestionnaire)
{
    SignalLog added(engine, &ChatEngine::addSessions);
    SignalLog updated(engine, &ChatEngine::updateSessions);
    SignalLog deleted(engine, &ChatEngine::deleteSessions);
    const Sessions sessions{sampleSession(group, 1)};

    Q_EMIT SurveyManager::instance().showQuestionnaires(sessions, false);
    Q_EMIT SurveyManager::instance().unreadCountChanged(sessions);
    Q_EMIT SurveyManager::instance().hideQuestionnaires(sessions);
    ASSERT_TRUE(deleted.waitFor());
    EXPECT_EQ(added.last(), std::tuple(sessions, false));
    EXPECT_EQ(updated.last(), std::tuple(sessions, true));
}

} // namespace
