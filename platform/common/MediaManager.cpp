#include "platform/common/MediaManager.h"

#include "platform/Logging.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"

#include <QDir>
#include <QSaveFile>

MediaManager &MediaManager::instance()
{
    static MediaManager manager;
    return manager;
}

void MediaManager::saveChatVoice(const QString &id, const QByteArray &data)
{
    if (id.isEmpty() || id.contains(u'/') || id.contains(u'\\') || id.contains(u':')) {
        qCWarning(lcDatabase) << "MediaManager: not a plain audio id:" << id;
        return;
    }
    const QDir folder(IxoBaseUtils::getServer2path() + QLatin1String("/audiofile/")
                      + QString::number(IxoEngine::CoreEngine::instance()->getCurrentUid()));
    if (data.isEmpty() && folder.exists(id))
        return;
    folder.mkpath(QStringLiteral("."));
    QSaveFile file(folder.filePath(id));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        qCWarning(lcDatabase) << "MediaManager: cannot save voice:" << file.fileName() << file.errorString();
}
