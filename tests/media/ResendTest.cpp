/*
 * Checks that a message reaches the server once however its resend is timed: during the first
 * send, after delivery, from two threads, or from a slot inside the send itself. The usual course
 * is to store a failed message, start a send and halt it at a chosen point, which is the chat
 * server, a web path or the contacts engine creating the chat. Request counts and signals are
 * noted before a further resend and compared after it, then the halted send is let go and the
 * stored status awaited. Slots that must act inside a send are connected directly, because a
 * queued slot would run only after the send had moved on.
 */
#include "MediaTest.h"

#include "async/Post.h"
#include "platform/base/IxoTime.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/contacts/SchoolChartManager.h"
#include "platform/serverproxy/GroupChatRequests.h"
#include "support/Intervals.h"

#include <QSemaphore>
#include <QUuid>

#include <algorithm>
#include <array>
#include <barrier>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

using namespace IxoEngine;
using namespace Testing;
using namespace std::chrono_literals;
namespace Path = Sandbox::WebPath;

namespace {

/// What a slot without a result answers here.
constexpr int noResult = std::numeric_limits<int>::min();

/// A message on its way, the resend that must wait for its end, and what lets that end come.
struct Case
{
    const char *name;
    // Has to leave the stored message with status Sending, which the tests check before they call
    // letGo.
    std::function<ChatMsgPtr()> setOnItsWay;
    // Answers -1 for a refusal, or noResult for reSendRichTextChatMsg, which gives nothing to
    // compare. The test that moves shared images leaves this empty and never calls it.
    std::function<int(ChatMsgPtr &)> resend;
    // Gets the message because reporting a thumbnail needs its fileId; the ways that restore a
    // server or release the contacts engine ignore it.
    std::function<void(const ChatMsgPtr &)> letGo;
};

// Offers helpers that store a failed message of the user's and helpers that halt a send at a known
// point. The halting ones leave the server or path halted, so whoever calls them must run the
// matching restore before waiting for the message to be delivered.
class Resend : public MediaTest
{
protected:
    Sandbox::ChatServer &server() { return sandbox.server(); }

    // The number runs on through a test, so a check compares it with a count taken just before the
    // step under test.
    std::size_t chatRequests() { return server().requests<ChatRequest>().size(); }

    /// Those of the steps before a message's request; the reports that follow an acknowledgement don't count.
    std::size_t transferRequests()
    {
        // Sums the requests over six paths, so a resend that started any of these steps again
        // would show up whichever path it took.
        std::size_t count = 0;
        for (const QLatin1String path : {Path::objectUpload, Path::imUploadFile, Path::imShareFile,
                                         Path::shareFile, Path::shareExam, Path::orgShare})
            count += web().requests(path).size();
        return count;
    }

    /// A message of the user's that failed, stored.
    ChatMsgPtr ownFailed(ChatMsgType type, const QString &content, const QString &extra = "{}",
                         std::optional<ClusterID> chat = std::nullopt)
    {
        // Server id 0 goes with a message the server has not acknowledged; the tests of delivered
        // messages set an id such as 4711. Without a chat given, the message belongs to the open
        // group.
        const ChatMsgPtr msg = sampleMessage(chat.value_or(group), 0, Sandbox::Sandbox::ownUid);
        msg->setType(type);
        msg->setContent(content);
        msg->setExtra(extra);
        msg->setSentStatus(SentStatus::Failed);
        return addMessage(msg);
    }

    /// An image whose thumbnail is in place.
    ChatMsgPtr ownFailedImage(std::optional<ClusterID> chat = std::nullopt)
    {
        // A fresh id for each image gives it a thumbnail file of its own, so removing one image's
        // thumbnail can't affect another. The thumbnail's name ends in .dat, from which QImage
        // can't tell a format, hence the explicit "jpg".
        const QString imageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(thumbnailOf(imageId), "jpg"));
        return ownFailed(ChatMsgType::Image, JsonText::serialize({{"fileId", imageId}}), "{}", chat);
    }
    QString thumbnailOf(const QString &imageId) { return engine->getChatImageThumbnail(imageId); }
    QString thumbnailOf(const ChatMsgPtr &image)
    {
        return thumbnailOf(image->decodeFromContent("fileId").toString());
    }

    ChatMsgPtr ownFailedLocalFile(std::optional<ClusterID> chat = std::nullopt)
    {
        // The file must really exist, since reSendLocalFile refuses a message whose localPath
        // leads nowhere. The path goes into the extra, while the content carries just the name.
        const QString path = ownFile("essay.txt", "words");
        return ownFailed(ChatMsgType::File, JsonText::serialize({{"fileName", "essay.txt"}}),
                         JsonText::serialize({{"localPath", path}}), chat);
    }

    ChatMsgPtr ownFailedCloudFile(ChatMsgType type, std::optional<ClusterID> chat = std::nullopt)
    {
        // The id of the disk file itself becomes the shareId here, unlike in receivedFile, which
        // first creates a share and uses that id.
        const quint64 fileId = web().disk().addFile("unit 3", "tasks");
        return ownFailed(type,
                         JsonText::serialize({{"shareId", QString::number(fileId)}, {"fileName", "unit 3"}}),
                         "{}", chat);
    }

    /// A single chat with the peer that the contacts engine creates only once \a held is released.
    ClusterID chatCreatedLater(quint64 chatId, const std::shared_ptr<QSemaphore> &held)
    {
        SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
        // The blocking task is posted before the chat is added, so work the contacts engine queues
        // for the new chat has to wait behind it. The task holds its own reference to the
        // semaphore, which therefore outlives the caller's scope. Until someone releases it, the
        // contacts engine's thread does nothing else.
        ixo_async::post(ContactsEngine::instance(), [held] { held->acquire(); });
        return Sandbox::Sandbox::addSingleChat(chatId, Sandbox::Sandbox::peerUid, false);
    }

    /// Sends \a msg with \a start while the server holds its request back.
    ChatMsgPtr heldAtTheServer(ChatMsgPtr msg, const std::function<int(ChatMsgPtr &)> &start)
    {
        // The delay is set before the start, or the acknowledgement could arrive before the test
        // looks. The count is checked without waiting, so start must have got the request to the
        // server by the time it returns.
        server().delay<ChatRequest>();
        const std::size_t before = chatRequests();
        EXPECT_NE(start(msg), -1);
        EXPECT_EQ(chatRequests(), before + 1);
        return msg;
    }

    /// Sends \a msg with \a start while the web service keeps the request to \a path waiting.
    ChatMsgPtr heldAt(const QString &path, ChatMsgPtr msg, const std::function<int(ChatMsgPtr &)> &start)
    {
        // The path is silenced before the start, so the request can't be answered early. Unlike
        // heldAtTheServer, this waits for the request to turn up, because a transfer's request may
        // leave after start has returned.
        web().staySilent(path);
        const std::size_t before = web().requests(path).size();
        EXPECT_NE(start(msg), -1);
        EXPECT_TRUE(waitUntil([&] { return web().requests(path).size() == before + 1; }));
        return msg;
    }

