/*
 * Tells the story of a chat list whose rows move as messages, drafts and unread counts change.
 * Three groups get a message each, a list view loads their rows from the worker, and the steps
 * that follow wait until the expected chat is the front row. The worker answers by signals, so the
 * view is connected before the worker is told to check its data, and the waits run the event loop
 * that brings the answers in.
 */
#include "Demo.h"

#include "IxoChatEngine/ChatListDataWorker.h"
#include "platform/core/CoreEngine.h"
#include "platform/core/ImSignalObject.h"

#include <QDateTime>
#include <QScopeGuard>

using namespace IxoEngine;
using namespace Demo;

namespace {

/// What a list view does: it loads a range once and then patches its rows from the change records.
class ListView : public QObject
{
public:
    explicit ListView(ChatListDataWorker *worker)
    {
        connect(worker, &ChatListDataWorker::dataInitialized, this, [worker](int count) {
            worker->requestDataRange({0, count, false});
        });
        connect(worker, &ChatListDataWorker::rangeDataReady, this,
                [this](const auto &, const Sessions &rows) {
                    m_rows = rows;
                    m_isLoaded = true;
                });
        connect(worker, &ChatListDataWorker::dataChanged, this, &ListView::patch);
    }

    void awaitOnTop(const ClusterID &id, const QString &claim) const
    {
        await([&] { return !m_rows.empty() && m_rows.front()->clusterID() == id; }, claim);
        for (const SessionPtr &row : m_rows) {
            const auto cluster = ContactsEngine::instance()->getClusterInfo(row->clusterID());
            const QString name = cluster ? cluster->name() : QString("Questionnaire");
            say(QString("  | %1 %2 unread").arg(name, -16).arg(row->unreadCount()));
        }
    }

private:
    void patch(const ChatListDataChange &change)
    {
        // Until the range has come the view has no rows that the indexes could refer to, and
        // erasing from the empty list would be undefined. Such a change is dropped.
        if (!m_isLoaded)
            return;
        // The old row goes first, because toIndex is applied to the list without it. Moving the
        // last of three rows to the top has fromIndex 2 and toIndex 0: A, B, C becomes A, B and
        // then C, A, B. With equal indexes the row is replaced where it stands.
        if (change.type != ChatListDataChange::Added)
            m_rows.erase(m_rows.begin() + change.fromIndex);
        if (change.type != ChatListDataChange::Removed)
            m_rows.insert(m_rows.begin() + change.toIndex, change.session);
    }

    Sessions m_rows;
    bool m_isLoaded = false;
};

void tellOfChatList(Sandbox::Sandbox &sandbox)
{
    constexpr quint64 peer = Sandbox::Sandbox::peerUid;
    const ClusterID algebra = Sandbox::Sandbox::addGroup(501, "Algebra");
    const ClusterID choir = Sandbox::Sandbox::addGroup(502, "School choir");
    const ClusterID physics = Sandbox::Sandbox::addGroup(503, "Physics");
    CoreEngine::instance()->setSettingValue("userGuidance", true);
    ContactsEngine::instance()->completeSync();

    const auto minutesAgo = [](int minutes) {
        return qint32(QDateTime::currentSecsSinceEpoch()) - minutes * 60;
    };
    sandbox.server().say(algebra, {.talker = peer, .content = "Page 12, please.", .time = minutesAgo(30)});
    sandbox.server().say(choir, {.talker = peer, .content = "Who has the notes?", .time = minutesAgo(20)});
    sandbox.server().say(physics, {.talker = peer, .content = "Bring a magnet.", .time = minutesAgo(10)});
    await([&] { return ChatEngine::instance()->getUnreadCount(physics) == 1; }, "three chats get a message");

    ChatListDataWorker *worker = ChatListDataWorker::instance();
    // Declared before the view, so the view and its connections are gone when the worker is
    // released. The guard also runs when a failed wait throws out of the chapter.
    const auto releaseWorker = qScopeGuard(&ChatListDataWorker::release);
    ListView view(worker);
    QMetaObject::invokeMethod(worker, &ChatListDataWorker::checkSourceDataComplete);
    view.awaitOnTop(physics, "the list has the newest chat on top");

    sandbox.server().say(algebra, {.talker = peer, .content = "And page 13.", .time = minutesAgo(1)});
    view.awaitOnTop(algebra, "a new message moves Algebra up");

    worker->setDraft(choir, QTextDocumentFragment::fromPlainText("I have th"));
    view.awaitOnTop(choir, "an unsent draft moves the choir up");

    say("The user has read the choir's chat, and double-clicks the chat icon.");
    // The choir stays on top because of its draft but has nothing unread now, so the double-click
    // is expected to pass it over and open Algebra, the row below.
    ChatEngine::instance()->updateUnreadCount(choir, 0);
    ClusterID opened;
    QObject::connect(ImSignalObject::instance(), &ImSignalObject::chatWith, &view,
                     [&](const ClusterID &id) { opened = id; });
    Q_EMIT ImSignalObject::instance()->chatModuleDoubleClicked();
    await([&] { return opened == algebra; }, "the next unread chat, Algebra, opens");
}

const Chapter chatListChapter(50, "The sorted chat list", tellOfChatList);

} // namespace
