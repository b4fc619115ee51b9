#pragma once

#include "inclass/InClassTypes.h"
#include "platform/serverproxy/InClassMessages.h"

namespace IxoChatEngine {

class ChatInClassMessageStore;
class InClassFeed;
class InClassFilter;
class InClassPager;

/// Takes in what the other members send, recall, hide and recover. Runs on the engine's thread.
class InClassReceiver
{
public:
    InClassReceiver(ChatInClassEngine &engine, ChatInClassMessageStore &store, InClassFeed &feed,
                    InClassPager &pager, const InClassFilter &filter);

    void onReadableChatInClass(const ReadableChatInClass::Response &response);
    void onRecallChatInClass(const RecallChatInClass::Response &response);
    void onHideRecoverChatInClass(const HideRecoverChatInClass::Response &response);

private:
    /// The tip that tells the view of \a notice, a recall or a hide; null when the notice reports a fault.
    template <typename Notice>
    ChatInClassMessagePtr acceptNotice(const Notice &notice, MessageType type);

    ChatInClassEngine &m_engine;
    ChatInClassMessageStore &m_store;
    InClassFeed &m_feed;
    InClassPager &m_pager;
    const InClassFilter &m_filter;
};

} // namespace IxoChatEngine
