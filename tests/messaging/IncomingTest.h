#pragma once

#include "harness/EngineTest.h"
#include "platform/common/BinaryWriter.h"

#include <QDirIterator>

namespace Testing {

/// An engine that others write to, with the group open in the main chat.
class IncomingTest : public EngineTest
{
protected:
    using ChatEngine = IxoEngine::ChatEngine;
    using ChatMsgPtr = IxoEngine::ChatMsgPtr;
    using ChatMsgType = IxoEngine::ChatMsgType;
    using ClusterID = IxoEngine::ClusterID;

    static constexpr quint64 peer = Sandbox::Sandbox::peerUid;
    static constexpr quint64 own = Sandbox::Sandbox::ownUid;

    void SetUp() override
    {
        EngineTest::SetUp();
        engine->chatWith(group, {});
    }

    Sandbox::ChatServer &server() { return sandbox.server(); }

    /// The stored message with the server's id, or null.
    ChatMsgPtr storedMsg(const ClusterID &id, quint64 msgId) const
    {
        ChatMsgPtr msg;
        engine->getChatMsgByMsgID(id, msgId, msg);
        return msg;
    }

    /// Has a peer send \a post, and returns the message as stored once the engine has taken it in.
    ChatMsgPtr receive(const Sandbox::Post &post, const ClusterID &id = {})
    {
        const ClusterID target = id.id() == 0 ? group : id;
        const quint64 msgId = server().say(target, post);
        settle();
        return storedMsg(target, msgId);
    }

    /// The data of an event about members.
    static QByteArray members(const std::vector<quint64> &uids)
    {
        IxoEngine::BinaryWriter writer;
        writer.writeU32(quint32(uids.size()));
        for (const quint64 uid : uids)
            writer.writeU64(uid);
        return writer.bytes();
    }

    /// The files below the sandbox's folder, but for the message database.
    QStringList files() const
    {
        QStringList found;
        QDirIterator walk(sandbox.folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next().mid(sandbox.folder().size() + 1);
            if (!path.startsWith(QLatin1String("history/")) && !path.contains(QLatin1String(".db")))
                found << path;
        }
        return found;
    }

    /// Those of files() that lie outside the folders of chat images and voice messages.
    QStringList filesOutsideMedia() const
    {
        QStringList outside;
        for (const QString &path : files()) {
            if (!path.startsWith(QLatin1String("chatimage/"))
                && !path.startsWith(QLatin1String("audiofile/")))
                outside << path;
        }
        return outside;
    }
};

} // namespace Testing
