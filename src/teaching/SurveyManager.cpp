/*
 * Offers the signed-in user a monthly questionnaire as a session of its own and remembers in a
 * cache file whether it is visible and unread. check() compares the stored record with the
 * calendar and calls show() when there is something to offer. hide() and clearUnread() change the
 * record and then the live session. The first reading also fetches text, link and cover from the
 * server, and surveyInfoChanged follows once the cover is on disk.
 */
#include "IxoChatEngine/SurveyManager.h"

#include "platform/base/IxoBaseUtils.h"
#include "platform/base/IxoSettings.h"
#include "platform/base/IxoTime.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/CacheFile.h"
#include "support/MetaTypes.h"
#include "teaching/CacheContents.h"
#include "teaching/Managers.h"
#include "teaching/SurveyCalendar.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/WebKeys.h"
#include "transfer/WebReply.h"

#include <atomic>

using namespace IxoChatEngine;

namespace {

// What check() may show. The defaults describe a brand-new questionnaire, so an offer of that kind
// needs no more than its time.
struct SurveyOffer
{
    quint32 msgTime;
    bool isVisible = true;
    bool isUnread = true;
    bool isNew = true;
};

bool areSurveysWanted()
{
    // The settings pointer is tested before its first use. The last condition keeps out a run
    // without a signed-in user, whose records would be filed under 0.
    const IxoSettings *settings = IxoSettings::instance(QString());
    return settings && settings->getBackgroundConfig(QStringLiteral("ShowQuestionnaires"), true).toBool()
           && settings->getUiLocaleLang().language() == QLocale::Chinese
           && CoreEngine::instance()->questionnaireAllowed() && signedInUid() != 0;
}

QDateTime surveyClock()
{
    const bool useSysTime = IxoSettings::instance(QString())
                                ->getSetting(QStringLiteral("Questionnaires/useSysTime"), false)
                                .toBool();
    // Seconds are cut to 32 bits, the width in which an offer carries its time.
    return QDateTime::fromSecsSinceEpoch(
        quint32(useSysTime ? QDateTime::currentSecsSinceEpoch() : IxoTime::getSecsSinceEpoch()));
}

/// The head of a log line about the signed-in user.
struct SurveyUser
{
    friend QDebug operator<<(QDebug log, SurveyUser)
    {
        return log << "user:" << signedInUid() << "named:" << CoreEngine::instance()->getDisplayName();
    }
};

SurveyOffer firstOffer(const QDateTime &now)
{
    // The latest moment may lie in the previous month: someone without a record who comes on the
    // 3rd is offered last month's questionnaire at once, and this month's when its Thursday
    // evening arrives.
    const QDateTime moment = latestSurveyMoment(now);
    qCInfo(lcTeaching) << SurveyUser()
                       << " no survey data, push a new srvey, msgTime:" << moment.toSecsSinceEpoch()
                       << moment.date().year() << moment.date().month() << getSurveyDayOfMonth(now);
    return {.msgTime = quint32(moment.toSecsSinceEpoch())};
}

SurveyOffer nextOffer(const SurveyData &record, const QDateTime &now)
{
    // This is the moment at which the stored questionnaire fell due, not the time at which the
    // user saw it.
    const QDateTime lastPush = QDateTime::fromSecsSinceEpoch(record.info.msgTime);
    qCInfo(lcTeaching) << SurveyUser() << " find in survey data, isVisible:" << record.isVisible
                       << "msgTime:" << record.info.msgTime << "isUnread:" << record.isUnread;
    qCInfo(lcTeaching) << "curDateTime year:" << now.date().year()
                       << "msgDateTime year:" << lastPush.date().year()
                       << "curDateTime month:" << now.date().month()
                       << "msgDateTime month:" << lastPush.date().month() << "weekOfMonth" << weekOfMonth(now)
                       << "curDateTime dayOfWeek:" << now.date().dayOfWeek()
                       << "curDateTime hour:" << now.time().hour();
    // Until a new one is due, the stored state is passed on as it is, so a questionnaire that was
    // hidden stays hidden.
    if (!isNewSurveyDue(now, lastPush))
        return {.msgTime = record.info.msgTime,
                .isVisible = record.isVisible,
                .isUnread = record.isUnread,
                .isNew = false};

    // Since a new one is due, this month's moment has passed, and that is the one returned here.
    const QDateTime moment = latestSurveyMoment(now);
    qCInfo(lcTeaching) << SurveyUser() << " find in survey data, push new survey:"
                       << "msgTime:" << moment.toSecsSinceEpoch() << ", " << moment.date().year()
                       << moment.date().month() << moment.date().day();
    return {.msgTime = quint32(moment.toSecsSinceEpoch())};
}

SessionPtr makeSurveySession(uint msgTime, bool isUnread)
{
    auto session = std::make_shared<Session>();
    session->setClusterID(ClusterID(0, ClusterType::Questionnaire));
    session->setMsgTime(msgTime);
    session->setUnreadCount(isUnread ? 1 : 0);
    session->setMsgType(ChatMsgType::Questionnaire);
    session->setMsgContent(SurveyManager::desc(SurveyManager::Invite));
    return session;
}

} // namespace

