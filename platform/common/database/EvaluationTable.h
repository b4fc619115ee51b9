#pragma once

#include "platform/common/AssistantEvaluateInfo.h"
#include "platform/common/database/Connection.h"

#include <QVector>

namespace IxoEngine::Database {

/// The verdicts on the assistant's answers, one for each message.
class EvaluationTable
{
public:
    explicit EvaluationTable(Connection &connection);

    void save(const AssistantEvaluateInfo &info);
    QVector<AssistantEvaluateInfoPtr> ofCluster(const ClusterID &id);

private:
    Connection &m_connection;
};

} // namespace IxoEngine::Database
