/*
 * Drives a real ChatInClassEngine against a sandboxed server and web service, and checks what
 * reaches the wire, the stored lists and the signals. The fixture shortens the engine's intervals
 * before it creates the engine, and on teardown releases it and expects no Qt warnings. A test
 * typically steers the server (silent, delayed, refusing, restored), calls the engine, waits on a
 * SignalLog for the outcome and then settles, so that counts read afterwards are final. Time-outs
 * are provoked by moving the IxoTime offset by an hour or more instead of waiting. Tables of
 * SendRoad entries run the same resend checks over plain texts, double-teacher texts and images.
 */
#include "IxoChatEngine/CallbackRegistry.h"
#include "IxoChatEngine/ChatInClassEngine.h"
#include "harness/LogCapture.h"
#include "harness/Printers.h"
#include "harness/SignalLog.h"
#include "inclass/ChatInClassMessageStore.h"
#include "inclass/InClassAckTracker.h"
#include "inclass/InClassCourseClasses.h"
#include "inclass/InClassOutbox.h"
#include "inclass/InClassTransfers.h"
#include "platform/base/IxoTime.h"
#include "platform/base/WebProxyError.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/InClassMessages.h"
#include "platform/webproxy/FileTransferManager.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "platform/webproxy/FileUploadManager.h"
#include "sandbox/Sandbox.h"
#include "sandbox/chat/LiveClasses.h"
#include "support/Intervals.h"
#include "support/LifetimeGuard.h"

#include <QFile>
#include <QImage>
#include <QMetaMethod>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <climits>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;
using Engine = ChatInClassEngine;
using Messages = QList<ChatInClassMessagePtr>;
using testing::ElementsAre;

namespace {

// The arguments are the class id, a group within the class, the school and the course: lesson.id()
// is 7, lesson.courseId() is 500, and slave classes are looked up with requestSlaveClassList(77,
// 500, 7). Group 0 stands for the whole class; one test below uses group 2 of the same class.
constexpr ContactsInClassID lesson(7, 0, 77, 500);
// Shares school and course with lesson and differs in the class id alone, so what a test finds in
// one list and not in the other is due to the class.
constexpr ContactsInClassID otherLesson(8, 0, 77, 500);
// The two slave classes lie in different schools, 2 and 1, and in different courses. Tests read
// their lists back with an id built from the class id alone, such as ContactsInClassID(21).
constexpr ContactsInClassID north(21, 0, 2, 601);
constexpr ContactsInClassID south(22, 0, 1, 602);
constexpr quint64 student = Sandbox::Sandbox::peerUid;
// In no course cluster that these tests set up, unlike student, so the history filter has somebody
// to leave out.
constexpr quint64 stranger = 3003;
const QLatin1String historyPath = Sandbox::LiveClasses::historyPath;

// Reduces a list to its main ids, so that one ElementsAre(1, 2, 3) checks order, gaps and
// duplicates together.
std::vector<quint32> mainIds(const Messages &messages)
{
    std::vector<quint32> ids;
    for (const auto &msg : messages)
        ids.push_back(msg->mainId());
    return ids;
}

// Lists the methods of one kind that the class itself declares, in moc's order. moc makes an entry
// for each overload and one more for each default argument that a call may leave out, so a slot
// with one default argument appears twice in a row.
QStringList names(const QMetaObject &meta, QMetaMethod::MethodType type)
{
    QStringList found;
    // Starting at methodOffset() leaves out what is inherited, QObject's own signals and slots
    // included.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == type)
            found << meta.method(i).name();
    }
    return found;
}

/// Each name as often as it is given.
QStringList repeated(std::initializer_list<std::pair<const char *, int>> counts)
{
    // Writes a run as one pair: {"sendImageInClass", 6} becomes six equal entries. Compared with
    // names(), the result pins the order of the methods as well as the number of forms of each.
    QStringList found;
    for (const auto &[name, count] : counts) {
        for (int i = 0; i < count; ++i)
            found << name;
    }
    return found;
}

/// Transfers of a test's own, beside the engine's, to which the test hands their end reports itself; the
/// engine's transfers ignore them.
struct OwnTransfers
{
    // The engine is dereferenced here, so it must exist, and it has to stay alive as long as this
    // object, whose parts are built around it.
    explicit OwnTransfers(ChatInClassEngine *engine)
        : guard(engine),
          acks(*engine, store),
          outbox(acks, resending),
          transfers(*engine, guard, outbox, resending)
    {
    }

    // The order of these declarations matters: members are built in it, whatever the initializer
    // list says, and later ones are handed earlier ones. acks gets store, outbox gets acks and
    // resending, and transfers gets guard, outbox and resending. Destruction runs backwards, so
    // transfers goes before what it was given.
    IxoChatEngine::LifetimeGuard guard;
    IxoChatEngine::ChatInClassMessageStore store;
    IxoChatEngine::InClassAckTracker acks;
    IxoChatEngine::ClaimSet resending;
    IxoChatEngine::InClassOutbox outbox;
    IxoChatEngine::InClassTransfers transfers;
};

using AckSequence = Sandbox::LiveClasses::AckSequence;
// The clash test below walks through Echoed and Left by itself, since its expectations differ
// between those two; the test of plain sends and commands goes through all three.
constexpr AckSequence ackSequences[] = {AckSequence::Echoed, AckSequence::Left, AckSequence::Own};

const char *ackSequenceName(AckSequence sequence)
{
    // There is no default case, so a compiler that checks switches can point out an enumerator
    // that lacks a text. The return after the switch serves such a value and ends the function on
    // every path.
    switch (sequence) {
    case AckSequence::Echoed:
        return "a server that echoes the sequence and the tag";
    case AckSequence::Left:
        return "a server that echoes the tag only";
    case AckSequence::Own:
        return "a server that numbers its answers its own way";
    }
    return "";
}

// The transfer state is one number in the message's extra that holds a flag for each kind of
// transfer side by side. An image may thus show UploadComplete, ShareComplete and DownloadComplete
// at once, and a test asks for one flag at a time instead of comparing the number.
bool hasStatus(const ChatInClassMessagePtr &msg, FileTransferStatus status)
{
    return FileTransferStatusOp::hasStatus(msg->decodeFromExtra("transferState").toInt(), status);
}

/// Holds the first thread that logs a line holding a text inside that call, until release() or the end of
/// the hold: a host's log that is slow to write. The fixture's capture still records every line.
class HeldAtLogLine
{
public:
    // Needs to be the one hold alive at the time: the text to look for and the previous handler
    // sit in a state that all instances share. Build it once earlier rounds have settled, or a
    // late line of theirs may use it up.
    explicit HeldAtLogLine(const QString &text) : m_hold(std::make_shared<Hold>(text))
    {
        // The lock covers the installation too. Another thread may enter handle() as soon as the
        // handler is in place; it then waits for the mutex and finds next already set, where it
        // would otherwise read a null pointer and call it.
        const std::lock_guard lock(state().mutex);
        state().hold = m_hold;
        state().next = qInstallMessageHandler(&HeldAtLogLine::handle);
    }
    ~HeldAtLogLine()
    {
        {
            // Taking the hold out of the shared state comes first, so that a line logged from now
            // on passes straight through. The thread that is already stalled keeps its own
            // reference to the hold.
            const std::lock_guard lock(state().mutex);
            state().hold.reset();
        }
        // Frees a thread that is still stalled when a test leaves early. After a test's own
        // release() this adds a permit that no one takes, since isTaken lets a single thread reach
        // the gate.
        release();
        qInstallMessageHandler(state().next);
    }
    Q_DISABLE_COPY_MOVE(HeldAtLogLine)