struct SurveyManager::Private
{
    /// Runs \a step on the signed-in user's record. False when there is none.
    template <typename Step>
    bool withOwnRecord(Step step)
    {
        // The step gets a reference into the map, so its changes stay, but nothing is written to
        // disk: a caller that changes something has to sync afterwards. find() makes sure that
        // asking creates no record.
        return records.with([&](SurveyDataMap &users) {
            const auto own = users.find(signedInUid());
            if (own != users.end())
                step(own->second);
            return own != users.end();
        });
    }

    /// Replaces the session, which other threads may hold, by a changed copy. Null before the first show().
    template <typename Change>
    SessionPtr changeSession(Change change)
    {
        return surveySession.with([&](SessionPtr &session) {
            if (session) {
                // A holder of the old pointer goes on reading unchanged values. The copy takes its
                // place inside with(), so two changes can't start from the same session and lose
                // one of them.
                session = std::make_shared<Session>(*session);
                change(*session);
            }
            return session;
        });
    }

    CacheFile<SurveyDataMap> records{cacheFilePath(QStringLiteral("NewSurvey.data"))};
    IxoChatEngine::Locked<SessionPtr> surveySession;
    // Not stored, so a questionnaire that is still visible is shown again once after each start.
    std::atomic_bool shownThisRun = false;
};

SurveyManager &SurveyManager::instance()
{
    static SurveyManager manager;
    return manager;
}

SurveyManager::SurveyManager(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    // Queued signals look their argument types up by name, and this one is written in two ways.
    registerSignalType<Sessions>("Sessions", "IxoEngine::Sessions");
    liveUntilExit(this);
}

SurveyManager::~SurveyManager()
{
    d->records.sync();
}

void SurveyManager::check()
{
    if (!areSurveysWanted())
        return;

    // The record is copied out, so the clock, the calendar and show() run after with() has
    // returned. show() enters with() on the same records itself.
    std::optional<SurveyData> stored;
    d->withOwnRecord([&](const SurveyData &record) { stored = record; });
    const SurveyOffer offer = stored ? nextOffer(*stored, surveyClock()) : firstOffer(surveyClock());
    // The order matters. A hidden offer stops at the first test and leaves the flag unused. The
    // exchange comes before isNew, so a new offer sets the flag too and isn't shown a second time
    // by the next check(). A new offer gets through even when the flag is already set.
    if (offer.isVisible && (!d->shownThisRun.exchange(true) || offer.isNew))
        show(offer.msgTime, offer.isUnread);
}

SessionPtr SurveyManager::session()
{
    const SessionPtr session = d->surveySession.get();
    // Null both before the first show() and after hide(), so callers needn't tell the two apart.
    return session && session->isVisible() ? session : nullptr;
}

int SurveyManager::unreadCount()
{
    const SessionPtr offered = session();
    return offered ? int(offered->unreadCount()) : 0;
}

void SurveyManager::show(uint msgTime, bool isUnread)
{
    d->records.with([&](SurveyDataMap &users) {
        // Creates the record on the first offer. The time stored here is what later tells
        // nextOffer() that this month has been served.
        SurveyData &record = users[signedInUid()];
        record.isVisible = true;
        record.isUnread = isUnread;
        record.info.msgTime = msgTime;
    });
    d->records.sync();

    const SessionPtr session = makeSurveySession(msgTime, isUnread);
    // Set before the signals go out, so that a slot which calls session() or unreadCount() already
    // meets the new questionnaire.
    d->surveySession.set(session);
    Q_EMIT showQuestionnaires({session}, true);
    Q_EMIT unreadCountChanged({session});
    qCInfo(lcTeaching) << SurveyUser() << " show a survey, msgTime:" << msgTime << "isUnread:" << isUnread;
}

void SurveyManager::hide()
{
    // The stored flag keeps the questionnaire away after a restart as well, until show() sets it
    // again for a new one.
    if (d->withOwnRecord([](SurveyData &record) { record.isVisible = false; }))
        d->records.sync();

    // There is a live session only after a show() in this run. Without one, nobody has anything to
    // take down and no signal is sent.
    if (const SessionPtr hidden = d->changeSession([](Session &session) { session.setIsVisible(false); })) {
        Q_EMIT hideQuestionnaires({hidden});
        Q_EMIT unreadCountChanged({hidden});
    }
}