    std::function<void(const ChatMsgPtr &)> restoring(const QString &path)
    {
        // The path is captured by value, as the returned function is kept in a Case and called
        // long after this call has ended.
        return [this, path](const ChatMsgPtr &) { web().restore(path); };
    }

    /// A cloud file of \a type that \a share shares again at \a path, and \a resend.
    Case sharedAgainAt(const QString &path, const char *name, ChatMsgType type,
                       const std::function<int(ChatMsgPtr &)> &share,
                       const std::function<int(ChatMsgPtr &)> &resend = {})
    {
        // The captures are copies, because the table of cases runs this after the arguments are
        // gone. With no resend given, the same call that shared the file is tried again, so the
        // first send and its repeat take the same road.
        return {name, [=, this] { return heldAt(path, ownFailedCloudFile(type), share); },
                resend ? resend : share, restoring(path)};
    }

    /// A cloud image that waits for the client to report its thumbnail, and what reports it.
    ChatMsgPtr cloudImageThatWaits()
    {
        // The log is connected before the send, so the message can be taken from the first
        // receiveChatMsg. The wait then watches that same message until its extra names a
        // thumbnail, the point from which the send depends on thumbnailDownloadComplete.
        SignalLog shown(engine, &ChatEngine::receiveChatMsg);
        EXPECT_EQ(engine->sendCloudImage(group, web().disk().addFile("board.png", "pixels"), 0, 0), 0);
        const ChatMsgPtr msg = std::get<0>(shown.at(0));
        EXPECT_TRUE(waitUntil([&] { return !msg->decodeFromExtra("thumbnail").toString().isEmpty(); }));
        return msg;
    }
    std::function<void(const ChatMsgPtr &)> reportingTheThumbnail()
    {
        return [this](ChatMsgPtr msg) {
            // The picture is written before its arrival is reported, so that the engine finds the
            // file in place when it goes on with the send.
            QImage(64, 48, QImage::Format_RGB32)
                .save(engine->getChatImageThumbnail(msg->decodeFromContent("fileId").toString()), "jpg");
            EXPECT_EQ(engine->thumbnailDownloadComplete(msg, true), 0);
        };
    }

    std::function<void(const ChatMsgPtr &)> restoringTheServer()
    {
        return [this](const ChatMsgPtr &) { server().restore(); };
    }
};

} // namespace

TEST_F(Resend, ASecondResendWaitsUntilTheFirstSendHasEnded)
{
    const auto resendMsg = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); };
    const auto reSendRichText = [this](ChatMsgPtr &msg) {
        engine->reSendRichTextChatMsg(msg);
        return noResult;
    };
    const auto reSendLocalFile = [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); };
    const auto localFile = [this] { return ownFailedLocalFile(); };
    // Shared by the two cases that wait for a single chat. It starts at zero, each case's blocker
    // takes one permit and its letGo gives one, so it is back at zero for the next case.
    const auto contactsHeld = std::make_shared<QSemaphore>();
    const auto innerResend = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg, true); };
    // Returns a function and not a message, so the contacts engine is blocked when the case's turn
    // comes and not while the table is being built. The chat id is copied because the parameter is
    // gone by then.
    const auto whileItsChatIsCreated = [&](quint64 chatId) {
        return [&, chatId] {
            SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
            ixo_async::post(ContactsEngine::instance(), [contactsHeld] { contactsHeld->acquire(); });
            const ClusterID chat = Sandbox::Sandbox::addSingleChat(chatId, Sandbox::Sandbox::peerUid, false);
            quint64 localId = 0;
            // This is a new send, not a resend. It hands back the local id, by which the message
            // is then fetched from the store.
            engine->sentTextChatMsg(chat, "hello", {}, 0, {}, &localId);
            ChatMsgPtr msg;
            EXPECT_TRUE(engine->getBizChatMsgByLocalID(chat, localId, msg));
            return msg;
        };
    };
    const auto lettingTheContactsGo = [contactsHeld](const ChatMsgPtr &) { contactsHeld->release(); };

    const auto reSendCloudFile = [this](ChatMsgPtr &msg) { return engine->reSendCloudFile(msg); };
    const Case cases[] = {
        {"resendMsg, a text", [&] { return heldAtTheServer(ownFailed(ChatMsgType::Text, "hi"), resendMsg); },
         resendMsg, restoringTheServer()},
        {"reSendRichTextChatMsg",
         [&] {
             return heldAtTheServer(ownFailed(ChatMsgType::RichText, "{}"), [&](ChatMsgPtr &msg) {
                 reSendRichText(msg);
                 return 0;
             });
         },
         reSendRichText, restoringTheServer()},
        {"resendMsg, an image", [&] { return heldAtTheServer(ownFailedImage(), resendMsg); }, resendMsg,
         restoringTheServer()},
        {"reSendLocalFile", [&] { return heldAt(Path::objectUpload, localFile(), reSendLocalFile); },
         reSendLocalFile, restoring(Path::objectUpload)},
        {"resendMsg, while the upload runs",
         [&] { return heldAt(Path::objectUpload, localFile(), reSendLocalFile); }, resendMsg,
         restoring(Path::objectUpload)},
        // The client's own next step, which would send the message with no file at once.
        {"resendMsg inner, while the upload runs",
         [&] { return heldAt(Path::objectUpload, localFile(), reSendLocalFile); }, innerResend,
         restoring(Path::objectUpload)},
        sharedAgainAt(Path::shareFile, "reSendCloudFile", ChatMsgType::File, reSendCloudFile),
        sharedAgainAt(Path::shareFile, "resendMsg inner, while the share runs", ChatMsgType::File,
                      reSendCloudFile, innerResend),
        sharedAgainAt(Path::shareFile, "reSendCloudHomework", ChatMsgType::Homework,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudHomework(msg); }),
        sharedAgainAt(Path::shareExam, "reSendCloudExam", ChatMsgType::Exam,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudExam(msg); }),
        sharedAgainAt(Path::shareFile, "reSendCloudTestPaper", ChatMsgType::TestPaper,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudTestPaper(msg); }),
        {"resendMsg, a cloud image that waits for its thumbnail", [&] { return cloudImageThatWaits(); },
         resendMsg, reportingTheThumbnail()},
        {"resendMsg inner, a cloud image that waits for its thumbnail", [&] { return cloudImageThatWaits(); },
         innerResend, reportingTheThumbnail()},
        {"resendMsg, while its single chat is created", whileItsChatIsCreated(502), resendMsg,
         lettingTheContactsGo},
        // The share's and the thumbnail's own next step; once the request has left, it has no business.
        {"resendMsg inner, while it awaits its acknowledgement",
         [&] { return heldAtTheServer(ownFailed(ChatMsgType::Text, "hi"), resendMsg); }, innerResend,
         restoringTheServer()},
        {"resendMsg inner, while its single chat is created", whileItsChatIsCreated(503), innerResend,
         lettingTheContactsGo},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr msg = c.setOnItsWay();
        ASSERT_TRUE(msg);
        // The first send's own signals and requests must be over before the counts are taken and
        // the logs connected, or they would be blamed on the resend.
        drain(engine);
        // Kept to show that a refused resend doesn't give the stored message a new time.
        const uint time = stored(msg)->time();
        const std::size_t chatSeen = chatRequests();
        const std::size_t transfersSeen = transferRequests();
        SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
        SignalLog shown(engine, &ChatEngine::receiveChatMsg);
        SignalLog added(engine, &ChatEngine::addSessions);
        SignalLog updated(engine, &ChatEngine::updateSessions);
        SignalLog status(engine, &ChatEngine::updateTransferStatus);
        SignalLog failed(engine, &ChatEngine::msgSendFailure);

        const int result = c.resend(msg);
        drain(engine);
        if (result != noResult) {
            EXPECT_EQ(result, -1);
        }
        EXPECT_EQ(chatRequests(), chatSeen);
        EXPECT_EQ(transferRequests(), transfersSeen);
        // Counts can't be negative, so a sum of zero means that none of the four signals came.
        EXPECT_EQ(deleted.count() + shown.count() + added.count() + updated.count(), 0);
        EXPECT_EQ(status.count() + failed.count(), 0);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sending);
        EXPECT_EQ(stored(msg)->time(), time);

        // Once the first send has been delivered, a resend would reach every member twice.
        c.letGo(msg);
        ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
        drain(engine);
        // The counts are taken afresh, because letting the first send go can itself add requests:
        // a halted upload, for instance, is followed by the message's own request.
        const std::size_t chatSent = chatRequests();
        const std::size_t transfersSent = transferRequests();
        const quint64 msgId = stored(msg)->msgID();
        const int again = c.resend(msg);
        if (again != noResult) {
            EXPECT_EQ(again, -1);
        }
        drain(engine);
        EXPECT_EQ(chatRequests(), chatSent);
        EXPECT_EQ(transferRequests(), transfersSent);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);
        // A second delivery could bring a new server id, so the id is compared as well as the
        // status.
        EXPECT_EQ(stored(msg)->msgID(), msgId);
    }
}