    /// Whether a thread has come to the line, and is held there.
    [[nodiscard]] bool waitForHeld() { return m_hold->held.tryAcquire(1, 10'000); }
    // May come before a thread reaches the gate: the semaphore keeps the permit, and the thread
    // then passes without stopping.
    void release() { m_hold->gate.release(); }

private:
    // Owned jointly by the HeldAtLogLine, the shared state and the call of handle() that uses it.
    // The semaphores therefore still exist when a stalled thread wakes after the HeldAtLogLine has
    // been destroyed.
    struct Hold
    {
        explicit Hold(QString text) : text(std::move(text)) {}

        const QString text;
        std::atomic_bool isTaken = false;
        // held tells the test that a thread has arrived, and gate keeps that thread waiting. With
        // two semaphores neither side can take the permit meant for the other.
        QSemaphore held;
        QSemaphore gate;
    };

    /// Outlives every hold, since a thread may still be logging when one ends.
    struct State
    {
        std::mutex mutex;
        std::shared_ptr<Hold> hold;
        QtMessageHandler next = nullptr;
    };

    static State &state()
    {
        // A function-local static, because a message handler is a plain function pointer and can't
        // carry an object along.
        static State state;
        return state;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &line)
    {
        std::shared_ptr<Hold> hold;
        QtMessageHandler next = nullptr;
        {
            // Copies both pointers and lets go of the mutex before anything blocks. Waiting at the
            // gate with the mutex held would stall each other thread that logs, and the destructor
            // that has to open the gate.
            const std::lock_guard lock(state().mutex);
            hold = state().hold;
            next = state().next;
        }
        // The order of the conditions counts: exchange() runs once the text has matched, so an
        // unrelated line does not use up the hold. Of several threads with a matching line the
        // first gets false back and stays; the others get true and go on.
        if (hold && line.contains(hold->text) && !hold->isTaken.exchange(true)) {
            // Reported before blocking. The other way round waitForHeld() would wait for a thread
            // that itself waits for the test.
            hold->held.release();
            hold->gate.acquire();
        }
        // Called after the hold, so the line reaches the previous handler once the gate is open,
        // and outside the mutex, so slow handlers don't block one another here.
        next(type, context, line);
    }

    const std::shared_ptr<Hold> m_hold;
};

/// How a message is sent to a class, which copy of it the class's list holds, and how it is resent.
struct SendRoad
{
    // Shown by SCOPED_TRACE, so that a failure inside the loops names the road it happened on.
    const char *name;
    /// What the send logs once the message is stored and shown, before its request or its upload.
    const char *line;
    /// Sends a text, or a picture for an image road.
    std::function<void(const QString &)> send;
    // Reads through stored(), so calling it also makes the class it looks at the one shown class.
    // For the double-teacher road that is the north class, whose copy is a different one from the
    // sender's.
    std::function<ChatInClassMessagePtr()> listed;
    // Hands on the engine's own answer: -1 when the resend is refused, 0 when the message went out
    // at once, 1 when an upload was started first.
    std::function<int(const ChatInClassMessagePtr &)> resend;
    /// The web requests of its transfer: upload, registration and share.
    std::size_t transfers = 0;
};

// Gives each test a fresh sandbox, server and engine. The engine runs on a thread of its own, so a
// test waits or settles before it reads a result that the server's answer brings about.
class InClassEngine : public testing::Test
{
protected:
    InClassEngine()
    {
        // Set before the engine is created, so that whatever it reads on starting has the short
        // values. With sweeps every 5 ms a moved clock shows its time-outs almost at once.
        IxoChatEngine::intervals().sweep = 5ms;
        IxoChatEngine::intervals().holeCheck = 5ms;
        IxoChatEngine::intervals().batchPause = 1ms;
        engine = Engine::instance();
        // The image tests depend on this. A test that replaces the engine and goes on to send
        // images has to call it again for the new one.
        engine->initFileTransfer();
    }

    // The engine is released in the body, while sandbox, server and log still exist, since members
    // are destroyed after it. The warnings are looked at last and so include those of the release.
    // EXPECT is used because GoogleTest does not allow its fatal ASSERT macros in a destructor.
    ~InClassEngine() override
    {
        Engine::release();
        IxoChatEngine::intervals() = {};
        EXPECT_THAT(log.qtWarnings(), testing::IsEmpty());
    }

    // The order matters: flushing the server hands its answers over, and draining then lets the
    // engine's thread work them off. Drained first, the engine could still receive an answer after
    // settle() had returned. Tests call it before they check that something did not happen.
    void settle()
    {
        server.flush();
        drain(engine);
    }

    /// Also makes \a id the one class that is shown.
    Messages stored(const ContactsInClassID &id = lesson)
    {
        // resetSlaveClass() replaces the set of shown classes and fills the list in one call.
        // Passing {} reads the combined list. A test that needs several classes shown has to set
        // them again after a call of this.
        Messages messages;
        engine->resetSlaveClass({id}, messages, -1, -1);
        return messages;
    }

    // Uses the result of resetSlaveClass(), which tells whether the class's history has been
    // fetched to its end, and drops the list. Like stored() it leaves id as the one shown class.
    bool isGetAll(const ContactsInClassID &id = lesson)
    {
        Messages none;
        return engine->resetSlaveClass({id}, none, -1, 0);
    }

    // The send stores its message before it returns, so the last entry of the lesson's list is the
    // new one, answered or not. Since stored() narrows the view to the lesson, a class shown
    // beside it before the call isn't shown any more afterwards.
    ChatInClassMessagePtr sendText(const QString &text)
    {
        engine->sendTextMsgInClass(lesson, now(), text, "Algebra");
        return stored().last();
    }

    // Writes the same file on each call, so a picture deleted by a test is there again after the
    // next call. Its 400 by 400 pixels exceed the thumbnail's size, which makes scaling visible:
    // the thumbnail of it measures 300 by 300.
    QUrl picture()
    {
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = sandbox.folder() + "/sketch.png";
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    /// Waits for the reply to a request for the newest page.
    std::tuple<Messages, uchar> newestPage(const ContactsInClassID &id = lesson)
    {
        // Connected before the request is made, so that a quick reply is not missed. The result
        // pairs the page with the reply's fifth value, the number of messages left out or
        // withdrawn; if no reply comes, both are empty and the caller's size check fails.
        SignalLog replies(engine, &Engine::replyChatInClassMsgList);
        engine->getChatInClassMsgList(id, 0, 0, 20, 1);
        if (!replies.waitFor())
            return {};
        return {std::get<1>(replies.last()), std::get<4>(replies.last())};
    }

    // Read from IxoTime, whose offset the tests move: a message sent at an offset of one hour is
    // stamped an hour ahead, and needs a later offset to time out.
    static uint now() { return uint(IxoTime::getSecsSinceEpoch()); }

    /// Lets the message that \a send stores under the lesson time out unanswered, and returns it: a message
    /// that was never delivered.
    ChatInClassMessagePtr timedOutSend(const std::function<void()> &send)
    {
        // The log must exist before the clock moves, as the sweep may report the time-out within
        // milliseconds.
        SignalLog timeouts(engine, &Engine::msgSendTimeout);
        server.staySilent<ReadableChatInClass>();
        send();
        // Taken while the message still waits. The offset is moved after the send, so the message
        // carries the unmoved time and now looks an hour old.
        const ChatInClassMessagePtr msg = stored().last();
        IxoTime::setOffset(1h);
        const bool isTimedOut = timeouts.waitFor();
        // The clock goes back and the server answers again before settling, so a resend made by
        // the caller starts under normal conditions and does not time out at the next sweep.
        IxoTime::setOffset({});
        server.restore();
        settle();
        // Null when no time-out came, so callers assert on the result before they use it.
        return isTimedOut ? msg : nullptr;
    }

    /// A class, and a double-teacher class whose texts the combined list and the north class keep.
    std::vector<SendRoad> textRoads()
    {
        // Entry 0 stands for the combined list. A class keeps copies of double-teacher texts once
        // its flag is set to true; being in the map is not enough, as the test with classes 21 and
        // 22 shows.
        engine->initSlaveClassIsRequestMsgMap({0, north.id()});
        engine->setSlaveClassIsRequestMsg(0, true);
        engine->setSlaveClassIsRequestMsg(north.id(), true);
        // Copied into the roads along with this, so the roads stay usable after the function has
        // returned, for as long as the fixture lives. An empty list gives null, where last() would
        // need an entry.
        const auto newestOf = [this](const ContactsInClassID &id) {
            const Messages messages = stored(id);
            return messages.isEmpty() ? nullptr : messages.last();
        };
        return {
            {"a class", "send text msg in class",
             [this](const QString &text) { engine->sendTextMsgInClass(lesson, now(), text, "Algebra"); },
             [=] { return newestOf(lesson); },
             [this](const ChatInClassMessagePtr &msg) { return engine->resendChatInClassMsg(msg); }},
            {"a double-teacher class", "send text msg in double teacher velisto",
             [this](const QString &text) {
                 // Made anew for each call: the engine takes the vector by non-const reference and
                 // may change it. An image send, for example, leaves {21} of {0, 21}.
                 QVector<quint64> slaves{0, north.id()};
                 engine->sendTextMsgInDoubleTeacherClass(lesson, now(), text, "Algebra", 1, slaves);
             },
             [=] { return newestOf(ContactsInClassID(north.id())); },
             [this](const ChatInClassMessagePtr &msg) {
                 QVector<quint64> slaves{0, north.id()};
                 return engine->resendMsgInDoubleTeacherClass(msg, slaves);
             }},
        };
    }

    /// An image uploaded, registered and shared before it is sent, and one shared on the cloud disk already.
    std::vector<SendRoad> imageRoads()
    {
        // Both roads ignore the text they are handed and send the same picture. They store it
        // under the lesson, so the newest entry of its list is the message.
        const auto newest = [this] { return stored().last(); };
        return {
            {"a local image", "send image msg in class",
             [this](const QString &) { engine->sendImageInClass(lesson, picture(), 0, noSlaves, ""); },
             newest, [this](const ChatInClassMessagePtr &msg) { return engine->resendLocalFile(msg, 0, {}); },
             3},
            {"a cloud-disk image", "send image msg in class",
             [this](const QString &) {
                 // 55 and 1001 are the share's id and the uid of its owner on the cloud disk; they
                 // end up in the message's content as shareId and shareUid. The file needs no
                 // upload then, which is why this road keeps the default of 0 transfers.
                 engine->sendImageInClass(lesson, picture(), 55, 1001, 0, noSlaves, "");
             },
             newest,
             [this](const ChatInClassMessagePtr &msg) { return engine->resendEmoteMsgInClass(msg, 0, {}); }},
        };
    }

    std::size_t transferRequests()
    {
        namespace Path = Sandbox::WebPath;
        // One local image adds three, one request for each path. Downloads and history pages are
        // not in the sum, so a difference of 0 shows that no upload step was started again.
        return sandbox.web().requests(Path::objectUpload).size()
               + sandbox.web().requests(Path::imUploadFile).size()
               + sandbox.web().requests(Path::imShareFile).size();
    }

    // Declared first and therefore destroyed last, so it also records what the sandbox and the
    // server log on their way down.
    LogCapture log;
    Sandbox::Sandbox sandbox;
    // Bound to a part of sandbox, so it has to be declared after it; classes in turn is built from
    // both.
    Sandbox::Switchboard &server = sandbox.server();
    Sandbox::LiveClasses classes{server, sandbox.web()};
    // Not owned by the fixture. Engine::release() leaves the pointer stale, so each test that
    // releases the engine assigns a new instance before it uses the pointer again.
    Engine *engine = nullptr;
    // A named vector, because the engine's parameter is a non-const reference and takes no
    // temporary.
    QVector<quint64> noSlaves;
};

TEST_F(InClassEngine, ATextIsShownSentAndAcknowledgedInEveryShownClass)
{
    SignalLog shown(engine, &Engine::receiveMsgInClass);
    SignalLog sent(engine, &Engine::msgSendSuccess);
    Messages none;
    // Shows both classes before the text is sent. sendText() narrows the view afterwards, when the
    // message has already been handed to each of them.
    engine->resetSlaveClass({lesson, otherLesson}, none, -1, 0);

    const auto msg = sendText("Hello");

    ASSERT_TRUE(sent.waitFor() && shown.waitFor());
    // The first message of the class gets main id 1 from the server; the signal carries it
    // together with the local id that the engine gave the message.
    EXPECT_EQ(sent.last(), std::tuple(msg, msg->id(), 1u));
    EXPECT_THAT(std::get<0>(shown.last()), ElementsAre(msg));
    EXPECT_EQ(server.requests<ReadableChatInClass>().at(0).option,
              R"({"content":"Hello","courseName":"Algebra","strTalker":"Ada"})");
    EXPECT_THAT(mainIds(stored(otherLesson)), ElementsAre(1));
    // The combined list holds the very object that the lesson's list holds, not a copy that merely
    // looks the same.
    EXPECT_THAT(stored({}), ElementsAre(msg));

    // The last argument keeps the text local: it joins the list as a second entry, while the count
    // of requests stays at 1.
    engine->sendTextMsgInClass(lesson, now(), "Offline", "Algebra", true);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(server.requests<ReadableChatInClass>().size(), 1u);
}

TEST_F(InClassEngine, AResendGetsAFreshTimeOutAndOneEntry)
{
    SignalLog timedOut(engine, &Engine::msgSendTimeout);
    SignalLog sent(engine, &Engine::msgSendSuccess);
    // A refused send is not settled by the refusal: the message keeps waiting and is failed by the
    // time-out. That is what makes the resend possible.
    server.refuse(1);
    const auto msg = sendText("Hello");
    IxoTime::setOffset(1h);
    ASSERT_TRUE(timedOut.waitFor());
    EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Failed);

    // The time-out of a message from the past shows that a sweep has run.
    const auto sweep = [&] {
        // The stale text is stamped with second 1 and is overdue at once. Exactly one more
        // time-out, which is not that of msg, proves that a sweep has run and spared msg. The
        // drain between the two checks brings in further time-outs of the same sweep, if there are
        // any.
        const int before = timedOut.count();
        engine->sendTextMsgInClass(otherLesson, 1, "Stale", "");
        return timedOut.waitFor(before + 1) && (drain(engine), timedOut.count() == before + 1)
               && std::get<0>(timedOut.last()) != msg;
    };
    // The resend stamps the message anew with the moved clock. It was sent at about 0 h, failed at
    // 1 h and counts as new from there, so the sweep at 1 h passes it by, and it takes the offset
    // of 2 h to fail it again.
    EXPECT_EQ(engine->resendChatInClassMsg(msg), 0);
    ASSERT_TRUE(sweep());
    server.restore();
    EXPECT_EQ(engine->resendChatInClassMsg(msg), -1) << "it still waits for its answer";
    IxoTime::setOffset(2h);
    ASSERT_TRUE(waitUntil([&] { return std::get<0>(timedOut.last()) == msg; }));
    EXPECT_EQ(engine->resendChatInClassMsg(msg), 0);
    ASSERT_TRUE(sent.waitFor());

    // The message has its answer by now. Even three hours on, a sweep must not turn it from Sent
    // back to Failed.
    server.staySilent();
    IxoTime::setOffset(3h);
    EXPECT_TRUE(sweep());
    EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Sent);
}

TEST_F(InClassEngine, AResendIsRefusedWhileTheFirstSendIsOnItsWayAndOnceItWasDelivered)
{
    namespace Path = Sandbox::WebPath;
    using Resend = std::function<int(const ChatInClassMessagePtr &)>;
    // Each case starts a send that gets stuck at a chosen point, names the resend to try on it,
    // and knows how to let the first send go on.
    struct Case
    {
        const char *name;
        std::function<ChatInClassMessagePtr()> setOnItsWay;
        Resend resend;
        std::function<void()> letGo;
    };
    // The parameter is captured by copy because it is a reference that ends with this call, while
    // the returned function runs later, in the loop. What is captured by reference belongs to the
    // test and lives longer.
    const auto heldAtTheServer = [&](const std::function<ChatInClassMessagePtr()> &send) {
        return [&, send] {
            server.delay<ReadableChatInClass>();
            return send();
        };
    };
    const auto restoringTheServer = [&] { server.restore(); };
    const auto imageHeldAt = [&](const QString &path) {
        return [&, path] {
            // The silence starts before the send, so the image stops at this step: at objectUpload
            // nothing has been uploaded, at imShareFile upload and registration are done and the
            // share is open.
            sandbox.web().staySilent(path);
            const std::size_t before = sandbox.web().requests(path).size();
            EXPECT_EQ(engine->sendImageInClass(lesson, picture(), 0, noSlaves, ""), 1);
            // Compared with the count before, since earlier cases have left requests for the same
            // path. Returning sooner would test a send that had not yet reached the step named by
            // the case.
            EXPECT_TRUE(waitUntil([&] { return sandbox.web().requests(path).size() == before + 1; }));
            return stored().last();
        };
    };
    const auto restoring = [&](const QString &path) { return [&, path] { sandbox.web().restore(path); }; };
    const auto text = [&] { return sendText("Hello"); };
    const auto cloudDiskImage = [&] {
        EXPECT_EQ(engine->sendImageInClass(lesson, picture(), 55, 1001, 0, noSlaves, ""), 0);
        return stored().last();
    };
    // Outlives the cases whose functions refer to it. The refused resend returns before anything
    // is sent, so its content doesn't show up in a request.
    QVector<quint64> slaves{0, 21};
    const Resend resend = [&](const ChatInClassMessagePtr &msg) { return engine->resendChatInClassMsg(msg); };

    const Case cases[] = {
        {"resendChatInClassMsg", heldAtTheServer(text), resend, restoringTheServer},
        {"resendMsgInDoubleTeacherClass", heldAtTheServer(text),
         [&](const ChatInClassMessagePtr &msg) { return engine->resendMsgInDoubleTeacherClass(msg, slaves); },
         restoringTheServer},
        {"resendEmoteMsgInClass", heldAtTheServer(cloudDiskImage),
         [&](const ChatInClassMessagePtr &msg) { return engine->resendEmoteMsgInClass(msg, 0, {}); },
         restoringTheServer},
        {"resendLocalFile", imageHeldAt(Path::objectUpload),
         [&](const ChatInClassMessagePtr &msg) { return engine->resendLocalFile(msg, 0, {}); },
         restoring(Path::objectUpload)},
        {"resendCloudFile", imageHeldAt(Path::imShareFile),
         [&](const ChatInClassMessagePtr &msg) { return engine->resendCloudFile(msg, 0, {}); },
         restoring(Path::imShareFile)},
        {"resendChatInClassMsg, while the upload runs", imageHeldAt(Path::objectUpload), resend,
         restoring(Path::objectUpload)},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChatInClassMessagePtr msg = c.setOnItsWay();
        // Lets the stuck send get as far as it can, so that the counts read next don't grow
        // through its own doing.
        settle();
        // A refused resend must leave the time alone as well: a fresh stamp would push back the
        // time-out of the send that is still under way.
        const uint time = msg->time();
        const std::size_t requestsSeen = server.requests<ReadableChatInClass>().size();
        const std::size_t transfersSeen = transferRequests();
        SignalLog resent(engine, &Engine::resendMessageInClass);
        SignalLog status(engine, &Engine::updateTransferStatus);
        SignalLog sent(engine, &Engine::msgSendSuccess);

        EXPECT_EQ(c.resend(msg), -1);
        settle();
        EXPECT_EQ(server.requests<ReadableChatInClass>().size(), requestsSeen);
        EXPECT_EQ(transferRequests(), transfersSeen);
        // Neither the signal for a resent message nor a new transfer status may appear, or the
        // view would show a second attempt that doesn't exist.
        EXPECT_EQ(resent.count() + status.count(), 0);
        EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Sending);
        EXPECT_EQ(msg->time(), time);

        // Once the first send has ended the message was delivered, and it never goes again.
        c.letGo();
        // The answer to the first send ends it. For an image held at its upload this covers the
        // remaining steps too: registration, share and the request to the class.
        ASSERT_TRUE(sent.waitFor(1));
        EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Sent);
        settle();
        // Counted again, because the freed send has made requests and status reports of its own.
        // The second refusal is measured against these numbers, not those taken while it was held.
        const std::size_t requestsDelivered = server.requests<ReadableChatInClass>().size();
        const std::size_t transfersDelivered = transferRequests();
        const int toldDelivered = resent.count() + status.count();
        EXPECT_EQ(c.resend(msg), -1);
        settle();
        EXPECT_EQ(server.requests<ReadableChatInClass>().size(), requestsDelivered);
        EXPECT_EQ(transferRequests(), transfersDelivered);
        EXPECT_EQ(resent.count() + status.count(), toldDelivered);
        EXPECT_EQ(sent.count(), 1);
    }
}

