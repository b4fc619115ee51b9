#pragma once

#include "messaging/MessageBodies.h"

namespace IxoChatEngine {

class ClusterEvents;
class DataStore;
class MemberLookup;

/// Whether a message with \a mentions mentions the signed-in user, alone or with everybody.
bool mentionsCurrentUser(const std::vector<quint64> &mentions);

/// Turns message bodies into the fields of messages, and does what they say to stored messages, media files
/// and the contacts engine. A media id that a peer chose is used only when isPlainId() accepts it. Any
/// thread.
class MessageDecoder
{
public:
    MessageDecoder(DataStore &store, ClusterEvents &events, MemberLookup &members);

    /// Decodes the \a length bytes of a record's \a body into \a msg, which holds the record's cluster, id,
    /// talker and time; \a cluster is where targets are looked up. An unknown command leaves \a msg as it
    /// is. A body that ends early ends its record: \a msg becomes null, and nothing else happens. Always
    /// true.
    bool deserializeMsgData(const ClusterID &cluster, quint32 command, quint32 length, char *body,
                            ChatMsgPtr &msg);

    /// Applies the \a length bytes of an online message's attachment, whose type and content are set.
    void parseAttachMsgData(const ChatMsgPtr &msg, quint32 length, char *data);

private:
    void apply(const ClusterID &cluster, const NoticeBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const TextBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const AttachmentBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const EventBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const HideShowBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const HiddenBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const RecallBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const RecalledBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const AppendixModifiedBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const PinBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &cluster, const WarningBody &body, const ChatMsgPtr &msg);
    void apply(const ClusterID &, std::monostate, const ChatMsgPtr &) {}

    /// The marks and member requests of attachment types; \a isOnline adds the author of a file.
    void markAttachment(const ChatMsgPtr &msg, bool isOnline);

    DataStore &m_store;
    ClusterEvents &m_events;
    MemberLookup &m_members;
};

} // namespace IxoChatEngine
