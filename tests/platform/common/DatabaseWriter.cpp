// ixo_database_writer FOLDER UID: stores history messages in UID's database below FOLDER, one save each, and
// prints each server id once its save has returned. It stops after a bound and waits to be killed.
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/core/CoreEngine.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    IxoBaseUtils::setServer2path(QString::fromLocal8Bit(argv[1]));
    IxoEngine::CoreEngine::instance()->signIn(QByteArray(argv[2]).toULongLong(), QStringLiteral("writer"));

    constexpr quint64 bound = 20000;
    const IxoEngine::ClusterID cluster(77, IxoEngine::ClusterType::Group);
    for (quint64 msgID = 1; msgID <= bound; ++msgID) {
        auto msg = std::make_shared<IxoEngine::ChatMsg>();
        msg->setClusterID(cluster);
        msg->setType(IxoEngine::ChatMsgType::Text);
        msg->setMsgID(msgID);
        msg->setTalkerUID(5);
        msg->setSentStatus(IxoEngine::SentStatus::Sent);
        msg->setContent(QStringLiteral("message %1").arg(msgID));
        if (!IxoEngine::DataBaseEngine::instance()->saveChatMsgs({msg}))
            return 1;
        std::printf("%llu\n", static_cast<unsigned long long>(msgID));
        std::fflush(stdout);
    }
    pause();
}