/// A message is on its way from its storing until its send ends, whoever resends it: a receiver that hears
/// of it as it is shown, connected directly, or another thread with the copy that the class's list holds.
/// The send is held at its line between the storing and its request, or its image's upload.
TEST_F(InClassEngine, AResendWhileTheSendIsStillBeingMadeIsRefused)
{
    // Differs from the answers a resend gives here (-1, 0 and 1), so a receiver that was never
    // called can't be mistaken for one that was refused.
    constexpr int notYet = INT_MIN;
    int round = 0;
    std::vector<SendRoad> roads = textRoads();
    std::ranges::move(imageRoads(), std::back_inserter(roads));
    for (const SendRoad &road : roads) {
        for (const bool isReceiver : {true, false}) {
            SCOPED_TRACE(road.name);
            SCOPED_TRACE(isReceiver ? "a receiver of the message" : "another thread");
            // Works off what the previous round left, so that its log lines can't take this
            // round's hold and its requests don't enter the counts below.
            settle();
            const QString text = QString("Held %1").arg(++round);
            // The view may be shown an earlier round's message late; this round's has a later local id.
            const auto newestBefore = quint64(engine->getCurMsgIdInClass());
            const std::size_t requestsSeen = server.requests<ReadableChatInClass>().size();
            const std::size_t transfersSeen = transferRequests();
            SignalLog sent(engine, &Engine::msgSendSuccess);
            SignalLog resent(engine, &Engine::resendMessageInClass);
            std::atomic<int> answer = notYet;
            QSemaphore answered;
            QMetaObject::Connection connection;
            if (isReceiver) {
                // A direct connection runs the slot in the thread that emits, within send()
                // itself. The resend is thus tried in the middle of the first send, at the
                // earliest moment at which a host can know of the message.
                connection = QObject::connect(
                    engine, &Engine::receiveMsgInClass, engine,
                    [&](const std::vector<ChatInClassMessagePtr> &batch) {
                        for (const ChatInClassMessagePtr &msg : batch) {
                            if (msg->id() > newestBefore) {
                                answer = road.resend(msg);
                                answered.release();
                            }
                        }
                    },
                    Qt::DirectConnection);
            }

            // Placed after the settling and before the send, so the next matching line is the one
            // of this round.
            HeldAtLogLine held(road.line);
            // The send needs its own thread, since it will stop inside its log call, and the test
            // has to go on meanwhile.
            std::thread sender([&] { road.send(text); });
            // Not an ASSERT: leaving the loop here would destroy a thread that has not been
            // joined, which ends the whole program.
            EXPECT_TRUE(held.waitForHeld());
            if (isReceiver)
                EXPECT_TRUE(answered.tryAcquire(1, 10'000));
            else
                answer = road.resend(road.listed());
            // Up to here the first send has made no request. Opening the gate lets it finish, and
            // the join makes sure that its requests are counted below.
            held.release();
            sender.join();
            // Done after the join, since the slot refers to variables of this round. In the rounds
            // without a receiver the connection is empty, and disconnecting it does nothing.
            QObject::disconnect(connection);

            EXPECT_EQ(answer, -1);
            ASSERT_TRUE(sent.waitFor());
            settle();
            // One request beyond those seen before is the first send's own. A resend let through
            // would have made it two, and an image's transfers six instead of three.
            EXPECT_EQ(server.requests<ReadableChatInClass>().size(), requestsSeen + 1);
            EXPECT_EQ(transferRequests(), transfersSeen + road.transfers);
            EXPECT_EQ(sent.count(), 1);
            EXPECT_EQ(resent.count(), 0);
            EXPECT_EQ(road.listed()->sendStatus(), InClassSendStatus::Sent);
        }
    }
}

/// A send that timed out has ended: the copy that the list holds goes again, and its resend ends once.
TEST_F(InClassEngine, AResendAfterTheTimeOutGoesAndEndsOnce)
{
    for (const SendRoad &road : textRoads()) {
        SCOPED_TRACE(road.name);
        SignalLog timedOut(engine, &Engine::msgSendTimeout);
        SignalLog sent(engine, &Engine::msgSendSuccess);
        server.staySilent<ReadableChatInClass>();
        road.send("Lost");
        // Read while the message waits, so the resend below starts from the same copy that the
        // time-out marked as failed.
        const ChatInClassMessagePtr listed = road.listed();
        IxoTime::setOffset(1h);
        ASSERT_TRUE(timedOut.waitFor());
        IxoTime::setOffset({});
        server.restore();
        // Taken after the lost send, whose request is thus included already. The resend and the
        // stale text further down add the two that are expected at the end.
        const std::size_t requestsSeen = server.requests<ReadableChatInClass>().size();

        EXPECT_EQ(road.resend(listed), 0);
        ASSERT_TRUE(sent.waitFor());
        // Compared by local id, since for the double-teacher road the signal need not carry the
        // same copy that the north class's list holds.
        EXPECT_EQ(std::get<1>(sent.last()), listed->id());
        EXPECT_EQ(listed->sendStatus(), InClassSendStatus::Sent);

        // A sweep long after finds nothing of it waiting; the stale text shows that one has run.
        server.staySilent<ReadableChatInClass>();
        IxoTime::setOffset(2h);
        engine->sendTextMsgInClass(otherLesson, 1, "Stale", "");
        ASSERT_TRUE(timedOut.waitFor(2));
        settle();
        // One time-out belongs to the lost send and one to the stale text. A third would mean that
        // the resend was still waiting although it had been answered.
        EXPECT_EQ(timedOut.count(), 2);
        EXPECT_EQ(sent.count(), 1);
        EXPECT_EQ(server.requests<ReadableChatInClass>().size(), requestsSeen + 2);
        EXPECT_EQ(listed->sendStatus(), InClassSendStatus::Sent);
        server.restore();
        IxoTime::setOffset({});
    }
}

/// A delivered message never goes again, whichever copy of it a host holds: the message itself, a copy that
/// it made while the send awaited its answer, another class's copy of a double-teacher text, or the message
/// after the lists were emptied. A send that timed out was not delivered, and its copy goes.
TEST_F(InClassEngine, ADeliveredMessageIsNeverSentAgain)
{
    // Kept in a named vector for the whole test, because the two references below and the cases
    // point into it.
    const std::vector<SendRoad> roads = textRoads();
    const SendRoad &single = roads.at(0);
    const SendRoad &doubleTeacher = roads.at(1);
    // Makes a separate message object, as a host does that stores messages by value. The
    // acknowledgement changes the engine's copies and not this one, which goes on saying Sending
    // after the delivery.
    const auto snapshot = [](const ChatInClassMessagePtr &msg) {
        return msg ? std::make_shared<ChatInClassMessage>(*msg) : nullptr;
    };
    // The view's copy of the one message on its way, as receiveMsgInClass() shows it.
    std::mutex shownMutex;
    std::vector<ChatInClassMessagePtr> shown;
    // The slot runs in whichever thread emits the signal while the test reads the vector here,
    // hence the mutex on both sides.
    const QMetaObject::Connection showing = QObject::connect(
        engine, &Engine::receiveMsgInClass, engine,
        [&](const std::vector<ChatInClassMessagePtr> &batch) {
            const std::lock_guard lock(shownMutex);
            shown.insert(shown.end(), batch.begin(), batch.end());
        },
        Qt::DirectConnection);
    ChatInClassMessagePtr shownOwn;
    const auto shownSending = [&] {
        shownOwn = nullptr;
        // The message may reach the view after the send has returned, so this polls for it. Those
        // of earlier rounds are delivered by then and no longer say Sending, which leaves the one
        // of this round.
        EXPECT_TRUE(waitUntil([&] {
            const std::lock_guard lock(shownMutex);
            const auto found = std::ranges::find_if(
                shown, [](const auto &msg) { return msg->sendStatus() == InClassSendStatus::Sending; });
            // Kept in a variable outside the function, because the road below has no list to read
            // from: its listed() hands back what was found here, also after the delivery.
            shownOwn = found == shown.end() ? nullptr : *found;
            return shownOwn != nullptr;
        }));
        return shownOwn;
    };
    // Its slave class was never entered as requested, so no list keeps a copy.
    const SendRoad unkept{"a double-teacher class that keeps no copy", "",
                          [this](const QString &text) {
                              // south is missing from the flags that textRoads() sets, so neither
                              // its own list nor the combined one, which class 0 stands for, takes
                              // a copy.
                              QVector<quint64> slaves{south.id()};
                              engine->sendTextMsgInDoubleTeacherClass(lesson, now(), text, "Algebra", 1,
                                                                      slaves);
                          },
                          [&] { return shownOwn; },
                          [this](const ChatInClassMessagePtr &msg) {
                              QVector<quint64> slaves{south.id()};
                              return engine->resendMsgInDoubleTeacherClass(msg, slaves);
                          }};
    // Holds its road by reference, so the roads must be declared before the table. The two flags
    // default to the common case: an answered send and untouched lists.
    const struct
    {
        const char *name;
        const SendRoad &road;
        /// The copy that the host takes while the send awaits its answer.
        std::function<ChatInClassMessagePtr()> held;
        bool isAnswered = true;
        bool emptiesTheLists = false;
    } cases[] = {
        {"the delivered message itself", single, [&] { return single.listed(); }},
        {"a copy made before its acknowledgement", single, [&] { return snapshot(single.listed()); }},
        {"a double-teacher class's copy made before its acknowledgement", doubleTeacher,
         [&] { return snapshot(doubleTeacher.listed()); }},
        {"the combined list's copy of a double-teacher text", doubleTeacher,
         [&] { return snapshot(stored({}).last()); }},
        {"the delivered message once the lists are empty", single, [&] { return single.listed(); }, true,
         true},
        {"a copy made before its acknowledgement, once the lists are empty", single,
         [&] { return snapshot(single.listed()); }, true, true},
        {"the shown copy of a double-teacher text that no class keeps", unkept,
         [&] { return snapshot(shownSending()); }},
        {"a copy of a double-teacher text that timed out", doubleTeacher,
         [&] { return snapshot(doubleTeacher.listed()); }, false},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        SignalLog sent(engine, &Engine::msgSendSuccess);
        SignalLog timeouts(engine, &Engine::msgSendTimeout);
        SignalLog resent(engine, &Engine::resendMessageInClass);
        // A delayed answer comes with restore(), so the copy can be taken first and the delivery
        // follows. A silent server gives no answer to this request even after restore(), and the
        // send ends by its time-out.
        if (c.isAnswered)
            server.delay<ReadableChatInClass>();
        else
            server.staySilent<ReadableChatInClass>();
        c.road.send("Once");
        // Taken before the server answers, in each case. What tells the cases apart is whether
        // this is the engine's object, which changes to Sent, or a snapshot, which does not.
        const ChatInClassMessagePtr held = c.held();
        if (c.isAnswered) {
            server.restore();
            ASSERT_TRUE(sent.waitFor());
        } else {
            IxoTime::setOffset(1h);
            ASSERT_TRUE(timeouts.waitFor());
            IxoTime::setOffset({});
            server.restore();
        }
        if (c.emptiesTheLists)
            engine->clearAllChatInClassMsg(false);
        settle();

        // The refusal can't rest on the status in the copy, which may still be Sending, nor on the
        // lists, which may be empty: the engine has to know the local id as delivered.
        EXPECT_EQ(c.road.resend(held), c.isAnswered ? -1 : 0);
        if (!c.isAnswered) {
            ASSERT_TRUE(sent.waitFor());
        }
        settle();
        // Counts by tag, which is the local id, so requests of earlier rounds don't matter. A
        // delivered message has one request; the one that timed out has its lost first try and its
        // resend.
        EXPECT_EQ(std::ranges::count_if(server.requests<ReadableChatInClass>(),
                                        [&](const auto &request) { return request.tag == held->id(); }),
                  c.isAnswered ? 1 : 2);
        EXPECT_EQ(sent.count(), 1);
        if (c.isAnswered) {
            EXPECT_EQ(resent.count(), 0);
        }
        // After the lists were emptied there is no entry whose status could be read.
        if (!c.emptiesTheLists) {
            EXPECT_EQ(c.road.listed()->sendStatus(), InClassSendStatus::Sent);
        }
    }
    QObject::disconnect(showing);
}

/// A host writes what it heard late: a copy it made before the acknowledgement, or the status that a receiver
/// of the time-out queued, which lands after the resend was delivered. Neither makes any stored copy look
/// unsent, nor lets a resend go.
TEST_F(InClassEngine, AStaleWriteOfTheHostNeverSetsADeliveredMessageBack)
{
    using Write = std::function<void(const ChatInClassMessagePtr &held)>;
    // isResent chooses how the message gets delivered; write is what the host does afterwards with
    // the copy it holds or with the message's local id.
    const struct
    {
        const char *name;
        /// The first send times out, and its resend is delivered.
        bool isResent;
        Write write;
    } cases[] = {
        {"the copy made before the acknowledgement", false,
         [&](const ChatInClassMessagePtr &held) { engine->updateChatInClassMsg(held); }},
        {"the failure queued on hearing of the time-out", true,
         [&](const ChatInClassMessagePtr &held) {
             // The main id 0 says that the writer knows of none. The stored copies must keep the
             // one they have, together with their status.
             engine->updateChatInClassMsgStatus(held->id(), 0, InClassSendStatus::Failed);
         }},
        {"a sent status without a main id", false,
         [&](const ChatInClassMessagePtr &held) {
             engine->updateChatInClassMsgStatus(held->id(), 0, InClassSendStatus::Sent);
         }},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        Messages none;
        // The other lesson keeps a copy of its own.
        engine->resetSlaveClass({lesson, otherLesson}, none, -1, 0);
        SignalLog sent(engine, &Engine::msgSendSuccess);
        ChatInClassMessagePtr held;
        if (c.isResent) {
            // Done in two steps: the first send fails by its time-out, and the resend is answered
            // by the restored server. The late write then reports a failure that was true for the
            // first try alone.
            held = timedOutSend([&] { engine->sendTextMsgInClass(lesson, now(), "Late", "Algebra"); });
            ASSERT_TRUE(held);
            EXPECT_EQ(engine->resendChatInClassMsg(held), 0);
        } else {
            server.delay<ReadableChatInClass>();
            engine->sendTextMsgInClass(lesson, now(), "Once", "Algebra");
            // Copied while the answer is held back, so it says Sending and has no main id from the
            // server yet. Writing it back would undo both if the engine took it as it is.
            held = std::make_shared<ChatInClassMessage>(*stored().last());
            server.restore();
        }
        ASSERT_TRUE(sent.waitFor());
        // The id from the signal is the reference for both lists below: a copy with another id, or
        // with 0, has been overwritten by the stale write.
        const uint mainId = std::get<2>(sent.last());
        settle();

        c.write(held);
        // Each class keeps its own object for the message, so the status, the main id and the
        // refusal are checked for both.
        for (const ContactsInClassID &id : {lesson, otherLesson}) {
            const ChatInClassMessagePtr listed = stored(id).last();
            EXPECT_EQ(listed->sendStatus(), InClassSendStatus::Sent);
            EXPECT_EQ(listed->mainId(), mainId);
            EXPECT_EQ(engine->resendChatInClassMsg(listed), -1);
        }
        EXPECT_EQ(engine->resendChatInClassMsg(held), -1);
        settle();
        EXPECT_EQ(std::ranges::count_if(server.requests<ReadableChatInClass>(),
                                        [&](const auto &request) { return request.tag == held->id(); }),
                  c.isResent ? 2 : 1);
        EXPECT_EQ(sent.count(), 1);
    }
}

/// Another class's copy of an image notes its own download. The acknowledgement gives it the sent image's
/// transfer state kind by kind, and leaves it the path and the name of its own file.
TEST_F(InClassEngine, AnImagesCopyKeepsWhatItNotedOfItsOwnOnceTheImageIsDelivered)
{
    Messages none;
    engine->resetSlaveClass({lesson, otherLesson}, none, -1, 0);
    SignalLog sent(engine, &Engine::msgSendSuccess);
    // The delay holds back the answer to the class message, not the upload, so the copy can be
    // changed before the acknowledgement updates it.
    server.delay<ReadableChatInClass>();
    const QUrl url = picture();
    ASSERT_EQ(engine->sendImageInClass(lesson, url, 0, noSlaves, ""), 1);
    const ChatInClassMessagePtr msg = stored().last();
    const ChatInClassMessagePtr copy = stored(otherLesson).last();
    // Two objects with the same local id: the engine finds the copies of a message by the id, and
    // what is written to one isn't seen in the other.
    ASSERT_NE(copy, msg);
    ASSERT_EQ(copy->id(), msg->id());
    EXPECT_EQ(copy->decodeFromExtra("localPath").toString(), url.toLocalFile());
    // Written as its download's end would write it, before the image goes to the class.
    const QString downloaded = sandbox.folder() + "/downloads/copy.png";
    copy->encodeToExtra("localPath", downloaded);
    copy->encodeToExtra("fileName", "copy.png");
    // Merged into the present state instead of replacing it, as the number also holds the flags of
    // the upload.
    copy->encodeToExtra("transferState", FileTransferStatusOp::mergeTransferStatus(
                                             copy->decodeFromExtra("transferState").toInt(),
                                             FileTransferStatus::DownloadComplete));
    server.restore();
    ASSERT_TRUE(sent.waitFor());
    settle();

    EXPECT_EQ(copy->mainId(), msg->mainId());
    EXPECT_EQ(copy->sendStatus(), InClassSendStatus::Sent);
    EXPECT_EQ(copy->decodeFromExtra("localPath").toString(), downloaded);
    EXPECT_EQ(copy->decodeFromExtra("fileName").toString(), "copy.png");
    // The first two flags can have reached the copy through the acknowledgement alone; the third
    // was its own, and would be lost if the state were copied over as a whole.
    for (const FileTransferStatus status :
         {FileTransferStatus::UploadComplete, FileTransferStatus::ShareComplete,
          FileTransferStatus::DownloadComplete})
        EXPECT_TRUE(hasStatus(copy, status)) << int(status);
    // Within one kind the newer flag takes the place of the older: UploadComplete replaces
    // UploadInProgress.
    EXPECT_FALSE(hasStatus(copy, FileTransferStatus::UploadInProgress));
    EXPECT_EQ(msg->decodeFromExtra("localPath").toString(), url.toLocalFile());
}

/// The picked file of a cloud-disk image is gone by the time its send reads it: the send has failed when it
/// tells of it, so a slot that hears of that, connected directly, may send the image again.
TEST_F(InClassEngine, ASendThatFailsAtOnceMayBeResentByTheSlotThatHearsOfIt)
{
    constexpr int notYet = INT_MIN;
    SignalLog sent(engine, &Engine::msgSendSuccess);
    // Written by the slot in the sender's thread and read here after the join.
    std::atomic<int> again = notYet;
    const QMetaObject::Connection connection = QObject::connect(
        engine, &Engine::updateTransferStatus, engine,
        [&](const ChatInClassMessagePtr &failed) {
            // The check of again stops a second resend from within the first: resending may report
            // a status itself, which calls this slot once more.
            if (again == notYet && failed->sendStatus() == InClassSendStatus::Failed)
                again = engine->resendEmoteMsgInClass(failed, 0, {});
        },
        Qt::DirectConnection);
    const QUrl url = picture();
    int result = notYet;
    {
        // The inner block ends the hold before the results are looked at, which also puts the
        // previous message handler back.
        HeldAtLogLine held("send image msg in class");
        std::thread sender(
            [&] { result = engine->sendImageInClass(lesson, url, 55, 1001, 0, noSlaves, ""); });
        EXPECT_TRUE(held.waitForHeld());
        // Falls exactly between the storing of the message and the reading of the file, as the
        // send stands at its log line.
        EXPECT_TRUE(QFile::remove(url.toLocalFile()));
        held.release();
        sender.join();
    }
    QObject::disconnect(connection);

    EXPECT_EQ(result, -1);
    // The resend goes out although the picked file is gone: it sends the thumbnail, which was made
    // before the file was removed.
    EXPECT_EQ(again, 0);
    ASSERT_TRUE(sent.waitFor());
    // The first try ended before it made a request, so the one that the server has seen is the
    // resend's.
    EXPECT_EQ(server.requests<ReadableChatInClass>().size(), 1u);
}

TEST_F(InClassEngine, TwoResendsAtOnceSendOnce)
{
    // Logs from before the first send, so its time-out is number 1 and round n waits for number n
    // + 1.
    SignalLog timeouts(engine, &Engine::msgSendTimeout);
    const auto msg =
        timedOutSend([&] { engine->sendImageInClass(lesson, picture(), 55, 1001, 0, noSlaves, ""); });
    ASSERT_TRUE(msg);
    // A large thumbnail keeps each resend busy before its request leaves, so that the two overlap in every
    // round.
    QImage noise(1200, 1200, QImage::Format_RGB32);
    // Pixels from a hash compress badly, so the picture stays large as a JPEG and takes time to
    // read. A plain area of the same size would shrink to very little.
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, uint(qHash(x * 7919 + y)));
    }
    // Replaces the thumbnail that the send made, at the path that belongs to the message's image
    // id. That is where the resend reads it from.
    ASSERT_TRUE(
        noise.save(engine->getChatImageThumbnail(msg->decodeFromContent("fileId").toString()), "jpg"));

    constexpr int rounds = 30;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        settle();
        // Each round's send times out, so that the message is never delivered.
        server.staySilent<ReadableChatInClass>();
        const std::size_t before = server.requests<ReadableChatInClass>().size();

        // Releases both threads together. Without it the first could be done before the second had
        // even started, and the round would prove nothing.
        std::barrier start(2);
        std::array<int, 2> results{};
        std::array<std::thread, 2> resenders;
        for (std::size_t i = 0; i < resenders.size(); ++i) {
            resenders[i] = std::thread([&, i] {
                start.arrive_and_wait();
                // Each thread writes its own element, and both are read after the joins, so no
                // lock is needed.
                results[i] = engine->resendEmoteMsgInClass(msg, 0, {});
            });
        }
        for (std::thread &resender : resenders)
            resender.join();

        // Exactly one 0 in the pair: with none the message would be stuck, and with two it would
        // have gone twice. The count of requests below confirms it on the server's side.
        EXPECT_EQ(std::ranges::count(results, 0), 1);
        EXPECT_EQ(server.requests<ReadableChatInClass>().size(), before + 1);
        IxoTime::setOffset(1h);
        // In round 1 this waits for the second time-out, the first being that of the original
        // send. It ends the round's resend, so that the next round may send the same message
        // again.
        ASSERT_TRUE(timeouts.waitFor(round + 1));
        IxoTime::setOffset({});
        server.restore();
    }
}

