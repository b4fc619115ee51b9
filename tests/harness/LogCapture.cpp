#include "harness/LogCapture.h"

#include <algorithm>
#include <mutex>

namespace Testing {
namespace {

std::mutex mutex;
QStringList lines;
QStringList warningsOfQt;
int warnings = 0;

void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(mutex);
    lines << text;
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    ++warnings;
    if (!QByteArray(context.category).startsWith("ixo."))
        warningsOfQt << text;
}

} // namespace

LogCapture::LogCapture() : m_previous(qInstallMessageHandler(record)) {}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    const std::lock_guard lock(mutex);
    lines.clear();
    warningsOfQt.clear();
    warnings = 0;
}

int LogCapture::count(const QString &text) const
{
    const std::lock_guard lock(mutex);
    return int(std::ranges::count_if(lines, [&](const QString &line) { return line.contains(text); }));
}

int LogCapture::warningCount() const
{
    const std::lock_guard lock(mutex);
    return warnings;
}

QStringList LogCapture::qtWarnings() const
{
    const std::lock_guard lock(mutex);
    return warningsOfQt;
}

} // namespace Testing
