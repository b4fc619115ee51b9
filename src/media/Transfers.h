#pragma once

#include "media/ThumbnailWaits.h"
#include "platform/common/ChatMsg.h"
#include "platform/webproxy/FileTransferStatus.h"
#include "store/SessionStore.h"
#include "support/Namespaces.h"
#include "support/ThreadEntries.h"
#include "transfer/TaskMap.h"

#include <QUrlQuery>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;

/// The web proxy's running tasks of the chat's messages, and the steps that every transfer shares. Any
/// thread.
///
/// A task of either map is entered under the start rule of TaskMap, and leaves when its end is handled. The
/// two maps share one lock, under which every change of a message's transfer state is made, so that no
/// two of them interleave.
class Transfers
{
public:
    /// The error number of a report that no web service has made.
    static constexpr int ownErrorNo = 1;

    /// Lets a resend of the message go on this thread: once a task of it has started, or fail() has stored
    /// the failure.
    using EndResend = std::function<void(quint64 localId)>;

    Transfers(ChatEngine &engine, DataStore &store, EndResend endResend = {});

    /// Cloud-disk tasks: registrations, shares, downloads and saves.
    TaskMap<ChatMsgPtr> &files() { return m_files; }
    /// Object-storage uploads.
    TaskMap<ChatMsgPtr> &uploads() { return m_uploads; }
    /// Shared cloud images that wait for their thumbnail. Each that is given up fails through fail().
    ThumbnailWaits &thumbnails() { return m_thumbnails; }

    /// Whether the message with this local id is still sending through an upload, a share or the fetch of
    /// its thumbnail, or its failure in one of them is not stored yet.
    bool isSending(quint64 localId) const;

    /// Shares a cloud-disk file into the chat. \a inProgress, unless None, is merged into the state before
    /// the task can end. Returns the web proxy's result, which is logged after \a refusal when not 0.
    int share(const ChatMsgPtr &msg, const QString &url, const QUrlQuery &query, const char *refusal,
              FileTransferStatus inProgress = FileTransferStatus::None);
    /// Shares cloud file \a fileId into the chat: from the personal disk when \a orgDiskId is 0, else from
    /// that disk of school \a schoolId, which is never refused. Returns the web proxy's result.
    int shareCloudFile(const ChatMsgPtr &msg, quint64 fileId, quint64 schoolId, quint64 orgDiskId);

    /// Runs \a change of a message's transfer state that has no task of its own under the lock of the maps.
    /// \a change must not emit or use the maps.
    template <typename Change>
    void changeState(Change &&change)
    {
        m_files.exclusively(std::forward<Change>(change));
    }

    /// A task of \a msg has started, and holds it: a resend of it on this thread lets it go, as the task's
    /// end may be told before the resend returns.
    void handOver(const ChatMsg &msg);

    /// Stores the \a inProgress flag of a message whose task has started, unless its end has come already,
    /// and tells the client.
    void announceStart(const ChatMsgPtr &msg, FileTransferStatus inProgress);

    /// Ends a send in a step that no caller hears of: failed, stored, and reported. \a leaveStep, when given,
    /// lets the step that held the message go once the failure holds it.
    void fail(const ChatMsgPtr &msg, FileTransferStatus failedStep,
              const std::function<void()> &leaveStep = {});
    /// The same without storing and reporting, for a handler that does both itself. Under the maps' lock.
    /// The message counts as sending until this thread has stored it with persist().
    void markFailed(ChatMsg &msg, FileTransferStatus failedStep);
    /// Stores \a change, which \a msg has had already, on top of the stored message in one transaction, and
    /// answers whether a message was stored. A failure that this thread marked leaves its step here.
    bool persist(const ChatMsgPtr &msg, const MessageChange &change);

    bool hasFileTransferTask(const ChatMsg &msg) const;
    /// The result of the last cancel call, or NoTask.
    int closeSendFileTask(const ChatMsg &msg);
    static constexpr int NoTask = 100;

private:
    ChatEngine &m_engine;
    DataStore &m_store;
    QReadWriteLock m_stateLock;
    EndResend m_endResend;
    /// Messages marked failed and not stored yet, each with the thread that stores it: a resend that passed
    /// meanwhile would have the older failure stored over it.
    Locked<ThreadEntries> m_storingFailure;
    TaskMap<ChatMsgPtr> m_files{m_stateLock};
    TaskMap<ChatMsgPtr> m_uploads{m_stateLock};
    ThumbnailWaits m_thumbnails;
};

/// \a msg's transfer state with \a status merged in.
void mergeTransferState(ChatMsg &msg, FileTransferStatus status);
int transferStateOf(const ChatMsg &msg);
/// The change of a message whose send fails in \a failedStep, or outside any step for None.
MessageChange failureOf(FileTransferStatus failedStep);

} // namespace IxoChatEngine
