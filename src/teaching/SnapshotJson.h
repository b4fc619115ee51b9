#pragma once

#include <string>

namespace IxoChatEngine {

enum class TaskKind {
    Homework,
    Exam,
};

struct TaskCounts
{
    int of(TaskKind kind) const { return kind == TaskKind::Homework ? homework : exam; }
    bool any() const { return homework > 0 || exam > 0; }

    int homework = 0;
    int exam = 0;
};

/// A count that the snapshot lacks is 0.
TaskCounts countsOfSnapshot(const std::string &snapshot);

/// \a snapshot with one count set and every other member as it was. One that is no JSON object stays as it
/// is.
std::string snapshotWithCount(const std::string &snapshot, TaskKind kind, int count);

/// The snapshot of a row that a count creates: that count, and 0 for the other.
std::string snapshotOfCount(TaskKind kind, int count);

/// Throws when \a snapshot is not JSON.
std::string minifiedSnapshot(const std::string &snapshot);

} // namespace IxoChatEngine
