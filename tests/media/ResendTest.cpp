#include "MediaTest.h"

#include "async/Post.h"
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
    std::function<ChatMsgPtr()> setOnItsWay;
    std::function<int(ChatMsgPtr &)> resend;
    std::function<void(const ChatMsgPtr &)> letGo;
    /// False for a resend that only moves the message in its chat.
    bool sends = true;
};

class Resend : public MediaTest
{
protected:
    Sandbox::ChatServer &server() { return sandbox.server(); }

    std::size_t chatRequests() { return server().requests<ChatRequest>().size(); }

    /// Those of the steps before a message's request; the reports that follow an acknowledgement don't count.
    std::size_t transferRequests()
    {
        std::size_t count = 0;
        for (const QLatin1String path : {Path::objectUpload, Path::imUploadFile, Path::imShareFile,
                                         Path::shareFile, Path::shareExam, Path::orgShare})
            count += web().requests(path).size();
        return count;
    }

    /// A message of the user's that failed, stored.
    ChatMsgPtr ownFailed(ChatMsgType type, const QString &content, const QString &extra = "{}")
    {
        const ChatMsgPtr msg = sampleMessage(group, 0, Sandbox::Sandbox::ownUid);
        msg->setType(type);
        msg->setContent(content);
        msg->setExtra(extra);
        msg->setSentStatus(SentStatus::Failed);
        return addMessage(msg);
    }

