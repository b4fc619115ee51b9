/*
 * Gives the media tests an engine with the group already open, and makers for the files, pictures
 * and messages they need. A test either writes a file into a temporary folder of its own or puts
 * one on the sandbox's cloud disk and stores a peer's message that shares it. It can then read the
 * message back from the store by local id and look at its transfer state.
 */
#pragma once

#include "harness/EngineTest.h"
#include "platform/common/JsonText.h"
#include "platform/webproxy/FileTransferStatus.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace Testing {

/// An engine with the group open, and a folder of the user's own files.
class MediaTest : public EngineTest
{
protected:
    using ChatEngine = IxoEngine::ChatEngine;
    using ChatMsgPtr = IxoEngine::ChatMsgPtr;
    using ClusterID = IxoEngine::ClusterID;

    void SetUp() override
    {
        // The base set-up comes first, because opening the chat goes through the engine and names
        // the group.
        EngineTest::SetUp();
        engine->chatWith(group, {});
    }

    Sandbox::WebService &web() { return sandbox.web(); }

    static QByteArray randomBytes(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }

    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        // A file that can't be opened reads as "missing", so a comparison with expected bytes,
        // even empty ones, fails visibly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    }

    QString ownFile(const QString &name, const QByteArray &bytes) const
    {
        // Opening for writing truncates, so a second call with the same name replaces the earlier
        // content.
        QFile file(own.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QString ownPicture(QSize size, const QString &name = "picture.png") const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(own.filePath(name)));
        return own.filePath(name);
    }

    ChatMsgPtr stored(const ChatMsgPtr &msg) const
    {
        ChatMsgPtr found;
        // Looks the row up by chat and local id, so the result is what the store holds, whatever
        // the caller's object says. A failed lookup records a test failure and yields a blank
        // message, which callers can still dereference.
        EXPECT_TRUE(engine->getBizChatMsgByLocalID(msg->clusterID(), msg->localID(), found));
        return found ? found : std::make_shared<IxoEngine::ChatMsg>();
    }

    static int stateOf(const ChatMsgPtr &msg) { return msg->decodeFromExtra("transferState", 0).toInt(); }

    static bool hasState(const ChatMsgPtr &msg, FileTransferStatus status)
    {
        return FileTransferStatusOp::hasStatus(stateOf(msg), status);
    }

    /// A message of the peer's that shares a file of the cloud disk.
    ChatMsgPtr receivedFile(const QString &fileName, const QByteArray &bytes,
                            IxoEngine::ChatMsgType type = IxoEngine::ChatMsgType::File, quint64 msgID = 0)
    {
        const quint64 shareId = web().disk().addShare(web().disk().addFile(fileName, bytes));
        // With msgID 0 the counter is raised before use, so the first such message gets 101; a
        // given id leaves the counter alone.
        auto msg = sampleMessage(group, msgID == 0 ? ++m_lastMsgId : msgID);
        msg->setType(type);
        msg->setContent(IxoEngine::JsonText::serialize(
            {{"shareId", QString::number(shareId)}, {"shareUid", "2002"}, {"fileName", fileName}}));
        return addMessage(msg);
    }

    /// A message of the peer's that shares a picture; its file is not here yet.
    ChatMsgPtr receivedImage(const QString &imageId, const QByteArray &bytes)
    {
        auto msg = receivedFile("picture", bytes, IxoEngine::ChatMsgType::Image);
        msg->encodeToContent("fileId", imageId);
        // receivedFile has already stored the message without its fileId, so it is added again for
        // the store to hold the new content.
        return addMessage(msg);
    }

    // The folder is deleted with the fixture, so paths into it hold only for the running test.
    QTemporaryDir own;

private:
    quint64 m_lastMsgId = 100;
};

} // namespace Testing
