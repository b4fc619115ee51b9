/*
 * Feeds a snapshot of two conversations to the engine, reads one of them and restarts the engine
 * to see what was kept. The snapshot is emitted as a signal of the contacts engine, and the chat
 * engine answers with the sessions it added. The restart happens within one sandbox, so the second
 * engine finds the data that the first one stored.
 */
#include "Demo.h"

using namespace IxoEngine;
using namespace Demo;

namespace {

SessionPtr serverSession(const ClusterID &id, quint64 lastMsgID, uint unread)
{
    auto session = std::make_shared<Session>(id);
    session->setMsgType(ChatMsgType::Text);
    session->setMsgID(lastMsgID);
    session->setUnreadCount(unread);
    return session;
}

void showSessions(ChatEngine &engine)
{
    Sessions sessions;
    engine.getSessions(sessions);
    for (const SessionPtr &session : sessions) {
        // The cluster is used without a test for null, so each listed session needs a group known
        // to the contacts, as the two here are.
        const QString name = ContactsEngine::instance()->getClusterInfo(session->clusterID())->name();
        say(QString("  | %1 %2 unread").arg(name, -16).arg(session->unreadCount()));
    }
}

void tellOfSessions(Sandbox::Sandbox &)
{
    const ClusterID algebra = Sandbox::Sandbox::addGroup(501, "Algebra");
    const ClusterID choir = Sandbox::Sandbox::addGroup(502, "School choir");
    ChatEngine *engine = ChatEngine::instance();

    say("After signing in, the server sends a snapshot of the user's conversations.");
    QObject view;
    size_t listed = 0;
    QObject::connect(engine, &ChatEngine::addSessions, &view,
                     [&](const Sessions &added) { listed += added.size(); });
    const Sessions snapshot{serverSession(algebra, 12, 3), serverSession(choir, 40, 5)};
    Q_EMIT ContactsEngine::instance()->receiveSessions(snapshot, true, 1, 0, 1);
    await([&] { return listed == 2; }, "two conversations join the list");
    showSessions(*engine);

    say("The user opens Algebra and reads it to the end.");
    engine->chatWith(algebra, {});
    engine->updateSvrIndex(algebra, 12);
    engine->updateUnreadCount(algebra, 0);
    // The snapshot brought 3 + 5 = 8 unread messages, and reading Algebra took away its 3.
    check(engine->getAllUnreadCount() == 5, "only the choir's 5 messages are still unread");

    say("The engine is shut down and started again.");
    ChatEngine::release();
    // The pointer from before the release must not be used any more, so the instance is fetched
    // anew. The view's connection belonged to the first engine and isn't made again.
    engine = ChatEngine::instance();
    engine->init();
    showSessions(*engine);
    const SessionPtr kept = engine->findSession(algebra);
    check(kept && kept->svrIndex() == 12 && engine->getAllUnreadCount() == 5,
          "the conversations, their counts and the read position were kept");
}

const Chapter sessionsChapter(10, "Conversations and unread counts", tellOfSessions);

} // namespace
