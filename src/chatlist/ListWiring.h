/*
 * Declares the wiring between a ChatListDataWorker, its ChatList and the signals that feed them;
 * flags and connection handles keep between calls what is already connected.
 */
#pragma once

#include "platform/common/ClusterID.h"
#include "support/Namespaces.h"

#include <QObject>

class ChatListDataWorker;

namespace IxoChatEngine {

class ChatList;

/// The worker's queued connections to its sources. However often it is asked, it makes each one once.
class ListWiring
{
public:
    ListWiring(ChatListDataWorker &worker, ChatList &list);

    void followChats();
    void followLessons();
    void loadOnceContactsAreSynchronised();
    void rebuildOnceCoursesAreComplete();

private:
    template <typename Sender, typename Signal, typename Handler>
    QMetaObject::Connection follow(Sender *sender, Signal signal, Handler handler);
    // The pointer type admits only a signal that takes no arguments, so the action must fetch what
    // it needs itself. The handle is passed by reference, so the caller's own copy can be changed
    // here.
    template <typename Sender, typename IsReady, typename Action>
    void whenReady(QMetaObject::Connection &waiting, Sender *sender, void (Sender::*ready)(), IsReady isReady,
                   Action action);

    void followContacts();
    void followChatWindows();
    void followQuestionnaire();
    void answerRecentChatList();
    void onShowSingleChat(const ClusterID &id);
    void onCloseSingleChat(const ClusterID &id);

    // References: both objects must outlive this one.
    ChatListDataWorker &m_worker;
    ChatList &m_list;
    bool m_followsChats = false;
    bool m_followsLessons = false;
    QMetaObject::Connection m_contactsSynchronised;
    QMetaObject::Connection m_coursesComplete;
};

} // namespace IxoChatEngine
