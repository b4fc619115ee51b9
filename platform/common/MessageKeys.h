#pragma once

#include <QString>

namespace IxoEngine {

/// Keys of a message's content, which travels to the other members.
namespace ContentKey {
inline const QLatin1String AudioID("audioID");
inline const QLatin1String AuthorUid("authorUid");
inline const QLatin1String ClusterStatus("clusterStatus");
inline const QLatin1String EventOperatorUid("operatorUid");
inline const QLatin1String FileId("fileId");
inline const QLatin1String FileName("fileName");
inline const QLatin1String FileSize("fileSize");
inline const QLatin1String Members("members");
inline const QLatin1String NoticeContent("noticeContent");
inline const QLatin1String OperatorUID("OperatorUID");
inline const QLatin1String ResourceId("resourceId");
inline const QLatin1String ResourceType("resourceType");
inline const QLatin1String ShareId("shareId");
inline const QLatin1String ShareUid("shareUid");
inline const QLatin1String SourceType("sourceType");
inline const QLatin1String TargetUID("TargetUID");
inline const QLatin1String Type("type");
inline const QLatin1String Uid("uid");
inline const QLatin1String VideoLength("videoLength");
} // namespace ContentKey

/// Keys of a message's extra, which never leaves this client.
namespace ExtraKey {
inline const QLatin1String AssistantQuestionId("assistantQuestionId");
inline const QLatin1String ContentID("contentID");
inline const QLatin1String CoverImageId("coverImageId");
inline const QLatin1String Duration("duration");
inline const QLatin1String ErrorCode("errorCode");
inline const QLatin1String FileName("fileName");
inline const QLatin1String IsCloudImage("isCloudImage");
inline const QLatin1String IsPlayed("IsPlayed");
inline const QLatin1String IsSavedToCloud("isSavedToCloud");
inline const QLatin1String IsSensitiveMsg("IsSensitiveMsg");
inline const QLatin1String IsTop("isTop");
inline const QLatin1String LocalPath("localPath");
inline const QLatin1String PinInfo("pinInfo");
inline const QLatin1String SensitiveInfo("sensitiveInfo");
inline const QLatin1String SensitiveMsgId("SensitiveMsgId");
inline const QLatin1String ShieldInfo("shieldInfo");
inline const QLatin1String Thumbnail("thumbnail");
inline const QLatin1String TransferState("transferState");
inline const QLatin1String Translated("translated");
inline const QLatin1String TranslateStatus("translateStatus");
inline const QLatin1String UserFileId("userFileId");
inline const QLatin1String Uuid("uuid");
} // namespace ExtraKey

/// Keys of the JSON text under ExtraKey::SensitiveInfo.
namespace SensitiveKey {
inline const QLatin1String Level("level");
inline const QLatin1String Type("type");
inline const QLatin1String WordId("wordId");
inline const QLatin1String WordInfos("wordInfos");
} // namespace SensitiveKey

} // namespace IxoEngine