TEST_F(Resend, TwoResendsAtOnceSendOnce)
{
    // Which thread wins is a matter of timing, so the race is run many times with a new message in
    // each round.
    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ChatMsgPtr msg = ownFailed(ChatMsgType::Text, "hi");
        // Holding the request back keeps the winner's send under way, so the loser meets a message
        // being sent and not one already delivered.
        server().delay<ChatRequest>();
        const std::size_t before = chatRequests();

        std::barrier start(2);
        std::array<int, 2> results{};
        std::array<std::thread, 2> resenders;
        for (std::size_t i = 0; i < resenders.size(); ++i) {
            resenders[i] = std::thread([&, i] {
                // resendMsg takes the pointer by reference, so each thread passes a pointer
                // variable of its own; both still lead to the same message. Each thread also
                // writes its own element of results, which is read only after both have been
                // joined, so no lock is needed.
                ChatMsgPtr own = msg;
                start.arrive_and_wait();
                results[i] = engine->resendMsg(own);
            });
        }
        for (std::thread &resender : resenders)
            resender.join();

        // One answer must be 0, which leaves the other thread refused. The request count confirms
        // it from the server's side.
        EXPECT_EQ(std::ranges::count(results, 0), 1);
        EXPECT_EQ(chatRequests(), before + 1);
        server().restore();
        ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
        drain(engine);
    }
}

/// A slot that the first resend reaches, connected directly, so that it runs inside that resend.
TEST_F(Resend, AResendMadeInsideAnotherOfTheSameMessageIsRefused)
{
    const auto resendMsg = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); };
    const auto reSendSharedImage = [this](ChatMsgPtr &msg) { return engine->reSendSharedImage(msg); };
    const struct
    {
        const char *name;
        std::function<int(ChatMsgPtr &)> outer;
        std::function<int(ChatMsgPtr &)> inner;
        // The chat requests that the outer call adds: none when it only moves the image, one when
        // it sends.
        std::size_t requests;
    } cases[] = {
        {"resendMsg inside reSendSharedImage", reSendSharedImage, resendMsg, 0},
        {"resendMsg inside resendMsg", resendMsg, resendMsg, 1},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr msg = ownFailedImage();
        server().delay<ChatRequest>();
        const std::size_t before = chatRequests();
        // Empty until the slot has run, so the later comparison with -1 fails both when the resend
        // was let through and when the slot was never reached.
        std::optional<int> inner;
        const QMetaObject::Connection connection = QObject::connect(
            engine, &ChatEngine::deleteChatMsg, engine,
            [&](ChatMsgPtr deleted) {
                if (!inner)
                    inner = c.inner(deleted);
            },
            Qt::DirectConnection);

        // The outer call must succeed although a resend was refused inside it: the refusal may not
        // disturb the send it was made from.
        EXPECT_EQ(c.outer(msg), 0);
        // The slot refers to locals of this loop turn, so it is disconnected before they go out of
        // scope.
        QObject::disconnect(connection);
        EXPECT_EQ(inner, -1);
        EXPECT_EQ(chatRequests(), before + c.requests);
        server().restore();
        drain(engine);
    }
}

/// Moving a shared image sends nothing, so a resend made on seeing it at the bottom goes out.
TEST_F(Resend, AResendMadeOnSeeingASharedImageMovedGoesOut)
{
    ChatMsgPtr msg = ownFailedImage();
    const std::size_t before = chatRequests();
    std::optional<int> inner;
    const QMetaObject::Connection connection = QObject::connect(
        engine, &ChatEngine::receiveChatMsg, engine,
        [&](ChatMsgPtr shown) {
            // inner stays empty while resendMsg runs, so a further receiveChatMsg from inside that
            // call would enter here again. The outermost answer is written last and is the one
            // checked.
            if (!inner)
                inner = engine->resendMsg(shown);
        },
        Qt::DirectConnection);

    EXPECT_EQ(engine->reSendSharedImage(msg), 0);
    QObject::disconnect(connection);
    EXPECT_EQ(inner, 0);
    // The move adds no request, so the single one expected comes from the resend in the slot.
    EXPECT_TRUE(waitUntil([&] { return chatRequests() == before + 1; }));
}

