/*
 * Keeps teachers' unread homework counts by course, in a singleton with a thread of its own.
 * requestTeacherHwUnread() answers from the stored counts or emits a signal whose slot asks the
 * web service. The reply stores the count and then emits updateTeacherHwUnread, after which a
 * caller can ask again and get it. Homework informs stamp the course's request and, when they
 * concern a teacher's count, start the same web request directly.
 */
#include "IxoChatEngine/HomeworkManager.h"

#include "listener/Listen.h"
#include "platform/contacts/ContactsEngine.h"
#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/LifetimeGuard.h"
#include "support/ThreadedSingleton.h"
#include "teaching/Managers.h"
#include "teaching/TaskSide.h"
#include "transfer/WebKeys.h"
#include "transfer/WebReply.h"

#include <algorithm>
#include <array>

using namespace IxoChatEngine;
using SystemMessage::Inform;

namespace {

/// The "option" values of the informs that change a teacher's unread count.
constexpr std::array unreadChangingOptions{2, 3, 4, 5, 9};
// The lesson identities that count as teaching. A cluster's owner is no entry here, because
// isTeacher() checks that through the member identity.
constexpr std::array teachingLessonIdentities{LessonIdentity::Teacher, LessonIdentity::Assistant,
                                              LessonIdentity::Principal, LessonIdentity::Supervisor,
                                              LessonIdentity::HeadTeacher};

ThreadedSingleton<HomeworkManager> homeworkSingleton()
{
    static std::atomic<HomeworkManager *> instance;
    static QThread *thread;
    static QReadWriteLock lock;
    return {instance, thread, lock};
}

std::shared_ptr<ListenAble> filterHomeworkInform(const std::shared_ptr<Inform> &inform)
{
    return inform->getType() == SystemMessage::MessageType::Homework ? inform : nullptr;
}

// A course without cluster info counts as invalid, just like one that is not valid for the
// signed-in user.
bool clusterIsValid(quint64 courseId)
{
    const auto info =
        ContactsEngine::instance()->getClusterInfo(ClusterID(courseId, ClusterType::Course), false);
    return info && info->isValid(signedInUid());
}

// Either identity is enough: owner of the cluster, or one of the teaching lesson identities.
// Without cluster info, or for a user who is no member, the answer is false.
bool isTeacher(const ClusterID &cluster, quint64 uid)
{
    const auto info = ContactsEngine::instance()->getClusterInfo(cluster, false);
    const auto member = info ? info->getMember(uid) : nullptr;
    return member
           && (member->identity() == MemberIdentity::Owner
               || std::ranges::count(teachingLessonIdentities, member->lessonIdentity()) > 0);
}

} // namespace

struct HomeworkManager::Private
{
    explicit Private(HomeworkManager *manager) : guard(manager) {}

    /// Ended as the manager's thread stops, so that no web reply is queued to a manager being destroyed.
    LifetimeGuard guard;
    TaskSide side{TaskKind::Homework};
    // The last count received for each course id. Locked, because requestTeacherHwUnread() reads
    // it on its caller's thread while a reply may be writing it.
    IxoChatEngine::Locked<CountMap> teacherUnread;
};

HomeworkManager *HomeworkManager::instance()
{
    const auto subscribe = [](HomeworkManager &manager) {
        const auto deal = [&manager](const std::shared_ptr<Inform> &inform) {
            manager.dealHomeworkInform(*inform);
        };
        listen<Inform>(&manager, deal, filterHomeworkInform);
    };
    return homeworkSingleton().instance(
        "QThread-HomeworkManager", [] { return new HomeworkManager; }, subscribe);
}

void HomeworkManager::release()
{
    homeworkSingleton().release([](HomeworkManager &manager) {
        // The subscriptions end first, so that no further inform starts a web request; the guard
        // then waits for replies running on other threads and disarms the later ones.
        endSubscriptions(&manager);
        manager.d->guard.end();
    });
}

HomeworkManager::HomeworkManager(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    qRegisterMetaType<HomeworkEntityPtr>();
    // The connection type is chosen at each emit: from another thread the slot is queued to the
    // manager's thread, so the caller doesn't wait for the web request to be started.
    connect(this, &HomeworkManager::innerRequestTeacherHwUnread, this,
            &HomeworkManager::onRequestTeacherHwUnread);
    // Once the contacts have synced, the counts are dropped, and the next request for each course
    // asks the web again.
    const auto forgetUnread = [this] { d->teacherUnread.set({}); };
    connect(ContactsEngine::instance(), &ContactsEngine::syncSnapshotComplete, this, forgetUnread,
            Qt::QueuedConnection);
}

