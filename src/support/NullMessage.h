#pragma once

#include <QLoggingCategory>

#include <memory>

namespace IxoChatEngine {

/// True when \a msg is null, after one warning line in \a category that names \a slot. A public slot that
/// takes a message asks this first, and refuses a null one before it sends, stores or emits anything.
template <typename Message>
bool isNullMessage(const std::shared_ptr<Message> &msg, const QLoggingCategory &(*category)(),
                   const char *slot)
{
    if (msg)
        return false;
    qCWarning(category).nospace() << slot << ": refused a null message";
    return true;
}

} // namespace IxoChatEngine