/// Moving a shared image sends nothing, so only a chat that the contacts engine doesn't know refuses it: a
/// send on its way goes on and ends once.
TEST_F(Resend, ASharedImageMovesWhileItsSendIsOnItsWay)
{
    const auto resendMsg = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); };
    const auto reSendLocalFile = [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); };
    const Case cases[] = {
        {"awaiting its acknowledgement",
         [&] { return heldAtTheServer(ownFailedImage(), resendMsg); },
         {},
         restoringTheServer()},
        {"inside its resend",
         [&] {
             ChatMsgPtr msg = ownFailedImage();
             std::vector<int> inner;
             // The move tells of its own deletion too.
             const QMetaObject::Connection connection = QObject::connect(
                 engine, &ChatEngine::deleteChatMsg, engine,
                 [&](ChatMsgPtr deleted) {
                     // The entry is pushed before the move is made, because the move emits
                     // deleteChatMsg itself and comes back into this slot. Finding the vector
                     // non-empty, that second call does nothing. The placeholder 1 is then
                     // replaced by the move's answer.
                     if (inner.empty()) {
                         inner.push_back(1);
                         inner.back() = engine->reSendSharedImage(deleted);
                     }
                 },
                 Qt::DirectConnection);
             heldAtTheServer(msg, resendMsg);
             QObject::disconnect(connection);
             // A single 0 proves two things: the slot was reached during the resend, and the move
             // made there was accepted.
             EXPECT_EQ(inner, std::vector{0});
             return msg;
         },
         {},
         restoringTheServer()},
        {"while its upload runs",
         [&] { return heldAt(Path::objectUpload, ownFailedLocalFile(), reSendLocalFile); },
         {},
         restoring(Path::objectUpload)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr msg = c.setOnItsWay();
        drain(engine);
        const std::size_t chatSeen = chatRequests();
        SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
        // Connected while the send is still halted, so the one success that follows letGo can't be
        // missed.
        SignalLog sent(engine, &ChatEngine::msgSendSuccess);

        EXPECT_EQ(engine->reSendSharedImage(msg), 0);
        EXPECT_EQ(deleted.count(), 1);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sending);
        // The status stays Sending and the count stands still: the move neither ends the send
        // under way nor starts another.
        EXPECT_EQ(chatRequests(), chatSeen);

        c.letGo(msg);
        ASSERT_TRUE(sent.waitFor(1));
        // The count is read again after the queue has been worked off, so a second success
        // arriving shortly after the first would be noticed.
        drain(engine);
        EXPECT_EQ(sent.count(), 1);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);
    }
}
/// A failure found once the message has moved ends the send as failed, and the slot, connected directly, that
/// hears of it resends inside that end. Here it is found in the single chat's continuation.
TEST_F(Resend, AResendMadeOnHearingThatTheFirstFailedGoesOut)
{
    const struct
    {
        const char *name;
        // Stores the failed message in the given chat, whose creation is being held back, so that
        // its resend gets only as far as waiting for the chat.
        std::function<ChatMsgPtr(const ClusterID &)> failing;
        std::function<int(ChatMsgPtr &)> resend;
        /// What makes the first fail after it has moved, and what mends it.
        std::function<void(const ChatMsgPtr &)> spoil;
        std::function<void(const ChatMsgPtr &)> mend;
    } cases[] = {
        {"resendMsg of an image whose thumbnail goes",
         [this](const ClusterID &chat) { return ownFailedImage(chat); },
         [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); },
         [this](const ChatMsgPtr &msg) { EXPECT_TRUE(QFile::remove(thumbnailOf(msg))); },
         [this](const ChatMsgPtr &msg) {
             EXPECT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(thumbnailOf(msg), "jpg"));
         }},
        {"reSendLocalFile of a file that goes",
         [this](const ClusterID &chat) { return ownFailedLocalFile(chat); },
         [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); },
         [this](const ChatMsgPtr &) { EXPECT_TRUE(QFile::remove(own.filePath("essay.txt"))); },
         [this](const ChatMsgPtr &) { ownFile("essay.txt", "words"); }},
    };

    // Raised before use, so the cases run in chats 511 and 512. Each needs a chat not created yet,
    // or the resend would have nothing to wait for.
    quint64 chatId = 510;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto contactsHeld = std::make_shared<QSemaphore>();
        const ClusterID chat = chatCreatedLater(++chatId, contactsHeld);
        ChatMsgPtr msg = c.failing(chat);
        std::optional<int> again;
        // Connected to two signals, since a failure may be told by msgSendFailure or by
        // updateTransferStatus. The latter also reports other states, so anything but Failed is
        // passed over, and again keeps a second report from starting another resend.
        const auto resendOnce = [&](ChatMsgPtr failed) {
            if (again || failed->sentStatus() != SentStatus::Failed)
                return;
            // The file has to be back before the resend, which would otherwise be refused at once
            // for the missing file.
            c.mend(failed);
            again = c.resend(failed);
        };
        const QMetaObject::Connection failure =
            QObject::connect(engine, &ChatEngine::msgSendFailure, engine, resendOnce, Qt::DirectConnection);
        const QMetaObject::Connection status = QObject::connect(engine, &ChatEngine::updateTransferStatus,
                                                                engine, resendOnce, Qt::DirectConnection);

        // The file is still there at this point, so the resend passes its first check and waits
        // for the chat. It is spoiled only afterwards and the contacts engine released last; in
        // any other order the failure would not come from the continuation.
        EXPECT_EQ(c.resend(msg), 0);
        c.spoil(msg);
        contactsHeld->release();
        EXPECT_TRUE(waitUntil([&] { return again.has_value(); }));
        QObject::disconnect(failure);
        QObject::disconnect(status);
        // Only a refusal is ruled out, because the accepted answers differ: in these tests
        // reSendLocalFile gives 1 when the upload starts and 0 when it must first wait for a chat.
        EXPECT_NE(again, -1);
        EXPECT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
        drain(engine);
    }
}

