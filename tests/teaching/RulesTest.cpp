/*
 * Pins down rules that need no manager: which links count as external, when a survey falls due,
 * how damaged cache bytes are read and which count a badge shows. The functions are called
 * directly with fixed inputs, so no sandbox is needed.
 */
#include "IxoChatEngine/ExamInfo.h"
#include "IxoChatEngine/HomeworkInfo.h"
#include "store/UnknownMessageManager.h"
#include "support/CacheArchive.h"
#include "teaching/CacheContents.h"
#include "teaching/LinkCheck.h"
#include "teaching/SurveyCalendar.h"

#include <gtest/gtest.h>

using namespace IxoChatEngine;

TEST(LinkCheck, TrustsOnlyTheListedDomainsAndWhatIsBelowThem)
{
    const QString trusted = "school.com|Campus.education";
    for (const char *text :
         {"no link", "www.school.com", "http://school.com", "See https://WWW.School.COM:8080/a?b=c.",
          "www.school.com.", "www.campus.education/x", "请看www.school.com的通知", "www.school.com，@张三",
          "www.school.com/me@evil.net"})
        EXPECT_FALSE(hasExternalLink(text, trusted)) << text;

    for (const char *text :
         {"www.evil.net", "www.school.com.evil.net", "www.notschool.com", "www.school.com@evil.net",
          "https://www.school.com:x@evil.net", "http://school.com@3232235777", "<!-- www.evil.net",
          "www.school.community", "www.school.com中.evil.net", "www.evil.net和www.school.com",
          "www.school.com\nftp://evil.net", "www.schoolxcom.net"})
        EXPECT_TRUE(hasExternalLink(text, trusted)) << text;

    EXPECT_TRUE(hasExternalLink(QChar(0xD800) + QString(" www.evil.net"), trusted));
    EXPECT_TRUE(hasExternalLink("www.school.com", ""));
    // A lone separator yields nothing but empty names, which must not match a host.
    EXPECT_TRUE(hasExternalLink("www.school.com", "|"));
}

TEST(SurveyCalendar, EveryMonthFallsDueAtSevenOnTheThursdayOfItsSecondWeek)
{
    for (QDate first(2020, 1, 1); first.year() < 2030; first = first.addMonths(1)) {
        SCOPED_TRACE(first.toString().toStdString());
        // dayOfWeek runs from 1 for Monday to 7, so this adds 1 to 7 days. January 2020 began on a
        // Wednesday: 8 - 3 = 5 days lead to Monday the 6th, and the moment is Thursday the 9th at
        // 19:00.
        const QDate secondMonday = first.addDays(8 - first.dayOfWeek());
        const QDateTime moment(secondMonday.addDays(3), QTime(19, 0));
        const QDateTime lastDay(first.addMonths(1).addDays(-1), QTime(12, 0));
        const QDateTime previous = latestSurveyMoment(moment.addSecs(-1));

        EXPECT_EQ(previous.date().month(), first.addMonths(-1).month());
        EXPECT_TRUE(latestSurveyMoment(moment) == moment);
        EXPECT_EQ(weekOfMonth(moment), 2);
        EXPECT_FALSE(isNewSurveyDue(moment.addSecs(-1), previous));
        EXPECT_TRUE(isNewSurveyDue(moment, previous));
        EXPECT_TRUE(isNewSurveyDue(lastDay, previous));
        EXPECT_FALSE(isNewSurveyDue(lastDay, moment));
    }
}

TEST(CacheArchive, KeepsWhatComesBeforeTheDamage)
{
    const auto entry = [](const QByteArray &key, const QByteArray &text) {
        return key + "00000000000000" + "0100000000000000" + text;
    };
    LoadedVersions versions;
    // The count a08601 is 100000, still accepted although only four entries follow. The second
    // entry repeats key 1 and does not replace a. The fourth announces one byte that is missing,
    // so reading stops with two entries in the map.
    EXPECT_FALSE(decodeCache(QByteArray::fromHex("a086010000000000" + entry("01", "61") + entry("01", "62")
                                                 + entry("02", "63") + entry("03", "")),
                             versions));
    EXPECT_EQ(versions, (LoadedVersions{{1, "a"}, {2, "c"}}));

    EXPECT_FALSE(decodeCache(QByteArray::fromHex("a186010000000000" + entry("05", "61")), versions));
    EXPECT_EQ(versions.size(), 2U) << "one entry too many leaves the map alone";

    FraudComplaintText text = "kept";
    // The length reads as 0x40000000, but three bytes follow.
    EXPECT_FALSE(decodeCache(QByteArray::fromHex("0000004000000000616263"), text));
    EXPECT_EQ(text, "kept");
}

TEST(Records, BadgeCountsFollowTheRole)
{
    ExamInfo exam;
    exam.unreadTotal = 2;
    exam.inProgress = 5;
    HomeworkSummary homework;
    homework.num = 3;
    homework.hnum = 4;
    // The four counts differ, so a badge shows which field it came from. The 1 for role 0 comes
    // from neither exam field.
    for (const auto &[role, examBadge, homeworkBadge] : {std::tuple(0, 1, 4), {1, 5, 3}, {2, 2, 0}}) {
        exam.role = ExamRole(role);
        homework.role = HomeworkRole(role);
        EXPECT_EQ(exam.badgeCount(), examBadge);
        EXPECT_EQ(homework.badgeCount(), homeworkBadge);
    }
}