    /// An image whose thumbnail is in place.
    ChatMsgPtr ownFailedImage()
    {
        const QString imageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(engine->getChatImageThumbnail(imageId), "jpg"));
        return ownFailed(ChatMsgType::Image, JsonText::serialize({{"fileId", imageId}}));
    }

    ChatMsgPtr ownFailedCloudFile(ChatMsgType type)
    {
        const quint64 fileId = web().disk().addFile("unit 3", "tasks");
        return ownFailed(type,
                         JsonText::serialize({{"shareId", QString::number(fileId)}, {"fileName", "unit 3"}}));
    }

    /// Sends \a msg with \a start while the server holds its request back.
    ChatMsgPtr heldAtTheServer(ChatMsgPtr msg, const std::function<int(ChatMsgPtr &)> &start)
    {
        server().delay<ChatRequest>();
        const std::size_t before = chatRequests();
        EXPECT_NE(start(msg), -1);
        EXPECT_EQ(chatRequests(), before + 1);
        return msg;
    }

    /// Sends \a msg with \a start while the web service keeps the request to \a path waiting.
    ChatMsgPtr heldAt(const QString &path, ChatMsgPtr msg, const std::function<int(ChatMsgPtr &)> &start)
    {
        web().staySilent(path);
        const std::size_t before = web().requests(path).size();
        EXPECT_NE(start(msg), -1);
        EXPECT_TRUE(waitUntil([&] { return web().requests(path).size() == before + 1; }));
        return msg;
    }

    std::function<void(const ChatMsgPtr &)> restoring(const QString &path)
    {
        return [this, path](const ChatMsgPtr &) { web().restore(path); };
    }

    /// A cloud file of \a type that \a resend shares again at \a path.
    Case sharedAgainAt(const QString &path, const char *name, ChatMsgType type,
                       const std::function<int(ChatMsgPtr &)> &resend)
    {
        return {name, [=, this] { return heldAt(path, ownFailedCloudFile(type), resend); }, resend,
                restoring(path)};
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
    const auto reSendSharedImage = [this](ChatMsgPtr &msg) { return engine->reSendSharedImage(msg); };
    const auto reSendLocalFile = [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); };
    const auto localFile = [this] {
        const QString path = ownFile("essay.txt", "words");
        return ownFailed(ChatMsgType::File, JsonText::serialize({{"fileName", "essay.txt"}}),
                         JsonText::serialize({{"localPath", path}}));
    };
    const auto contactsHeld = std::make_shared<QSemaphore>();
    const auto innerResend = [this](ChatMsgPtr &msg) { return engine->resendMsg(msg, true); };
    const auto whileItsChatIsCreated = [&](quint64 chatId) {
        return [&, chatId] {
            SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
            ixo_async::post(ContactsEngine::instance(), [contactsHeld] { contactsHeld->acquire(); });
            const ClusterID chat = Sandbox::Sandbox::addSingleChat(chatId, Sandbox::Sandbox::peerUid, false);
            quint64 localId = 0;
            engine->sentTextChatMsg(chat, "hello", {}, 0, {}, &localId);
            ChatMsgPtr msg;
            EXPECT_TRUE(engine->getBizChatMsgByLocalID(chat, localId, msg));
            return msg;
        };
    };
    const auto lettingTheContactsGo = [contactsHeld](const ChatMsgPtr &) { contactsHeld->release(); };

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
        {"reSendSharedImage, while resendMsg sends",
         [&] { return heldAtTheServer(ownFailedImage(), resendMsg); }, reSendSharedImage,
         restoringTheServer(), false},
        {"reSendLocalFile", [&] { return heldAt(Path::objectUpload, localFile(), reSendLocalFile); },
         reSendLocalFile, restoring(Path::objectUpload)},
        {"resendMsg, while the upload runs",
         [&] { return heldAt(Path::objectUpload, localFile(), reSendLocalFile); }, resendMsg,
         restoring(Path::objectUpload)},
        sharedAgainAt(Path::shareFile, "reSendCloudFile", ChatMsgType::File,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudFile(msg); }),
        sharedAgainAt(Path::shareFile, "reSendCloudHomework", ChatMsgType::Homework,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudHomework(msg); }),
        sharedAgainAt(Path::shareExam, "reSendCloudExam", ChatMsgType::Exam,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudExam(msg); }),
        sharedAgainAt(Path::shareFile, "reSendCloudTestPaper", ChatMsgType::TestPaper,
                      [this](ChatMsgPtr &msg) { return engine->reSendCloudTestPaper(msg); }),
        {"resendMsg, a cloud image that waits for its thumbnail",
         [&] {
             SignalLog shown(engine, &ChatEngine::receiveChatMsg);
             EXPECT_EQ(engine->sendCloudImage(group, web().disk().addFile("board.png", "pixels"), 0, 0), 0);
             const ChatMsgPtr msg = std::get<0>(shown.at(0));
             EXPECT_TRUE(waitUntil([&] { return !msg->decodeFromExtra("thumbnail").toString().isEmpty(); }));
             return msg;
         },
         resendMsg,
         [this](ChatMsgPtr msg) {
             QImage(64, 48, QImage::Format_RGB32)
                 .save(engine->getChatImageThumbnail(msg->decodeFromContent("fileId").toString()), "jpg");
             EXPECT_EQ(engine->thumbnailDownloadComplete(msg, true), 0);
         }},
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
        drain(engine);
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
        EXPECT_EQ(deleted.count() + shown.count() + added.count() + updated.count(), 0);
        EXPECT_EQ(status.count() + failed.count(), 0);
        EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sending);
        EXPECT_EQ(stored(msg)->time(), time);

        // Once the first send has ended, a resend goes as before.
        c.letGo(msg);
        ASSERT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
        drain(engine);
        const std::size_t chatSent = chatRequests();
        const int again = c.resend(msg);
        EXPECT_NE(again, -1);
        if (c.sends) {
            EXPECT_TRUE(waitUntil(
                [&] { return chatRequests() > chatSent && stored(msg)->sentStatus() == SentStatus::Sent; }));
        }
        drain(engine);
    }
}

TEST_F(Resend, TwoResendsAtOnceSendOnce)
{
    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ChatMsgPtr msg = ownFailed(ChatMsgType::Text, "hi");
        server().delay<ChatRequest>();
        const std::size_t before = chatRequests();

        std::barrier start(2);
        std::array<int, 2> results{};
        std::array<std::thread, 2> resenders;
        for (std::size_t i = 0; i < resenders.size(); ++i) {
            resenders[i] = std::thread([&, i] {
                ChatMsgPtr own = msg;
                start.arrive_and_wait();
                results[i] = engine->resendMsg(own);
            });
        }
        for (std::thread &resender : resenders)
            resender.join();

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
        std::size_t requests;
    } cases[] = {
        {"resendMsg inside reSendSharedImage", reSendSharedImage, resendMsg, 0},
        {"reSendSharedImage inside resendMsg", resendMsg, reSendSharedImage, 1},
        {"resendMsg inside resendMsg", resendMsg, resendMsg, 1},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr msg = ownFailedImage();
        server().delay<ChatRequest>();
        const std::size_t before = chatRequests();
        std::optional<int> inner;
        const QMetaObject::Connection connection = QObject::connect(
            engine, &ChatEngine::deleteChatMsg, engine,
            [&](ChatMsgPtr deleted) {
                if (!inner)
                    inner = c.inner(deleted);
            },
            Qt::DirectConnection);

        EXPECT_EQ(c.outer(msg), 0);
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
            if (!inner)
                inner = engine->resendMsg(shown);
        },
        Qt::DirectConnection);

    EXPECT_EQ(engine->reSendSharedImage(msg), 0);
    QObject::disconnect(connection);
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(waitUntil([&] { return chatRequests() == before + 1; }));
}

