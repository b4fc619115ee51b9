#include "platform/utils/IxoUtils.h"

#include "platform/base/IxoTrack.h"
#include "platform/base/Locked.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <map>
#include <unordered_map>

namespace IxoUtils {
namespace {

class Throttle
{
public:
    bool admit(const QString &key, std::chrono::seconds period)
    {
        if (m_nextSweep.hasExpired()) {
            std::erase_if(m_quietUntil, [](const auto &entry) { return entry.second.hasExpired(); });
            m_nextSweep.setRemainingTime(period);
        }
        QDeadlineTimer &quietUntil = m_quietUntil[key];
        if (!quietUntil.hasExpired())
            return false;
        quietUntil.setRemainingTime(period);
        return true;
    }

private:
    std::unordered_map<QString, QDeadlineTimer> m_quietUntil;
    QDeadlineTimer m_nextSweep;
};

thread_local std::map<QString, QElapsedTimer> runningProbes;

} // namespace

bool logDistinctForPeriod(const QString &key, int seconds)
{
    static IxoBase::Locked<Throttle> throttle;
    return throttle.with([&](Throttle &held) { return held.admit(key, std::chrono::seconds(seconds)); });
}

void startTrackTime(const QString &name, int /*kind*/)
{
    runningProbes[name].start();
}

void endTrackTime(const QString &name, int kind)
{
    if (const auto probe = runningProbes.extract(name)) {
        IxoTrack::instance()->track(name, {{QStringLiteral("kind"), kind},
                                           {QStringLiteral("milliseconds"), probe.mapped().elapsed()}});
    }
}

} // namespace IxoUtils
