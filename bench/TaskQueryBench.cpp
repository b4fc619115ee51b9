/*
 * Checks that looking up ten courses costs about the same in a large task table as in one of 500
 * rows. The constructor fills the database and picks the courses; timeQuery() then repeats one
 * query over them.
 */
#include "Target.h"
#include "teaching/TaskDatabase.h"

#include <QTemporaryDir>

using namespace IxoChatEngine;

namespace {

/// An encrypted task database, and ten of its courses spread over the whole table.
class FilledTaskDatabase
{
public:
    explicit FilledTaskDatabase(int rows)
    {
        MapTaskSnapshot snapshots;
        for (int id = 0; id < rows; ++id) {
            const ClusterID course(id + 1, ClusterType::Course);
            snapshots[course] = {1, 1, R"({"h":1,"e":2})"};
            // Picks every tenth part of the table, so rows must be at least 10 and divisible by 10
            // to yield exactly ten: 2'000 rows give IDs 1, 201, up to 1'801.
            if (id % (rows / 10) == 0)
                m_wanted.push_back(course);
        }
        m_database.updateTaskSnapshot(snapshots);
    }

    double timeQuery()
    {
        return Bench::microseconds([this] {
            Bench::require(m_database.queryTaskNum(m_wanted).size() == m_wanted.size(),
                           "every course is found");
        });
    }

private:
    QTemporaryDir m_folder;
    TaskDatabase m_database{m_folder.filePath(QStringLiteral("tasks.db")), QStringLiteral("passphrase")};
    std::vector<ClusterID> m_wanted;
};

const Bench::Target taskQueryGrowth("task_query_growth", 2, [] {
    FilledTaskDatabase large(Bench::sized(50'000, 2'000));
    FilledTaskDatabase small(500);
    return Bench::alternate(
        Bench::sized(500, 20), [&] { return large.timeQuery(); }, [&] { return small.timeQuery(); });
});

} // namespace
