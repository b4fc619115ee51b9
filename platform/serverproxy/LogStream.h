#pragma once

#include "platform/Export.h"

#include <sstream>

enum class LogLevel {
    Info,
    Warning,
};

/// One line of the proxy's log, written when the stream ends. Items are separated by a blank.
class IXO_PLATFORM_EXPORT LogStream
{
public:
    LogStream(LogLevel level, const char *file, int line, const char *function);
    ~LogStream();
    Q_DISABLE_COPY_MOVE(LogStream)

    template <typename T>
    LogStream &operator<<(const T &item)
    {
        appendSeparator();
        m_text << item;
        return *this;
    }

private:
    void appendSeparator();

    LogLevel m_level;
    const char *m_file;
    int m_line;
    const char *m_function;
    std::ostringstream m_text;
};
