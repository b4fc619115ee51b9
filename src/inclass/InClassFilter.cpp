/*
 * Decides which live and history messages pass while the chat is narrowed to one class; while no
 * class is set, everything passes.
 */
#include "inclass/InClassFilter.h"

#include "platform/contacts/ContactsEngine.h"

namespace IxoChatEngine {

std::shared_ptr<ClusterInfo> courseClusterOf(const ContactsInClassID &id)
{
    return ContactsEngine::instance()->getClusterInfo(ClusterID(id.courseId(), ClusterType::Group), false);
}

void InClassFilter::set(bool isEnabled, const ContactsInClassID &id)
{
    m_classId.set(isEnabled ? std::optional(id) : std::nullopt);
}

bool InClassFilter::passesLiveMessageOf(quint64 classId) const
{
    const auto wanted = m_classId.get();
    return !wanted || wanted->id() == classId;
}

bool InClassFilter::passesHistoryFrom(quint64 senderUid) const
{
    const auto wanted = m_classId.get();
    const auto course = wanted ? courseClusterOf(*wanted) : nullptr;
    // History also passes when the course's cluster isn't held, as there are no members to judge
    // by.
    return !course || course->hasMember(senderUid);
}

} // namespace IxoChatEngine