void SurveyManager::clearUnread()
{
    bool wasUnread = false;
    // Reads the old flag and clears it in one step, so of several calls just the first finds it
    // set. Later ones neither ask the server again nor write the file.
    d->withOwnRecord([&](SurveyData &record) { wasUnread = std::exchange(record.isUnread, false); });
    if (wasUnread) {
        requestSurveyInfo();
        d->records.sync();
    }

    // Runs even when the record was already read, so the session's count ends at 0 in either case.
    if (const SessionPtr read = d->changeSession([](Session &session) { session.setUnreadCount(0); }))
        Q_EMIT unreadCountChanged({read});
}

QString SurveyManager::desc(DescType type)
{
    switch (type) {
    case Title:
        return qtTrId("ID_surveymanager_VelistoQuestionnaireInvestigation");
    case Invite:
        return qtTrId("ID_surveymanager_InviteYou");
    case InviteAndTellUs:
        return qtTrId("ID_surveymanager_InviteYouAndTellUs");
    case ParticipateNow:
        return qtTrId("ID_surveymanager_ParticipateNow");
    default:
        return {};
    }
}

QString SurveyManager::getSurveyInfo(DescType type)
{
    std::string text;
    d->withOwnRecord([&](const SurveyData &record) {
        if (type == InviteAndTellUs)
            text = record.info.tips;
        else if (type == SurveyUrl)
            text = record.info.url;
        else if (type == CoverImageId)
            text = record.info.coverImageId;
    });
    // Tips that haven't arrived yet are replaced by the translated text. For the link and the
    // cover id desc() has no text, so these stay empty until a reply has been stored.
    return text.empty() ? desc(type) : QString::fromStdString(text);
}

void SurveyManager::requestSurveyInfo()
{
    qCInfo(lcTeaching) << "requestSurveyInfo usercenter/v2/app/nps/getInfo";
    const QString url =
        IxoNetworkUtil::buildApiUrl(QStringLiteral("usercenter/v2/app/nps/getInfo"), QString());
    const auto task = IxoNetworkUtil::instance()->post(
        url, IxoNetworkUtil::RequestParams(QVariantMap{{WebKey::Uid, signedInUid()}}));
    task->run(this, [this](const std::shared_ptr<IxoNetworkResult> &result) { onSurveyInfoReply(*result); });
}

void SurveyManager::onSurveyInfoReply(const IxoNetworkResult &result)
{
    qCInfo(lcTeaching) << "requestSurveyInfo response";
    if (result.succeeded())
        qCInfo(lcTeaching) << "requestSurveyInfo success";
    const auto reply = WebReply::of(result);
    // This test, not the success logged above, decides whether the reply is used.
    if (!reply.ok()) {
        qCInfo(lcTeaching) << "requestSurveyInfo failed";
        qCInfo(lcTeaching).noquote() << reply.failureLine();
        return;
    }

    const QString tips = reply.data.value(u"tips").toString();
    const QString pic = reply.data.value(u"pic").toString();
    const QString url = reply.data.value(u"url").toString();
    // A fresh id per reply gives each cover a file name of its own, so a new picture can't be
    // mistaken for the one before.
    const QString coverImageId = IxoBaseUtils::createUuid();
    d->withOwnRecord([&](SurveyData &record) {
        record.info.tips = tips.toStdString();
        record.info.pic = pic.toStdString();
        record.info.url = url.toStdString();
        record.info.coverImageId = coverImageId.toStdString();
    });
    // Saved before the download begins, so for a while the record names a cover that isn't on disk
    // yet.
    d->records.sync();
    downloadCoverImage(pic, coverImageId);
    qCInfo(lcTeaching) << "surveyTip:" << tips << "coverPath:" << pic << "surveyUrl:" << url
                       << "coverImageId:" << coverImageId;
}

void SurveyManager::downloadCoverImage(const QString &pic, const QString &coverImageId)
{
    // The reply names the picture relative to the file server, whose address is put in front.
    const QString source = IxoBaseUtils::urlSplicing(CoreEngine::instance()->getFileServerUrl(), pic);
    const auto task = IxoNetworkUtil::instance()->download(source, chatImages.getChatImageFile(coverImageId));
    task->run(this, [this, pic, coverImageId](const std::shared_ptr<IxoNetworkResult> &result) {
        onCoverImageDownloaded(pic, coverImageId, *result);
    });
}

void SurveyManager::onCoverImageDownloaded(const QString &pic, const QString &coverImageId,
                                           const IxoNetworkResult &result)
{
    if (result.succeeded()) {
        // Sent after the record was filled and the image has arrived, so a listener can read text,
        // link and cover together. A failed download is just logged, and the stored text and link
        // remain.
        Q_EMIT surveyInfoChanged();
        return;
    }
    qCInfo(lcTeaching) << "downloadCoverImage error, coverPath:" << pic << "coverImageId:" << coverImageId
                       << result.qtNetworkError() << result.getErrorInfoError();
}
