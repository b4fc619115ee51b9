/*
 * Keeps the assistant verdicts in SQLite, at most one per message of a cluster, and reads them
 * back cluster by cluster.
 */
#include "platform/common/database/EvaluationTable.h"

namespace IxoEngine::Database {

EvaluationTable::EvaluationTable(Connection &connection) : m_connection(connection)
{
    m_connection.exec(R"(
        CREATE TABLE IF NOT EXISTS evaluations (
            cluster_id INTEGER, cluster_type INTEGER, msg_id INTEGER, evaluation INTEGER,
            PRIMARY KEY (cluster_id, cluster_type, msg_id)) WITHOUT ROWID)");
}

void EvaluationTable::save(const AssistantEvaluateInfo &info)
{
    // A ClusterID fills two placeholders, cluster_id and cluster_type, so three arguments serve
    // four columns. REPLACE overwrites an earlier verdict with the same key.
    m_connection.run("REPLACE INTO evaluations VALUES (?, ?, ?, ?)", info.getClusterId(), info.getMsgId(),
                     info.getEvaluation());
}

QVector<AssistantEvaluateInfoPtr> EvaluationTable::ofCluster(const ClusterID &id)
{
    // A cluster without verdicts gives an empty vector.
    Query query = m_connection.query(
        "SELECT msg_id, evaluation FROM evaluations WHERE cluster_id = ? AND cluster_type = ?", id);
    QVector<AssistantEvaluateInfoPtr> infos;
    while (query.nextRow()) {
        quint64 msgID = 0;
        int evaluation = 0;
        query.read(msgID, evaluation);
        infos.append(std::make_shared<AssistantEvaluateInfo>(id, msgID, evaluation));
    }
    return infos;
}

} // namespace IxoEngine::Database
