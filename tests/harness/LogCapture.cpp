/*
 * Installs record() as Qt's message handler, which sorts log lines into lists that all threads
 * share under one mutex. The handler is a plain function with no object to write to, so the lists
 * are static, and a second capture alive at the same time would mix its lines with the first's.
 */
#include "harness/LogCapture.h"

#include <algorithm>
#include <mutex>

namespace Testing {
namespace {

std::mutex mutex;
QStringList lines;
QStringList warningLines;
QStringList warningsOfQt;

void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(mutex);
    lines << text;
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    warningLines << text;
    // A null category becomes an empty array, so such a line is listed here too.
    if (!QByteArray(context.category).startsWith("ixo."))
        warningsOfQt << text;
}

// Takes the mutex itself, which isn't recursive, so a caller must not hold it.
int countHolding(const QStringList &among, const QString &text)
{
    const std::lock_guard lock(mutex);
    return int(std::ranges::count_if(among, [&](const QString &line) { return line.contains(text); }));
}

} // namespace

LogCapture::LogCapture() : m_previous(qInstallMessageHandler(record)) {}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    const std::lock_guard lock(mutex);
    lines.clear();
    warningLines.clear();
    warningsOfQt.clear();
}

int LogCapture::count(const QString &text) const
{
    return countHolding(lines, text);
}

int LogCapture::warningCount() const
{
    const std::lock_guard lock(mutex);
    return int(warningLines.size());
}

int LogCapture::warningCount(const QString &text) const
{
    return countHolding(warningLines, text);
}

QStringList LogCapture::qtWarnings() const
{
    const std::lock_guard lock(mutex);
    return warningsOfQt;
}

} // namespace Testing