/// The request's write returns only once the end of its send has been told, as a slow transport's may: a
/// resend made on hearing of a time-out must not find the first resend still holding the message, and one
/// made on hearing of the delivery is refused for that alone.
TEST_F(InClassEngine, AResendMadeOnHearingTheEndGoesOutWhileTheFirstWriteHasNotReturned)
{
    using Slot = std::function<void(ChatInClassMessagePtr)>;
    // The cases differ in the signal that tells of the end, and so in whether the message may go
    // again: after a delivery it may not (-1), after a time-out it may (0).
    const struct
    {
        const char *name;
        /// What the server does with the first request, and what brings its end while the write lingers.
        std::function<void()> order;
        std::function<void()> meanwhile;
        // Turns the case's signal into a call with the message alone, since the two signals have
        // different parameters, and returns the connection so that it can be cut after the round.
        std::function<QMetaObject::Connection(Slot)> hear;
        /// What the resend made on hearing of the end answers.
        int again;
    } cases[] = {
        {"msgSendSuccess", [] {}, [] {},
         [&](Slot slot) {
             return QObject::connect(
                 engine, &Engine::msgSendSuccess, engine,
                 [slot](const ChatInClassMessagePtr &msg, qulonglong, uint) { slot(msg); },
                 Qt::DirectConnection);
         },
         -1},
        {"msgSendTimeout", [&] { server.staySilent<ReadableChatInClass>(); }, [] { IxoTime::setOffset(1h); },
         [&](Slot slot) {
             return QObject::connect(
                 engine, &Engine::msgSendTimeout, engine,
                 [slot](const ChatInClassMessagePtr &msg, qulonglong) { slot(msg); }, Qt::DirectConnection);
         },
         0},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IxoTime::setOffset({});
        // Starts each round with a message that was never delivered, as the resend under test
        // would be refused otherwise.
        const auto msg = timedOutSend([&] { sendText("Hello"); });
        ASSERT_TRUE(msg);

        std::optional<int> again;
        QSemaphore heard;
        const QMetaObject::Connection connection = c.hear([&](ChatInClassMessagePtr ended) {
            // Reacts once and to this message alone. The resend below may time out and bring the
            // slot here again, and without the check that would start yet another.
            if (again || ended != msg)
                return;
            again = engine->resendChatInClassMsg(ended);
            heard.release();
        });
        // Runs inside the write of the next request: it brings the end about and then waits until
        // the slot has made its resend. The first resend is thus still on the stack when the
        // second is tried.
        server.lingerOnce<ReadableChatInClass>([&] {
            c.meanwhile();
            // Bounded only so that a fault can't hang the run.
            heard.tryAcquire(1, 10'000);
        });
        c.order();
        const std::size_t before = server.requests<ReadableChatInClass>().size();

        // Returns once the lingering write has ended, which is after the slot has answered. The
        // value of again can therefore be compared right away.
        EXPECT_EQ(engine->resendChatInClassMsg(msg), 0);
        QObject::disconnect(connection);
        EXPECT_EQ(again, c.again);
        // After the time-out two requests are seen, the first resend and the one made from the
        // slot. After the delivery it stays at the first.
        EXPECT_EQ(server.requests<ReadableChatInClass>().size(), before + (c.again == 0 ? 2 : 1));
        server.restore();
        IxoTime::setOffset({});
        settle();
    }
}

/// The slot, connected directly, runs where the failure is told: inside the resend that failed, or in the
/// report of an upload that could not start.
TEST_F(InClassEngine, AResendMadeOnHearingThatTheFirstFailedGoesOut)
{
    using Resend = std::function<int(const ChatInClassMessagePtr &)>;
    const auto imageIdOf = [](const ChatInClassMessagePtr &msg) {
        return msg->decodeFromContent("fileId").toString();
    };
    // Both resends lack a file, but they fail at different points. resendLocalFile() answers 1,
    // because an upload counts as started and its failure comes in a later report;
    // resendEmoteMsgInClass() reads the thumbnail itself and answers -1 at once.
    const struct
    {
        const char *name;
        Resend resend;
        /// Takes away what the resend needs, or puts it back.
        std::function<void(const ChatInClassMessagePtr &, bool)> file;
        /// What the resend without it answers, and the one made on hearing of the failure.
        int refused;
        int accepted;
    } cases[] = {
        {"resendLocalFile without its image file",
         [&](const ChatInClassMessagePtr &msg) { return engine->resendLocalFile(msg, 0, {}); },
         [&](const ChatInClassMessagePtr &msg, bool present) {
             // For a cloud-disk image the engine keeps a thumbnail and no image file, so this path
             // is empty to begin with. QFile::copy() needs that, since it does not overwrite.
             const QString path = engine->getChatImageFile(imageIdOf(msg));
             if (present)
                 EXPECT_TRUE(QFile::copy(picture().toLocalFile(), path));
             else
                 QFile::remove(path);
         },
         1, 1},
        {"resendEmoteMsgInClass without its thumbnail",
         [&](const ChatInClassMessagePtr &msg) { return engine->resendEmoteMsgInClass(msg, 0, {}); },
         [&](const ChatInClassMessagePtr &msg, bool present) {
             // Any readable picture will do as a thumbnail; what matters is that the file is there
             // when the slot tries again.
             const QString path = engine->getChatImageThumbnail(imageIdOf(msg));
             if (present)
                 EXPECT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(path, "jpg"));
             else
                 QFile::remove(path);
         },
         -1, 0},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SignalLog sent(engine, &Engine::msgSendSuccess);
        const auto msg =
            timedOutSend([&] { engine->sendImageInClass(lesson, picture(), 55, 1001, 0, noSlaves, ""); });
        ASSERT_TRUE(msg);
        c.file(msg, false);

        constexpr int notYet = INT_MIN;
        std::atomic<int> again = notYet;
        const QMetaObject::Connection connection = QObject::connect(
            engine, &Engine::updateTransferStatus, engine,
            [&](const ChatInClassMessagePtr &failed) {
                // Other status reports come through the same signal, such as those of a running
                // upload, so the slot waits for the first that shows the message as failed.
                if (again != notYet || failed->sendStatus() != InClassSendStatus::Failed)
                    return;
                // The file has to be back before the second try, which otherwise would fail like
                // the first.
                c.file(failed, true);
                again = c.resend(failed);
            },
            Qt::DirectConnection);
        EXPECT_EQ(c.resend(msg), c.refused);
        // Needed for the upload, whose failure is told after resend() has returned. In the
        // thumbnail case the slot has already run by now, and this passes at once.
        EXPECT_TRUE(waitUntil([&] { return again != notYet; }));
        QObject::disconnect(connection);
        EXPECT_EQ(again, c.accepted);
        // The second try is a real send, which is delivered in the end, not one that was merely
        // accepted.
        EXPECT_TRUE(sent.waitFor(1));
        settle();
    }
}

TEST_F(InClassEngine, AnUploadThatTheNetworkAbortsFailsItsImage)
{
    namespace Path = Sandbox::WebPath;
    // The id that abortUpload() asks for is known to the test through this signal alone, so it
    // must be logged from the start.
    SignalLog progress(FileUploadManager::instance(), &FileUploadManager::uploadProgress);
    SignalLog status(engine, &Engine::updateTransferStatus);
    sandbox.web().staySilent(Path::objectUpload);
    ASSERT_EQ(engine->sendImageInClass(lesson, picture(), 0, noSlaves, ""), 1);
    const auto msg = stored().last();
    // With the upload request unanswered, some progress is still told once the data is on its way.
    // That also shows that there is something to abort.
    ASSERT_TRUE(progress.waitFor(1));

    EXPECT_TRUE(FileUploadManager::instance()->abortUpload(std::get<0>(progress.last())));
    ASSERT_TRUE(status.waitFor(1));
    // The failed message in the signal is the object from the list, and its status has been set by
    // the time the signal is heard.
    EXPECT_EQ(std::get<0>(status.last()), msg);
    EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Failed);
    EXPECT_TRUE(hasStatus(msg, FileTransferStatus::UploadFailed));
    sandbox.web().restore(Path::objectUpload);

    SignalLog sent(engine, &Engine::msgSendSuccess);
    EXPECT_EQ(engine->resendLocalFile(msg, 0, {}), 1) << "nothing of it is under way";
    EXPECT_TRUE(sent.waitFor(1));
}

/// An upload that names its object has that object registered, also when it failed; the failure then ends
/// the registration's task, and with it the message.
TEST_F(InClassEngine, AnUploadThatNamesItsObjectHasItRegisteredEvenWhenItFailed)
{
    namespace Path = Sandbox::WebPath;
    // The engine's own transfers don't know of these tasks, so the reports have to be handed over
    // by the test, which can then look at the state between two steps.
    OwnTransfers own(engine);
    IxoChatEngine::InClassTransfers &transfers = own.transfers;
    // Keeps the registration unanswered, so that its task stays open and isSending() can be
    // observed.
    sandbox.web().staySilent(Path::imUploadFile);
    for (const UploadState state : {UploadState::Complete, UploadState::Aborted, UploadState::Failed}) {
        SCOPED_TRACE(int(state));
        SignalLog reports(FileTransferManager::instance(), &FileTransferManager::updateStatus);
        const auto registrations = sandbox.web().requests(Path::imUploadFile).size();
        const auto msg = std::make_shared<ChatInClassMessage>(lesson, Sandbox::Sandbox::ownUid, "Ada", 0, 0,
                                                              MessageType::Image, R"({"fileId":"picture"})",
                                                              now(), InClassSendStatus::Sending, "{}");
        // getCurMsgIdInClass() uses up a local id with each call, so every round gets a message
        // with an id of its own.
        msg->setId(quint64(engine->getCurMsgIdInClass()));

        transfers.onChatFileUploaded({.msgPtr = msg}, state, "upload/02/task/picture.png", 10);
        ASSERT_TRUE(
            waitUntil([&] { return sandbox.web().requests(Path::imUploadFile).size() > registrations; }));
        // The registration names the object that the upload reported, whichever state the upload
        // ended in.
        EXPECT_EQ(sandbox.web().requests(Path::imUploadFile).back().value("filePath"),
                  "upload/02/task/picture.png");
        // Complete and Aborted leave the registration running: there is no report yet, and the
        // message is still being sent.
        if (state != UploadState::Failed) {
            EXPECT_EQ(reports.count(), 0);
            EXPECT_TRUE(transfers.isSending(msg->id()));
            continue;
        }
        ASSERT_EQ(reports.count(), 1);
        const auto [taskId, status, json, networkError, errorNo] = reports.last();
        EXPECT_EQ(status, FileTransferStatus::UploadFailed);
        // Passes the report on as the engine would do for its own transfers. The failed upload's
        // flag then reaches the message, and its entry is dropped.
        transfers.onFileTransferTaskFinish(taskId, status, json, errorNo);
        EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Failed);
        EXPECT_TRUE(hasStatus(msg, FileTransferStatus::UploadFailed));
        EXPECT_FALSE(transfers.isSending(msg->id())) << "the registration's task has ended";
    }
}

TEST_F(InClassEngine, AnAcknowledgementSettlesOnlyItsOwnRequest)
{
    SignalLog recalled(engine, &Engine::recallChatMsg);
    SignalLog sent(engine, &Engine::msgSendSuccess);
    const auto target = std::make_shared<ChatInClassMessage>();
    // Reading the counter uses up an id, say 41, and the next message gets 42. So the recalled
    // message's main id equals the local id of the text sent below, and both requests carry the
    // same tag.
    target->setMainId(quint32(engine->getCurMsgIdInClass() + 1));

    server.refuse<RecallChatInClass>(1);
    engine->recallChatInClassMsg(lesson, target);
    ASSERT_EQ(sendText("Same tag")->id(), target->mainId());
    settle();
    // The recall's refusal has to end the recall and the text's acknowledgement the text. Matched
    // by the tag alone in a common table, one answer could have settled the other request.
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(recalled.count(), 0);

    server.restore();
    // Asked again once the server is willing, to show that the refusal had left nothing behind
    // that blocks a second recall.
    engine->recallChatInClassMsg(lesson, target);
    ASSERT_TRUE(recalled.waitFor());
    EXPECT_TRUE(target->isUndone());
}

