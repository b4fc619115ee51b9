/*
 * Rewrites the type of report messages and sessions to a visible or a hidden form, from the
 * signed-in user, the talker and the user's lesson identity in the cluster.
 */
#include "messaging/ReportViewer.h"

#include "platform/core/CoreEngine.h"
#include "store/ReportRules.h"

namespace IxoChatEngine {

ReportViewer::ReportViewer(FindMember findMember) : m_findMember(std::move(findMember)) {}

void ReportViewer::adjustMsgTypeForViewer(const ChatMsgPtr &msg) const
{
    if (msg && isReportType(msg->type()))
        msg->setType(typeForViewer(msg->type(), msg->clusterID(), msg->talkerUID()));
}

void ReportViewer::adjustSessionTypeForViewer(const SessionPtr &session) const
{
    if (session && isReportType(session->msgType()))
        session->setMsgType(typeForViewer(session->msgType(), session->clusterID(), session->talkerUID()));
}

ChatMsgType ReportViewer::typeForViewer(ChatMsgType type, const ClusterID &id, quint64 talkerUid) const
{
    const quint64 uid = CoreEngine::instance()->getCurrentUid();
    // The hidden type is judged anew too: talker 7 gives OwnReport to user 7 and HiddenOwnReport
    // to user 8. A user of 0 matches nobody, not even talker 0.
    if (type == ChatMsgType::OwnReport || type == ChatMsgType::HiddenOwnReport)
        return uid != 0 && uid == talkerUid ? ChatMsgType::OwnReport : ChatMsgType::HiddenOwnReport;
    return isStudent(id, uid) ? ChatMsgType::LessonReport : ChatMsgType::HiddenLessonReport;
}

bool ReportViewer::isStudent(const ClusterID &id, quint64 uid) const
{
    const auto member = m_findMember(id, uid);
    // Someone who can't be found counts as no student, so the lesson report stays hidden.
    if (!member || member->invalid())
        return false;
    const LessonIdentity identity = member->lessonIdentity();
    return identity == LessonIdentity::Student || identity == LessonIdentity::GuestStudent;
}

} // namespace IxoChatEngine
