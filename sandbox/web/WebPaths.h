#pragma once

#include <QString>

/// The paths that the web service answers by itself, in the form of WebRequest::path.
namespace Sandbox::WebPath {

inline constexpr QLatin1String objectUpload("storage/upload");
/// Stands for every file of the file server; the request names the file as "filePath".
inline constexpr QLatin1String files("files");

inline constexpr QLatin1String imUploadFile("clouddisk/api/imUploadFile");
inline constexpr QLatin1String imShareFile("clouddisk/api/imShareFile");
inline constexpr QLatin1String shareFile("clouddisk/api/shareFile");
inline constexpr QLatin1String shareCourseFile("clouddisk/api/course/shareFile");
inline constexpr QLatin1String downloadSharedFile("clouddisk/api/downloadSharedFile");
inline constexpr QLatin1String saveSharedFile("cloudspace/api/user/saveSharedFile");
inline constexpr QLatin1String orgShare("cloudspace/api/organization/share");
inline constexpr QLatin1String orgSaveSharedFile("cloudspace/api/organization/saveSharedFile");

inline constexpr QLatin1String shareHomework("homework/api/template.api.php?action=ShareTemplate");
inline constexpr QLatin1String saveHomework("homework/api/template.api.php?action=SaveSharedTemplate");
inline constexpr QLatin1String shareExam("api/exam.api.php?action=resourceShareForwarding");
inline constexpr QLatin1String saveExam("api/exam.api.php?action=saveShare");

inline constexpr QLatin1String uploadFileMsg("api/cloud.api.php?action=uploadFileMsg");
inline constexpr QLatin1String robotSession("useroperating/robot/getSessionID");
inline constexpr QLatin1String robotAnswer("useroperating/robot/getAnswer");
inline constexpr QLatin1String translate("translate");

} // namespace Sandbox::WebPath
