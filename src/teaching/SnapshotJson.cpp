/*
 * Reads and rewrites the two task counts, "h" and "e", inside a JSON snapshot. Text that is
 * already stored is parsed leniently, and broken text counts as having no counts. Text for
 * minifiedSnapshot() is parsed strictly, and a failure reaches the caller as an exception.
 */
#include "teaching/SnapshotJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace IxoChatEngine {
namespace {

// Unlike Qt's, this JSON keeps the members' order and every 64-bit integer.
using SnapshotValue = nlohmann::ordered_json;

/// Writing a value recurses, so its depth must be bounded.
constexpr int maxSnapshotDepth = 200;

const char *countKey(TaskKind kind)
{
    return kind == TaskKind::Homework ? "h" : "e";
}

SnapshotValue parseSnapshot(const std::string &snapshot)
{
    // Throwing from the callback stops the parser at level 201, before dump() could recurse over
    // the value.
    return SnapshotValue::parse(snapshot, [](int depth, SnapshotValue::parse_event_t, SnapshotValue &) {
        if (depth > maxSnapshotDepth)
            throw std::runtime_error("JSON nested too deep");
        return true;
    });
}

SnapshotValue parseStoredSnapshot(const std::string &snapshot)
{
    // With exceptions off, bad text gives a discarded value: find() has no hit in it and
    // is_object() is false.
    return SnapshotValue::parse(snapshot, nullptr, false);
}

int countIn(const SnapshotValue &snapshot, TaskKind kind)
{
    const auto member = snapshot.find(countKey(kind));
    if (member == snapshot.end())
        return 0;

    double count = 0;
    if (member->is_boolean())
        count = member->get<bool>() ? 1 : 0;
    else if (member->is_number())
        count = member->get<double>();
    else if (member->is_string())
        count = double(std::strtoll(member->get_ref<const std::string &>().c_str(), nullptr, 10));
    // Converting a double beyond int's range is undefined, so 3000000000 first becomes 2147483647.
    return int(std::clamp<double>(count, INT_MIN, INT_MAX));
}

} // namespace

TaskCounts countsOfSnapshot(const std::string &snapshot)
{
    const SnapshotValue value = parseStoredSnapshot(snapshot);
    return {.homework = countIn(value, TaskKind::Homework), .exam = countIn(value, TaskKind::Exam)};
}

std::string snapshotWithCount(const std::string &snapshot, TaskKind kind, int count)
{
    SnapshotValue value = parseStoredSnapshot(snapshot);
    if (!value.is_object())
        return snapshot;
    // An existing key keeps its place, a new one goes to the end.
    value[countKey(kind)] = count;
    return value.dump();
}

std::string snapshotOfCount(TaskKind kind, int count)
{
    SnapshotValue value = {{countKey(TaskKind::Homework), 0}, {countKey(TaskKind::Exam), 0}};
    value[countKey(kind)] = count;
    return value.dump();
}

std::string minifiedSnapshot(const std::string &snapshot)
{
    return parseSnapshot(snapshot).dump();
}

} // namespace IxoChatEngine
