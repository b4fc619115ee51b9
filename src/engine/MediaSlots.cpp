/*
 * Forwards the facade's media calls: pictures, files, teaching material, downloads, storage paths
 * and share addresses. Work on messages and transfers goes to the parts of m_media, picture files
 * go to chatImages, and paths, queries and addresses come from free functions of the same names.
 * Methods that take a single message first turn away a null one, since several collaborators are
 * given the message by reference. Results are passed back unchanged, except that shareImage()
 * reports acceptance by itself.
 */
#include "engine/ChatEngineImpl.h"

#include "media/ShareExtra.h"
#include "messaging/SendRoad.h"
#include "support/Logging.h"
#include "support/NullMessage.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/MediaPaths.h"
#include "transfer/SignedQueries.h"
#include "transfer/Thumbnails.h"

namespace IxoChatEngine {

int ChatEngineImpl::sendImage(const ClusterID &id, const QUrl &url, qulonglong quoteMsgId)
{
    return m_media.images.sendImage(id, url, quoteMsgId);
}

int ChatEngineImpl::sendImage(const ClusterID &id, const QUrl &url, qulonglong fileId, qulonglong shareUId,
                              qulonglong quoteMsgId)
{
    return m_media.images.sendImage(id, url, fileId, shareUId, quoteMsgId);
}

int ChatEngineImpl::reSendSharedImage(ChatMsgPtr &msgPtr)
{
    // The check stands in each method because __func__ names the function it's written in. Moved
    // to a common helper, it would pass the helper's name instead of the method's.
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.images.reSendSharedImage(msgPtr);
}

int ChatEngineImpl::sendCloudImage(const ClusterID &id, qulonglong fileId, qulonglong schoolId,
                                   qulonglong orgDiskId)
{
    return m_media.images.sendCloudImage(id, fileId, schoolId, orgDiskId);
}

int ChatEngineImpl::shareImage(const std::vector<ClusterID> &targets, uint time, const QString &strContent,
                               const QString &strExtra, const QString &thumbnailPath)
{
    m_media.sharer.shareImage(targets, time, strContent, strExtra, thumbnailPath);
    // The sharer's work gives no result to this method, so Accepted means only that the call was
    // handed over, even for an empty list of targets.
    return SendRoad::Accepted;
}

int ChatEngineImpl::shareFile(ChatMsgType type, const ClusterID &id, uint time, const QString &strContent,
                              const QString &strExtra, qulonglong quoteMsgId, const QString &coverImgId,
                              quint64 *pLocalId)
{
    // pLocalId is passed on as given, a null pointer included; nothing is written to it here.
    return m_media.files.shareFile(type, id, time, strContent, strExtra, quoteMsgId, coverImgId, pLocalId);
}

void ChatEngineImpl::shareCloudFile(ChatMsgType type, const ClusterID &id, uint time,
                                    const QString &strContent, const QString &strExtra,
                                    const QString &coverImgPath)
{
    m_media.files.shareCloudFile(type, id, time, strContent, strExtra, coverImgPath);
}

int ChatEngineImpl::thumbnailDownloadComplete(ChatMsgPtr &msgPtr, bool isSuccess)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.images.thumbnailDownloadComplete(msgPtr, isSuccess);
}

QString ChatEngineImpl::decodeThumbnail(const QJsonObject &jsonData)
{
    // The namespace is needed: an unqualified decodeThumbnail() would find this method first and
    // call itself without end. The same applies to the other calls below that begin with
    // IxoChatEngine::.
    return IxoChatEngine::decodeThumbnail(jsonData);
}

bool ChatEngineImpl::localSaveThumbnail(const QString &thumbnailPath, QImage &image, int quality)
{
    return IxoChatEngine::localSaveThumbnail(thumbnailPath, image, quality);
}

int ChatEngineImpl::sendLocalFile(const ClusterID &id, qlonglong folderId, const QString &path,
                                  qulonglong quoteMsgId, qulonglong videoLength)
{
    // Marks the parameter as deliberately unused to keep the compiler quiet; the file is sent the
    // same way whichever folder is named.
    Q_UNUSED(folderId)
    return m_media.files.sendLocalFile(id, path, quoteMsgId, videoLength);
}

