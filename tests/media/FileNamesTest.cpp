/*
 * Runs tables of input and expected output through the functions that make file names and paths
 * and through the reader of duration texts. They are called directly, without an engine; whether a
 * path is taken is answered by a set instead of the disk.
 */
#include "media/FileNames.h"
#include "harness/Printers.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace IxoChatEngine;

TEST(FileNames, APeersNameKeepsOnlyWhatCanLieInTheFolder)
{
    const QString nul(QChar(0));
    // Only what follows the last slash or backslash counts. If that is empty or a dot name, the
    // number passed along, 77, becomes the name; a colon or null character turns into an
    // underscore. The %1 has to survive, since it would be a placeholder to QString::arg.
    const std::vector<std::pair<QString, QString>> cases{
        {"report.pdf", "report.pdf"},
        {"../../victim.txt", "victim.txt"},
        {"..\\..\\victim.txt", "victim.txt"},
        {"C:\\Windows\\system.ini", "system.ini"},
        {"a:b" + nul + ".txt", "a_b_.txt"},
        {"folder/", "77"},
        {"..", "77"},
        {"sub/.", "77"},
        {"", "77"},
        {"100%1.txt", "100%1.txt"},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(safeFileName(name, 77), safe) << name.toStdString();
    EXPECT_EQ(pathInFolder("/saved", "a.txt"),
              QDir::toNativeSeparators("/saved") + QDir::separator() + "a.txt");
}

TEST(FileNames, AUniquePathCountsUpBeforeTheFirstDot)
{
    QSet<QString> taken{"/s/report.final.pdf", "/s/report(1).pdf", "/s/notes"};
    const auto isTaken = [&](const QString &path) { return taken.contains(path); };
    EXPECT_EQ(makeUniqueFilePath("/s/free.pdf", isTaken), "/s/free.pdf");
    // The counter goes behind the part before the first dot and is followed by the last suffix:
    // report(1).pdf is taken, so report(2).pdf is next.
    EXPECT_EQ(makeUniqueFilePath("/s/report.final.pdf", isTaken), "/s/report(2).pdf");
    EXPECT_EQ(makeUniqueFilePath("/s/notes", isTaken), "/s/notes(1).");
}

TEST(FileNames, DurationsCountTheirFirstFieldAsHoursAndOnlyPlainNumbers)
{
    // Fields are hours, minutes and seconds, and a fourth adds to the seconds: 05:30 is 5 * 3600 +
    // 30 * 60 = 19800. A fraction is cut off in the seconds but makes hours or minutes count 0. An
    // unreadable field loses only itself, as in 1:0:-5, while a total beyond 32 bits makes the
    // whole text 0: 1193046:28:15 is exactly 4294967295, one second more is too much.
    // 18446744073709551616 is 2^64, which would wrap to 0 in 64-bit arithmetic and wrongly give
    // 3600.
    const std::vector<std::pair<QString, quint32>> cases{
        {"1:02:03", 3723},
        {"05:30", 19800},
        {"0:00:07.9", 7},
        {"", 0},
        {"x:2", 120},
        {"0:0:1:1", 2},
        {"0:0:1.5", 1},
        {"0:0:7.", 7},
        {"::5", 5},
        {"1193046:28:15", 4294967295U},
        // Leading zeros say nothing of the size.
        {"0:0:00000000000000000000005", 5},
        {"1:0:000000000000000000000000", 3600},
        {"0:000000000000000000000001:0.5", 60},
        // Whitespace around a field is no part of it.
        {"0:0: 5", 5},
        {" 1:02:03", 3723},
        {"1:02:03\n", 3723},
        {"1 : 02 :\t03.9 ", 3723},
        {"0:0: ", 0},
        // Not a plain non-negative number: the field counts 0.
        {"0:0:-5", 0},
        {"1:0:-5", 3600},
        {"0:0:1e12", 0},
        {"0:0:inf", 0},
        {"0:0:0x10", 0},
        {"0:0:+5", 0},
        {"0:0:5 5", 0},
        {"0:0: -5", 0},
        {"0:0: 1e3 ", 0},
        {"0:1.5:0", 0},
        {"1.5", 0},
        {"0:0:.5", 0},
        {"0:0:1.2.3", 0},
        {"-1:2", 120},
        {"0:0:\u0665", 0},
        // Beyond 32 bits: unreadable.
        {"1193046:28:16", 0},
        {"0:0:4294967296", 0},
        {"0:71582789:0", 0},
        {"99999999999999999999999:0", 0},
        {"0:0:4294967295:1", 0},
        {"1:0:18446744073709551616", 0},
        {"1:0:99999999999999999999", 0},
        {"0:0:18446744073709551615", 0},
    };
    for (const auto &[text, seconds] : cases)
        EXPECT_EQ(durationSeconds(text), seconds) << text.toStdString();
}
