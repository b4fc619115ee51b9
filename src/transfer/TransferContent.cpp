/*
 * Builds the JSON texts that go with a message whose file travels, and the names under which
 * images are saved. The JSON builders hand their fields to compactText, except for the in-class
 * extra, which ChatInClassMessage encodes.
 */
#include "transfer/TransferContent.h"

#include "platform/common/ChatInClassMessage.h"
#include "platform/common/MessageKeys.h"
#include "support/Namespaces.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace IxoChatEngine {
namespace {

// QJsonObject keeps its keys sorted, so the text doesn't follow the order in which a caller lists
// its fields.
QString compactText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString makeImageContent(quint64 shareId, quint64 shareUid, const QString &fileId)
{
    // The ids go in as text: a JSON number read as a double is exact only up to 2^53, which a
    // quint64 can exceed.
    return compactText({{ContentKey::ShareId, QString::number(shareId)},
                        {ContentKey::ShareUid, QString::number(shareUid)},
                        {ContentKey::FileId, fileId},
                        {QStringLiteral("fileAttr"), QStringLiteral("0")}});
}

QString makeFileContent(quint64 shareId, quint64 shareUid, const QString &fileName, quint64 fileSize,
                        quint32 videoLength, FileSource sourceType, bool isMicrolecture)
{
    QJsonObject content{{ContentKey::ShareId, QString::number(shareId)},
                        {ContentKey::ShareUid, QString::number(shareUid)},
                        {ContentKey::FileName, fileName},
                        {ContentKey::FileSize, QString::number(fileSize)},
                        {ContentKey::VideoLength, QString::number(videoLength)},
                        {ContentKey::SourceType, QString::number(quint32(sourceType))}};
    // The key is left out for other files, so a reader must take its absence as false. It is a
    // real boolean, unlike the numbers above, which are text.
    if (isMicrolecture)
        content.insert(QLatin1String("isMicrolecture"), true);
    return compactText(content);
}

QString makeImageOptions(const QString &senderName, const QString &content, const QString &courseName)
{
    return compactText({{InClassOptionKey::StrTalker, senderName},
                        {InClassOptionKey::Content, content},
                        {InClassOptionKey::CourseName, courseName}});
}

QString makeTransferExtra(FileTransferStatus transferState, const QString &localPath)
{
    return compactText(
        {{ExtraKey::TransferState, FileTransferStatusOp::mergeTransferStatus(0, transferState)},
         {ExtraKey::LocalPath, localPath},
         {ExtraKey::FileName, QFileInfo(localPath).fileName()}});
}

QString makeInClassTransferExtra(FileTransferStatus transferState, const QString &localPath)
{
    IxoEngine::ChatInClassMessage msg;
    msg.encodeToExtra(ExtraKey::TransferState, FileTransferStatusOp::mergeTransferStatus(0, transferState));
    msg.encodeToExtra(ExtraKey::LocalPath, localPath);
    // A path without the native separator is kept whole. Where that is a backslash, C:/a/b.png
    // stays as it is, while makeTransferExtra gives b.png.
    msg.encodeToExtra(ExtraKey::FileName, localPath.section(QDir::separator(), -1));
    return msg.extra();
}

// The time is local and exact to the second, so two images of the same second get the same name.
// In UTC, second 0 gives the digits 19700101000000.
QString makeImageName(qint64 secsSinceEpoch)
{
    return QLatin1String("Velisto_")
           + QDateTime::fromSecsSinceEpoch(secsSinceEpoch).toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString makeImageName(qint64 secsSinceEpoch, const QString &reportedName)
{
    // Only what follows the last dot is taken: a.tar.gz gives .gz.
    return makeImageName(secsSinceEpoch) + u'.' + reportedName.section(u'.', -1);
}

} // namespace IxoChatEngine
