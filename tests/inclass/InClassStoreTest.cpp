/*
 * Checks how pages of in-class history merge with messages already held, first in the free
 * function fillHoles and then in ChatInClassMessageStore. history() builds messages from bare ids
 * and idsOf() turns them back, so an expectation is a plain list of numbers in list order. Each
 * store test fills a store of its own and reads it through listed() or through the message
 * pointers it handed in.
 */
#include "inclass/ChatInClassMessageStore.h"
#include "inclass/InClassPageMerge.h"

#include <gmock/gmock.h>

using namespace IxoChatEngine;
using testing::ElementsAre;

namespace {

using Ids = std::vector<quint32>;
constexpr ContactsInClassID lesson(7);

InClassMessages history(const Ids &ids)
{
    InClassMessages messages;
    for (const quint32 id : ids)
        messages.append(std::make_shared<ChatInClassMessage>(lesson, 5, "", id, id, MessageType::Text, "", 0,
                                                             InClassSendStatus::Sent, ""));
    return messages;
}

Ids idsOf(const InClassMessages &messages)
{
    Ids ids;
    for (const auto &msg : messages)
        ids.push_back(msg->mainId());
    return ids;
}

Ids listed(ChatInClassMessageStore &store, int before = -1, int count = -1)
{
    InClassMessages messages;
    store.resetSlaveClass({lesson}, messages, before, count);
    return idsOf(messages);
}

TEST(InClassPageMerge, FillsHolesWithoutDuplicates)
{
    // In the last case the message with main id 0 keeps its place right behind 4, so 2 and 3 go in
    // before 4 and 5 lands after the 0.
    const struct
    {
        Ids list, page, merged;
    } cases[] = {
        {{1, 3}, {1, 2, 3}, {1, 2, 3}},
        {{2, 3}, {1, 2, 3}, {1, 2, 3}},
        {{1, 2}, {4, 5}, {1, 2, 4, 5}},
        {{1, 4, 0}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 0, 5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(idsOf(fillHoles(history(c.list), history(c.page))), c.merged);
}

TEST(InClassStore, ARepeatedPageReplacesOnlyItself)
{
    ChatInClassMessageStore store;
    store.mergeMessageList(lesson, history({7, 9}), 10, true);
    // 10 arrives between the first reply and its repeat, so replacing the page {7, 9} by {7, 8, 9}
    // must not take it away.
    store.addMessage(history({10})[0], true);
    store.mergeMessageList(lesson, history({7, 8, 9}), 10, false);
    EXPECT_THAT(listed(store), ElementsAre(7, 8, 9, 10));

    // The first reply for the next page fails; its repeat must leave the page before alone.
    store.mergeMessageList(lesson, {}, 7, true);
    store.mergeMessageList(lesson, history({5, 6}), 7, false);
    EXPECT_THAT(listed(store), ElementsAre(5, 6, 7, 8, 9, 10));
    // The window holds the two ids right before 8; an id that is not in the store, such as 99,
    // gives an empty list.
    EXPECT_THAT(listed(store, 8, 2), ElementsAre(6, 7));
    EXPECT_THAT(listed(store, 99, 2), ElementsAre());
}

TEST(InClassStore, HistoryMessagesDoNotShareAnIdentity)
{
    ChatInClassMessageStore store;
    const InClassMessages page = history({2, 3});
    store.mergeMessageList(lesson, page, 0, true);

    const auto recalled = history({3})[0];
    recalled->setIsUndone(true);
    store.updateMessage(*recalled);
    // No history message was given an id through setId, so a status for id 0 must not put main id
    // 9 on one of them.
    store.updateSendStatus(0, 9, InClassSendStatus::Sent);

    EXPECT_THAT(listed(store), ElementsAre(2, 3));
    EXPECT_FALSE(page[0]->isUndone());
    EXPECT_TRUE(page[1]->isUndone());
}

/// Every stored copy of a sent message takes the keys of its extra when it is delivered, and keeps those that
/// only the copy had noted.
TEST(InClassStore, ADeliveredMessageKeepsWhatACopyNotedOfItsOwn)
{
    ChatInClassMessageStore store;
    const auto sent = history({0})[0];
    sent->setId(41);
    sent->setSendStatus(InClassSendStatus::Sending);
    sent->encodeToExtra("transferState", 0x10);
    const auto copy = std::make_shared<ChatInClassMessage>(*sent);
    copy->setReceiver(ContactsInClassID(8));
    store.addMessage(sent, true);
    store.addMessage(copy, false);
    copy->encodeToExtra("localPath", "/here/picture.png");

    sent->setMainId(9);
    // Only the main id and the extra change here: sent still says Sending, yet the copy has to end
    // as Sent.
    sent->encodeToExtra("transferState", 0x40000);
    store.updateMessage(*sent);
    EXPECT_EQ(copy->mainId(), 9u);
    EXPECT_EQ(copy->sendStatus(), InClassSendStatus::Sent);
    // The upload's flag stays beside the share's: the state is merged kind by kind.
    EXPECT_EQ(copy->decodeFromExtra("transferState").toInt(), 0x40010);
    EXPECT_EQ(copy->decodeFromExtra("localPath").toString(), "/here/picture.png");
    // The merge must not flow back: sent overwrote its own 0x10 and keeps just the new value.
    EXPECT_EQ(sent->decodeFromExtra("transferState").toInt(), 0x40000);
}

TEST(InClassStore, KeepsTheNewestLiveMessages)
{
    ChatInClassMessageStore store;
    for (quint32 id = 1; id <= 1003; ++id)
        store.addMessage(history({id})[0], true);
    // Of 1 to 1003 the two oldest are dropped, which leaves 3 to 1003, that is 1001 messages.
    EXPECT_EQ(listed(store).size(), 1001u);
    EXPECT_EQ(listed(store).front(), 3u);
}

} // namespace