/// The first resend's caller is slow to return: its slot that hears that the upload is under way returns only
/// once the upload's failure has been told on the engine's thread. A resend made there goes out.
TEST_F(Resend, AResendMadeOnHearingOfAFailedUploadGoesOutBeforeTheFirstReturns)
{
    ChatMsgPtr msg = ownFailedLocalFile();
    // Set before the send, so that the first upload is the one that fails.
    web().fail(Path::objectUpload);
    std::optional<int> again;
    bool lingered = false;
    QSemaphore heard;
    const QMetaObject::Connection connection = QObject::connect(
        engine, &ChatEngine::updateTransferStatus, engine,
        [&, resender = std::this_thread::get_id()](ChatMsgPtr changed) {
            if (std::this_thread::get_id() == resender) {
                // Only the first call on this thread lingers. Later ones return at once, since the
                // semaphore is released a single time and they would wait for nothing.
                if (!std::exchange(lingered, true))
                    heard.tryAcquire(1, 10'000); // bounded only so that a fault can't hang the run
                return;
            }
            if (again || changed->sentStatus() != SentStatus::Failed)
                return;
            // The path works again before the second resend, whose upload would otherwise fail
            // like the first.
            web().restore(Path::objectUpload);
            again = engine->reSendLocalFile(changed);
            // Lets the first resend's slot return, so by then the second resend has already been
            // answered.
            heard.release();
        },
        Qt::DirectConnection);

    // The first call still reports its started upload with 1, although that upload has failed and
    // a second send has taken over before it returns.
    EXPECT_EQ(engine->reSendLocalFile(msg), 1);
    QObject::disconnect(connection);
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
    drain(engine);
}

/// What can be seen before the message moves refuses the resend, and nothing changes: no signal, no request,
/// the message as it was stored.
TEST_F(Resend, AResendRefusedBeforeTheMessageMovesChangesNothing)
{
    const auto resendMsg = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); };
    const auto innerResend = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg, true); };
    // Turns a failed message into a delivered one and stores it again, so the row and the object
    // in hand agree.
    const auto delivered = [this](ChatMsgPtr msg) {
        msg->setSentStatus(SentStatus::Sent);
        msg->setMsgID(4711);
        return addMessage(msg);
    };
    const struct
    {
        const char *name;
        std::function<ChatMsgPtr()> make;
        std::function<int(ChatMsgPtr &)> resend;
    } cases[] = {
        {"an image whose thumbnail is gone",
         [this] {
             // No thumbnail is ever written for this id, so the missing file can be seen before
             // anything is sent.
             return ownFailed(ChatMsgType::Image, JsonText::serialize({{"fileId", "lost-thumbnail"}}));
         },
         resendMsg},
        {"a local file that is gone",
         [this] {
             return ownFailed(ChatMsgType::File, JsonText::serialize({{"fileName", "gone.txt"}}),
                              JsonText::serialize({{"localPath", own.filePath("gone.txt")}}));
         },
         [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); }},
        {"a delivered text", [&] { return delivered(ownFailed(ChatMsgType::Text, "hi")); }, resendMsg},
        {"a delivered text, inner", [&] { return delivered(ownFailed(ChatMsgType::Text, "hi")); },
         innerResend},
        {"a delivered image", [&] { return delivered(ownFailedImage()); }, resendMsg},
        {"a delivered text whose store missed its acknowledgement",
         [&] {
             // Copies the stored message and marks just the copy as delivered. The row still says
             // Failed and has no server id, so the refusal has to come from what the handed
             // message says.
             const auto handed = std::make_shared<ChatMsg>(*ownFailed(ChatMsgType::Text, "hi"));
             handed->setSentStatus(SentStatus::Sent);
             handed->setMsgID(4711);
             return handed;
         },
         resendMsg},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr msg = c.make();
        drain(engine);
        // Read after the drain and before the resend, as the state that the row must still have at
        // the end.
        const ChatMsgPtr before = stored(msg);
        const std::size_t chatSeen = chatRequests();
        SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
        SignalLog shown(engine, &ChatEngine::receiveChatMsg);
        SignalLog updated(engine, &ChatEngine::updateSessions);
        SignalLog failed(engine, &ChatEngine::msgSendFailure);
        SignalLog status(engine, &ChatEngine::updateTransferStatus);

        EXPECT_EQ(c.resend(msg), -1);
        drain(engine);
        EXPECT_EQ(deleted.count() + shown.count() + updated.count() + failed.count() + status.count(), 0);
        EXPECT_EQ(chatRequests(), chatSeen);
        // Compared with zero outright, because no case here gets as far as a transfer, not even
        // while its message is being made.
        EXPECT_EQ(transferRequests(), 0u);
        const ChatMsgPtr after = stored(msg);
        EXPECT_EQ(after->sentStatus(), before->sentStatus());
        EXPECT_EQ(after->time(), before->time());
        EXPECT_EQ(after->msgID(), before->msgID());
    }
}

namespace {

/// An engine that waits a second at most for the contacts engine's answers.
class ImpatientResend : public Resend
{
protected:
    // Set in the constructor, which GoogleTest runs before SetUp, so the shorter limit is already
    // in place when the fixture is set up.
    ImpatientResend() { IxoChatEngine::intervals().fetchTimeout = std::chrono::seconds(1); }
};

} // namespace

TEST_F(ImpatientResend, AMessageWhoseSingleChatIsNeverCreatedFailsOnceAndALateChatFindsNothing)
{
    SignalLog failed(engine, &ChatEngine::msgSendFailure);
    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    QSemaphore contactsHeld;
    // Blocks the contacts engine before the chat is added, so the wait for the chat has to run
    // into the limit of one second.
    ixo_async::post(ContactsEngine::instance(), [&] { contactsHeld.acquire(); });
    const ClusterID chat = Sandbox::Sandbox::addSingleChat(504, Sandbox::Sandbox::peerUid, false);
    quint64 localId = 0;
    engine->sentTextChatMsg(chat, "hello", {}, 0, {}, &localId);
    ChatMsgPtr msg;
    ASSERT_TRUE(engine->getBizChatMsgByLocalID(chat, localId, msg));
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sending);

    // The outcome is kept and the contacts engine released before it is asserted. A failed ASSERT
    // leaves the test at once, while the posted task still refers to the semaphore on this stack.
    const bool gaveUp = failed.waitFor(1);
    contactsHeld.release();
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(std::get<0>(failed.last())->localID(), localId);
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);

    // The contacts engine is drained first, as the late chat is created there and may queue work
    // for the engine. The other way round, that work could still be outstanding when the counts
    // are read.
    drain(ContactsEngine::instance());
    drain(engine);
    // No earlier step of this test sends a chat request, so zero means that the late chat didn't
    // revive the given-up message.
    EXPECT_EQ(chatRequests(), 0u);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);
}

/// The resend made on hearing that the chat never came waits for a chat of its own: the end of the first
/// wait must not let it out, or a third resend would go out beside it under the same local id.
TEST_F(ImpatientResend, AResendMadeOnHearingThatItsChatNeverCameWaitsForItsOwn)
{
    const struct
    {
        const char *name;
        std::function<ChatMsgPtr(const ClusterID &)> failed;
        std::function<int(ChatMsgPtr &)> resend;
    } cases[] = {
        {"resendMsg",
         [this](const ClusterID &chat) { return ownFailed(ChatMsgType::Text, "hi", "{}", chat); },
         [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); }},
        {"reSendLocalFile", [this](const ClusterID &chat) { return ownFailedLocalFile(chat); },
         [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); }},
        {"reSendCloudFile",
         [this](const ClusterID &chat) { return ownFailedCloudFile(ChatMsgType::File, chat); },
         [this](ChatMsgPtr &msg) { return engine->reSendCloudFile(msg); }},
    };

    quint64 chatId = 520;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto contactsHeld = std::make_shared<QSemaphore>();
        // Chat ids run from 521, one for each case, so a chat created for one case is never found
        // ready by the next.
        ChatMsgPtr msg = c.failed(chatCreatedLater(++chatId, contactsHeld));
        const std::size_t chatSeen = chatRequests();
        const std::size_t transfersSeen = transferRequests();
        std::optional<int> again;
        const auto resendOnce = [&](ChatMsgPtr failed) {
            // Reacts to the first report that this very message has failed. The local id keeps out
            // reports about other messages, and again keeps out repeats.
            if (!again && failed->localID() == msg->localID() && failed->sentStatus() == SentStatus::Failed)
                again = c.resend(failed);
        };
        const QMetaObject::Connection failure =
            QObject::connect(engine, &ChatEngine::msgSendFailure, engine, resendOnce, Qt::DirectConnection);
        const QMetaObject::Connection status = QObject::connect(engine, &ChatEngine::updateTransferStatus,
                                                                engine, resendOnce, Qt::DirectConnection);

        // Answers 0 since the send is accepted and waits for its chat. Nothing releases the
        // contacts engine yet, so the one-second limit ends this wait, and the slot then makes the
        // second resend.
        EXPECT_EQ(c.resend(msg), 0);
        EXPECT_TRUE(waitUntil([&] { return again.has_value(); }));
        drain(engine);
        QObject::disconnect(failure);
        QObject::disconnect(status);
        EXPECT_EQ(again, 0);
        // If the end of the first wait had also ended the second, this call would be accepted. The
        // refusal shows that the message still counts as being sent.
        EXPECT_EQ(c.resend(msg), -1) << "the second waits for its chat";
        EXPECT_EQ(chatRequests(), chatSeen);
        EXPECT_EQ(transferRequests(), transfersSeen);

        contactsHeld->release();
        // Sent or Failed will do: this only lets the second wait finish, whichever way it ends,
        // before the next case begins.
        EXPECT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() != SentStatus::Sending; }));
        drain(ContactsEngine::instance());
        drain(engine);
    }
}