int ChatEngineImpl::sendCloudFile(const ClusterID &id, int fileType, qulonglong fileId,
                                  const QString &fileName, qulonglong fileSize, qulonglong schoolId,
                                  qulonglong orgDiskId, bool isWeike, uint duration,
                                  const QString &coverImgId)
{
    // Many of the arguments are integers that convert into each other silently, so keep this order
    // in step with the callee's parameter list.
    return m_media.files.sendCloudFile(id, fileType, fileId, fileName, fileSize, schoolId, orgDiskId, isWeike,
                                       duration, coverImgId);
}

void ChatEngineImpl::processSendCloudFile(const ClusterID &id, int fileType, qulonglong fileId,
                                          const QString &fileName, qulonglong fileSize, uint transitionState,
                                          const QString &previewImg, const QString &duration,
                                          qulonglong schoolId, qulonglong orgDiskId, bool isWeike)
{
    m_media.files.processSendCloudFile(id, fileType, fileId, fileName, fileSize, transitionState, previewImg,
                                       duration, schoolId, orgDiskId, isWeike);
}

int ChatEngineImpl::reSendLocalFile(ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.files.reSendLocalFile(msgPtr);
}

int ChatEngineImpl::reSendCloudFile(ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.files.reSendCloudFile(msgPtr);
}

int ChatEngineImpl::closeSendFileTask(ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    // The transfer list takes the message itself, not the pointer, so the check above is what
    // prevents a null dereference.
    return m_media.transfers.closeSendFileTask(*msgPtr);
}

int ChatEngineImpl::fileDownload(ChatMsgPtr &msgPtr, VelistoFileType fileType, const QString &savePath,
                                 QString *pTaskId)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    // Gets the pointer itself instead of a reference to the message, as do the other calls on
    // m_media.downloads.
    return m_media.downloads.fileDownload(msgPtr, fileType, savePath, pTaskId);
}

int ChatEngineImpl::imageDownload(ChatMsgPtr &msgPtr, QString *pTaskId)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.downloads.imageDownload(msgPtr, pTaskId);
}

int ChatEngineImpl::fileSaveToCloud(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.downloads.fileSaveToCloud(msgPtr, folderId);
}

int ChatEngineImpl::fileSaveToOrgCloud(ChatMsgPtr &msgPtr, qlonglong folderId, qlonglong sid)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.downloads.fileSaveToOrgCloud(msgPtr, folderId, sid);
}

bool ChatEngineImpl::hasFileTransferTask(ChatMsgPtr &msgPtr)
{
    // The order of the two operands matters. For a null message isNullMessage() is true, the left
    // side becomes false, and && stops before *msgPtr is evaluated.
    return !isNullMessage(msgPtr, lcEngine, __func__) && m_media.transfers.hasFileTransferTask(*msgPtr);
}

int ChatEngineImpl::shareHomework(const ClusterID &id, qulonglong fileId, const QString &fileName)
{
    // Homework, exams and test papers share one routine, and the type given here is the only
    // difference between the three methods.
    return m_media.teaching.share(ChatMsgType::Homework, id, fileId, fileName);
}

int ChatEngineImpl::shareExam(const ClusterID &id, qulonglong fileId, const QString &fileName)
{
    return m_media.teaching.share(ChatMsgType::Exam, id, fileId, fileName);
}

int ChatEngineImpl::shareTest(const ClusterID &id, qulonglong fileId, const QString &fileName)
{
    return m_media.teaching.share(ChatMsgType::TestPaper, id, fileId, fileName);
}

int ChatEngineImpl::saveHomework(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    // Homework needs no treatment of its own here: the result is the same as calling
    // fileSaveToCloud() with this message and folder.
    return m_media.downloads.fileSaveToCloud(msgPtr, folderId);
}

int ChatEngineImpl::saveExam(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.downloads.fileSaveToCloud(msgPtr, folderId);
}

