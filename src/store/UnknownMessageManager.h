#pragma once

#include <QObject>

#include <memory>
#include <string>
#include <unordered_map>

namespace IxoChatEngine {
/// What "UnknownMessage.data" holds, as a cereal archive: the application version (UTF-8) by user id.
using LoadedVersions = std::unordered_map<quint64, std::string>;
} // namespace IxoChatEngine

/// Remembers under which application version each user's stored messages of unknown type were last decoded
/// again, so that this happens once for each version. Any thread may call it.
class UnknownMessageManager : public QObject
{
    Q_OBJECT

public:
    static UnknownMessageManager *instance();

    /// Whether the signed-in user's pass has finished under the running version.
    bool isCurrentVersionLoaded();
    /// Records that it has, and writes "UnknownMessage.data".
    void setCurrentVersionLoaded();

protected:
    explicit UnknownMessageManager(QObject *parent = nullptr);
    ~UnknownMessageManager() override;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
