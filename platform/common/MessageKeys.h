#pragma once

#include <QString>

namespace IxoEngine {

/// Keys of a message's content, which travels to the other members.
namespace ContentKey {
inline constexpr QLatin1String AudioID("audioID");
inline constexpr QLatin1String AuthorUid("authorUid");
inline constexpr QLatin1String ClusterStatus("clusterStatus");
inline constexpr QLatin1String EventOperatorUid("operatorUid");
inline constexpr QLatin1String FileId("fileId");
inline constexpr QLatin1String FileName("fileName");
inline constexpr QLatin1String FileSize("fileSize");
inline constexpr QLatin1String Members("members");
inline constexpr QLatin1String NoticeContent("noticeContent");
inline constexpr QLatin1String OperatorUID("OperatorUID");
inline constexpr QLatin1String ResourceId("resourceId");
inline constexpr QLatin1String ResourceType("resourceType");
inline constexpr QLatin1String ShareId("shareId");
inline constexpr QLatin1String ShareUid("shareUid");
inline constexpr QLatin1String SourceType("sourceType");
inline constexpr QLatin1String TargetUID("TargetUID");
inline constexpr QLatin1String Type("type");
inline constexpr QLatin1String Uid("uid");
inline constexpr QLatin1String VideoLength("videoLength");
} // namespace ContentKey

/// Keys of a message's extra, which never leaves this client.
namespace ExtraKey {
inline constexpr QLatin1String AssistantQuestionId("assistantQuestionId");
inline constexpr QLatin1String ContentID("contentID");
inline constexpr QLatin1String CoverImageId("coverImageId");
inline constexpr QLatin1String Duration("duration");
inline constexpr QLatin1String ErrorCode("errorCode");
inline constexpr QLatin1String FileName("fileName");
inline constexpr QLatin1String IsCloudImage("isCloudImage");
inline constexpr QLatin1String IsPlayed("IsPlayed");
inline constexpr QLatin1String IsSavedToCloud("isSavedToCloud");
inline constexpr QLatin1String IsSensitiveMsg("IsSensitiveMsg");
inline constexpr QLatin1String IsTop("isTop");
inline constexpr QLatin1String LocalPath("localPath");
inline constexpr QLatin1String PinInfo("pinInfo");
inline constexpr QLatin1String SensitiveInfo("sensitiveInfo");
inline constexpr QLatin1String SensitiveMsgId("SensitiveMsgId");
inline constexpr QLatin1String ShieldInfo("shieldInfo");
inline constexpr QLatin1String Thumbnail("thumbnail");
inline constexpr QLatin1String TransferState("transferState");
inline constexpr QLatin1String Translated("translated");
inline constexpr QLatin1String TranslateStatus("translateStatus");
inline constexpr QLatin1String Uuid("uuid");
} // namespace ExtraKey

/// Keys of the JSON text under ExtraKey::SensitiveInfo.
namespace SensitiveKey {
inline constexpr QLatin1String Level("level");
inline constexpr QLatin1String Type("type");
inline constexpr QLatin1String WordId("wordId");
inline constexpr QLatin1String WordInfos("wordInfos");
} // namespace SensitiveKey

} // namespace IxoEngine
