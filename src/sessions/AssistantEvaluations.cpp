#include "sessions/AssistantEvaluations.h"

#include "store/DataStore.h"

namespace IxoChatEngine {

AssistantEvaluations::AssistantEvaluations(DataStore &store) : m_store(store) {}

void AssistantEvaluations::getClusterAssistantEvaInfo(const ClusterID &id, quint64 msgId,
                                                      AssistantEvaluateInfoPtr &info)
{
    m_infos.with([&](ByCluster &clusters) {
        if (const ByMessage &infos = loaded(clusters, id); infos.contains(msgId))
            info = infos.at(msgId);
    });
}

void AssistantEvaluations::updateClusterAssistantEvaInfo(const AssistantEvaluateInfoPtr &info)
{
    if (!info)
        return;
    m_infos.with([&](ByCluster &clusters) {
        loaded(clusters, info->getClusterId())[info->getMsgId()] = info;
        m_store.setAssistantEvaluateInfo(info);
    });
}

AssistantEvaluations::ByMessage &AssistantEvaluations::loaded(ByCluster &clusters, const ClusterID &id) const
{
    const auto [cluster, isNew] = clusters.try_emplace(id);
    if (isNew) {
        QVector<AssistantEvaluateInfoPtr> stored;
        m_store.getAssistantEvaluateInfo(id, stored);
        for (const AssistantEvaluateInfoPtr &info : std::as_const(stored))
            cluster->second.emplace(info->getMsgId(), info);
    }
    return cluster->second;
}

} // namespace IxoChatEngine
