#include "engine/ChatEngineImpl.h"

#include "engine/Unbuilt.h"
#include "media/ShareExtra.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/MediaPaths.h"
#include "transfer/SignedQueries.h"
#include "transfer/Thumbnails.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace IxoChatEngine {

int ChatEngineImpl::sendImage(const ClusterID &id, const QUrl &url, qulonglong quoteMsgId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::sendImage(const ClusterID &id, const QUrl &url, qulonglong fileId, qulonglong shareUId,
                              qulonglong quoteMsgId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::reSendSharedImage(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::sendCloudImage(const ClusterID &id, qulonglong fileId, qulonglong schoolId,
                                   qulonglong orgDiskId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::shareImage(const std::vector<ClusterID> &targets, uint time, const QString &strContent,
                               const QString &strExtra, const QString &thumbnailPath)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::shareFile(ChatMsgType type, const ClusterID &id, uint time, const QString &strContent,
                              const QString &strExtra, qulonglong quoteMsgId, const QString &coverImgId,
                              quint64 *pLocalId)
{
    return unbuilt<int>(__func__);
}

void ChatEngineImpl::shareCloudFile(ChatMsgType type, const ClusterID &id, uint time,
                                    const QString &strContent, const QString &strExtra,
                                    const QString &coverImgPath)
{
    unbuilt<void>(__func__);
}

int ChatEngineImpl::thumbnailDownloadComplete(ChatMsgPtr &msgPtr, bool isSuccess)
{
    return unbuilt<int>(__func__);
}

QString ChatEngineImpl::decodeThumbnail(const QJsonObject &jsonData)
{
    return IxoChatEngine::decodeThumbnail(jsonData);
}

bool ChatEngineImpl::localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality)
{
    return IxoChatEngine::localSaveThumbnail(thumbnailPath, image, quality);
}

int ChatEngineImpl::sendLocalFile(const ClusterID &id, qlonglong folderId, const QString &path,
                                  qulonglong quoteMsgId, qulonglong videoLength)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::sendCloudFile(const ClusterID &id, int fileType, qulonglong fileId,
                                  const QString &fileName, qulonglong fileSize, qulonglong schoolId,
                                  qulonglong orgDiskId, bool isWeike, uint duration,
                                  const QString &coverImgId)
{
    return unbuilt<int>(__func__);
}

void ChatEngineImpl::processSendCloudFile(const ClusterID &id, int fileType, qulonglong fileId,
                                          const QString &fileName, qulonglong fileSize, uint transitionState,
                                          const QString &previewImg, const QString &duration,
                                          qulonglong schoolId, qulonglong orgDiskId, bool isWeike)
{
    unbuilt<void>(__func__);
}

int ChatEngineImpl::reSendLocalFile(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::reSendCloudFile(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::closeSendFileTask(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::fileDownload(ChatMsgPtr &msgPtr, VelistoFileType fileType, const QString &savePath,
                                 QString *pTaskId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::imageDownload(ChatMsgPtr &msgPtr, QString *pTaskId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::fileSaveToCloud(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::fileSaveToOrgCloud(ChatMsgPtr &msgPtr, qlonglong folderId, qlonglong sid)
{
    return unbuilt<int>(__func__);
}

bool ChatEngineImpl::hasFileTransferTask(ChatMsgPtr &msgPtr)
{
    return unbuilt<bool>(__func__);
}

int ChatEngineImpl::shareHomework(const ClusterID &id, qulonglong fileId, const QString &fileName)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::shareExam(const ClusterID &id, qulonglong fileId, const QString &fileName)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::shareTest(const ClusterID &id, qulonglong fileId, const QString &fileName)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::saveHomework(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::saveExam(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::saveOldExam(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::reSendCloudHomework(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::reSendCloudExam(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

int ChatEngineImpl::reSendCloudTestPaper(ChatMsgPtr &msgPtr)
{
    return unbuilt<int>(__func__);
}

QString ChatEngineImpl::getChatImageFolder()
{
    return chatImages.getChatImageFolder();
}

QString ChatEngineImpl::getChatImageTinyFolder()
{
    return chatImages.getChatImageTinyFolder();
}

QString ChatEngineImpl::getChatImageFile(const QString &imgUuid)
{
    return chatImages.getChatImageFile(imgUuid);
}

QString ChatEngineImpl::getChatImageThumbnail(const QString &imgUuid)
{
    return chatImages.getChatImageThumbnail(imgUuid);
}

QString ChatEngineImpl::getChatAudioFolder()
{
    return IxoChatEngine::getChatAudioFolder();
}

QString ChatEngineImpl::getChatAudioPath(const QString &audioUuid)
{
    return IxoChatEngine::getChatAudioPath(audioUuid);
}

QString ChatEngineImpl::getChatImageInClassDir(const ContactsID &id, ChatImageQuality imageQuality)
{
    return IxoChatEngine::getChatImageInClassDir(id.id(), imageQuality);
}

QString ChatEngineImpl::getChatImageInClassPath(const ContactsID &id, const QString &imageId,
                                                ChatImageQuality imageQuality, const QString &suffix)
{
    return IxoChatEngine::getChatImageInClassPath(id.id(), imageId, imageQuality, suffix);
}

QString ChatEngineImpl::getQuestionImageDir(const ContactsID &id)
{
    return IxoChatEngine::getQuestionImageDir(id.id());
}

QString ChatEngineImpl::getQuestionImagePath(const ContactsID &id, const QString &imageId,
                                             const QString &suffix)
{
    return IxoChatEngine::getQuestionImagePath(id.id(), imageId, suffix);
}

QUrlQuery ChatEngineImpl::makeFileShareQuery(qulonglong fileId, bool isFromClassFile, qulonglong courseId)
{
    return IxoChatEngine::makeFileShareQuery(fileId, isFromClassFile, courseId);
}

QString ChatEngineImpl::makeFileShareUrl(bool isFromClassFile)
{
    return IxoChatEngine::makeFileShareUrl(isFromClassFile);
}

QUrlQuery ChatEngineImpl::makeHomeworkShareQuery(qulonglong fileId)
{
    return IxoChatEngine::makeHomeworkShareQuery(fileId);
}

QString ChatEngineImpl::makeHomeworkShareUrl()
{
    return IxoChatEngine::makeHomeworkShareUrl();
}

QUrlQuery ChatEngineImpl::makeExamShareQuery(qulonglong fileId, int type)
{
    return IxoChatEngine::makeExamShareQuery(fileId, type);
}

QString ChatEngineImpl::makeExamShareUrl()
{
    return IxoChatEngine::makeExamShareUrl();
}

QUrlQuery ChatEngineImpl::makeImFileShareQuery(qulonglong fileId)
{
    return IxoChatEngine::makeImFileShareQuery(fileId);
}

QString ChatEngineImpl::makeImFileShareUrl()
{
    return IxoChatEngine::makeImFileShareUrl();
}

QUrlQuery ChatEngineImpl::makeHomeworkSaveQuery(qulonglong shareId, qulonglong shareUid, qlonglong folderId)
{
    return IxoChatEngine::makeHomeworkSaveQuery(shareId, shareUid, folderId);
}

QString ChatEngineImpl::makeHomeworkSaveUrl()
{
    return IxoChatEngine::makeHomeworkSaveUrl();
}

QUrlQuery ChatEngineImpl::makeExamSaveQuery(qulonglong shareId, qulonglong shareUid, int folderType)
{
    return IxoChatEngine::makeExamSaveQuery(shareId, shareUid, folderType);
}

QString ChatEngineImpl::makeExamSaveUrl()
{
    return IxoChatEngine::makeExamSaveUrl();
}

bool ChatEngineImpl::generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail)
{
    return chatImages.generateChatImage(imageId, url, onlyThumbnail);
}

void ChatEngineImpl::saveVideoMsgCoverImage(const QString &imageId, QImage &coverImage)
{
    chatImages.saveVideoMsgCoverImage(imageId, coverImage);
}

QString ChatEngineImpl::makeShareExtra(const ChatMsgPtr &msg)
{
    return msg ? IxoChatEngine::makeShareExtra(msg->extra()) : QString();
}

void ChatEngineImpl::batchSaveAs(const QString &savePath, const std::vector<ChatMsgPtr> &msgs)
{
    unbuilt<void>(__func__);
}

} // namespace IxoChatEngine
