// A client on the sandbox: sends three texts and hears them acknowledged, receives a reply, reads the chat
// list and a page of history, and shuts down. It fails when a step doesn't happen within ten seconds, or
// when anything is logged as a warning.
#include <IxoChatEngine/ChatEngine.h>
#include <IxoChatEngine/ChatListDataWorker.h>
#include <platform/contacts/ContactsEngine.h>
#include <platform/core/CoreEngine.h>
#include <sandbox/Sandbox.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

using namespace IxoEngine;

namespace {

constexpr quint64 ben = Sandbox::Sandbox::peerUid;
QtMessageHandler defaultHandler = nullptr;
std::atomic_int warnings = 0;

// The engine tells its progress at info level; this shows only warnings, and counts them.
void showWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    ++warnings;
    defaultHandler(type, context, text);
}

bool check(const char *step, bool holds)
{
    std::cout << (holds ? "ok: " : "FAILED: ") << step << std::endl;
    return holds;
}

// Runs this thread's event loop, which the signals are queued to, until the step has happened.
bool await(const char *step, const std::function<bool()> &happened)
{
    const QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!happened() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return check(step, happened());
}

bool talk(Sandbox::Sandbox &sandbox, const ClusterID &algebra)
{
    ChatEngine *engine = ChatEngine::instance();
    const QObject receiver;                  // lives on this thread, so that its connections are queued
    std::map<quint64, quint64> acknowledged; // server ids by local id
    ChatMsgPtr reply;
    std::optional<uint> pageKey;
    QObject::connect(engine, &ChatEngine::msgSendSuccess, &receiver,
                     [&](const ChatMsgPtr &msg) { acknowledged[msg->localID()] = msg->msgID(); });
    QObject::connect(engine, &ChatEngine::receiveChatMsg, &receiver, [&](const ChatMsgPtr &msg) {
        if (msg->talkerUID() == ben)
            reply = msg;
    });
    QObject::connect(engine, &ChatEngine::responseChatMsgs, &receiver,
                     [&](const ClusterID &, qulonglong, uchar, bool, bool, uint key) { pageKey = key; });

    engine->chatWith(algebra, {});
    std::vector<quint64> localIds;
    for (const QString &text :
         QStringList{QStringLiteral("Hello!"), QStringLiteral("Page 12?"), QStringLiteral("Thanks.")}) {
        quint64 localId = 0;
        engine->sentTextChatMsg(algebra, text, {}, 0, {}, &localId);
        localIds.push_back(localId);
    }
    if (!await("The server acknowledged each of the three texts.", [&] {
            return std::all_of(localIds.begin(), localIds.end(),
                               [&](quint64 localId) { return acknowledged.count(localId) != 0; });
        }))
        return false;

    sandbox.server().say(algebra, ben, QStringLiteral("Yes, page 12."));
    if (!await("Ben's reply appeared in the open chat.", [&] { return reply != nullptr; }))
        return false;

    // The list loads once the contacts are synchronised, which the stand-in is told here.
    ContactsEngine::instance()->completeSync();
    ChatListDataWorker *list = ChatListDataWorker::instance();
    Sessions rows;
    QObject::connect(list, &ChatListDataWorker::dataInitialized, &receiver, [list](int count) {
        list->requestDataRange({0, count});
    });
    QObject::connect(list, &ChatListDataWorker::rangeDataReady, &receiver,
                     [&](const ChatListDataRange &, const Sessions &range) { rows = range; });
    QMetaObject::invokeMethod(list, &ChatListDataWorker::checkSourceDataComplete);
    if (!await("The chat list shows the Algebra chat.",
               [&] { return rows.size() == 1 && rows.front()->clusterID() == algebra; }))
        return false;

    // Up to 20 messages before the first text (isForward true reaches back), without the text itself.
    const uint key = engine->requestChatMsg(algebra, acknowledged[localIds.front()], 20, false, true);
    if (!await("A page of history came.", [&] { return pageKey == key; }))
        return false;
    std::vector<ChatMsgPtr> page;
    engine->queryChatMsgs(algebra, page, 20, 0);
    return check("The chat holds the five messages, oldest first.",
                 page.size() == 5 && page.front()->talkerUID() == ben
                     && page.back()->msgID() == reply->msgID());
}

} // namespace

int main(int argc, char **argv)
{
    defaultHandler = qInstallMessageHandler(showWarnings);
    const QCoreApplication app(argc, argv);

    bool passed = false;
    {
        // The sandbox signs in the user Sandbox::ownUid, names a temporary data folder, plays the chat server
        // in this process and runs the web service on loopback. It must outlive the engines.
        Sandbox::Sandbox sandbox;
        // Without a server, the contacts stand-in knows only the chats that the host enters.
        const ClusterID algebra = Sandbox::Sandbox::addGroup(500, QStringLiteral("Algebra"));
        // The server pushes messages only to a running engine: what was said before is in the history alone.
        sandbox.server().remember(algebra, {ben, QStringLiteral("Welcome to Algebra!")});
        // Without it the list starts with a guidance row.
        CoreEngine::instance()->setSettingValue(QStringLiteral("userGuidance"), true);
        ChatEngine::instance()->init();

        passed = talk(sandbox, algebra);
        ChatListDataWorker::release();
        ChatEngine::release();
    }
    return check("It shut down without a warning.", warnings == 0) && passed ? EXIT_SUCCESS : EXIT_FAILURE;
}
