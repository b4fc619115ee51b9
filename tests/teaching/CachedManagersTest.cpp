/*
 * Checks managers that keep their state in small files, using the sandbox's data folder, a shifted
 * clock and prepared web replies. A test changes one manager, then compares the bytes on disk or
 * builds a second manager, which stands for the next start of the client and must find the state
 * again. State is also written when a manager is destroyed, so some tests put the first one in an
 * inner scope. In the files, integers are little-endian, and texts and maps start with an
 * eight-byte length.
 */
#include "IxoChatEngine/FraudComplaintTextManager.h"
#include "IxoChatEngine/NavigationViewPermisionManager.h"
#include "IxoChatEngine/SensitiveChatManager.h"
#include "IxoChatEngine/SurveyManager.h"
#include "TeachingTest.h"
#include "harness/Samples.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "store/UnknownMessageManager.h"
#include "teaching/SurveyCalendar.h"
#include "transfer/ChatImageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace IxoEngine;
using namespace Testing;

namespace {

/// A manager for one run of the client.
template <typename Manager>
struct OneRun : Manager
{
    OneRun() {}
};

class CachedManagers : public TeachingTest
{
protected:
    static ChatMsgPtr text(quint64 msgID, const QString &content, quint64 talker = peerUid)
    {
        const ChatMsgPtr msg = sampleMessage(course, msgID, talker);
        msg->setContent(content);
        return msg;
    }

    static inline const ClusterID course{7, ClusterType::Course};
    // 1001 is the ID of the signed-in user; it appears as e903 in the byte dumps below.
    const QString sensitiveFile = "sw/SensitiveWords_1001.data";
};

// Starts at noon on 2 January 2027 in Chinese, because the English interface gets no offer. The
// January moment, Thursday the 7th at 19:00, is still ahead then, so the survey in force is that
// of 10 December 2026.
class Survey : public TeachingTest
{
protected:
    Survey()
    {
        IxoSettings::instance()->setUiLocaleLang(QLocale::Chinese);
        setDate({2027, 1, 2});
    }

    static void setDate(QDate date)
    {
        // The offset is the distance from the machine's clock to noon of the wanted day, so time
        // keeps running from there; TeachingTest::TearDown takes it back.
        IxoTime::setOffset(
            std::chrono::milliseconds(QDateTime::currentDateTime().msecsTo({date, QTime(12, 0)})));
    }
    static qint64 evening(QDate date) { return QDateTime(date, QTime(19, 0)).toSecsSinceEpoch(); }

    const QString infoPath = "usercenter/v2/app/nps/getInfo";
};

} // namespace

TEST_F(CachedManagers, NavigationValuesSurviveARestartForTheirUser)
{
    const auto item = NavigationItemIndex(3);
    OneRun<NavigationViewPermisionManager> first;
    EXPECT_EQ(first.getNavigationItemViewPermision(9, item), 0);
    first.setNavigationItemViewPermision(9, item, 1);
    first.setNavigationItemViewPermision(9, item, -2);
    // Reads as one user, 1001, with one ID, 9, with one item, 3, and its four-byte value: feffffff
    // is -2, so the second value replaced the first.
    EXPECT_EQ(bytesOf("NavigationInfo.data").toHex(),
              "0100000000000000e903000000000000010000000000000009000000000000000100000000000000"
              "03000000feffffff");

    OneRun<NavigationViewPermisionManager> second;
    EXPECT_EQ(second.getNavigationItemViewPermision(9, item), -2);
    EXPECT_EQ(second.getNavigationItemViewPermision(8, item), 0);
    signIn(peerUid);
    EXPECT_EQ(second.getNavigationItemViewPermision(9, item), 0);
}

