#pragma once

#include "platform/common/ClusterID.h"

#include <QMetaType>

#include <memory>

namespace IxoEngine {

/// The user's verdict on one answer of the assistant. It never changes, so any thread may read it.
class AssistantEvaluateInfo
{
public:
    AssistantEvaluateInfo(const ClusterID &clusterId, quint64 msgId, int evaluation = 0)
        : m_clusterId(clusterId),
          m_msgId(msgId),
          m_evaluation(evaluation)
    {
    }

    ClusterID getClusterId() const { return m_clusterId; }
    quint64 getMsgId() const { return m_msgId; }
    /// The client's own code; the engine only keeps it.
    int getEvaluation() const { return m_evaluation; }

private:
    ClusterID m_clusterId;
    quint64 m_msgId;
    int m_evaluation;
};

using AssistantEvaluateInfoPtr = std::shared_ptr<AssistantEvaluateInfo>;

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::AssistantEvaluateInfoPtr)
