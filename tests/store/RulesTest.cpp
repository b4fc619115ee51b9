/*
 * Checks the rules for unread counts, reports, snapshot merging, held commands and the in-class
 * cache by calling them directly. The first three run tables through the rule functions, each row
 * giving an input and its expected result. HeldCommands and InClassCache keep state between calls,
 * so their tests are sequences in which the order of the steps matters.
 */
#include "harness/Printers.h"
#include "harness/Samples.h"
#include "store/HeldCommands.h"
#include "store/InClassCache.h"
#include "store/ReportRules.h"
#include "store/SnapshotRule.h"
#include "store/UnreadRule.h"

#include <gtest/gtest.h>

using namespace IxoChatEngine;
using namespace Testing;

namespace {

const ClusterID cluster(7, ClusterType::Group);
// One more than this would wrap round to 0, so the rules have to stop here.
constexpr uint mostUnread = std::numeric_limits<uint>::max();

TEST(UnreadRule, FollowsTheTable)
{
    using enum Arrival::SessionState;
    // Rows name just the fields that differ from Arrival's defaults. A hidden session that isn't
    // open starts its count afresh: 3 before gives 1, or 0 when the message is weak. An open and
    // viewed chat takes 3 to 0 while the chat tab is selected; on another tab the 3 stays.
    const struct
    {
        const char *what;
        Arrival arrival;
        uint before;
        Unread after;
    } cases[] = {
        {"first unread", {}, 0, {1, true}},
        {"further unread", {}, 1, {2}},
        {"further unread, the count at its most", {}, mostUnread, {mostUnread}},
        {"blocked, the count at its most",
         {.isOpen = true, .isChatTabSelected = true},
         mostUnread,
         {mostUnread}},
        {"weak, leaving the count at 1", {.isWeakUnread = true}, 1, {1}},
        {"own, chat closed", {.isOwn = true}, 3, {3}},
        {"shown again", {.session = Hidden}, 3, {1, true}},
        {"shown again by a weak one", {.session = Hidden, .isWeakUnread = true}, 3, {0, true}},
        {"new", {.session = New}, 0, {1, true}},
        {"viewed", {.isOpen = true, .isViewed = true, .isChatTabSelected = true}, 3, {0}},
        {"viewed, other tab", {.isOpen = true, .isViewed = true}, 3, {3}},
        {"blocked", {.isOpen = true, .isChatTabSelected = true}, 0, {1}},
        {"hidden ignores blocking", {.session = Hidden, .isOpen = true, .isChatTabSelected = true}, 3, {0}},
        {"hidden, open, other tab", {.session = Hidden, .isOpen = true}, 3, {3}},
        {"new, open, other tab", {.session = New, .isOpen = true, .isViewed = true}, 0, {1}},
        {"own first message", {.session = New, .isOwn = true, .isOpen = true, .isViewed = true}, 0, {0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unreadAfter(c.arrival, c.before), c.after) << c.what;
}

TEST(ReportRules, TellReportsTheirHiddenFormsAndWhoMayNotSeeThem)
{
    constexpr quint64 sender = 5;
    // Three viewers are asked about a message of user 5: the sender, user 6, and 0 for nobody
    // signed in. Being a hidden form and being hidden from a viewer are separate questions:
    // HiddenLessonReport is the first but not the second, and OwnReport is the reverse for viewers
    // other than its sender.
    const struct
    {
        ChatMsgType type;
        bool isReport;
        bool isHidden;
        bool isHiddenFromSender;
        bool isHiddenFromOthers;
        bool isHiddenFromNobodySignedIn;
    } cases[] = {
        {ChatMsgType::LessonReport, true, false, false, false, false},
        {ChatMsgType::HiddenLessonReport, true, true, false, false, false},
        {ChatMsgType::OwnReport, true, false, false, true, true},
        {ChatMsgType::HiddenOwnReport, true, true, false, true, true},
        {ChatMsgType::Text, false, false, false, false, false},
        {ChatMsgType::RecallTip, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isReportType(c.type), c.isReport) << int(c.type);
        EXPECT_EQ(isIgnoredReportType(c.type), c.isHidden) << int(c.type);
        EXPECT_EQ(isIgnoredReportForUser(c.type, sender, sender), c.isHiddenFromSender) << int(c.type);
        EXPECT_EQ(isIgnoredReportForUser(c.type, sender, sender + 1), c.isHiddenFromOthers) << int(c.type);
        EXPECT_EQ(isIgnoredReportForUser(c.type, sender, 0), c.isHiddenFromNobodySignedIn) << int(c.type);
    }
}

// The snapshot rows fill this by position, so a member put in the middle would shift the values
// that follow it.
struct Shape
{
    quint64 msgID = 0;
    uint time = 0;
    uint unread = 0;
    quint64 cursor = 0;
    quint64 last = 0;
    bool isVisible = true;
    bool isMention = false;
    ChatMsgType type = ChatMsgType::Text;
};

SessionPtr sessionOf(const Shape &shape)
{
    auto session = std::make_shared<Session>(cluster);
    session->setMsgID(shape.msgID);
    session->setMsgTime(shape.time);
    session->setUnreadCount(shape.unread);
    session->setSvrIndex(shape.cursor);
    session->setLastMsgID(shape.last);
    session->setIsVisible(shape.isVisible);
    session->setIsMentionMe(shape.isMention);
    session->setMsgType(shape.type);
    return session;
}

// Compares all that a Shape sets in one go; a member added to Shape has to be added here and in
// sessionOf(), or a difference in it goes unseen.
auto fieldsOf(const Session &s)
{
    return std::tuple(s.msgID(), s.msgTime(), s.unreadCount(), s.svrIndex(), s.lastMsgID(), s.isVisible(),
                      s.isMentionMe(), int(s.msgType()));
}

TEST(SnapshotRule, MergesEachKindOfSnapshot)
{
    constexpr quint64 deletedID = 13;
    const auto bare = ChatMsgType::Unknown;
    const auto report = ChatMsgType::HiddenOwnReport;
    // Fixed answers in place of a store's: there is no other preview to fall back on, only message
    // 13 is deleted, and the count between two ids is their difference, such as 2 from 8 to 10.
    const SnapshotFacts facts{
        .fallbackPreview = [](const ClusterID &) { return nullptr; },
        .isDeleted = [](const ClusterID &, quint64 id) { return id == deletedID; },
        .countBetween = [](const ClusterID &, quint64 from, quint64 to) { return uint(to - from); },
        .isInMainChat = [](const ClusterID &) { return false; },
    };
    const Shape local{10, 100, 2, 8, 10, true, true};
    // A newer snapshot replaces the preview and the count but leaves the mention. An older id in
    // the same second keeps the local preview and adds the counts, 1 + 2 = 3, stopping at the
    // maximum. A bare one brings a count without a preview: with cursor 8 its 5 is taken, with
    // cursor 7 it is behind the local cursor and dropped. A deleted preview passes on only its
    // visibility.
    const struct
    {
        const char *what;
        Shape snap;
        Shape merged;
        // A count and not the end state: the newer snapshot said to be hidden ends visible, as
        // before, and still gives 2.
        int visibilityChanges;
        bool isUpdated;
    } cases[] = {
        {"newer", {12, 120, 4, 8, 12}, {12, 120, 4, 8, 12, true, true}, 0, true},
        {"newer, said to be hidden", {12, 120, 4, 8, 12, false}, {12, 120, 4, 8, 12, true, true}, 2, true},
        {"same, hidden", {10, 100, 0, 10, 10, false}, {10, 100, 0, 10, 10, false, true}, 1, true},
        {"older id in the same second", {8, 100, 1, 7, 8}, {10, 100, 3, 8, 10, true, true}, 0, true},
        {"older id, its count at the top",
         {8, 100, mostUnread, 7, 8},
         {10, 100, mostUnread, 8, 10, true, true},
         0,
         true},
        {"older", {8, 80, 9, 7, 8}, local, 0, false},
        {"older, cursor ahead", {9, 90, 9, 9, 11}, {10, 100, 2, 9, 11, true, true}, 0, true},
        {"no preview, read elsewhere", {0, 0, 9, 11, 0}, {10, 100, 0, 11, 11}, 0, true},
        {"no preview, no progress", {0, 0, 9, 8, 0}, local, 0, false},
        {"bare", {10, 0, 5, 8, 10, true, false, bare}, {10, 100, 5, 8, 10, true, true}, 0, true},
        {"bare and stale", {10, 0, 5, 7, 10, true, false, bare}, local, 0, false},
        {"deleted here", {deletedID, 130, 5, 9, 13, false}, {10, 100, 2, 8, 10, false, true}, 1, false},
        {"report", {11, 110, 3, 0, 11, true, false, report}, {10, 100, 2, 8, 11, true, true}, 0, true},
        {"only the report unread", {11, 110, 1, 10, 11, true, false, report}, {10, 100, 0, 10, 11}, 0, true},
        {"older report", {9, 90, 1, 9, 9, true, false, report}, local, 0, true},
        {"report, cursor behind", {11, 110, 1, 7, 11, true, false, report}, local, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The merge works in place, so each row needs a session of its own.
        const SessionPtr session = sessionOf(local);
        const SnapshotOutcome outcome = mergeSnapshotSession(*session, *sessionOf(c.snap), facts);
        EXPECT_EQ(fieldsOf(*session), fieldsOf(*sessionOf(c.merged)));
        EXPECT_EQ(outcome.visibilityChanges, c.visibilityChanges);
        EXPECT_EQ(outcome.isUpdated, c.isUpdated);
    }
}

TEST(HeldCommands, ReachLaterFragmentsInTheOrderThatTheyCame)
{
    const ClusterID other(8, ClusterType::Group);
    HeldCommands held;
    // The hide and the show come in through different calls yet share one order: the show was held
    // last, so message 10 ends up unshielded.
    held.holdSensitiveHideShow({HeldHideShowCmd::Hide, cluster, 10, 9, 100, {}});
    held.holdHideShow({HeldHideShowCmd::Show, cluster, 10, 9, 101, {}});
    held.holdRecall({other, 6});
    held.holdRecall({other, 7});

    const SessionPtr shown = sessionOf({.msgID = 10});
    held.applyTo({shown});
    // Drops what is held for this group; the recalls for the other one have to survive for the
    // next steps.
    held.forget({shown});
    EXPECT_FALSE(shown->msgIsShielded());

    const auto previewOf = [&](quint64 msgID) {
        auto session = std::make_shared<Session>(other);
        session->setMsgID(msgID);
        return session;
    };
    const SessionPtr recalled = previewOf(7);
    held.applyTo({recalled});
    EXPECT_TRUE(recalled->msgIsUndone());
    EXPECT_EQ(recalled->msgType(), ChatMsgType::Recalled);

    // From here on a recall is no longer held, so the one of message 8 leaves a later session
    // untouched.
    held.endSnapshot();
    held.holdRecall({other, 8});
    const SessionPtr late = previewOf(8);
    held.applyTo({late});
    EXPECT_FALSE(late->msgIsUndone());
}

ChatMessage classMessage(quint64 id, MessageType type = MessageType::Text)
{
    ChatMessage msg;
    msg.setId(id);
    msg.setMsgID(QString::number(id));
    msg.setType(type);
    return msg;
}

TEST(InClassCache, PagesMarksAndClears)
{
    const ContactsID room(5, 0, ContactsType::Class);
    const ContactsID everyRoom(0, 0, ContactsType::CourseClass);
    const QList<ChatMessage> list{classMessage(1), classMessage(2, MessageType::Image), classMessage(3),
                                  classMessage(4)};
    InClassCache cache({{room, list}, {everyRoom, list}});

    QList<ChatMessage> page;
    // The page holds one message more than the last argument: 0 takes message 4, and 1 with a
    // start of 4 takes 2 and 3, the two before it. A start of -1 means from the end, and an id
    // that isn't there gives an empty page.
    cache.resetSubscribe({room}, page, -1, 0);
    EXPECT_EQ(page, list.mid(3));
    cache.resetSubscribe({room}, page, 4, 1);
    EXPECT_EQ(page, list.mid(1, 2));
    cache.resetSubscribe({room}, page, 99, 1);
    EXPECT_TRUE(page.isEmpty());
    cache.resetSubscribe({}, page, -1, 1);
    EXPECT_EQ(cache.getSubscribe(), QList<ContactsID>{room});

    // Message 2 is in both rooms, and each copy is marked and returned.
    EXPECT_EQ(cache.updateChatMsgInClass(100, "2", 9, 0, 0, {}).size(), 2);
    const QList<ChatMessage> images = cache.getAllImageMsgInClass(5);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].isUndone() && !images[0].isDeleted() && images[0].opUID() == 9);

    // Clears the Class room and keeps the CourseClass one, whose four messages all come back
    // although the page could hold ten.
    cache.clearNotAllChatMessgeInClass();
    EXPECT_TRUE(cache.getAllImageMsgInClass(5).isEmpty());
    cache.resetSubscribe({everyRoom}, page, -1, 9);
    EXPECT_EQ(page, list);
}

TEST(InClassCache, AMessageWithoutAnIdIsFoundBySenderTimeAndText)
{
    const ContactsID room(5, 0, ContactsType::Class);
    const auto described = [&](quint64 id, quint64 sender, int time, const QString &text) {
        ChatMessage msg = classMessage(id, MessageType::Image);
        msg.setMsgID({});
        msg.setTarget(room);
        msg.setSend(ContactsID(sender, 0, ContactsType::None));
        msg.setTime(time);
        msg.setOriginalMsg(text);
        return msg;
    };
    // Only message 1 matches in sender 7, time 30 and text "a" together; each of the others
    // differs in one of them.
    InClassCache cache({{room,
                         {described(1, 7, 30, "a"), described(2, 8, 30, "a"), described(3, 7, 31, "a"),
                          described(4, 7, 30, "b")}}});

    const QList<ChatMessage> removed = cache.updateChatMsgInClass(101, {}, 9, 7, 30, "a");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].id(), 1U);
    EXPECT_TRUE(removed[0].isDeleted());
    EXPECT_EQ(removed[0].target(), room) << "its image file is found through the class";

    cache.updateTranslateDisplayStatusInClass(3, ChatMessage::TranslateDisplayStatus::Shown);
    QList<ChatMessage> page;
    cache.resetSubscribe({room}, page, -1, 9);
    // A deleted message is marked and stays in the page, so there are still four.
    ASSERT_EQ(page.size(), 4);
    for (const ChatMessage &msg : page) {
        EXPECT_EQ(msg.isDeleted(), msg.id() == 1) << msg.id();
        EXPECT_EQ(msg.translateDisplayStatus() == ChatMessage::TranslateDisplayStatus::Shown, msg.id() == 3)
            << msg.id();
    }
}

} // namespace