namespace {

/// A new send into the open group, and what the host does for it to go on once it shows, if anything.
struct NewSend
{
    const char *name;
    // Starts the send without handing anything back, so the test learns which message it is from
    // receiveChatMsg.
    std::function<void()> start;
    // Empty for sends that finish by themselves. Of the table below, only sendCloudImage needs it,
    // since it waits for its thumbnail to be reported.
    std::function<void(const ChatMsgPtr &)> goOn;
    /// The road's own resend, beside resendMsg.
    std::function<int(ChatMsgPtr &)> ownResend;
};

/// A resend made while a new send is still being made: from a receiver of its receiveChatMsg, connected
/// directly, which holds the send there.
class ResendWhileStored : public Resend
{
protected:
    std::vector<NewSend> newSends()
    {
        // A function, so the file is put on the disk when a send starts and each send gets a file
        // of its own.
        const auto cloudFile = [this] { return web().disk().addFile("unit 3", "tasks"); };
        const auto picture = [this] { return QUrl::fromLocalFile(ownPicture({64, 48})); };
        const auto reSendRichText = [this](ChatMsgPtr &msg) {
            engine->reSendRichTextChatMsg(msg);
            return noResult;
        };
        // Once its share has ended, which names the thumbnail first.
        const auto waitingThumbnail = [this](ChatMsgPtr msg) {
            // A failed ASSERT returns from this lambda alone, so the thumbnail is then not
            // reported and the caller's wait for Sent is what fails the test.
            ASSERT_TRUE(waitUntil([&] {
                return !msg->decodeFromExtra("thumbnail").toString().isEmpty()
                       && !engine->hasFileTransferTask(msg);
            }));
            reportingTheThumbnail()(msg);
        };
        // The helper lambdas above are captured by copy, since the table is used after this
        // function and its locals are gone.
        return {
            {"sentTextChatMsg", [this] { engine->sentTextChatMsg(group, "hi", {}, 0, {}, nullptr); }},
            {"sentRichTextChatMsg",
             [this] { engine->sentRichTextChatMsg(group, ChatMsgType::RichText, "{}", "{}", nullptr); },
             {},
             reSendRichText},
            {"sentRichTextChatMsg, a notice",
             [this] {
                 engine->sentRichTextChatMsg(ChatMsgType::Notice, group, 7, "Trip", "Boots", 0, 1, 3, 0);
             },
             {},
             reSendRichText},
            {"sentNoAttachChatMsg",
             [this] { engine->sentNoAttachChatMsg(ChatMsgType::Meeting, group, "{}", "{}", {7}, nullptr); }},
            {"sentAttachChatMsg",
             [this] {
                 engine->sentAttachChatMsg(ChatMsgType::Voice, group, 4, "abcd", "{}", "{}", nullptr);
             }},
            {"sendImage, a local picture", [=, this] { engine->sendImage(group, picture(), 0); }},
            {"sendImage, a picture on the cloud disk",
             [=, this] { engine->sendImage(group, picture(), cloudFile(), Sandbox::Sandbox::ownUid, 0); }},
            {"sendCloudImage", [=, this] { engine->sendCloudImage(group, cloudFile(), 0, 0); },
             waitingThumbnail},
            {"sendLocalFile",
             [this] { engine->sendLocalFile(group, 0, ownFile("essay.txt", "words"), 0, 0); },
             {},
             [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); }},
            {"sendCloudFile",
             [=, this] { engine->sendCloudFile(group, 0, cloudFile(), "unit 3", 5, 0, 0, false, 0, {}); },
             {},
             [this](ChatMsgPtr &msg) { return engine->reSendCloudFile(msg); }},
            {"shareFile",
             [this] {
                 engine->shareFile(ChatMsgType::File, group, 1'700'000'000,
                                   JsonText::serialize({{"shareId", "5"}, {"fileName", "unit 3"}}), "{}", 0,
                                   {}, nullptr);
             }},
            {"shareHomework",
             [=, this] { engine->shareHomework(group, cloudFile(), "unit 3"); },
             {},
             [this](ChatMsgPtr &msg) { return engine->reSendCloudHomework(msg); }},
            // On the share's own thread.
            {"shareImage",
             [this] {
                 engine->shareImage({group}, 1'700'000'000, R"({"fileId":"old"})", "{}",
                                    ownPicture({64, 48}, "thumbnail.png"));
             }},
            // On the forwarder's thread.
            {"batchForward", [this] { engine->batchForward({group}, {sampleMessage(group, 9)}); }},
        };
    }

