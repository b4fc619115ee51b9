#pragma once

#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/SignalTypes.h"

#include <QObject>

#include <memory>

class IxoNetworkResult;

/// Offers the user a questionnaire once a month, as a session of its own in the chat list, and remembers in
/// "NewSurvey.data" what each user did with it.
///
/// Every function runs, and emits, on the caller's thread. Web replies arrive on the application's thread.
class IXO_CHAT_EXPORT SurveyManager : public QObject
{
    Q_OBJECT

public:
    enum DescType {
        Title,
        Invite,
        InviteAndTellUs,
        ParticipateNow,
        SurveyUrl,
        /// Names the chat image file that holds the cover picture.
        CoverImageId,
    };

    static SurveyManager &instance();

    /// Calls show() when a new month's questionnaire is due, and once in each run for one that is still on
    /// offer. Only for a Chinese user interface. The chat engine calls this every few seconds.
    void check();

    /// The questionnaire's session; null unless it is on offer. A session that was handed out never changes.
    IxoEngine::SessionPtr session();
    int unreadCount();

    /// Offers the questionnaire. Emits showQuestionnaires(), then unreadCountChanged().
    void show(uint msgTime, bool isUnread);
    /// Withdraws it until next month. Emits hideQuestionnaires(), then unreadCountChanged(), if it was shown.
    void hide();
    /// Marks it read and emits unreadCountChanged(). If it was unread, its texts and its cover picture are
    /// fetched, which surveyInfoChanged() answers.
    void clearUnread();

    /// The translated text; empty for SurveyUrl and CoverImageId.
    static QString desc(DescType type);
    /// The text that the server gave for the signed-in user, or else desc().
    QString getSurveyInfo(DescType type);

Q_SIGNALS:
    /// The three lists hold the questionnaire's session alone.
    void showQuestionnaires(IxoEngine::Sessions sessions, bool syncComplete = true);
    void hideQuestionnaires(IxoEngine::Sessions sessions);
    void unreadCountChanged(IxoEngine::Sessions sessions);
    /// The server's texts are stored and the cover picture is on disk.
    void surveyInfoChanged();

protected:
    explicit SurveyManager(QObject *parent = nullptr);
    ~SurveyManager() override;

private:
    void requestSurveyInfo();
    void onSurveyInfoReply(const IxoNetworkResult &result);
    void downloadCoverImage(const QString &pic, const QString &coverImageId);
    void onCoverImageDownloaded(const QString &pic, const QString &coverImageId,
                                const IxoNetworkResult &result);

    struct Private;
    const std::unique_ptr<Private> d;
};
