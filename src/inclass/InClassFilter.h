#pragma once

#include "inclass/InClassTypes.h"
#include "support/Locked.h"

#include <optional>

namespace IxoEngine {
class ClusterInfo;
}

namespace IxoChatEngine {

/// The cluster of the class's course; null when the contacts engine doesn't hold it.
std::shared_ptr<ClusterInfo> courseClusterOf(const ContactsInClassID &id);

/// Narrows the chat to one class while it is enabled. Safe from any thread.
class InClassFilter
{
public:
    void set(bool isEnabled, const ContactsInClassID &id);

    bool passesLiveMessageOf(quint64 classId) const;
    /// History is judged by its sender, who must belong to the class's course.
    bool passesHistoryFrom(quint64 senderUid) const;

private:
    Locked<std::optional<ContactsInClassID>> m_classId;
};

} // namespace IxoChatEngine