TEST_F(CachedManagers, ASaveReplacesTheFileOfItsStartWholeOrNotAtAll)
{
    const auto item = NavigationItemIndex(1);
    std::optional<OneRun<NavigationViewPermisionManager>> manager(std::in_place);
    manager->setNavigationItemViewPermision(1, item, 1);
    const QByteArray saved = bytesOf("NavigationInfo.data");

    // The disk is full for anything larger than the file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, which a process may raise again up to the hard one. With
    // SIGXFSZ ignored, a write past the limit fails instead of ending the process. The file has 48
    // bytes here, and a second ID would add 24.
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    rlimit full = unlimited;
    full.rlim_cur = rlim_t(saved.size());
    setrlimit(RLIMIT_FSIZE, &full);
    manager->setNavigationItemViewPermision(2, item, 2);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(bytesOf("NavigationInfo.data"), saved);

    const QTemporaryDir elsewhere;
    // The data folder changes before the manager goes, yet its last save must reach the folder it
    // started with: the lookup in the first folder finds the value 2.
    IxoBaseUtils::setServer2path(elsewhere.path());
    manager.reset();
    IxoBaseUtils::setServer2path(sandbox.folder());
    EXPECT_EQ(OneRun<NavigationViewPermisionManager>().getNavigationItemViewPermision(2, item), 2);
}

TEST_F(CachedManagers, TheUnknownMessagePassIsDueOncePerUserAndVersion)
{
    QCoreApplication::setApplicationVersion("1.0");
    OneRun<UnknownMessageManager> first;
    EXPECT_FALSE(first.isCurrentVersionLoaded());
    first.setCurrentVersionLoaded();
    EXPECT_EQ(bytesOf("UnknownMessage.data").toHex(), "0100000000000000e903000000000000"
                                                      "0300000000000000312e30");

    OneRun<UnknownMessageManager> second;
    EXPECT_TRUE(second.isCurrentVersionLoaded());
    signIn(peerUid);
    EXPECT_FALSE(second.isCurrentVersionLoaded());
    // Back to the first user, so that the next answer depends on the version alone.
    signIn(ownUid);
    QCoreApplication::setApplicationVersion("1.1");
    EXPECT_FALSE(second.isCurrentVersionLoaded());
}

TEST_F(CachedManagers, TheFraudTipSurvivesARefusalAndARestart)
{
    const QString path = "client-base-api/userTips";
    const LogCapture log;
    OneRun<FraudComplaintTextManager> manager;
    sandbox.web().setReply(path, QJsonObject{{"content", "当心"}});
    manager.requestFraudComplaintText();
    ASSERT_TRUE(waitUntil([&] { return manager.getFraudComplaintText() == "当心"; }));
    EXPECT_EQ(sandbox.web().requests(path).at(0).number("UID"), ownUid);
    EXPECT_EQ(bytesOf("FraudComplaintText.data"), QByteArray::fromHex("0600000000000000") + "当心");

    sandbox.web().refuse(path, 5);
    manager.requestFraudComplaintText();
    // A refusal changes no text, so the log line is the sign that the reply has come.
    // networkError=0 tells that the request itself got through.
    ASSERT_TRUE(waitUntil([&] { return log.contains("networkError=0, errorNo=5"); }));
    EXPECT_EQ(OneRun<FraudComplaintTextManager>().getFraudComplaintText(), "当心");
}

TEST_F(CachedManagers, TheLatestWarningSurvivesARestartAndIsTakenOnce)
{
    {
        OneRun<SensitiveChatManager> manager;
        // Message 5 is removed again, message 7 comes with a first argument equal to its own ID,
        // and message 8 is the user's own, so message 6 with type 2 is the one left to save.
        manager.saveSensitiveInfo(4, text(5, "a"), 1);
        manager.saveSensitiveInfo(4, text(6, "b"), 2);
        manager.saveSensitiveInfo(7, text(7, "read"), 3);
        manager.saveSensitiveInfo(4, text(8, "own", ownUid), 4);
        manager.removeSensitiveMsg(course, 5);
    }
    // The 16 bytes skipped are the lengths of two texts, which the next test fills in.
    EXPECT_EQ(bytesOf(sensitiveFile).mid(16).toHex(), "0100000000000000"
                                                      "070000000000000000000000"
                                                      "0100000000000000"
                                                      "070000000000000000000000"
                                                      "0600000000000000"
                                                      "06f15365"
                                                      "01000000"
                                                      "02000000");

    OneRun<SensitiveChatManager> manager;
    int type = -1;
    EXPECT_TRUE(manager.hasSensitiveInfo(0, course, type));
    EXPECT_EQ(type, 2);
    EXPECT_FALSE(manager.hasSensitiveInfo(0, course, type));

    manager.saveSensitiveInfo(0, text(9, "recalled"), 1);
    manager.removeSensitiveMsg(course, 9);
    EXPECT_FALSE(manager.hasSensitiveInfo(0, course, type));
    manager.saveSensitiveInfo(0, text(10, "left"), 1);
    manager.clearSensitiveInfo(course);
    EXPECT_FALSE(manager.hasSensitiveInfo(0, course, type));
}

