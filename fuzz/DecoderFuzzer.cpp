/*
 * Feeds arbitrary bytes to the message decoder, once as a recorded message and once as an online
 * attachment, and aborts if a file turns up outside the expected folders. One engine on one
 * sandbox is set up at the start and serves all inputs, so messages stored by earlier inputs can
 * affect later ones. The first three bytes steer the decoder and the others are its data.
 */
#include "engine/ChatEngineImpl.h"
#include "sandbox/Sandbox.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdlib>

using namespace IxoEngine;

namespace {

/// Every command that the decoder knows, and one that it doesn't.
constexpr quint32 commands[] = {
    MessageCode::RichText,
    MessageCode::Text,
    MessageCode::Attachment,
    MessageCode::HideShow,
    MessageCode::HiddenMessage,
    MessageCode::SensitiveWarning,
    MessageCode::SensitiveHideShow,
    MessageCode::SensitiveHiddenMessage,
    MessageCode::ClusterEvent,
    MessageCode::Recall,
    MessageCode::RecalledMessage,
    MessageCode::AppendixModified,
    MessageCode::Pin,
    MessageCode::SpecificMessages,
};
constexpr int filesBeforeCleaning = 200;

struct World
{
    World()
    {
        engine = ChatEngine::instance();
        engine->init();
        // Targets for the commands to find.
        for (quint64 id = 1; id <= 3; ++id) {
            auto msg = std::make_shared<ChatMsg>();
            msg->setClusterID(group);
            msg->setMsgID(id);
            // Message 1 has an unknown type and the other two are text, so commands meet both
            // kinds.
            msg->setType(id == 1 ? ChatMsgType::Unknown : ChatMsgType::Text);
            bool isNew = false;
            impl().store().addChatMsg(msg, isNew);
        }
    }

    IxoChatEngine::ChatEngineImpl &impl() const
    {
        // The cast is unchecked and relies on instance() returning a ChatEngineImpl.
        return *static_cast<IxoChatEngine::ChatEngineImpl *>(engine);
    }

    /// Ends the run when a file lies outside the media folders; clears those now and then.
    void checkFiles() const
    {
        // With the slash included, cutting off the root leaves a relative path such as
        // "chatimage/a.jpg", which the prefixes below are compared with.
        const QString root = sandbox.folder() + u'/';
        int mediaFiles = 0;
        QDirIterator walk(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next().mid(root.size());
            if (path.startsWith(QLatin1String("chatimage/")) || path.startsWith(QLatin1String("audiofile/")))
                ++mediaFiles;
            else if (!path.startsWith(QLatin1String("history/")))
                std::abort();
        }
        // Deleting at intervals spares most inputs the cost, while the limit keeps the walk over
        // the folders short.
        if (mediaFiles > filesBeforeCleaning) {
            QDir(root + QLatin1String("chatimage")).removeRecursively();
            QDir(root + QLatin1String("audiofile")).removeRecursively();
        }
    }

    // Members are initialised in this order and before the constructor's body, so the sandbox
    // exists when the group is added and the engine starts.
    Sandbox::Sandbox sandbox;
    const ClusterID group = Sandbox::Sandbox::addGroup(500);
    ChatEngine *engine = nullptr;
};

World *world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never deleted, so it lasts as long as the process and the engine that runs in it.
    new QGuiApplication(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ixo.*=false"));
    world = new World;
    return 0;
}

/// The first byte chooses the command, the next two the type of an online attachment. The rest is the body of
/// both, and the content of the attachment.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // The remainder maps every byte to an entry: with 14 commands, byte 16 gives index 2, the
    // attachment.
    const quint32 command = commands[data[0] % std::size(commands)];
    // The low byte comes first: the bytes 1 and 2 give 1 + 2 * 256 = 513.
    const auto type = ChatMsgType(quint16(data[1] | data[2] << 8));
    // A copy, since the decoder gets a writable pointer and the fuzzer's own input must not be
    // changed. With exactly three bytes of input the body is empty.
    QByteArray body(reinterpret_cast<const char *>(data) + 3, int(size - 3));
    auto &decoder = world->impl().incoming().decoder;

    auto recorded = std::make_shared<ChatMsg>();
    recorded->setClusterID(world->group);
    // Differs from the ids 1 to 3 of the stored targets.
    recorded->setMsgID(100);
    decoder.deserializeMsgData(world->group, command, quint32(body.size()), body.data(), recorded);

    auto online = std::make_shared<ChatMsg>();
    online->setClusterID(world->group);
    online->setType(type);
    online->setContent(QString::fromUtf8(body));
    decoder.parseAttachMsgData(online, quint32(body.size()), body.data());

    world->checkFiles();
    return 0;
}
