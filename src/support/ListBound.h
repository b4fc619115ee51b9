#pragma once

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>

namespace IxoChatEngine {

/// The most entries of a list that a silent or hostile server could otherwise grow for ever. Past it the
/// oldest entries leave first, and the first time that happens is logged once, as a warning.
class ListBound
{
public:
    using Category = const QLoggingCategory &(*)();

    /// \a what names the entries in the warning, such as "held member removals".
    constexpr ListBound(std::size_t most, Category category, const char *what)
        : m_most(most),
          m_category(category),
          m_what(what)
    {
    }

    std::size_t most() const { return m_most; }

    /// Drops the entries beyond the bound from the front of \a list, where the oldest are.
    template <typename List>
    void trim(List &list)
    {
        const auto size = std::size_t(std::distance(list.begin(), list.end()));
        if (size <= m_most)
            return;
        warnOnce();
        list.erase(list.begin(), std::next(list.begin(), std::ptrdiff_t(size - m_most)));
    }

    /// The same for the entries that \a isCounted picks; the others neither count nor leave.
    template <typename List, typename Predicate>
    void trim(List &list, Predicate isCounted)
    {
        auto excess =
            std::ptrdiff_t(std::count_if(list.begin(), list.end(), isCounted)) - std::ptrdiff_t(m_most);
        if (excess <= 0)
            return;
        warnOnce();
        for (auto entry = list.begin(); excess > 0; --excess)
            entry = list.erase(std::find_if(entry, list.end(), isCounted));
    }

private:
    void warnOnce()
    {
        if (!m_warned.exchange(true))
            qCWarning(m_category) << m_what << "are at their bound of" << m_most
                                  << "- the oldest leave first";
    }

    std::size_t m_most;
    Category m_category;
    const char *m_what;
    std::atomic_bool m_warned = false;
};

} // namespace IxoChatEngine