    /// Each new send, resent by \a resendAtOnce as soon as it is shown: every resend is refused, and the
    /// message goes to the server once.
    void expectEachSentOnce(const std::function<void(const std::function<void()> &)> &resendAtOnce)
    {
        for (const NewSend &send : newSends()) {
            SCOPED_TRACE(send.name);
            // Some sends show their message on a thread of their own, so shown and results are
            // written on one thread and read on another.
            std::mutex mutex;
            ChatMsgPtr shown;
            std::vector<int> results;
            const QMetaObject::Connection connection = QObject::connect(
                engine, &ChatEngine::receiveChatMsg, engine,
                [&](ChatMsgPtr msg) {
                    {
                        const std::lock_guard lock(mutex);
                        // Takes the first message that is the user's own and still being sent.
                        // Other messages, and later showings of the same one, pass by without
                        // starting resends.
                        if (shown || msg->talkerUID() != Sandbox::Sandbox::ownUid
                            || msg->sentStatus() != SentStatus::Sending)
                            return;
                        shown = msg;
                    }
                    // Called with the lock already given up, because the resends take it again to
                    // store their answers. Were it held here, the variant that joins another
                    // thread would never return, and the variant on this thread would lock the
                    // same mutex twice.
                    resendAtOnce([&] {
                        ChatMsgPtr copy = msg;
                        // A braced list is evaluated from left to right, so the plain resend is
                        // tried before the inner one. The send's own resend follows, if it has
                        // one.
                        std::vector<int> answers{engine->resendMsg(copy), engine->resendMsg(copy, true)};
                        if (send.ownResend)
                            answers.push_back(send.ownResend(copy));
                        const std::lock_guard lock(mutex);
                        // The answers are stored in one go, so as soon as the waiting test finds
                        // results non-empty, they are complete.
                        results = answers;
                    });
                },
                Qt::DirectConnection);

            send.start();
            ASSERT_TRUE(waitUntil([&] {
                const std::lock_guard lock(mutex);
                return !results.empty();
            }));
            // Disconnected before goOn, as the answers are in and the slot refers to locals of
            // this loop turn.
            QObject::disconnect(connection);
            for (const int result : results) {
                if (result != noResult) {
                    EXPECT_EQ(result, -1);
                }
            }
            if (send.goOn)
                send.goOn(shown);
            ASSERT_TRUE(waitUntil([&] { return stored(shown)->sentStatus() == SentStatus::Sent; }));
            drain(engine);
            const auto requests = server().requests<ChatRequest>();
            // Earlier sends have left their requests in the list, so a total would prove nothing
            // here. A request carries the message's local id as its chatSequence, which singles
            // out those of this message.
            EXPECT_EQ(std::ranges::count_if(requests,
                                            [&](const ChatRequest &request) {
                                                return request.chatSequence == shown->localID();
                                            }),
                      1);
        }
    }
};

} // namespace

TEST_F(ResendWhileStored, AResendFromTheSendsOwnReceiverIsRefused)
{
    // Runs the resends on the spot, so they are made by the thread that is making the send, from
    // inside its own signal.
    expectEachSentOnce([](const std::function<void()> &resend) { resend(); });
}

/// The send is held in its receiver until another thread's resends have been answered.
TEST_F(ResendWhileStored, AResendFromAnotherThreadIsRefused)
{
    // The join keeps the slot from returning, and with it the send, so the other thread's resends
    // are answered while the send stands still.
    expectEachSentOnce([](const std::function<void()> &resend) { std::thread(resend).join(); });
}

/// The acknowledgement came after the time-out, so the host's copy still says failed: its retry moves the
/// image, which keeps its status and server id, and a resend after it sends nothing.
TEST_F(Resend, RetryingAnImageDeliveredAfterItsTimeOutOnlyMovesIt)
{
    ChatMsgPtr msg = ownFailedImage();
    SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
    server().delay<ChatRequest>();
    ASSERT_EQ(engine->resendMsg(msg), 0);
    // Putting the clock a minute ahead makes the waiting request overdue without a real wait. The
    // check is then run on the engine's thread, and the blocking call returns once it is done, so
    // the offset can be taken back directly afterwards.
    IxoTime::setOffset(1min);
    EXPECT_TRUE(QMetaObject::invokeMethod(engine, "onWaitThreadWorker", Qt::BlockingQueuedConnection));
    IxoTime::setOffset({});
    ASSERT_EQ(timedOut.count(), 1);
    // The message as the time-out signal gave it, which is what a host would keep and retry.
    ChatMsgPtr copy = std::get<0>(timedOut.at(0));
    server().restore();
    ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
    drain(engine);
    const quint64 msgId = stored(msg)->msgID();
    // The test depends on this mismatch: the store says Sent by now while the host's copy still
    // says Failed.
    ASSERT_EQ(copy->sentStatus(), SentStatus::Failed);
    const std::size_t chatSeen = chatRequests();
    SignalLog deleted(engine, &ChatEngine::deleteChatMsg);
    SignalLog shown(engine, &ChatEngine::receiveChatMsg);

    EXPECT_EQ(engine->reSendSharedImage(copy), 0);
    EXPECT_EQ(deleted.count(), 1);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(std::get<0>(shown.last())->sentStatus(), SentStatus::Sent);
    // The copy had no acknowledgement of its own, so the move must have taken the server id over
    // from the stored message.
    EXPECT_EQ(copy->msgID(), msgId);
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);
    EXPECT_EQ(stored(msg)->msgID(), msgId);

    // After the move the copy is known as delivered, so the same call that was accepted at the
    // start is now refused.
    EXPECT_EQ(engine->resendMsg(copy), -1);
    drain(engine);
    EXPECT_EQ(chatRequests(), chatSeen);
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);
}