TEST_F(CachedManagers, ChecksUseThePatternOfAWholeFileAndTheTrustedDomains)
{
    // A one-byte text, the pattern bet with its length 3, and a map without entries.
    const QByteArray file = QByteArray::fromHex("0100000000000000"
                                                "78"
                                                "0300000000000000"
                                                "626574"
                                                "0000000000000000");
    QDir().mkpath(pathOf("sw"));
    write(sensitiveFile, file);
    IxoSettings::instance()->setSetting(SensitiveChatManager::trustedDomainsSetting, "school.com");
    {
        OneRun<SensitiveChatManager> manager;
        int type = -1;
        // The user's own message matches the pattern but is passed over. The next line shows that
        // case does not matter and that a match inside a text counts.
        EXPECT_FALSE(manager.checkSensitiveWords({text(1, "hello"), text(2, "bet", ownUid)}));
        EXPECT_TRUE(manager.checkSensitiveWords({text(1, "hello"), text(2, "a BET")}));
        EXPECT_TRUE(manager.checkSensitiveWords(0, text(2, "bet"), false));
        EXPECT_FALSE(manager.checkExternalLinks(0, text(3, "www.school.com")));
        EXPECT_FALSE(manager.hasSensitiveInfo(0, course, type));

        EXPECT_TRUE(manager.checkSensitiveWords(0, text(2, "bet"), true));
        // Taking this warning first makes sure that the one found after the link check comes from
        // the link.
        EXPECT_TRUE(manager.hasSensitiveInfo(0, course, type));
        EXPECT_TRUE(manager.checkExternalLinks(0, text(3, "www.evil.net")));
        EXPECT_TRUE(manager.hasSensitiveInfo(0, course, type));
        EXPECT_EQ(type, 0);
    }
    EXPECT_EQ(bytesOf(sensitiveFile), file);

    // One byte short, the final count cannot be read. The manager then deletes the file on start
    // and uses nothing of it, not even the pattern, which was intact.
    write(sensitiveFile, file.chopped(1));
    OneRun<SensitiveChatManager> manager;
    EXPECT_FALSE(QFile::exists(pathOf(sensitiveFile)));
    EXPECT_FALSE(manager.checkSensitiveWords({text(2, "bet")}));
}

TEST_F(CachedManagers, AManagerMadeOnAPassingThreadLivesOnTheApplicationsThread)
{
    std::optional<OneRun<SurveyManager>> manager;
    // A QObject belongs to the thread that creates it, and this one is over after join, so queued
    // calls would never run there. The manager has to move itself while that thread still lives.
    std::thread([&] { manager.emplace(); }).join();
    EXPECT_EQ(manager->thread(), qApp->thread());
}

TEST_F(Survey, IsOfferedOnceAMonthAndStaysWithdrawnUntilTheNext)
{
    OneRun<SurveyManager> first;
    SignalLog shown(&first, &SurveyManager::showQuestionnaires);
    first.check();
    first.check();
    ASSERT_EQ(shown.count(), 1);
    const SessionPtr december = first.session();
    EXPECT_EQ(december->msgTime(), evening({2026, 12, 10}));

    // Stays -1 if the signal never comes. The receiver asks for the count during the signal, so
    // the manager has to change its state before emitting.
    int unreadSeenByReceiver = -1;
    QObject::connect(&first, &SurveyManager::unreadCountChanged,
                     [&] { unreadSeenByReceiver = first.unreadCount(); });
    first.hide();
    EXPECT_EQ(unreadSeenByReceiver, 0);
    EXPECT_TRUE(december->isVisible()) << "a session that was handed out never changes";

    OneRun<SurveyManager> second;
    second.check();
    EXPECT_FALSE(second.session());
    setDate({2027, 1, 8});
    second.check();
    ASSERT_EQ(second.unreadCount(), 1);
    EXPECT_EQ(second.session()->msgTime(), evening({2027, 1, 7}));
}