/// In each case two requests carry the same tag: a recall and a text, whose local id is the recalled
/// message's main id, or a text's first try and its resend. An answer may end only its own request, and one
/// that comes after its request has ended changes nothing, whether the server echoes the request's sequence
/// or the tag alone. Only a recall that is never answered can't be told apart by the tag from a later send,
/// nor a message's tries from each other.
TEST_F(InClassEngine, AnAnswerEndsOnlyItsOwnRequestAndALateOneNothing)
{
    // text is the message sent to the lesson, target the one recalled. target exists from the
    // start, so cases that recall nothing can be checked for it as well.
    struct Clash
    {
        ChatInClassMessagePtr text;
        ChatInClassMessagePtr target = std::make_shared<ChatInClassMessage>();
    };
    // Recalls go to the other lesson while the texts go to this one, so an answer that is given to
    // the wrong request carries a main id of the wrong class.
    const auto recall = [&](const ChatInClassMessagePtr &target, quint32 mainId) {
        target->setMainId(mainId);
        engine->recallChatInClassMsg(otherLesson, target);
    };
    // The call itself uses up an id, so the next send gets the one after it. It must be called
    // right before the send that is meant to clash.
    const auto nextLocalId = [&] { return quint32(engine->getCurMsgIdInClass() + 1); };
    // textStatus and recalled are the expected outcome with a server that echoes the sequence; the
    // two flags at the end name what changes when it echoes the tag alone. A null logged means
    // that no log line is checked.
    const struct
    {
        const char *name;
        std::function<void(Clash &)> play;
        InClassSendStatus textStatus;
        bool recalled;
        const char *logged;
        /// With the tag alone, the send's answer is taken for the recall.
        bool isMistakenByTag = false;
        /// With the tag alone, the first try's late answer is taken for its resend, whose copy the server
        /// numbered next.
        bool isFirstCopyByTag = false;
    } cases[] = {
        {"a recall that is never answered, then a send",
         [&](Clash &clash) {
             server.staySilent<RecallChatInClass>();
             recall(clash.target, nextLocalId());
             clash.text = sendText("Hello");
         },
         InClassSendStatus::Sent, false, nullptr, true},
        {"a send that a muted student made, then a recall",
         [&](Clash &clash) {
             server.refuse<ReadableChatInClass>(ResponseCode::MemberMuted);
             clash.text = sendText("Hello");
             // The refusal must have been dealt with before the recall goes out. The text stays in
             // Sending because a refusal leaves it to the time-out.
             settle();
             recall(clash.target, quint32(clash.text->id()));
         },
         InClassSendStatus::Sending, true, nullptr},
        {"a send answered after its time-out, while a recall waits",
         [&](Clash &clash) {
             server.delay<ReadableChatInClass>();
             clash.text = sendText("Hello");
             IxoTime::setOffset(1h);
             EXPECT_TRUE(waitUntil([&] { return clash.text->sendStatus() == InClassSendStatus::Failed; }));
             server.staySilent<RecallChatInClass>();
             // The text has failed and its answer is still held back. The recall now waits under
             // the same tag, so that answer arrives when the recall is the only request it could
             // be taken for.
             recall(clash.target, quint32(clash.text->id()));
             server.restore();
         },
         InClassSendStatus::Failed, false, "late acknowledgement of a send that has ended"},
        {"a recall answered after the bound gave it up, while a send waits",
         [&](Clash &clash) {
             server.delay();
             recall(clash.target, nextLocalId());
             // The bound is reached by the first recall and those after it, and the last one
             // pushes the first out. Their main ids start at three billion, far from any local id
             // of this test and still within 32 bits.
             for (quint32 i = 0; i < IxoChatEngine::InClassAckTracker::commandBound; ++i)
                 recall(std::make_shared<ChatInClassMessage>(), 3'000'000'000U + i);
             clash.text = sendText("Hello");
             server.restore();
         },
         InClassSendStatus::Sent, false, "late answer to a recall or hiding that has ended"},
        {"a first try answered after its time-out, while its resend waits",
         [&](Clash &clash) {
             server.delay<ReadableChatInClass>();
             clash.text = sendText("Hello");
             IxoTime::setOffset(1h);
             EXPECT_TRUE(waitUntil([&] { return clash.text->sendStatus() == InClassSendStatus::Failed; }));
             // The resend keeps the local id, so two requests with one tag are open at the server
             // when it is restored, and both get their answer, the first try's one first.
             EXPECT_EQ(engine->resendChatInClassMsg(clash.text), 0);
             server.restore();
         },
         InClassSendStatus::Sent, false, "late acknowledgement of a send that has ended", false, true},
        {"a first try whose answer is lost, then its resend after the time-out",
         [&](Clash &clash) {
             server.staySilent<ReadableChatInClass>();
             clash.text = sendText("Hello");
             IxoTime::setOffset(1h);
             EXPECT_TRUE(waitUntil([&] { return clash.text->sendStatus() == InClassSendStatus::Failed; }));
             IxoTime::setOffset({});
             server.restore();
             EXPECT_EQ(engine->resendChatInClassMsg(clash.text), 0);
         },
         InClassSendStatus::Sent, false, nullptr},
        {"a released engine's send answered while the next engine's recall waits",
         [&](Clash &clash) {
             server.delay<ReadableChatInClass>();
             clash.text = sendText("Hello");
             // Local ids go on counting across engines, so an answer to the old engine's send can
             // still clash with a request of the new one. The text stays in Sending, as the engine
             // that would have failed it is gone.
             Engine::release();
             engine = Engine::instance();
             server.staySilent<RecallChatInClass>();
             recall(clash.target, quint32(clash.text->id()));
             server.restore();
         },
         InClassSendStatus::Sending, false, "late acknowledgement of a send that has ended"},
    };

    // Lower main ids in the other class than in this one, so that a send given a recall's id shows.
    for (int i = 0; i < 10; ++i)
        classes.remember(lesson, student, "Earlier");
    for (const auto ackSequence : {AckSequence::Echoed, AckSequence::Left}) {
        classes.setAckSequence(ackSequence);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(ackSequenceName(ackSequence));
            // Two requests can't be told apart by their tag when the first is never answered: the
            // send's answer ends the recall, and the text goes on waiting. The expected values are
            // swapped accordingly.
            const bool isMistaken = c.isMistakenByTag && ackSequence == AckSequence::Left;
            const InClassSendStatus textStatus = isMistaken ? InClassSendStatus::Sending : c.textStatus;
            const bool isRecalled = isMistaken || c.recalled;
            // A new engine for each round, so recalls left waiting by the last one can't take an
            // answer of this one.
            Engine::release();
            engine = Engine::instance();
            SignalLog sent(engine, &Engine::msgSendSuccess);
            SignalLog recalled(engine, &Engine::recallChatMsg);
            const int loggedBefore = c.logged ? log.count(c.logged) : 0;
            Clash clash;

            c.play(clash);
            settle();
            EXPECT_EQ(clash.text->sendStatus(), textStatus);
            EXPECT_EQ(sent.count(), textStatus == InClassSendStatus::Sent ? 1 : 0);
            if (textStatus == InClassSendStatus::Sent) {
                // The server's own history tells which main id it gave, so the test needn't count
                // messages over the rounds.
                const Messages history = std::get<0>(newestPage());
                // When first try and resend both reached the server, it holds two copies. With the
                // tag alone the first answer is taken, which names the older copy: the second
                // entry from the end.
                const qsizetype fromEnd = c.isFirstCopyByTag && ackSequence == AckSequence::Left ? 2 : 1;
                ASSERT_GE(history.size(), fromEnd);
                EXPECT_EQ(clash.text->mainId(), history.at(history.size() - fromEnd)->mainId())
                    << "the id that the server gave it";
            }
            EXPECT_EQ(clash.target->isUndone(), isRecalled);
            // Looks for the emissions of this target, since the case at the bound recalls many
            // others that are answered too.
            EXPECT_EQ(std::ranges::count_if(
                          recalled.all(),
                          [&](const auto &emission) { return std::get<0>(emission) == clash.target; }),
                      isRecalled ? 1 : 0);
            if (c.logged) {
                EXPECT_EQ(log.count(c.logged), loggedBefore + 1);
            }
            server.restore();
            IxoTime::setOffset({});
        }
    }
}

/// Whether the server echoes the request's sequence, leaves it 0, or numbers its answers its own way (here so
/// that an answer names the client's next request), the tag that the request carried finds it.
TEST_F(InClassEngine, EveryServerThatEchoesTheTagAcknowledgesSendsAndCarriesOutCommands)
{
    for (const auto ackSequence : ackSequences) {
        SCOPED_TRACE(ackSequenceName(ackSequence));
        classes.setAckSequence(ackSequence);
        // Starts each server variant with an engine that has nothing waiting from the one before.
        Engine::release();
        engine = Engine::instance();
        SignalLog sent(engine, &Engine::msgSendSuccess);
        SignalLog recalled(engine, &Engine::recallChatMsg);
        SignalLog hidden(engine, &Engine::deleteChatMsg);
        SignalLog recovered(engine, &Engine::recoverChatMsg);

        const auto first = sendText("First");
        ASSERT_TRUE(sent.waitFor(1));
        EXPECT_EQ(first->sendStatus(), InClassSendStatus::Sent);
        EXPECT_EQ(first->mainId(), std::get<0>(newestPage()).last()->mainId());

        // Held back and answered together: each answer but the last names the request after its own.
        server.delay();
        const auto second = sendText("Second");
        engine->recallChatInClassMsg(lesson, first);
        engine->hideShowChatInClassMsg(lesson, first);
        // The flag 0 asks for recovery, as 2 does in a later test; the call without a flag hides.
        // The recovery is the last request, so waiting for its signal means that the others have
        // been answered.
        engine->hideShowChatInClassMsg(lesson, first, 0);
        server.restore();
        ASSERT_TRUE(sent.waitFor(2));
        ASSERT_TRUE(recovered.waitFor(1));
        EXPECT_EQ(std::get<0>(sent.last()), second);
        EXPECT_EQ(second->sendStatus(), InClassSendStatus::Sent);
        EXPECT_EQ(second->mainId(), std::get<0>(newestPage()).last()->mainId());
        EXPECT_EQ(recalled.count(), 1);
        EXPECT_EQ(hidden.count(), 1);
        // Shows that the recall reached the message it was made for, not just that one signal of
        // each kind came.
        EXPECT_TRUE(first->isUndone());

        // A late acknowledgement, and one that names nothing, change nothing.
        server.delay<ReadableChatInClass>();
        const auto late = sendText("Late");
        IxoTime::setOffset(1h);
        EXPECT_TRUE(waitUntil([&] { return late->sendStatus() == InClassSendStatus::Failed; }));
        server.restore();
        // A made-up acknowledgement whose tag lies 1000 beyond the newest local id, so no request
        // of this test can match it.
        AckChatInClassResponse stray;
        stray.tag = late->id() + 1'000;
        stray.mainId = 4'000;
        Sandbox::Switchboard::deliver(stray);
        settle();
        EXPECT_EQ(late->sendStatus(), InClassSendStatus::Failed);
        EXPECT_EQ(sent.count(), 2);
        // One recall, one hiding and one recovery from above; neither the late answer nor the
        // stray one has added to them.
        EXPECT_EQ(recalled.count() + hidden.count() + recovered.count(), 3);
        IxoTime::setOffset({});
    }
    // Each of the three server variants logs one late and one stray answer. The counts are taken
    // over the whole test, after the loop.
    EXPECT_EQ(log.count("late acknowledgement of a send that has ended"), 3);
    EXPECT_EQ(log.count("answer that names no known in-class request"), 3);
}

TEST_F(InClassEngine, UnansweredRecallsAndClassListRequestsWaitUpToABoundThatTheOldestLeave)
{
    SignalLog recalled(engine, &Engine::recallChatMsg);
    SignalLog listed(engine, &Engine::receiveCourseClass);
    // Two requests beyond the bound push out the two oldest, which are those with index 0 and 1.
    constexpr std::size_t beyond = 2;
    std::vector<ChatInClassMessagePtr> targets;
    server.delay<RecallChatInClass>();
    server.staySilent<GetCourseClassList>();
    for (std::size_t i = 0; i < IxoChatEngine::InClassAckTracker::commandBound + beyond; ++i) {
        targets.push_back(std::make_shared<ChatInClassMessage>());
        // Distinct main ids, so each held answer finds its own recall and the result can be read
        // from each target.
        targets.back()->setMainId(quint32(1000 + i));
        engine->recallChatInClassMsg(lesson, targets.back());
    }
    for (quint64 course = 1; course <= IxoChatEngine::InClassCourseClasses::requestBound + beyond; ++course)
        engine->requestCourseClass(course, 77);
    settle();
    // The bound is passed twice but logged once, so a long silence of the server doesn't fill the
    // log.
    EXPECT_EQ(log.count("in-class recalls and hidings that await their answer are at their bound"), 1);
    EXPECT_EQ(log.count("course class requests that await their answer are at their bound"), 1);

    server.restore();
    ASSERT_TRUE(recalled.waitFor(int(targets.size() - beyond)));
    // Answers courses 1, 2 and 3 by hand. The first two requests have been pushed out and their
    // answers are ignored; the third still waits, which gives the single signal counted below.
    for (quint64 course = 1; course <= beyond + 1; ++course) {
        GetCourseClassList::Response answer;
        answer.courseId = course;
        answer.schoolId = 77;
        Sandbox::Switchboard::deliver(answer);
    }
    settle();
    EXPECT_EQ(recalled.count(), int(targets.size() - beyond));
    // The border between the two groups: index 1 is the last recall that was given up, index 2 the
    // oldest that was kept and carried out.
    EXPECT_FALSE(targets[beyond - 1]->isUndone());
    EXPECT_TRUE(targets[beyond]->isUndone());
    EXPECT_EQ(listed.count(), 1);
}

TEST_F(InClassEngine, HidingAndRecoveryFollowTheFlag)
{
    SignalLog hidden(engine, &Engine::deleteChatMsg);
    SignalLog recovered(engine, &Engine::recoverChatMsg);
    const auto msg = sendText("Hello");
    settle();

    // Without a third argument the flag is 1, which hides. The engine marks the stored message
    // itself once the server has answered.
    engine->hideShowChatInClassMsg(lesson, msg);
    ASSERT_TRUE(hidden.waitFor());
    EXPECT_TRUE(msg->isDeleted());
    engine->hideShowChatInClassMsg(lesson, msg, 2);
    ASSERT_TRUE(recovered.waitFor());
    EXPECT_FALSE(msg->isDeleted());

    // The same two operations made by somebody else, which reach the engine as messages from the
    // server and not as answers.
    classes.hideOrRecover(lesson, student, 1, true);
    classes.hideOrRecover(lesson, student, 1, false);
    ASSERT_TRUE(recovered.waitFor(2));
    EXPECT_FALSE(std::get<0>(recovered.last())->isDeleted());
    // Entry 0 is the engine's own hiding, entry 1 the student's. Its values, passed to
    // updateChatInClassMsg() as a host would, mark the stored message as hidden and note who did
    // it.
    const auto [tip, mainId, subId, uid] = hidden.at(1);
    engine->updateChatInClassMsg(tip, mainId, subId, uid);
    EXPECT_TRUE(msg->isDeleted());
    EXPECT_EQ(msg->operateUid(), student);
}

TEST_F(InClassEngine, OnlyShownClassesReachTheViewAndTheFilterDropsTheRest)
{
    // Called for its side effect: the lesson becomes the one shown class.
    stored();
    Messages shown;
    // The view lives in the test's thread, so the slot runs here, while waitUntil() works off
    // events, and shown needs no lock. Declared after shown, it is destroyed first, which ends the
    // connection in time.
    QObject view;
    QObject::connect(engine, &Engine::receiveMsgInClass, &view, [&](const auto &batch) {
        // Seven messages come in more than one signal, as a batch holds at most five. The slot has
        // to append, not replace.
        EXPECT_LE(batch.size(), 5u);
        shown += Messages(batch.begin(), batch.end());
    });
    classes.say(otherLesson, student, "Stored only");
    // The first message must have been stored before the filter is switched on, or the filter
    // would drop it as well.
    settle();
    engine->enabledMsgFilter(true, lesson);
    classes.say(otherLesson, student, "Dropped");
    for (int i = 0; i < 7; ++i)
        classes.say(lesson, student, "Here");

    ASSERT_TRUE(waitUntil([&] { return shown.size() >= 7; }));
    EXPECT_THAT(mainIds(shown), ElementsAre(1, 2, 3, 4, 5, 6, 7));
    // The one entry is the message from before the filter. The other class's second message was
    // not merely hidden from the view but not stored either.
    EXPECT_EQ(stored(otherLesson).size(), 1);
}

