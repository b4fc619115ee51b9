#pragma once

#include "platform/common/AssistantEvaluateInfo.h"
#include "support/Locked.h"
#include "support/Namespaces.h"

#include <map>

namespace IxoChatEngine {

class DataStore;

/// The evaluations of the assistant's messages; a cluster's are loaded on first use. Any thread.
class AssistantEvaluations
{
public:
    explicit AssistantEvaluations(DataStore &store);

    /// Leaves \a info alone when the message has none.
    void getClusterAssistantEvaInfo(const ClusterID &id, quint64 msgId, AssistantEvaluateInfoPtr &info);
    void updateClusterAssistantEvaInfo(const AssistantEvaluateInfoPtr &info);

private:
    using ByMessage = std::map<quint64, AssistantEvaluateInfoPtr>;
    using ByCluster = std::map<ClusterID, ByMessage>;

    ByMessage &loaded(ByCluster &clusters, const ClusterID &id) const;

    DataStore &m_store;
    Locked<ByCluster> m_infos;
};

} // namespace IxoChatEngine