HomeworkManager::~HomeworkManager() = default;

void HomeworkManager::init()
{
    d->side.loadCounts();
}

int HomeworkManager::homeworkNum(quint64)
{
    return 0;
}

bool HomeworkManager::hasHomework(quint64 courseId)
{
    return homeworkNum(courseId) > 0;
}

const std::shared_ptr<HomeworkInfo> HomeworkManager::findHomework(quint64)
{
    return nullptr;
}

int HomeworkManager::requestTeacherHwUnread(quint64 courseId, bool force)
{
    if (!clusterIsValid(courseId))
        return 0;

    // The optional keeps a stored 0 apart from a missing entry: the first is returned as the
    // answer, the second leads to a web request.
    const auto known = d->teacherUnread.with([courseId](const CountMap &counts) {
        return counts.contains(courseId) ? std::optional(counts.at(courseId)) : std::nullopt;
    });
    if (known && !force)
        return *known;
    // The 0 returned below is only provisional. With 3 stored and force set, the caller gets 0 now
    // and the fresh count by asking without force after updateTeacherHwUnread.
    Q_EMIT innerRequestTeacherHwUnread(courseId);
    return 0;
}

void HomeworkManager::onSyncComplete() {}

void HomeworkManager::onAddCluster(std::vector<ClusterID>) {}

void HomeworkManager::onDelCluster(std::vector<ClusterID> clusters)
{
    if (!d->side.isSynced())
        return;

    // The counts are dropped before either signal goes out, so that slots called directly find
    // them already gone.
    const std::vector<quint64> changed = d->side.dropCounts(clusters);
    for (const ClusterID &cluster : clusters) {
        if (isTeacher(cluster, signedInUid()))
            Q_EMIT updateTeacherHwUnread(cluster.id());
    }
    if (!changed.empty())
        Q_EMIT updateHomeworks(changed);
}

void HomeworkManager::onRequestTeacherHwUnread(qulonglong courseId)
{
    const QString url = IxoNetworkUtil::buildApiUrl(
        QStringLiteral("homework/api/homework.api.php?action=GetNoticeThNum"), QString());
    const QVariantMap fields{
        {WebKey::Uid, QString::number(signedInUid())},
        {QStringLiteral("course_id"), QString::number(courseId)},
    };
    const auto task = IxoNetworkUtil::instance()->postUrlEncoded(url, IxoNetworkUtil::RequestParams(fields));
    // Guarded rather than posted, so the reply is handled inside the callback itself. Once the
    // guard has ended, a late reply finds no owner and never touches the manager.
    task->run(this, d->guard.guarded([this, courseId](const std::shared_ptr<IxoNetworkResult> &result) {
        onTeacherHwUnreadReply(courseId, *result);
    }));
}

void HomeworkManager::onTeacherHwUnreadReply(quint64 courseId, const IxoNetworkResult &result)
{
    const auto reply = WebReply::of(result);
    // After a failure the stored count stays as it was and no signal is emitted, so a waiting
    // caller hears nothing.
    if (!reply.ok()) {
        qCInfo(lcTeaching).noquote() << reply.failureLine();
        return;
    }
    d->teacherUnread.with([&](CountMap &counts) { counts[courseId] = reply.data.value(u"num").toInt(); });
    // Emitted after with() has released the lock: a slot called directly may ask
    // requestTeacherHwUnread(), which locks the same non-recursive mutex and would otherwise
    // deadlock.
    Q_EMIT updateTeacherHwUnread(courseId);
}

void HomeworkManager::dealHomeworkInform(const Inform &inform)
{
    const auto appendix = readTaskInform(inform);
    if (!appendix)
        return;

    const quint64 courseId = informedCourseId(*appendix, u"course_id");
    // Every readable homework inform stamps its course, whatever its option and whoever the user
    // is.
    d->side.stampRequest(courseId);

    // Only an option given as text counts.
    const int option = appendix->value(u"option").toString().toInt();
    // Option "4" goes on to the other checks, while "6", or a text that is no number and so
    // becomes 0, ends here. The contacts lookup comes last, so it is made just for informs that
    // pass the first two. The slot is called directly, past the stored count, which the inform has
    // made out of date.
    if (std::ranges::count(unreadChangingOptions, option) > 0 && d->side.isSynced()
        && isTeacher(ClusterID(courseId, ClusterType::Course), signedInUid()))
        onRequestTeacherHwUnread(courseId);
}