int ChatEngineImpl::saveOldExam(ChatMsgPtr &msgPtr, qlonglong folderId)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    // Unlike saveHomework() and saveExam(), this doesn't go through fileSaveToCloud(), so a change
    // made there doesn't cover old exams here.
    return m_media.downloads.saveOldExam(msgPtr, folderId);
}

int ChatEngineImpl::reSendCloudHomework(ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    // The type comes from the method called, not from the message. A homework message given to
    // reSendCloudExam() would be passed on as an exam, so the caller has to choose the method by
    // the message's type.
    return m_media.teaching.resend(ChatMsgType::Homework, msgPtr);
}

int ChatEngineImpl::reSendCloudExam(ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.teaching.resend(ChatMsgType::Exam, msgPtr);
}

int ChatEngineImpl::reSendCloudTestPaper(ChatMsgPtr &msgPtr)
{
    if (isNullMessage(msgPtr, lcEngine, __func__))
        return SendRoad::Refused;
    return m_media.teaching.resend(ChatMsgType::TestPaper, msgPtr);
}

QString ChatEngineImpl::getChatImageFolder()
{
    // chatImages isn't among the members that ChatEngineImpl declares, so the order of
    // construction and destruction kept there doesn't cover it.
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
    // Only the number is passed on, so anything else the ContactsID holds has no influence on the
    // directory.
    return IxoChatEngine::getChatImageInClassDir(id.id(), imageQuality);
}

QString ChatEngineImpl::getChatImageInClassPath(const ContactsID &id, const QString &imageId,
                                                ChatImageQuality imageQuality, const QString &suffix)
{
    // Uses the same number and quality as getChatImageInClassDir(); pass equal values to both when
    // a directory and a file in it have to agree.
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
    // The flag is the one makeFileShareQuery() takes, but nothing is remembered between the two
    // calls, so the caller must repeat it.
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
    // type is passed on as a plain int without a range check, so an unknown value reaches the
    // query builder as it is.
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
    // shareId and shareUid have the same type and only their position tells them apart, here and
    // in makeExamSaveQuery().
    return IxoChatEngine::makeHomeworkSaveQuery(shareId, shareUid, folderId);
}

QString ChatEngineImpl::makeHomeworkSaveUrl()
{
    return IxoChatEngine::makeHomeworkSaveUrl();
}

QUrlQuery ChatEngineImpl::makeExamSaveQuery(qulonglong shareId, qulonglong shareUid, int folderType)
{
    // The last argument is an int folder type, whereas the homework query takes a 64-bit folder
    // ID. Passing a folder ID here would narrow it to an int.
    return IxoChatEngine::makeExamSaveQuery(shareId, shareUid, folderType);
}

QString ChatEngineImpl::makeExamSaveUrl()
{
    return IxoChatEngine::makeExamSaveUrl();
}

bool ChatEngineImpl::generateChatImage(const QString &imageId, const QUrl &url, bool onlyThumbnail)
{
    // Called with two arguments, onlyThumbnail is false through the default in the header, so the
    // picture is copied as well.
    return chatImages.generateChatImage(imageId, url, onlyThumbnail);
}

void ChatEngineImpl::saveVideoMsgCoverImage(const QString &imageId, QImage &coverImage)
{
    chatImages.saveVideoMsgCoverImage(imageId, coverImage);
}

QString ChatEngineImpl::makeShareExtra(const ChatMsgPtr &msg)
{
    // The result is text, so a null message gives an empty string instead of SendRoad::Refused.
    // Callers have to test for emptiness.
    if (isNullMessage(msg, lcEngine, __func__))
        return {};
    return IxoChatEngine::makeShareExtra(*msg);
}

void ChatEngineImpl::batchSaveAs(const QString &savePath, const std::vector<ChatMsgPtr> &msgs)
{
    // The first batchSaveAs is a member object of m_media and the second its method. The list goes
    // on as it is: unlike in the methods for a single message, no entry is tested for null here.
    m_media.batchSaveAs.batchSaveAs(savePath, msgs);
}

} // namespace IxoChatEngine
