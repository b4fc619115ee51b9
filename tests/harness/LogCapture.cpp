#include "harness/LogCapture.h"

#include <algorithm>
#include <mutex>

namespace Testing {
namespace {

std::mutex mutex;
QStringList lines;
QStringList warningsOfQt;

void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(mutex);
    lines << text;
    if (type != QtDebugMsg && type != QtInfoMsg && !QByteArray(context.category).startsWith("ixo."))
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
}

int LogCapture::count(const QString &text) const
{
    const std::lock_guard lock(mutex);
    return int(std::ranges::count_if(lines, [&](const QString &line) { return line.contains(text); }));
}

QStringList LogCapture::qtWarnings() const
{
    const std::lock_guard lock(mutex);
    return warningsOfQt;
}

} // namespace Testing