TEST_F(InClassEngine, ADoubleTeacherClassFindsItsSlavesAndKeepsCopiesForTheRequestedOnes)
{
    classes.addSlaveClass(lesson.id(), ContactsInClassID(21, 0, 2, 601), "North");
    classes.addSlaveClass(lesson.id(), ContactsInClassID(22, 0, 1, 602), "South");
    // A slave class without a name: the answer below leaves it out, so the caller gets two entries
    // for three classes.
    classes.addSlaveClass(lesson.id(), ContactsInClassID(23, 0, 2, 603), "");
    QStringList names;
    QObject view;
    // Holds the real answer back, so the strays are sure to arrive while the request is waiting.
    server.delay<GetSlaveClassListRequest>();
    engine->requestSlaveClassList(77, 500, lesson.id())
        .then(&view, [&](const QList<QPair<ContactsInClassID, QString>> &slaves) {
            for (const auto &slave : slaves)
                names << QString::number(slave.first.id()) + slave.second;
        });
    // Joint-class messages that are not the answer: another kind, a list kind without its list, and the
    // list of another request.
    JointClass otherKind;
    JointClass withoutList;
    withoutList.type = JointClass::SlaveClassList;
    JointClass otherRequest = withoutList;
    otherRequest.slaveClassList = std::make_shared<GetSlaveClassListResponse>();
    // Well formed and of the right kind, but with a sequence that isn't the one of the request.
    // Were it accepted, the caller would be told of class 21 too early.
    otherRequest.slaveClassList->sequence = std::numeric_limits<quint32>::max();
    otherRequest.slaveClassList->slaveClasses = {{2, 601, 21}};
    for (const JointClass &stray : {otherKind, withoutList, otherRequest})
        Sandbox::Switchboard::deliver(stray);
    server.flush();
    settle();
    EXPECT_TRUE(names.isEmpty());
    server.restore();
    ASSERT_TRUE(waitUntil([&] { return !names.isEmpty(); }));
    EXPECT_THAT(names, ElementsAre("21North", "22South"));

    engine->initSlaveClassIsRequestMsgMap({0, 21, 22});
    // 0 and 21 are asked for, 22 stays in the map with its flag unset. That is the difference the
    // lists show below.
    engine->setSlaveClassIsRequestMsg(0, true);
    engine->setSlaveClassIsRequestMsg(21, true);
    QVector<quint64> slaves{21, 22, 0};
    // Without a slave class there is nobody to send to: the call answers -1, and no request is
    // made, so the text below is request number 0.
    EXPECT_EQ(engine->sendTextMsgInDoubleTeacherClass(lesson, now(), "Hi", "", 1, noSlaves), -1);
    EXPECT_EQ(engine->sendTextMsgInDoubleTeacherClass(lesson, now(), "Hi", "", 1, slaves), 0);
    settle();

    // The 0 stands for the combined list and is left out of the request; the server sees the real
    // classes.
    EXPECT_THAT(server.requests<ReadableChatInClass>().at(0).slaveClassIds, ElementsAre(21, 22));
    EXPECT_THAT(mainIds(stored(ContactsInClassID(21))), ElementsAre(1));
    EXPECT_TRUE(stored(ContactsInClassID(22)).isEmpty());
    ASSERT_EQ(stored({}).size(), 1);
    // Although the text went to two classes, the combined list has it once, filed under the first
    // of them.
    EXPECT_EQ(stored({})[0]->receiver().id(), 21u);
}

TEST_F(InClassEngine, HoleChecksRepeatAPageWithoutDuplicates)
{
    SignalLog replies(engine, &Engine::replyChatInClassMsgList);
    classes.remember(lesson, student, "One");
    classes.remember(lesson, student, "Two");
    // The recalled message stays in the history and is counted as withdrawn in the page, which
    // gives the delCount of 1 below.
    classes.recall(lesson, student, 2);
    settle();

    engine->getChatInClassMsgList(lesson, 0, 0, 20, 1, false, true);
    // With hole checks one request leads to six replies: the page itself and five repeats. Each
    // brings the same two messages, and the list must still have two entries.
    ASSERT_TRUE(replies.waitFor(6));

    const auto [id, page, lastMsgId, count, delCount, isFirst, checksHoles] = replies.at(0);
    EXPECT_EQ(delCount, 1);
    EXPECT_TRUE(isFirst && checksHoles);
    ASSERT_THAT(mainIds(stored()), ElementsAre(1, 2));
    EXPECT_TRUE(stored()[1]->isUndone());
    // Two messages in answer to a request for twenty show that there is nothing older, so the
    // class counts as fetched to its end.
    EXPECT_TRUE(isGetAll());
    EXPECT_EQ(sandbox.web().requests(historyPath).size(), 6u);
}

TEST_F(InClassEngine, FailedRepliesAreEmptyPagesAndSettleNothing)
{
    SignalLog replies(engine, &Engine::replyChatInClassMsgList);
    stored();
    sandbox.web().fail(historyPath);
    engine->getChatInClassMsgList(lesson, 0, 5, 20, 1, false, true);
    // Failures don't cut the checks short; each of the six requests gets its reply, with an empty
    // page.
    ASSERT_TRUE(replies.waitFor(6));
    EXPECT_TRUE(std::get<1>(replies.last()).isEmpty());
    // An empty page from a failed request looks like the end of the history. Taking it for that
    // would keep the engine from asking for the older messages again.
    EXPECT_FALSE(isGetAll());
}

TEST_F(InClassEngine, RepliesToCancelledOrReplacedRequestsAreDropped)
{
    SignalLog replies(engine, &Engine::replyChatInClassMsgList);
    classes.remember(lesson, student, "Old class");
    sandbox.web().staySilent(historyPath);
    // Of the three requests made while the server is silent, the first is cancelled, the second is
    // replaced by the third, and the third gets its reply. That makes two discarded responses and
    // one signal.
    engine->getChatInClassMsgList(otherLesson, 0, 0, 20, 1);
    engine->clearAllGetMsgRequest();
    engine->getChatInClassMsgList(lesson, 0, 0, 20, 1);
    engine->getChatInClassMsgList(otherLesson, 0, 0, 20, 1);
    sandbox.web().restore(historyPath);

    ASSERT_TRUE(replies.waitFor() && waitUntil([&] { return log.count("response discarded") == 2; }));
    EXPECT_EQ(replies.count(), 1);
    // The class that was asked for last has no history. The lesson's old message would appear here
    // if the replaced request's answer were filed under it.
    EXPECT_TRUE(stored(otherLesson).isEmpty());
}

TEST_F(InClassEngine, AReplyThatComesAfterReleaseReachesNoEngine)
{
    classes.remember(lesson, student, "Before");
    sandbox.web().staySilent(historyPath);
    engine->getChatInClassMsgList(lesson, 0, 0, 20, 1);
    // The request must have reached the web service before the engine goes, or there would be no
    // answer left to come late.
    ASSERT_TRUE(waitUntil([&] { return sandbox.web().requests(historyPath).size() == 1; }));
    Engine::release();

    engine = Engine::instance();
    SignalLog replies(engine, &Engine::replyChatInClassMsgList);
    sandbox.web().restore(historyPath);
    // Asks with the new engine and waits for its page. The old answer was freed before, so by now
    // it would have shown up in the counts below.
    ASSERT_FALSE(std::get<0>(newestPage()).isEmpty());
    EXPECT_EQ(replies.count(), 1);
    // Nothing was discarded, because the old answer didn't even reach the new engine's comparison
    // of requests.
    EXPECT_EQ(log.count("response discarded"), 0);
}

TEST_F(InClassEngine, ALiveMessageThatOvertakesTheNewestPageOnlyShortensIt)
{
    SignalLog replies(engine, &Engine::replyChatInClassMsgList);
    classes.remember(lesson, student, "Earlier");
    sandbox.web().staySilent(historyPath);
    // The request waits while two live messages, with main ids 2 and 3, are stored ahead of its
    // answer.
    engine->getChatInClassMsgList(lesson, 0, 0, 20, 1);
    classes.say(lesson, student, "Live");
    classes.say(lesson, student, "Later");
    settle();
    sandbox.web().restore(historyPath);

    ASSERT_TRUE(replies.waitFor());
    // The reply carries the earlier message alone, as the other two have already been shown. The
    // list has all three, in the order of their main ids and not of their arrival.
    EXPECT_THAT(mainIds(std::get<1>(replies.last())), ElementsAre(1));
    EXPECT_THAT(mainIds(stored()), ElementsAre(1, 2, 3));
}

TEST_F(InClassEngine, ASubGroupLearnsThatItHasEverything)
{
    SignalLog pulledAll(engine, &Engine::pulledAllMsg);
    // The same class as lesson, but its group 2. The request is made for the group, and so is the
    // flag that is checked at the end.
    const ContactsInClassID group(7, 2, 77, 500);
    classes.remember(lesson, student, "To all");
    classes.remember(group, student, "To the group");
    engine->getChatInClassMsgList(group, 0, 0, 20, 1);
    ASSERT_TRUE(pulledAll.waitFor());
    EXPECT_TRUE(isGetAll(group));
}

TEST_F(InClassEngine, AnImageTravelsToTheClassAndBack)
{
    SignalLog sent(engine, &Engine::msgSendSuccess);
    SignalLog replies(engine, &Engine::replyChatInClassMsgList);
    const QUrl url = picture();
    // 1 means that an upload was started and the class message follows later. A cloud-disk image,
    // which needs none, answers 0.
    ASSERT_EQ(engine->sendImageInClass(lesson, url, 0, noSlaves, "Algebra"), 1);
    ASSERT_TRUE(sent.waitFor());
    const auto own = stored().last();
    const QString imageId = own->decodeFromContent("fileId").toString();
    const QString file = engine->getChatImageFile(imageId);

    // Describes the message with its own values, so nothing about it changes. The image's files
    // may go when the message is withdrawn, and not on just any update.
    engine->updateChatInClassMsg(own, own->mainId(), own->subId(), own->senderUid());
    EXPECT_TRUE(QFile::exists(file)) << "neither recalled nor hidden";
    engine->removeImage(own);
    EXPECT_FALSE(QFile::exists(file));

    // Fetches the message from the server's history, as a receiver would get it, now that the
    // local image file has been removed.
    engine->getChatInClassMsgList(lesson, 0, 0, 20, 1);
    ASSERT_TRUE(replies.waitFor());
    const auto listed = std::get<1>(replies.last()).at(0);
    EXPECT_EQ(QImage(engine->getChatImageThumbnail(imageId)).size(), QSize(300, 300));
    ASSERT_EQ(engine->imageDownload(listed), 0);
    // The download stores the image under the path that its id gives, the same that the sender's
    // copy had before.
    ASSERT_TRUE(waitUntil([&] { return listed->decodeFromExtra("localPath") == file; }));
    // The full picture came back, not the thumbnail of 300 by 300 that travels with the message.
    EXPECT_EQ(QImage(file).size(), QSize(400, 400));
    EXPECT_TRUE(listed->decodeFromExtra("fileName").toString().endsWith(".png"));
}

TEST_F(InClassEngine, AnImageFailsAtAnyStepAndCanBeSentAgain)
{
    namespace Path = Sandbox::WebPath;
    // Upload and registration both end in UploadFailed, since the class can't use the image before
    // it is registered; the share has its own flag. The flag decides which resend fits.
    const std::pair<QLatin1String, FileTransferStatus> steps[] = {
        {Path::objectUpload, FileTransferStatus::UploadFailed},
        {Path::imUploadFile, FileTransferStatus::UploadFailed},
        {Path::imShareFile, FileTransferStatus::ShareFailed}};
    for (const auto &[path, status] : steps) {
        SCOPED_TRACE(path.data());
        sandbox.web().fail(path);
        engine->sendImageInClass(lesson, picture(), 0, noSlaves, "");
        const auto msg = stored().last();
        ASSERT_TRUE(waitUntil([&] { return msg->sendStatus() == InClassSendStatus::Failed; }));
        EXPECT_TRUE(hasStatus(msg, status));

        sandbox.web().restore(path);
        // The failed status is stored before the failure is told, and until then the send holds the message.
        const bool isShareFailed = status == FileTransferStatus::ShareFailed;
        // Asks again as long as the answer is -1, which means that the failed send still holds the
        // message. The first resend that is accepted ends the loop, so the image goes once.
        ASSERT_TRUE(waitUntil([&] {
            // After a failed share the image is already uploaded and registered, so the resend
            // starts at the share. In the other two cases it starts with the upload.
            return (isShareFailed ? engine->resendCloudFile(msg, 0, {}) : engine->resendLocalFile(msg, 0, {}))
                   != -1;
        }));
        ASSERT_TRUE(waitUntil([&] { return msg->sendStatus() == InClassSendStatus::Sent; }));
    }
}

TEST_F(InClassEngine, AnImageThatCannotStartFailsWithOneReport)
{
    SignalLog reports(engine, &Engine::updateTransferStatus);
    // Belongs to no list and has no file behind its id, so each of the three kinds of resend meets
    // something it lacks.
    const auto msg = std::make_shared<ChatInClassMessage>();
    msg->encodeToContent("fileId", "missing");
    // An upload's start is not looked at: its report fails it, after the call.
    EXPECT_EQ(engine->resendLocalFile(msg, 0, {}), 1);
    EXPECT_TRUE(waitUntil([&] { return reports.count() == 1; }));
    // No thumbnail exists for this id, and this resend looks for it before it returns. The failure
    // is thus in the answer, and in a report as well.
    EXPECT_EQ(engine->resendEmoteMsgInClass(msg, 0, {}), -1);
    // Without a usable address the share request can't be made, so the third resend fails at its
    // start.
    CoreEngine::instance()->setWebBaseUrl("nowhere");
    EXPECT_NE(engine->resendCloudFile(msg, 0, {}), 0);
    settle();
    // One report for each of the three attempts. A second one for the same failure would make the
    // view tell of it twice.
    EXPECT_EQ(reports.count(), 3);
    EXPECT_EQ(msg->sendStatus(), InClassSendStatus::Failed);

    // The id is used to build the name of the file. One that leads out of the image folder is
    // refused before a download starts.
    msg->encodeToContent("fileId", "../outside");
    EXPECT_EQ(engine->imageDownload(msg), -1);
}

TEST_F(InClassEngine, ATransferTaskBelongsToItsOwnMessage)
{
    // With the share unanswered the image's task stays open for the rest of the test.
    sandbox.web().staySilent(Sandbox::WebPath::imShareFile);
    engine->sendImageInClass(lesson, picture(), 0, noSlaves, "");
    auto image = stored().last();
    auto text = sendText("No file");
    // Waits, since the task under test belongs to a later step than the call that started the
    // send.
    ASSERT_TRUE(waitUntil([&] { return engine->hasFileTransferTask(image); }));
    EXPECT_FALSE(engine->hasFileTransferTask(text));
}

/// Both sides read the transfer state and write it back merged: neither may work on what the other has not
/// written yet. The download starts once the share's end report has found its task.
TEST_F(InClassEngine, ADownloadStartedWhileAShareEndsKeepsBothFlags)
{
    OwnTransfers own(engine);
    IxoChatEngine::InClassTransfers &transfers = own.transfers;
    // The share has to fail here, because its failure is one of the two writers that run against
    // the download.
    sandbox.web().fail(Sandbox::WebPath::imShareFile);
    /// What fails a message while its download starts: prepared for the message, and then run.
    struct Failure
    {
        const char *name;
        FileTransferStatus flag;
        // In two steps so that the slow part, waiting for a task to end, is done beforehand. The
        // call it returns does just the write that is to be timed.
        std::function<std::function<void()>(const ChatInClassMessagePtr &)> prepare;
    };
    /// Runs \a start, waits for the end report of the kind \a flag that it leads to, and hands back the call
    /// that hands that report over.
    const auto reportOf = [&](FileTransferStatus flag,
                              const std::function<void()> &start) -> std::function<void()> {
        // Lives as long as the search for the report. The returned call works on its own copy of
        // the values.
        SignalLog reports(FileTransferManager::instance(), &FileTransferManager::updateStatus);
        start();
        // Not the end of an earlier round's download.
        const auto taskEnd = [&] {
            const auto all = reports.all();
            // Looks for the kind of failure and not for the newest report, since a download of the
            // round before may end in between.
            const auto found =
                std::ranges::find_if(all, [&](const auto &report) { return std::get<1>(report) == flag; });
            return found == all.end() ? std::nullopt : std::optional(*found);
        };
        if (!waitUntil([&] { return taskEnd().has_value(); })) {
            ADD_FAILURE() << "the task did not end";
            // An empty call, so that the round can go on after the failure has been noted.
            return [] {};
        }
        const auto end = *taskEnd();
        // Copies the report and refers to the transfers, which the test keeps for longer than any
        // of these calls.
        return [&transfers, end] {
            transfers.onFileTransferTaskFinish(std::get<0>(end), std::get<1>(end), std::get<2>(end),
                                               std::get<4>(end));
        };
    };
    const std::vector<Failure> failures{
        {"a share ends", FileTransferStatus::ShareFailed,
         [&](const ChatInClassMessagePtr &msg) {
             // The message's content has a shareId, so the share can be asked for without an
             // upload.
             return reportOf(FileTransferStatus::ShareFailed,
                             [&] { EXPECT_EQ(transfers.resendCloudFile({.msgPtr = msg}), 0); });
         }},
        {"an upload is refused", FileTransferStatus::UploadFailed,
         [&](const ChatInClassMessagePtr &msg) {
             // Started all the same: its failure comes with its report.
             return reportOf(FileTransferStatus::UploadFailed,
                             [&] { EXPECT_EQ(transfers.upload({.msgPtr = msg}, "/no/such/image.png"), 1); });
         }},
    };
    // A long extra keeps each change of it busy for a while, so that the two sides overlap in every round.
    const QString padding(1 << 18, u'x');
    for (const Failure &failure : failures) {
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << failure.name << ", round " << round);
            const auto msg = std::make_shared<ChatInClassMessage>(
                lesson, Sandbox::Sandbox::ownUid, "Ada", 0, 0, MessageType::Image,
                R"({"fileId":"picture","shareId":"5"})", now(), InClassSendStatus::Sending, "{}");
            // 1 << 18 is 262144 characters. Each side reads and writes the whole extra with its
            // state, so a long one widens the time in which one could overwrite the other's
            // change.
            msg->encodeToExtra("padding", padding);
            // prepare() is an argument and has ended before either thread starts. What then runs
            // side by side is the handing over of the failure and, a moment later, the start of
            // the download.
            runTogether(failure.prepare(msg), [&] { EXPECT_EQ(transfers.imageDownload(msg), 0); });
            EXPECT_TRUE(hasStatus(msg, failure.flag));
            // Both flags must be there. If one side had merged into a state read before the
            // other's write, its flag would have replaced the other's instead of joining it.
            EXPECT_TRUE(hasStatus(msg, FileTransferStatus::DownloadInProgress));
        }
    }
}

