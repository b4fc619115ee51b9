#pragma once

#include "platform/Export.h"
#include "platform/common/Session.h"

#include <QObject>

/// The signals between the client's chat windows and the chat list.
class IXO_PLATFORM_EXPORT ImSignalObject : public QObject
{
    Q_OBJECT

public:
    static ImSignalObject *instance();

Q_SIGNALS:
    // From the client.
    void chatModuleDoubleClicked();
    void showSingleChat(const IxoEngine::ClusterID &id);
    void closeSingleChat(const IxoEngine::ClusterID &id);
    void signalCloseFloatChat(const IxoEngine::ClusterID &id);
    void signalGetRecentChatList();

    // From the chat list's thread.
    void chatWith(const IxoEngine::ClusterID &id, bool activate, bool floating, bool pinned, bool silent);
    /// The list is only valid during the call: connect directly.
    void signalRecentChatList(std::vector<IxoEngine::SessionPtr> &sessions);

private:
    ImSignalObject() = default;
};
