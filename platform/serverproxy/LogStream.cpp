#include "platform/serverproxy/LogStream.h"

#include "platform/Logging.h"

LogStream::LogStream(LogLevel level, const char *file, int line, const char *function)
    : m_level(level),
      m_file(file),
      m_line(line),
      m_function(function)
{
}

LogStream::~LogStream()
{
    const QMessageLogger logger(m_file, m_line, m_function);
    if (m_level == LogLevel::Warning)
        logger.warning(lcServerProxy(), "%s", m_text.str().c_str());
    else
        logger.info(lcServerProxy(), "%s", m_text.str().c_str());
}

void LogStream::appendSeparator()
{
    if (m_text.tellp() > 0)
        m_text << ' ';
}
