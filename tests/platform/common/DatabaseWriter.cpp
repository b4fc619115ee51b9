// ixo_database_writer MODE FOLDER UID: a second process on UID's message database below FOLDER. It prints a
// line once each step has returned, and when it is done it waits to be killed.
//   history   stores history messages, one save each, and prints each server id.
//   hold      stores two messages of its cluster, the first one with ten times its process id plus one as
//             server id, and prints "stored" or "refused".
//   transfer  stores a file message, prints "local" and its local id, then ends its transfer again and
//             again, each end one updateChatMsgs(), and prints each round (see transferRound()).
#include "TransferRound.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/core/CoreEngine.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace IxoEngine;

namespace {

const ClusterID written(77, ClusterType::Group);

ChatMsgPtr message(quint64 msgID)
{
    auto msg = std::make_shared<ChatMsg>();
    msg->setClusterID(written);
    msg->setType(ChatMsgType::Text);
    msg->setMsgID(msgID);
    msg->setTalkerUID(5);
    msg->setSentStatus(SentStatus::Sent);
    msg->setContent(QStringLiteral("message %1").arg(msgID));
    return msg;
}

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

int history()
{
    constexpr quint64 bound = 20000;
    for (quint64 msgID = 1; msgID <= bound; ++msgID) {
        if (!DataBaseEngine::instance()->saveChatMsgs({message(msgID)}))
            return 1;
        say(QByteArray::number(msgID));
    }
    return 0;
}

int hold()
{
    DataBaseEngine &database = *DataBaseEngine::instance();
    const quint64 first = quint64(getpid()) * 10 + 1;
    const bool stored = database.saveChatMsgs({message(first)});
    // Refused, these say nothing more.
    ChatMsgPtr found;
    database.getChatMsgByMsgID(written, first, found);
    database.saveChatMsgs({message(first + 1)});
    say(stored ? "stored" : "refused");
    return 0;
}

int transfer()
{
    constexpr int bound = 100000;
    const ChatMsgPtr msg = message(0);
    msg->setType(ChatMsgType::File);
    Testing::setTransferRound(*msg, 0);
    if (!DataBaseEngine::instance()->saveChatMsgs({msg}))
        return 1;
    say("local " + QByteArray::number(msg->localID()));
    for (int round = 1; round <= bound; ++round) {
        Testing::setTransferRound(*msg, round);
        DataBaseEngine::instance()->updateChatMsgs({msg});
        say(QByteArray::number(round));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QByteArray mode = argv[1];
    IxoBaseUtils::setServer2path(QString::fromLocal8Bit(argv[2]));
    CoreEngine::instance()->signIn(QByteArray(argv[3]).toULongLong(), QStringLiteral("writer"));

    const int failed = mode == "history"    ? history()
                       : mode == "hold"     ? hold()
                       : mode == "transfer" ? transfer()
                                            : 2;
    if (failed != 0)
        return failed;
    pause();
}