TEST_F(InClassEngine, ListsACoursesClassesAndTranslates)
{
    SignalLog listed(engine, &Engine::receiveCourseClass);
    // Three classes, of which the first is expected in the answer; one is unlisted and one
    // deleted.
    classes.setCourseClasses(500,
                             {{1, "Kept", 4, 2, 0}, {2, "Unlisted", 4, 1, 0}, {3, "Deleted", 0, 0, 255}});
    // Sent past the engine, so the engine has no request waiting when the answer comes. The list
    // signal is counted once below, for the engine's own request.
    GetCourseClassList(77, 500).send();
    settle();
    engine->requestCourseClass(500, 77);
    const auto msg = sendText("Hello");
    settle();
    ASSERT_EQ(listed.count(), 1);
    EXPECT_THAT(std::get<0>(listed.last()), ElementsAre(qMakePair(ContactsInClassID(1), QString("Kept"))));

    SignalLog translated(engine, &Engine::updateTranslateInClass);
    engine->translateMessageInClass(msg->mainId(), "Hello", "en", "fr");
    // Two signals belong to one translation: the first says that it is running, the second brings
    // the result.
    ASSERT_TRUE(translated.waitFor(2));
    EXPECT_EQ(msg->translate(), Sandbox::WebService::translation("Hello", "fr"));
}

TEST_F(InClassEngine, FacadeListsItsMethodsInOrderAndItsShortFormsTakeTheDefaults)
{
    const QMetaObject &meta = Engine::staticMetaObject;
    EXPECT_EQ(engine->qt_metacast("IxoEngine::ChatInClassEngine"), engine);
    // 21 signals and 66 slots make 87, so the two lists below leave no method of the class
    // unnamed.
    EXPECT_EQ(meta.methodCount() - meta.methodOffset(), 87);
    // The order is part of the check, since code that works with method indexes depends on it.
    // updateTransferStatus counts twice because it has two forms.
    EXPECT_EQ(names(meta, QMetaMethod::Signal), repeated({{"receiveMsgInClass", 1},
                                                          {"receiveBoltTipMsgInClass", 1},
                                                          {"resendMessageInClass", 1},
                                                          {"foundSensitiveChatInClass", 1},
                                                          {"receiveImageInClass", 1},
                                                          {"updateTranslateInClass", 1},
                                                          {"updateTranslateStatusInClass", 1},
                                                          {"updateTransferReady", 1},
                                                          {"updateTransferProcess", 1},
                                                          {"updateTransferStatus", 2},
                                                          {"recallChatMsg", 1},
                                                          {"deleteChatMsg", 1},
                                                          {"recoverChatMsg", 1},
                                                          {"msgSendTimeout", 1},
                                                          {"msgSendSuccess", 1},
                                                          {"receiveCourseClass", 1},
                                                          {"replyChatInClassMsgList", 1},
                                                          {"pulledAllMsg", 1},
                                                          {"getChatInClassMsgListError", 1},
                                                          {"updateTrackSignal", 1}}));
    EXPECT_EQ(names(meta, QMetaMethod::Slot), repeated({{"sendTextMsgInClass", 2},
                                                        {"sendTextMsgInDoubleTeacherClass", 2},
                                                        {"sendImageInClass", 6},
                                                        {"recallChatInClassMsg", 2},
                                                        {"hideShowChatInClassMsg", 3},
                                                        {"resendChatInClassMsg", 1},
                                                        {"resendMsgInDoubleTeacherClass", 2},
                                                        {"translateMessageInClass", 1},
                                                        {"setTranslateMessageStatusInClass", 1},
                                                        {"requestCourseClass", 1},
                                                        {"clearAllChatInClassMsg", 2},
                                                        {"clearNotAllChatInClassMsg", 1},
                                                        {"resetSlaveClass", 1},
                                                        {"getSlaveClass", 1},
                                                        {"getAllChatInClassImageMsg", 1},
                                                        {"updateChatInClassMsg", 3},
                                                        {"updateChatInClassMsgOpInfo", 1},
                                                        {"updateChatInClassMsgStatus", 1},
                                                        {"getChatImageFolder", 1},
                                                        {"getChatImageTinyFolder", 1},
                                                        {"getChatImageFile", 1},
                                                        {"getChatImageThumbnail", 1},
                                                        {"getCurMsgIdInClass", 1},
                                                        {"imageDownload", 1},
                                                        {"hasFileTransferTask", 1},
                                                        {"resendEmoteMsgInClass", 3},
                                                        {"resendCloudFile", 3},
                                                        {"resendLocalFile", 3},
                                                        {"getChatInClassMsgList", 4},
                                                        {"updateIsGetAllMsgFlag", 1},
                                                        {"removeImage", 1},
                                                        {"initFileTransfer", 1},
                                                        {"releaseFileTransfer", 1},
                                                        {"clearAllGetMsgRequest", 1},
                                                        {"initSlaveClassIsRequestMsgMap", 1},
                                                        {"clearSlaveClassIsRequestMsgMap", 1},
                                                        {"setSlaveClassIsRequestMsg", 1},
                                                        {"getRequestedSlaveClassList", 1},
                                                        {"requestSlaveClassList", 1},
                                                        {"enabledMsgFilter", 2},
                                                        {"addSilenceTipMsg", 1},
                                                        {"threadFinished", 1}}));
    // indexOfMethod() wants the normalized signature, without spaces and with the type names as
    // they were declared. A form with fewer arguments is an entry of its own.
    const int cloudForm =
        meta.indexOfMethod("sendImageInClass(ContactsInClassID,QUrl,qulonglong,qulonglong,uchar,"
                           "QVector<quint64>&,QString)");
    EXPECT_GE(cloudForm, 0);
    // The cloud-disk form has to be declared before the local one. An index of -1 for the local
    // form would fail this check too.
    EXPECT_LT(cloudForm,
              meta.indexOfMethod("sendImageInClass(ContactsInClassID,QUrl,uchar,QVector<quint64>&,QString)"));
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            // A signal is delivered across threads by copying its arguments, for which Qt has to
            // know each type by the name in the signature.
            for (const QByteArray &type : method.parameterTypes())
                EXPECT_NE(QMetaType::type(type), QMetaType::UnknownType) << type.constData();
        }
    }

    const auto msg = sendText("Hello");
    settle();
    // Called by name with two arguments, as a host without the header would. The form that moc
    // adds for the default argument must hide, with flag 1.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "hideShowChatInClassMsg", Qt::DirectConnection,
                                          Q_ARG(ContactsInClassID, lesson),
                                          Q_ARG(ChatInClassMessagePtr, msg)));
    EXPECT_EQ(server.requests<HideRecoverChatInClass>().at(0).hidingFlags, 1);
    EXPECT_EQ(server.requests<HideRecoverChatInClass>().at(0).tag, msg->mainId());
    // Only a message that was not delivered goes again.
    const auto lost = timedOutSend([&] { sendText("Lost"); });
    ASSERT_TRUE(lost);
    QVector<quint64> slaves{0, 21};
    // The parameter is a non-const reference, and its name has to match that of the signature.
    // Q_ARG would describe a value, so the argument is put together by hand.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "resendMsgInDoubleTeacherClass", Qt::DirectConnection,
                                          Q_ARG(ChatInClassMessagePtr, lost),
                                          QGenericArgument("QVector<quint64>&", &slaves)));
    // Index 2 is the resend: the first text is request 0 and the lost one request 1.
    EXPECT_EQ(server.requests<ReadableChatInClass>().at(2).tag, lost->id());
    EXPECT_EQ(server.requests<ReadableChatInClass>().at(2).flags, 1);
    // The resend passes the 0 on to the server, unlike the first send of a double-teacher text,
    // which leaves it out.
    EXPECT_THAT(server.requests<ReadableChatInClass>().at(2).slaveClassIds, ElementsAre(0, 21));

    ASSERT_TRUE(
        QMetaObject::invokeMethod(engine, "enabledMsgFilter", Qt::DirectConnection, Q_ARG(bool, true)));
    classes.say(lesson, student, "Filtered out");
    settle();
    // The two texts sent above are still there, and the student's is not: the filter switched on
    // without a class doesn't take the lesson for the one to let through.
    EXPECT_EQ(stored().size(), 2);
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "clearAllChatInClassMsg", Qt::DirectConnection));
    QList<ContactsInClassID> shown;
    // Clearing all messages also empties the set of shown classes, so a host has to set it again.
    engine->getSlaveClass(shown);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(InClassEngine, ServerMessageHandlersCanBeInvokedQueuedByName)
{
    const QMetaObject &meta = *engine->metaObject();
    int handlers = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QList<QByteArray> types = meta.method(i).parameterTypes();
        // Picks the handlers by their shape, a single shared pointer, since their names follow no
        // common rule that could be tested.
        if (types.size() != 1 || !types.front().startsWith("std::shared_ptr<"))
            continue;
        ++handlers;
        // A queued call by name finds its argument's type through the meta-type system; an
        // unregistered one would make the call fail at run time.
        EXPECT_NE(QMetaType::type(types.front()), QMetaType::UnknownType) << types.front().constData();
    }
    // The number keeps the loop from passing when it finds no handler at all.
    EXPECT_EQ(handlers, 5);
}

TEST_F(InClassEngine, TheEngineAddsItsOwnMethodsAfterTheFacades)
{
    // Asked of the object and not of the class Engine, so this is the meta-object of the class
    // that instance() really creates, one level below the facade.
    const QMetaObject &meta = *engine->metaObject();
    ASSERT_EQ(meta.superClass(), &Engine::staticMetaObject);
    // 1 signal, 69 public slots and 14 private ones make 84.
    EXPECT_EQ(meta.methodCount() - meta.methodOffset(), 84);
    EXPECT_EQ(names(meta, QMetaMethod::Signal), QStringList{"innerTranslateMessageInClass"});

    QStringList slots;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Slot
            && meta.method(i).access() == QMetaMethod::Public)
            slots << meta.method(i).name();
    }
    // Follows the order of declaration, so updateChatInClassMsg stands here twice: once with one
    // form, and after the two calls that update parts of a message with two more.
    EXPECT_EQ(slots, repeated({{"sendTextMsgInClass", 2},
                               {"sendTextMsgInDoubleTeacherClass", 2},
                               {"sendImageInClass", 6},
                               {"recallChatInClassMsg", 2},
                               {"hideShowChatInClassMsg", 3},
                               {"resendChatInClassMsg", 1},
                               {"resendMsgInDoubleTeacherClass", 2},
                               {"translateMessageInClass", 1},
                               {"setTranslateMessageStatusInClass", 1},
                               {"requestCourseClass", 1},
                               {"clearAllChatInClassMsg", 2},
                               {"clearNotAllChatInClassMsg", 1},
                               {"resetSlaveClass", 1},
                               {"getSlaveClass", 1},
                               {"getAllChatInClassImageMsg", 1},
                               {"updateChatInClassMsg", 1},
                               {"updateChatInClassMsgOpInfo", 1},
                               {"updateChatInClassMsgStatus", 1},
                               {"updateChatInClassMsg", 2},
                               {"updateIsGetAllMsgFlag", 1},
                               {"getChatImageFolder", 1},
                               {"getChatImageTinyFolder", 1},
                               {"getChatImageFile", 1},
                               {"getChatImageThumbnail", 1},
                               {"generateChatImage", 2},
                               {"localSaveThumbnail", 2},
                               {"getCurMsgIdInClass", 1},
                               {"imageDownload", 1},
                               {"hasFileTransferTask", 1},
                               {"resendEmoteMsgInClass", 3},
                               {"resendCloudFile", 3},
                               {"resendLocalFile", 3},
                               {"getChatInClassMsgList", 4},
                               {"removeImage", 1},
                               {"clearAllGetMsgRequest", 1},
                               {"initSlaveClassIsRequestMsgMap", 1},
                               {"clearSlaveClassIsRequestMsgMap", 1},
                               {"setSlaveClassIsRequestMsg", 1},
                               {"getRequestedSlaveClassList", 1},
                               {"initFileTransfer", 1},
                               {"releaseFileTransfer", 1},
                               {"requestSlaveClassList", 1},
                               {"enabledMsgFilter", 2},
                               {"addSilenceTipMsg", 1}}));
    QStringList privateSlots;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        // Takes private methods of every kind, so an invokable that isn't a slot would show up in
        // the list too.
        if (meta.method(i).access() == QMetaMethod::Private)
            privateSlots << meta.method(i).name();
    }
    EXPECT_EQ(privateSlots,
              QStringList({"onReadableChatInClass", "onHideRecoverChatInClass", "onRecallChatInClass",
                           "onAckChatInClass", "onInnerTranslateMessageInClass", "onTranslateFinished",
                           "threadFinished", "onTransferReady", "onFileTransferUpdate",
                           "onFileTransferTaskFinish", "onGetCourseClassList", "onWaitThreadWorker",
                           "onCheckMsgHoleWorker", "sendEmoteMsgInClass"}));

    // The picture slot's short form, and an answer of the translation service for another engine.
    bool generated = false;
    const QString imageId = "picked";
    // A direct call by name, with the result written to generated. It fails if no form with these
    // two arguments is registered.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "generateChatImage", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, generated), Q_ARG(QString, imageId),
                                          Q_ARG(QUrl, picture())));
    EXPECT_TRUE(generated && QFile::exists(engine->getChatImageFile(imageId)));
    SignalLog translated(engine, &Engine::updateTranslateInClass);
    // The values don't belong to a translation that this engine asked for, so it must not tell the
    // view of a result.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "onTranslateFinished", Qt::DirectConnection,
                                          Q_ARG(QString, "chat"), Q_ARG(QVariant, 1), Q_ARG(QString, "Salut"),
                                          Q_ARG(int, 0), Q_ARG(int, 52000), Q_ARG(QString, "")));
    EXPECT_EQ(translated.count(), 0);
}

TEST_F(InClassEngine, TheCourseNamesTheSenderAndItsMembersPassTheHistoryFilter)
{
    // Creates the cluster that stands for the course. Its first member is the user of this
    // sandbox, whose nickname is changed next, and student is among the members too.
    const ClusterID course = Sandbox::Sandbox::addGroup(lesson.courseId());
    Sandbox::Sandbox::changeCluster(
        course, [](ClusterInfo::Fields &fields) { fields.members.at(0).nickname = "Ms Ada"; });
    sendText("Hello");
    ASSERT_TRUE(engine->sendImageInClass(lesson, picture(), 0, noSlaves, "") == 1);
    // The name in the course replaces the user's own name, both in the message and in the option
    // that goes to the server.
    EXPECT_EQ(stored().last()->senderName(), "Ms Ada");
    EXPECT_THAT(server.requests<ReadableChatInClass>().at(0).option,
                testing::HasSubstr(R"("strTalker":"Ms Ada")"));
    // Logged once although a text and an image were sent.
    EXPECT_EQ(log.count("clusterNikeName: \"Ms Ada\""), 1);

    // Empties the lists, so that the pages below are not mixed with the two messages sent above.
    engine->clearAllChatInClassMsg();
    classes.remember(otherLesson, student, "A member");
    classes.remember(otherLesson, stranger, "A stranger");
    engine->enabledMsgFilter(true, otherLesson);
    auto [page, skipped] = newestPage(otherLesson);
    // The stranger's message is left out of the page and counted in the reply, so a host can tell
    // a filtered page from a short history.
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0]->senderUid(), student);
    EXPECT_EQ(skipped, 1);

    // Without the course's cluster nobody can be told apart.
    engine->enabledMsgFilter(true, ContactsInClassID(otherLesson.id(), 0, 77, 999));
    // Course 999 has no cluster. The filter then lets both messages through, as it would otherwise
    // drop the members' messages as well.
    std::tie(page, skipped) = newestPage(otherLesson);
    EXPECT_EQ(page.size(), 2);
    EXPECT_EQ(skipped, 0);
}

