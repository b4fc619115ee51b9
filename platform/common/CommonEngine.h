#pragma once

#include "platform/Export.h"
#include "platform/base/Locked.h"
#include "platform/common/ClusterID.h"

#include <functional>
#include <tuple>
#include <vector>

namespace IxoEngine {

/// Tells the rest of the client which conversations have changed.
class IXO_PLATFORM_EXPORT CommonEngine
{
public:
    /// A cluster, a member (0 for none) and the flags of what changed.
    using Update = std::tuple<ClusterID, unsigned long long, unsigned int>;
    using UpdateHandler = std::function<void(const std::vector<Update> &)>;

    static CommonEngine &instance();

    /// \a handler runs on the thread that pushes, and must not call back into the chat engine there.
    void setUpdateHandler(UpdateHandler handler) { m_handler.set(std::move(handler)); }
    void pushUpdateMisc(const std::vector<Update> &updates) const;

private:
    CommonEngine() = default;

    IxoBase::Locked<UpdateHandler> m_handler;
};

} // namespace IxoEngine