/// The slot, connected directly, runs inside the resend that failed.
TEST_F(Resend, AResendMadeOnHearingThatTheFirstFailedGoesOut)
{
    const struct
    {
        const char *name;
        std::function<ChatMsgPtr()> failing;
        std::function<int(ChatMsgPtr &)> resend;
        /// Mends what made the first fail.
        std::function<void(const ChatMsgPtr &)> mend;
        int accepted;
    } cases[] = {
        {"resendMsg of an image without its thumbnail",
         [this] {
             return ownFailed(ChatMsgType::Image, JsonText::serialize({{"fileId", "lost-thumbnail"}}));
         },
         [this](ChatMsgPtr &msg) { return engine->resendMsg(msg); },
         [this](const ChatMsgPtr &) {
             EXPECT_TRUE(QImage(64, 48, QImage::Format_RGB32)
                             .save(engine->getChatImageThumbnail("lost-thumbnail"), "jpg"));
         },
         0},
        {"reSendLocalFile of a file that has gone",
         [this] {
             return ownFailed(ChatMsgType::File, JsonText::serialize({{"fileName", "essay.txt"}}),
                              JsonText::serialize({{"localPath", own.filePath("essay.txt")}}));
         },
         [this](ChatMsgPtr &msg) { return engine->reSendLocalFile(msg); },
         [this](const ChatMsgPtr &) { ownFile("essay.txt", "words"); }, 1},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatMsgPtr msg = c.failing();
        std::optional<int> again;
        const auto resendOnce = [&](ChatMsgPtr failed) {
            if (again || failed->sentStatus() != SentStatus::Failed)
                return;
            c.mend(failed);
            again = c.resend(failed);
        };
        const QMetaObject::Connection failure =
            QObject::connect(engine, &ChatEngine::msgSendFailure, engine, resendOnce, Qt::DirectConnection);
        const QMetaObject::Connection status = QObject::connect(engine, &ChatEngine::updateTransferStatus,
                                                                engine, resendOnce, Qt::DirectConnection);

        EXPECT_EQ(c.resend(msg), -1);
        QObject::disconnect(failure);
        QObject::disconnect(status);
        EXPECT_EQ(again, c.accepted);
        EXPECT_TRUE(waitUntil([&] { return stored(msg)->sentStatus() == SentStatus::Sent; }));
        drain(engine);
    }
}

namespace {

/// An engine that waits a second at most for the contacts engine's answers.
class ImpatientResend : public Resend
{
protected:
    ImpatientResend() { IxoChatEngine::intervals().fetchTimeout = std::chrono::seconds(1); }
};

} // namespace

TEST_F(ImpatientResend, AMessageWhoseSingleChatIsNeverCreatedFailsOnceAndALateChatFindsNothing)
{
    SignalLog failed(engine, &ChatEngine::msgSendFailure);
    SchoolChartManager::instance()->setEmployees({Sandbox::Sandbox::peerUid});
    QSemaphore contactsHeld;
    ixo_async::post(ContactsEngine::instance(), [&] { contactsHeld.acquire(); });
    const ClusterID chat = Sandbox::Sandbox::addSingleChat(504, Sandbox::Sandbox::peerUid, false);
    quint64 localId = 0;
    engine->sentTextChatMsg(chat, "hello", {}, 0, {}, &localId);
    ChatMsgPtr msg;
    ASSERT_TRUE(engine->getBizChatMsgByLocalID(chat, localId, msg));
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Sending);

    const bool gaveUp = failed.waitFor(1);
    contactsHeld.release();
    ASSERT_TRUE(gaveUp);
    EXPECT_EQ(std::get<0>(failed.last())->localID(), localId);
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);

    drain(ContactsEngine::instance());
    drain(engine);
    EXPECT_EQ(chatRequests(), 0u);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(stored(msg)->sentStatus(), SentStatus::Failed);
}
