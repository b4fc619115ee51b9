#pragma once

#include <QStringList>

namespace Testing {

/// Collects the log of all threads while it lives. One at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    Q_DISABLE_COPY_MOVE(LogCapture)

    /// How many lines hold \a text.
    int count(const QString &text) const;
    bool contains(const QString &text) const { return count(text) > 0; }
    /// How many lines were warnings or worse, of any category.
    int warningCount() const;
    /// How many of those hold \a text.
    int warningCount(const QString &text) const;

    /// The warnings of Qt itself: a timer on the wrong thread, an unregistered type, and the like.
    QStringList qtWarnings() const;

private:
    QtMessageHandler m_previous;
};

} // namespace Testing