TEST_F(Survey, TheLocalClockDecidesWhenAskedTo)
{
    IxoSettings::instance()->setSetting("Questionnaires/useSysTime", true);
    // Must not show in the outcome: with the offset in use the moment would be 6 June 2030, while
    // the expected value comes from the machine's own clock.
    setDate({2030, 6, 20});
    OneRun<SurveyManager> manager;
    manager.check();
    ASSERT_TRUE(manager.session());
    EXPECT_EQ(manager.session()->msgTime(),
              IxoChatEngine::latestSurveyMoment(QDateTime::currentDateTime()).toSecsSinceEpoch());
}

TEST_F(Survey, IsNotOfferedInAnotherLanguageOrWhenSwitchedOffOrNotAllowed)
{
    OneRun<SurveyManager> manager;
    // One condition is broken at a time and put right before the next, so that each refusal has a
    // single reason.
    CoreEngine::instance()->setQuestionnaireAllowed(false);
    manager.check();
    CoreEngine::instance()->setQuestionnaireAllowed(true);
    IxoSettings::instance()->setBackgroundConfig("ShowQuestionnaires", false);
    manager.check();
    IxoSettings::instance()->setBackgroundConfig("ShowQuestionnaires", true);
    IxoSettings::instance()->setUiLocaleLang(QLocale::English);
    manager.check();
    EXPECT_FALSE(manager.session());
}

TEST_F(Survey, OpeningItFetchesTextsAndCoverThatSurviveARestart)
{
    sandbox.web().setReply(infoPath, QJsonObject{{"tips", "T"}, {"pic", "c.png"}, {"url", "U"}});
    sandbox.web().disk().putObject("c.png", "picture");
    OneRun<SurveyManager> first;
    SignalLog fetched(&first, &SurveyManager::surveyInfoChanged);
    first.show(0x01020304, true);
    EXPECT_EQ(first.getSurveyInfo(SurveyManager::InviteAndTellUs), "ID_surveymanager_InviteYouAndTellUs");
    first.clearUnread();
    first.clearUnread();
    ASSERT_TRUE(fetched.waitFor());
    EXPECT_EQ(sandbox.web().requests(infoPath).size(), 1U);
    // One user, 1001, then two bytes, the number passed to show with its lowest byte first, and
    // the length 1 with the text T.
    EXPECT_EQ(bytesOf("NewSurvey.data").left(31).toHex(), "0100000000000000e903000000000000"
                                                          "0100"
                                                          "04030201"
                                                          "010000000000000054");

    OneRun<SurveyManager> second;
    EXPECT_EQ(second.getSurveyInfo(SurveyManager::InviteAndTellUs), "T");
    EXPECT_EQ(second.getSurveyInfo(SurveyManager::SurveyUrl), "U");
    EXPECT_EQ(
        QFile(IxoChatEngine::chatImages.getChatImageFile(second.getSurveyInfo(SurveyManager::CoverImageId)))
            .size(),
        7);
}

TEST_F(CachedManagers, TheLinesOfAMissingCacheFileNameIt)
{
    const LogCapture log;
    {
        OneRun<SensitiveChatManager> manager;
        EXPECT_EQ(log.count("file not exists " + pathOf(sensitiveFile)), 1);
        // As a host's temporary data folder is gone by the time the manager saves at exit.
        ASSERT_TRUE(QDir(pathOf("sw")).removeRecursively());
    }
    // The destructor saves and has to catch the failure itself, because an exception leaving a
    // destructor ends the process.
    EXPECT_EQ(log.count("SensitiveChatManager sync catch exception: "), 1);
    EXPECT_EQ(log.count(", file: " + pathOf(sensitiveFile)), 1);
}
