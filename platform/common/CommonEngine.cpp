#include "platform/common/CommonEngine.h"

namespace IxoEngine {

CommonEngine &CommonEngine::instance()
{
    static CommonEngine engine;
    return engine;
}

void CommonEngine::pushUpdateMisc(const std::vector<Update> &updates) const
{
    if (const UpdateHandler handler = m_handler.get())
        handler(updates);
}

} // namespace IxoEngine
