#include "sandbox/Sandbox.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoLbServerInfo.h"
#include "platform/base/IxoSettings.h"
#include "platform/base/IxoTime.h"
#include "platform/common/DataBaseEngine.h"
#include "platform/contacts/SchoolChartManager.h"
#include "platform/core/CoreEngine.h"

using namespace IxoEngine;

namespace Sandbox {
namespace {

const QString ownName = QStringLiteral("Ada");
const QString peerName = QStringLiteral("Ben");

std::optional<ClusterID> reviveSingleChat(quint64 partnerUid)
{
    const auto chat = ContactsEngine::instance()->getUserClusterInfo(partnerUid);
    if (!chat)
        return std::nullopt;
    return Sandbox::addSingleChat(chat->id().id(), partnerUid);
}

} // namespace

Sandbox::Account::Account(const QString &folder)
{
    IxoBaseUtils::setServer2path(folder);
    IxoBaseUtils::setSaveFileRoot(folder + QStringLiteral("/downloads"));
    CoreEngine::instance()->signIn(ownUid, ownName);
    CoreEngine::instance()->setClientIp(QStringLiteral("127.0.0.1"));
    ContactsEngine::instance()->setBackend({.createSingleChat = reviveSingleChat});
}

Sandbox::Account::~Account()
{
    DataBaseEngine::instance()->close();
    ContactsEngine::instance()->clear();
    SchoolChartManager::instance()->setEmployees({});
    CoreEngine::instance()->signOut();
    IxoSettings::instance()->clear();
    IxoLbServerInfo::setTestServer(false);
    IxoTime::setOffset({});
}

Sandbox::Sandbox() = default;
Sandbox::~Sandbox() = default;

ClusterID Sandbox::addGroup(quint64 id, const QString &name, LessonIdentity role)
{
    const ClusterID group(id, ClusterType::Group);
    ContactsEngine::instance()->setCluster({.id = group,
                                            .name = name,
                                            .members = {{ownUid, ownName, role}, {peerUid, peerName}},
                                            .schoolId = schoolId});
    return group;
}

ClusterID Sandbox::addSingleChat(quint64 id, quint64 partnerUid, bool isValid)
{
    const ClusterID chat(id, ClusterType::Single);
    ContactsEngine::instance()->setCluster(
        {.id = chat, .members = {{ownUid, ownName}, {partnerUid, peerName}}, .valid = isValid});
    return chat;
}

void Sandbox::changeCluster(const ClusterID &id, const std::function<void(ClusterInfo::Fields &)> &change)
{
    ClusterInfo::Fields fields = ContactsEngine::instance()->getClusterInfo(id)->fields();
    change(fields);
    ContactsEngine::instance()->setCluster(std::move(fields));
}

} // namespace Sandbox