/// An image's acknowledgement is stored while the host moves a copy read before it: whichever lands first,
/// the image ends sent with its server id, and is not sent again.
TEST_F(Resend, AnImageMovedAsItsAcknowledgementIsStoredStaysDelivered)
{
    const auto resendMsg = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); };
    const struct
    {
        const char *name;
        /// Lets the acknowledgement come, and moves \a copy.
        std::function<void(ChatMsgPtr &copy, const ChatMsgPtr &msg)> race;
    } cases[] = {
        {"stored before the move",
         [&](ChatMsgPtr &copy, const ChatMsgPtr &msg) {
             // The acknowledgement is stored first, so the move works with a copy that is already
             // out of date.
             server().restore();
             ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
             EXPECT_EQ(engine->reSendSharedImage(copy), 0);
         }},
        {"stored as the move tells of the deletion",
         [&](ChatMsgPtr &copy, const ChatMsgPtr &msg) {
             const QMetaObject::Connection connection = QObject::connect(
                 engine, &ChatEngine::deleteChatMsg, engine,
                 [&](const ChatMsgPtr &) {
                     server().restore();
                     // The move stands still in its own signal until the acknowledgement is in the
                     // store, which places the change between the move's deletion and its end.
                     EXPECT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
                 },
                 Qt::DirectConnection);
             EXPECT_EQ(engine->reSendSharedImage(copy), 0);
             QObject::disconnect(connection);
         }},
        {"stored after the move",
         [&](ChatMsgPtr &copy, const ChatMsgPtr &) {
             EXPECT_EQ(engine->reSendSharedImage(copy), 0);
             // Doesn't wait here; the common part below waits for msgSendSuccess, whichever order
             // was played.
             server().restore();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SignalLog sent(engine, &ChatEngine::msgSendSuccess);
        const ChatMsgPtr msg = heldAtTheServer(ownFailedImage(), resendMsg);
        // Read while the request is held back, so the copy says Sending and knows nothing of the
        // delivery to come.
        ChatMsgPtr copy = stored(msg);
        ASSERT_EQ(copy->sentStatus(), SentStatus::Sending);

        c.race(copy, msg);
        ASSERT_TRUE(sent.waitFor(1));
        drain(engine);
        const quint64 msgId = std::get<0>(sent.last())->msgID();
        ASSERT_NE(msgId, 0u);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(stored(msg)->msgID(), msgId);

        const std::size_t chatSeen = chatRequests();
        EXPECT_EQ(engine->resendMsg(copy), -1);
        // A further move is still accepted after delivery. The unchanged request count and the
        // single success show that it sends nothing.
        EXPECT_EQ(engine->reSendSharedImage(copy), 0);
        drain(engine);
        EXPECT_EQ(chatRequests(), chatSeen);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(stored(msg)->msgID(), msgId);
        EXPECT_EQ(sent.count(), 1);
    }
}

/// Stored, a copy with a delivered message's server id takes the delivered row over, whatever its local id
/// and status say: no resend sends it, and the shared image's move keeps it sent.
TEST_F(Resend, ACopyNamingADeliveredMessageIsNotSentAgain)
{
    const auto resendMsg = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); };
    const auto innerResend = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg, true); };
    const struct
    {
        const char *name;
        std::function<ChatMsgPtr()> make;
        std::function<int(ChatMsgPtr &)> resend;
    } cases[] = {
        {"resendMsg, a text", [this] { return ownFailed(ChatMsgType::Text, "hi"); }, resendMsg},
        {"resendMsg inner, a text", [this] { return ownFailed(ChatMsgType::Text, "hi"); }, innerResend},
        {"resendMsg, an image", [this] { return ownFailedImage(); }, resendMsg},
        {"reSendRichTextChatMsg", [this] { return ownFailed(ChatMsgType::RichText, "{}"); },
         [this](ChatMsgPtr &msg) {
             engine->reSendRichTextChatMsg(msg);
             return noResult;
         }},
        {"reSendLocalFile", [this] { return ownFailedLocalFile(); },
         [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); }},
        {"reSendCloudFile", [this] { return ownFailedCloudFile(ChatMsgType::File); },
         [this](ChatMsgPtr &msg) { return engine->reSendCloudFile(msg); }},
        {"reSendCloudHomework", [this] { return ownFailedCloudFile(ChatMsgType::Homework); },
         [this](ChatMsgPtr &msg) { return engine->reSendCloudHomework(msg); }},
        {"reSendSharedImage", [this] { return ownFailedImage(); },
         [this](ChatMsgPtr &msg) { return engine->reSendSharedImage(msg); }},
    };

    quint64 msgId = 4800;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr delivered = c.make();
        delivered->setSentStatus(SentStatus::Sent);
        // Gives each case a server id of its own, from 4801 on, so the lookup by id below can't
        // find the row of an earlier case.
        delivered->setMsgID(++msgId);
        addMessage(delivered);
        ChatMsg::Fields fields = delivered->fields();
        // A fresh message supplies a different local id, and the status is set to Failed. Of the
        // marks of delivery, the copy keeps just the server id, so that alone has to stop the
        // resend.
        fields.localID = ChatMsg().localID();
        fields.sentStatus = SentStatus::Failed;
        ChatMsgPtr forged = std::make_shared<ChatMsg>(fields);
        drain(engine);
        const std::size_t chatSeen = chatRequests();
        const std::size_t transfersSeen = transferRequests();

        const int result = c.resend(forged);
        drain(engine);
        if (result != noResult) {
            // Moving is allowed and answers 0, while the other calls refuse with -1. The
            // string_view makes this a comparison of text; two plain character pointers would be
            // compared by address.
            EXPECT_EQ(result, c.name == std::string_view("reSendSharedImage") ? 0 : -1);
        }
        EXPECT_EQ(chatRequests(), chatSeen);
        EXPECT_EQ(transferRequests(), transfersSeen);
        ChatMsgPtr row;
        // Looked up by server id here and by the delivered message's local id below, so both ways
        // must still lead to a message that is sent.
        ASSERT_TRUE(engine->getChatMsgByMsgID(group, msgId, row));
        EXPECT_EQ(row->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(stored(delivered)->sentStatus(), SentStatus::Sent);
        EXPECT_EQ(stored(delivered)->msgID(), msgId);
    }
}

/// A new send that the server refused, or that timed out, is the host's to resend once the signal that ends
/// it has come.
TEST_F(Resend, ANewSendThatFailedOrTimedOutIsResent)
{
    const struct
    {
        const char *name;
        // Tells the server how to treat the next request, so it has to run before the send starts.
        std::function<void()> order;
        // Runs once the request has arrived. A refusal needs nothing more, while a silent server
        // needs the clock moved on for the time-out to be noticed.
        std::function<void()> meanwhile;
    } ends[] = {
        {"refused", [this] { server().refuse<ChatRequest>(ResponseCode::MemberMuted); }, [] {}},
        {"timed out", [this] { server().staySilent<ChatRequest>(); },
         [this] {
             IxoTime::setOffset(1min);
             EXPECT_TRUE(
                 QMetaObject::invokeMethod(engine, "onWaitThreadWorker", Qt::BlockingQueuedConnection));
             IxoTime::setOffset({});
         }},
    };
    const struct
    {
        const char *name;
        std::function<void()> start;
    } sends[] = {
        {"sentTextChatMsg", [this] { engine->sentTextChatMsg(group, "hi", {}, 0, {}, nullptr); }},
        {"sendImage, a picture on the cloud disk",
         [this] {
             engine->sendImage(group, QUrl::fromLocalFile(ownPicture({64, 48})), 77, Sandbox::Sandbox::ownUid,
                               0);
         }},
    };

    for (const auto &end : ends) {
        for (const auto &send : sends) {
            SCOPED_TRACE(std::string(end.name) + ", " + send.name);
            SignalLog failed(engine, &ChatEngine::msgSendFailure);
            SignalLog timedOut(engine, &ChatEngine::msgSendTimeout);
            const std::size_t before = chatRequests();
            end.order();
            send.start();
            // The request must be out before the clock is moved, otherwise there would be no
            // waiting send to time out.
            ASSERT_TRUE(waitUntil([&] { return chatRequests() == before + 1; }));
            end.meanwhile();
            // The sum accepts either signal but not both, since a send may end only once.
            ASSERT_TRUE(waitUntil([&] { return failed.count() + timedOut.count() == 1; }));
            ChatMsgPtr msg = failed.count() == 1 ? std::get<0>(failed.last()) : std::get<0>(timedOut.last());
            // The server answers normally again before the resend, which would otherwise be
            // refused or left waiting like the first send.
            server().restore();

            EXPECT_EQ(engine->resendMsg(msg), 0);
            ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
            drain(engine);
            const auto requests = server().requests<ChatRequest>();
            // The first send and its resend carry the same local id, so two requests are expected:
            // the one that failed and the one that got through.
            EXPECT_EQ(std::ranges::count_if(
                          requests,
                          [&](const ChatRequest &request) { return request.chatSequence == msg->localID(); }),
                      2);
        }
    }
}
