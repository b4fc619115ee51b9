#pragma once

#include "platform/serverproxy/GroupChatMessages.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class DataStore;
class MessagePublisher;

/// Follows the server's word on a cluster's settings and on what the user has read there. Engine thread.
class GroupSettings
{
public:
    GroupSettings(ChatEngine &engine, DataStore &store, MessagePublisher &publisher);

    /// These three answer a change that the user made, which this client then announces to the cluster.
    void onSetGroupGlobalSetting(const SetGroupGlobalSetting::Response &response);
    void onSetGroupMemberSilence(const SetGroupMemberSilence::Response &response);
    void onSetGroupNotice(const SetGroupNotice::Response &response);

    void onGetGroupATMsgIDList(const GetGroupATMsgIDList::Response &response);
    void onSetGroupMsgPersonalReadCursor(const SetGroupMsgPersonalReadCursor::Response &response);
    void onGroupUserCfgChangedInform(const GroupUserCfgChangedInform &inform);

private:
    /// False when there is no session, or its cursor is there already. Either class that carries the cursor.
    template <typename Message>
    bool followReadCursor(const Message &message);

    ChatEngine &m_engine;
    DataStore &m_store;
    MessagePublisher &m_publisher;
};

} // namespace IxoChatEngine
