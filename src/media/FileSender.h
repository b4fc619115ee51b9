#pragma once

#include "platform/common/ChatMsg.h"
#include "support/Namespaces.h"

namespace IxoEngine {
class ChatEngine;
}

namespace IxoChatEngine {

class CoverImages;
class MessagePublisher;
class Outbox;
class SendRoad;
class Transfers;
class Uploads;

/// Sends files: from the local disk by upload, from a cloud disk by share, and ready file messages at once.
/// Any thread.
class FileSender
{
public:
    static constexpr int NoSuchFile = 200;

    FileSender(ChatEngine &engine, MessagePublisher &publisher, SendRoad &road, Outbox &outbox,
               Transfers &transfers, Uploads &uploads, CoverImages &covers);

    int sendLocalFile(const ClusterID &id, const QString &path, quint64 quoteMsgId, quint64 videoLength);
    int reSendLocalFile(const ChatMsgPtr &msg);

    /// \a fileType 1, 2 and 3 are homework, an exam and a test paper; \a orgDiskId 0 is the personal disk.
    int sendCloudFile(const ClusterID &id, int fileType, quint64 fileId, const QString &fileName,
                      quint64 fileSize, quint64 schoolId, quint64 orgDiskId, bool isWeike, uint duration,
                      const QString &coverImgId);
    /// sendCloudFile() through the facade, once the cover of a video is there.
    void processSendCloudFile(const ClusterID &id, int fileType, quint64 fileId, const QString &fileName,
                              quint64 fileSize, uint transitionState, const QString &previewImg,
                              const QString &duration, quint64 schoolId, quint64 orgDiskId, bool isWeike);
    int reSendCloudFile(const ChatMsgPtr &msg);

    int shareFile(ChatMsgType type, const ClusterID &id, uint time, const QString &content,
                  const QString &extra, quint64 quoteMsgId, const QString &coverImgId, quint64 *pLocalId);
    /// shareFile() through the facade, once the cover of a video is there.
    void shareCloudFile(ChatMsgType type, const ClusterID &id, uint time, const QString &content,
                        const QString &extra, const QString &coverImgPath);

private:
    ChatEngine &m_engine;
    MessagePublisher &m_publisher;
    SendRoad &m_road;
    Outbox &m_outbox;
    Transfers &m_transfers;
    Uploads &m_uploads;
    CoverImages &m_covers;
};

} // namespace IxoChatEngine
