#pragma once

#include "platform/contacts/ContactsEngine.h"
#include "sandbox/chat/ChatServer.h"
#include "sandbox/web/WebService.h"

#include <QTemporaryDir>

namespace Sandbox {

/// A whole client's surroundings in a temporary folder: a signed-in user, contacts, a chat server and a web
/// service. One at a time; release the engines before it ends.
class Sandbox
{
public:
    static constexpr quint64 ownUid = 1001;
    static constexpr quint64 peerUid = 2002;
    static constexpr quint64 schoolId = 77;

    Sandbox();
    ~Sandbox();
    Q_DISABLE_COPY_MOVE(Sandbox)

    QString folder() const { return m_folder.path(); }
    ChatServer &server() { return m_server; }
    WebService &web() { return m_web; }

    /// A group of the user, as \a role, and the peer.
    static IxoEngine::ClusterID addGroup(quint64 id, const QString &name = {},
                                         IxoEngine::LessonIdentity role = IxoEngine::LessonIdentity::Student);
    /// Unless \a isValid, it takes a send to an employee (see SchoolChartManager) to bring it to life.
    static IxoEngine::ClusterID addSingleChat(quint64 id, quint64 partnerUid = peerUid, bool isValid = true);
    /// Replaces a cluster by a copy that \a change has edited.
    static void changeCluster(const IxoEngine::ClusterID &id,
                              const std::function<void(IxoEngine::ClusterInfo::Fields &)> &change);

private:
    /// Sets the platform up before the servers start, and wipes it after they have stopped.
    struct Account
    {
        explicit Account(const QString &folder);
        ~Account();
    };

    QTemporaryDir m_folder;
    Account m_account{m_folder.path()};
    ChatServer m_server;
    WebService m_web;
};

} // namespace Sandbox