TEST_F(InClassEngine, ACloudDiskImageGoesStraightToTheClassWithItsThumbnail)
{
    SignalLog sent(engine, &Engine::msgSendSuccess);
    SignalLog tracked(engine, &Engine::updateTrackSignal);
    const QUrl url = picture();
    ASSERT_EQ(engine->sendImageInClass(lesson, url, 55, 1001, 0, noSlaves, "Algebra"), 0);
    const auto msg = stored().last();
    ASSERT_TRUE(sent.waitFor());

    const QString imageId = msg->decodeFromContent("fileId").toString();
    QFile picked(url.toLocalFile());
    ASSERT_TRUE(picked.open(QIODevice::ReadOnly));
    // The class message carries the picked file itself, byte for byte, while the thumbnail stays
    // with the engine for the view and for a resend.
    EXPECT_EQ(server.requests<ReadableChatInClass>().at(0).data, picked.readAll());
    EXPECT_TRUE(QFile::exists(engine->getChatImageThumbnail(imageId)));
    EXPECT_FALSE(QFile::exists(engine->getChatImageFile(imageId)));
    EXPECT_EQ(msg->decodeFromContent("shareId"), "55");
    EXPECT_EQ(msg->decodeFromContent("shareUid"), "1001");
    // The name is left out of the message here and travels in the option instead.
    EXPECT_TRUE(msg->senderName().isEmpty());
    EXPECT_EQ(msg->decodeFromOption("strTalker"), "Ada");
    EXPECT_TRUE(hasStatus(msg, FileTransferStatus::UploadComplete));
    EXPECT_EQ(tracked.last(), std::tuple(QString("图片"), QString("1001")));

    // A double-teacher class keeps it under the class and in the combined list only.
    engine->initSlaveClassIsRequestMsgMap({21});
    engine->setSlaveClassIsRequestMsg(21, true);
    QVector<quint64> slaves{0, 21};
    EXPECT_EQ(engine->sendImageInClass(lesson, picture(), 55, 1001, 3, noSlaves, "", true), -1);
    EXPECT_EQ(engine->sendImageInClass(lesson, picture(), 55, 1001, 3, slaves, "", true), 0);
    ASSERT_TRUE(sent.waitFor(2));
    // The engine takes the 0 out of the caller's own vector, so a host that uses the vector again
    // has to put it back.
    EXPECT_THAT(slaves, ElementsAre(21));
    EXPECT_EQ(server.requests<ReadableChatInClass>().at(1).flags, 3);
    EXPECT_THAT(server.requests<ReadableChatInClass>().at(1).slaveClassIds, ElementsAre(21));
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(stored({}).size(), 2);
    // Class 21 is flagged and still gets no copy: a cloud-disk image is kept under the class it is
    // sent from. A double-teacher text, in contrast, is kept for each flagged class.
    EXPECT_TRUE(stored(ContactsInClassID(21)).isEmpty());
    // One for each image that went out; the call that answered -1 is not tracked.
    EXPECT_EQ(tracked.count(), 2);
}

TEST_F(InClassEngine, AnOperationFindsItsMessagesByTheirDescriptionAndRemovesOnlyWithdrawnImages)
{
    SignalLog sent(engine, &Engine::msgSendSuccess);
    ASSERT_EQ(engine->sendImageInClass(lesson, picture(), 0, noSlaves, ""), 1);
    ASSERT_TRUE(sent.waitFor());
    const auto image = stored().last();
    const auto text = sendText("Hello");
    const auto other = sendText("Other");
    text->setMsgId("m-1");
    const QString imageId = image->decodeFromContent("fileId").toString();
    const QString files[] = {engine->getChatImageFile(imageId), engine->getChatImageThumbnail(imageId)};

    // Describes the image by sender, time and original text, with an empty message id. All three
    // have to fit for the engine to find it.
    const auto describe = [&](int key) {
        engine->updateChatInClassMsg(key, "", student, image->senderUid(), image->time(),
                                     image->originalMsg());
    };
    image->setOriginalMsg("look");
    // Sender and time fit, the original text doesn't, so the image must be left as it is.
    engine->updateChatInClassMsg(7, "", student, image->senderUid(), image->time(), "");
    EXPECT_EQ(image->operateUid(), 0U) << "the original text belongs to the description";
    // A key other than the two used below notes who did it, but neither hides nor recalls the
    // message, and its files stay.
    describe(7);
    EXPECT_EQ(image->operateUid(), student);
    EXPECT_FALSE(image->isDeleted() || image->isUndone());
    EXPECT_TRUE(QFile::exists(files[0]) && QFile::exists(files[1]));
    // 101 hides the message, and the image file and the thumbnail go with it.
    describe(101);
    EXPECT_TRUE(image->isDeleted());
    EXPECT_FALSE(QFile::exists(files[0]) || QFile::exists(files[1]));

    // A message id is enough by itself: sender and time are 0 here and fit neither text. Key 100
    // recalls the message that has the id and leaves the other alone.
    engine->updateChatInClassMsg(100, "m-1", student, 0, 0, "");
    EXPECT_TRUE(text->isUndone());
    EXPECT_FALSE(other->isUndone());
    EXPECT_EQ(text->operateUid(), student);
}

TEST_F(InClassEngine, AnUploadThatEndsAfterReleaseReachesNoEngine)
{
    namespace Path = Sandbox::WebPath;
    sandbox.web().staySilent(Path::objectUpload);
    ASSERT_EQ(engine->sendImageInClass(lesson, picture(), 0, noSlaves, ""), 1);
    // The upload has to be under way when its engine goes; otherwise it would not end after the
    // release.
    ASSERT_TRUE(waitUntil([&] { return sandbox.web().requests(Path::objectUpload).size() == 1; }));
    Engine::release();
    sandbox.web().restore(Path::objectUpload);

    engine = Engine::instance();
    engine->initFileTransfer();
    SignalLog sent(engine, &Engine::msgSendSuccess);
    ASSERT_EQ(engine->sendImageInClass(lesson, picture(), 0, noSlaves, ""), 1);
    ASSERT_TRUE(sent.waitFor());
    // The old upload ends without being registered, as its engine is gone. The one registration
    // belongs to the image of the new engine.
    EXPECT_EQ(sandbox.web().requests(Path::imUploadFile).size(), 1u);
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(InClassEngine, ADoubleTeacherClassTalksWithItsSlaveClassesEndToEnd)
{
    classes.addSlaveClass(lesson.id(), north, "North");
    classes.addSlaveClass(lesson.id(), south, "South");
    // Starts with the lesson and takes in what the lookup finds, so it can be used as the set of
    // shown classes below.
    QList<ContactsInClassID> shown{lesson};
    QObject view;
    engine->requestSlaveClassList(77, 500, lesson.id())
        .then(&view, [&](const QList<QPair<ContactsInClassID, QString>> &slaves) {
            for (const auto &slave : slaves)
                shown << slave.first;
        });
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 3; }));
    EXPECT_THAT(shown, ElementsAre(lesson, north, south));
    Messages none;
    engine->resetSlaveClass(shown, none, -1, 0);
    engine->initSlaveClassIsRequestMsgMap({0, north.id(), south.id()});
    // Sets the flag for the combined list and for both classes, so that each of the three lists
    // gets a copy of the text.
    for (const quint64 id : {0, 21, 22})
        engine->setSlaveClassIsRequestMsg(id, true);

    SignalLog sent(engine, &Engine::msgSendSuccess);
    SignalLog received(engine, &Engine::receiveMsgInClass);
    QVector<quint64> slaves{0, north.id(), south.id()};
    ASSERT_EQ(engine->sendTextMsgInDoubleTeacherClass(lesson, now(), "Hello all", "", 1, slaves), 0);
    ASSERT_TRUE(sent.waitFor());
    const auto [msg, localId, mainId] = sent.last();
    EXPECT_THAT(server.requests<ReadableChatInClass>().at(0).slaveClassIds, ElementsAre(21, 22));
    // A single acknowledgement has to reach all three copies: each gets the main id from the
    // signal and the status Sent.
    for (const ContactsInClassID &id : {ContactsInClassID(21), ContactsInClassID(22), ContactsInClassID()}) {
        ASSERT_EQ(stored(id).size(), 1);
        EXPECT_EQ(stored(id)[0]->mainId(), mainId);
        EXPECT_EQ(stored(id)[0]->sendStatus(), InClassSendStatus::Sent);
    }

    // The slave classes' own histories hold it, and their students are heard.
    const auto [page, skipped] = newestPage(south);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0]->senderUid(), Sandbox::Sandbox::ownUid);
    EXPECT_EQ(page[0]->decodeFromContent("content"), "Hello all");
    // The reads above have narrowed the view to one class at a time. Without this the north's
    // message would be stored and not shown.
    engine->resetSlaveClass(shown, none, -1, 0);
    classes.say(north, student, "From the north");
    // The count is checked first, because last() needs an entry.
    ASSERT_TRUE(waitUntil(
        [&] { return received.count() > 0 && std::get<0>(received.last()).back()->receiver() == north; }));

    SignalLog recalled(engine, &Engine::recallChatMsg);
    QVector<quint64> recallTo{0, 21};
    engine->recallChatInClassMsg(lesson, msg, 1, recallTo);
    ASSERT_TRUE(recalled.waitFor());
    EXPECT_EQ(std::get<0>(recalled.last()), msg);
    // The recall sends its classes as they were given, with the 0, and names the message by its
    // main id in the tag.
    EXPECT_THAT(server.requests<RecallChatInClass>().at(0).slaveClassIds, ElementsAre(0, 21));
    EXPECT_EQ(server.requests<RecallChatInClass>().at(0).tag, mainId);

    // An image goes up, is shared, and then reaches the slave classes with its thumbnail.
    QVector<quint64> imageTo{0, north.id()};
    ASSERT_EQ(engine->sendImageInClass(lesson, picture(), 1, imageTo, "", true), 1);
    ASSERT_TRUE(sent.waitFor(2));
    const auto image = server.requests<ReadableChatInClass>().back();
    EXPECT_THAT(image.slaveClassIds, ElementsAre(21));
    // The image's data in the class message is its thumbnail; the slave classes get the full
    // picture through the share.
    EXPECT_FALSE(image.data.isEmpty());
    EXPECT_EQ(stored(ContactsInClassID(21)).last()->type(), MessageType::Image);
    EXPECT_EQ(stored(ContactsInClassID(21)).last()->sendStatus(), InClassSendStatus::Sent);
    EXPECT_EQ(stored({}).last()->receiver(), ContactsInClassID(21));
}

TEST_F(InClassEngine, RacingCallersGetOneEngineAndLocalIdsOutliveIt)
{
    // The second call finds no engine to release and must do no harm.
    Engine::release();
    Engine::release();
    // Two threads ask while no engine exists. Both have to get the same one, so creating it must
    // be guarded against a second caller.
    auto other = std::async(std::launch::async, &Engine::instance);
    engine = Engine::instance();
    EXPECT_EQ(other.get(), engine);
    EXPECT_EQ(engine->thread()->objectName(), "QThread-ChatInClassEngine");

    // Each read of the counter uses up an id. If this gives 10, the text gets 11, and the read
    // after the new engine was made gives 12. The counter is thus not the engine's own.
    const int before = engine->getCurMsgIdInClass();
    EXPECT_EQ(sendText("Between")->id(), quint64(before + 1));
    Engine::release();
    engine = Engine::instance();
    EXPECT_EQ(engine->getCurMsgIdInClass(), before + 2);
}

TEST_F(InClassEngine, SlaveClassNamesAreAskedForBySchoolAndARefusedSchoolLeavesItsClassesOut)
{
    classes.addSlaveClass(lesson.id(), ContactsInClassID(31, 0, 1, 701), "First");
    classes.addSlaveClass(lesson.id(), ContactsInClassID(32, 0, 2, 702), "Second");
    classes.addSlaveClass(lesson.id(), ContactsInClassID(33, 0, 1, 703), "Third");
    const auto lookUp = [&] {
        // Empty until an answer comes, which tells an answer without classes from no answer. In
        // the latter case the result is 99, an id that none of the classes has.
        std::optional<QList<quint64>> found;
        // Ends with the function, after found was declared and so before it is destroyed; a late
        // answer can't write to it then.
        QObject view;
        engine->requestSlaveClassList(77, 500, lesson.id())
            .then(&view, [&](const QList<QPair<ContactsInClassID, QString>> &slaves) {
                found.emplace();
                for (const auto &slave : slaves)
                    found->append(slave.first.id());
            });
        return waitUntil([&] { return found.has_value(); }) ? *found : QList<quint64>{99};
    };

    // The order is that of the classes, although the names were asked for school by school: first
    // 31 and 33 together, then 32.
    EXPECT_THAT(lookUp(), ElementsAre(31, 32, 33));
    const auto asked = server.requests<GetBatchCourseName>();
    // Three classes in two schools need two requests, with the courses of one school in a common
    // one.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].schoolId, 1u);
    EXPECT_THAT(asked[0].courseIds, ElementsAre(701, 703));
    EXPECT_THAT(asked[1].courseIds, ElementsAre(702));

    server.refuse<GetBatchCourseName>(0xAB);
    // The lookup still ends, with an empty list, so a caller isn't left waiting when the names are
    // refused.
    EXPECT_THAT(lookUp(), ElementsAre());
    // Written in hexadecimal, once for each of the two refused requests.
    EXPECT_EQ(log.count("response code: AB"), 2);
}

TEST_F(InClassEngine, AFailedTranslationReportsTheErrorAndKeepsTheStoredOne)
{
    SignalLog translated(engine, &Engine::updateTranslateInClass);
    const auto msg = sendText("Hello");
    settle();
    // The service answers but reports error 7, which is a different case from a request that fails
    // on the network.
    sandbox.web().refuse(Sandbox::WebPath::translate, 7);
    engine->translateMessageInClass(msg->mainId(), "Hello", "en", "fr");
    ASSERT_TRUE(translated.waitFor(2));
    EXPECT_EQ(translated.at(0),
              std::tuple(qulonglong(msg->mainId()), ChatMessageTranslateState::Translating, QString()));
    const auto [id, state, text] = translated.at(1);
    EXPECT_EQ(state, ChatMessageTranslateState::Failed);
    // The failure's text takes the place of the translation in the signal. It isn't stored with
    // the message, whose translation stays empty.
    EXPECT_EQ(text, WebProxyError::convertTranslateError(0, 7));
    EXPECT_TRUE(msg->translate().isEmpty());
}

/// Each line keeps its own form of the code, and what the code means follows it.
TEST_F(InClassEngine, ARefusalLogsItsCodeWithWhatItMeans)
{
    // A capture of its own in place of the fixture's, so that the counts below cover what this
    // test logs from here on.
    const LogCapture log;
    server.refuse<ReadableChatInClass>(ResponseCode::MemberMuted);
    sendText("Muted");
    // Made by hand and delivered without a request. The refusal is logged all the same, which is
    // all that this test looks at.
    RecallChatInClass::Response recall;
    recall.responseCode = ResponseCode::MemberMuted;
    Sandbox::Switchboard::deliver(recall);
    HideRecoverChatInClass::Response hide;
    hide.responseCode = ResponseCode::AccountBanned;
    Sandbox::Switchboard::deliver(hide);
    settle();
    EXPECT_EQ(log.warningCount("error code: 3060017 (the sender is muted in the cluster)"), 1);
    // Hexadecimal 3060017 is 50331648 + 393216 + 23 = 50724887, so this line and the one above
    // name the same code, one in hexadecimal without a prefix, the other in both forms.
    EXPECT_EQ(log.warningCount("response fault: 50724887 (0x3060017, the sender is muted in the cluster)"),
              1);
    EXPECT_EQ(log.warningCount("response fault: 50724888 (0x3060018, the account is banned)"), 1);
}

} // namespace
