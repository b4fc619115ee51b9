#pragma once

#include <QString>

/// The paths that the web service answers by itself, in the form of WebRequest::path.
namespace Sandbox::WebPath {

inline const QLatin1String objectUpload("storage/upload");
/// Stands for every file of the file server; the request names the file as "filePath".
inline const QLatin1String files("files");

inline const QLatin1String imUploadFile("clouddisk/api/imUploadFile");
inline const QLatin1String imShareFile("clouddisk/api/imShareFile");
inline const QLatin1String shareFile("clouddisk/api/shareFile");
inline const QLatin1String shareCourseFile("clouddisk/api/course/shareFile");
inline const QLatin1String downloadSharedFile("clouddisk/api/downloadSharedFile");
inline const QLatin1String saveSharedFile("cloudspace/api/user/saveSharedFile");
inline const QLatin1String orgShare("cloudspace/api/organization/share");
inline const QLatin1String orgSaveSharedFile("cloudspace/api/organization/saveSharedFile");

inline const QLatin1String shareHomework("homework/api/template.api.php?action=ShareTemplate");
inline const QLatin1String saveHomework("homework/api/template.api.php?action=SaveSharedTemplate");
inline const QLatin1String shareExam("api/exam.api.php?action=resourceShareForwarding");
inline const QLatin1String saveExam("api/exam.api.php?action=saveShare");

inline const QLatin1String uploadFileMsg("api/cloud.api.php?action=uploadFileMsg");
inline const QLatin1String robotSession("useroperating/robot/getSessionID");
inline const QLatin1String robotAnswer("useroperating/robot/getAnswer");
inline const QLatin1String translate("translate");

} // namespace Sandbox::WebPath
