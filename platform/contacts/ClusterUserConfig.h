#pragma once

#include <QtGlobal>

#include <atomic>

namespace IxoEngine {

/// The user's own settings for one cluster. They change in place, from any thread.
class ClusterUserConfig
{
public:
    enum MsgFlag : quint32 {
        MsgFree = 0x1,
        MsgTop = 0x2,
    };

    /// The user muted the cluster.
    bool isMsgFree() const { return m_msgFlags & MsgFree; }
    /// The user pinned the cluster to the top of the list.
    bool isMsgTop() const { return m_msgFlags & MsgTop; }
    void setMsgFlags(quint32 flags) { m_msgFlags = flags; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    std::atomic<quint32> m_msgFlags = 0;
    std::atomic_bool m_visible = true;
};

} // namespace IxoEngine
