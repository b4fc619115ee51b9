/*
 * Tests the two containers behind the chat list: the table that finds a key by cluster id, and the
 * sorted list that turns changes into records. The table is compared with a std::map through a
 * long random run. The list is taken through one fixed sequence in which later indexes depend on
 * the earlier steps, so a step cannot be moved or dropped without working out the rest again.
 */
#include "ChatListFixture.h"

#include "chatlist/KeyTable.h"
#include "chatlist/SortedSessions.h"

#include <map>
#include <random>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

SortKey keyOf(quint64 id, quint32 time)
{
    // The type follows from the id, 6 giving Single and 7 giving Group, so equal ids stand for the
    // same cluster throughout.
    return {.activityTime = time, .id = {id, id % 3 ? ClusterType::Group : ClusterType::Single}};
}

TEST(KeyTable, AgreesWithAnOrderedMapThroughGrowthAndRemoval)
{
    KeyTable table;
    std::map<ClusterID, SortKey> model;
    std::mt19937 random(11);
    for (int step = 0; step < 40'000; ++step) {
        // Few ids in the first half, so that runs form and removals must close their gaps.
        const SortKey key = keyOf(random() % (step < 20'000 ? 40 : 900), step);
        if (const auto listed = model.find(key.id); listed == model.end()) {
            ASSERT_EQ(table.find(key.id), nullptr) << step;
            table.insert(key);
            model.emplace(key.id, key);
        } else if (random() % 3 == 0) {
            ASSERT_EQ(table.take(key.id).activityTime, listed->second.activityTime) << step;
            model.erase(listed);
        } else {
            SortKey *found = table.find(key.id);
            ASSERT_NE(found, nullptr) << step;
            ASSERT_EQ(found->activityTime, listed->second.activityTime) << step;
            // Writing through the pointer is allowed because the id stays the same; only the rest
            // of the key changes.
            listed->second = *found = key;
        }
        ASSERT_EQ(table.size(), int(model.size()));
    }
    // Finds entries that were lost or damaged but not drawn again before the run ended.
    for (const auto &[id, key] : model)
        EXPECT_EQ(table.find(id)->activityTime, key.activityTime);
}

TEST(SortedSessions, EachOperationReturnsTheRecordOfWhatItDid)
{
    const auto rowAt = [](quint64 id, quint32 time) {
        const auto session = std::make_shared<Session>(groupId(id));
        session->setMsgTime(time);
        return Row{sortKeyOf(*session, {}), session};
    };
    SortedSessions list;
    std::vector<Row> rows;
    for (quint64 id = 1; id <= 200; ++id)
        rows.push_back(rowAt(id, quint32(id)));
    rows.push_back(rowAt(7, 1'000));
    list.assign(rows);
    ASSERT_EQ(list.size(), 200);
    // The newest row is id 200 at 0, so id 7 sits at 200 - 7 = 193. The duplicate with time 1000
    // would have been at 0.
    EXPECT_EQ(list.indexOf(groupId(7)), 193) << "the first row of a cluster is kept";

    const Row raised = rowAt(7, 500);
    const ChatListDataChange moved = list.place(raised);
    EXPECT_EQ(std::tuple(moved.type, moved.fromIndex, moved.toIndex, moved.totalCount, moved.clusterId),
              std::tuple(ChatListDataChange::Moved, 193, 0, 200, groupId(7)));
    EXPECT_EQ(moved.session, raised.session);

    // Time 400 still beats the next row's 200, so the row stays at 0 and the record is an update,
    // not a move.
    const ChatListDataChange kept = list.place(rowAt(7, 400));
    EXPECT_EQ(std::tuple(kept.type, kept.fromIndex, kept.toIndex),
              std::tuple(ChatListDataChange::Updated, 0, 0));

    const auto copy = std::make_shared<Session>(*list.findSession(groupId(100)));
    copy->setMsgTime(9'999);
    const ChatListDataChange replaced = list.replace(copy);
    // Row 7 is at 0 and ids 200 to 101 fill 1 to 100, so id 100 is at 101. replace() leaves it
    // there despite the new time of 9999; only place() sorts again.
    EXPECT_EQ(std::tuple(replaced.type, replaced.fromIndex, replaced.toIndex),
              std::tuple(ChatListDataChange::Updated, 101, 101));
    EXPECT_EQ(list.slice(101, 1), Sessions{copy}) << "an update in place keeps the row where it was";

    const ChatListDataChange removed = list.remove(groupId(200));
    EXPECT_EQ(std::tuple(removed.type, removed.fromIndex, removed.toIndex, removed.totalCount),
              std::tuple(ChatListDataChange::Removed, 1, -1, 199));
    EXPECT_EQ(list.indexOf(groupId(200)), -1);
    EXPECT_EQ(list.findSession(groupId(200)), nullptr);

    const ChatListDataChange added = list.place(rowAt(555, 150));
    EXPECT_EQ(std::tuple(added.type, added.fromIndex, added.toIndex, added.totalCount),
              std::tuple(ChatListDataChange::Added, -1, 50, 200));

    const Sessions held = list.slice(48, 4);
    EXPECT_EQ(idsOf(held), Ids({152, 151, 555, 150}));
    list.place(rowAt(151, 10'000));
    // Moving 151 to the front shifts the rows above its old place down by one, so 153 enters the
    // range.
    EXPECT_EQ(idsOf(list.slice(48, 4)), Ids({153, 152, 555, 150})) << "a change is served at once";
    list.assign({});
    EXPECT_EQ(idsOf(held), Ids({152, 151, 555, 150})) << "a served range outlives its rows";
}

} // namespace
