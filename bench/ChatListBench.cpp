/*
 * Times two chat list operations: raising a random row to the top, and serving a range of rows
 * together with one position lookup. Updates are compared with a sorting proxy over the same
 * number of rows, ranges with the same worker on a shorter list. Each list is filled in its
 * constructor, before sampling starts. The measured calls also check their results through
 * require(), so a wrong answer can't pass as a fast one.
 */
#include "Target.h"

#include "IxoChatEngine/ChatListDataWorker.h"

#include <QSortFilterProxyModel>

#include <random>

using namespace IxoEngine;
using namespace Bench;

namespace {

constexpr int callsPerSample = 100;
constexpr int rangeRows = 50;

template <typename Call>
double microsecondsEach(Call call)
{
    const double total = microseconds([&] {
        for (int i = 0; i < callsPerSample; ++i)
            call();
    });
    return total / callsPerSample;
}

/// A worker on this thread, so that only its own work is measured.
class WorkerList
{
public:
    explicit WorkerList(int rows) : m_rows(rows)
    {
        for (int row = 0; row < rows; ++row)
            touch(row, &ChatListDataWorker::addSessions);
        // Connected after the fill, so only updates are checked: a touched row carries the newest
        // time and must land at index 0.
        QObject::connect(&m_worker, &ChatListDataWorker::dataChanged, [](const ChatListDataChange &change) {
            require(change.toIndex == 0, "row on top");
        });
        QObject::connect(
            &m_worker, &ChatListDataWorker::rangeDataReady,
            [](const auto &, const Sessions &served) { require(served.size() == rangeRows, "whole range"); });
    }

    void raiseRandomRow() { touch(m_random() % m_rows, &ChatListDataWorker::updateSessions); }

    void serveRandomRange()
    {
        // The start stays below rows - 50, so the range fits: with 1000 rows it begins at 949 at
        // most and ends at row 998. The list needs more than 50 rows; with exactly 50 this would
        // divide by zero.
        m_worker.requestDataRange({int(m_random() % (m_rows - rangeRows)), rangeRows, false});
        // Stays -1 when the call by name fails as well, so the check below covers both cases.
        int position = -1;
        QMetaObject::invokeMethod(&m_worker, "findSessionPositionImpl", Q_RETURN_ARG(int, position),
                                  Q_ARG(ClusterID, idOf(m_random() % m_rows)));
        require(position >= 0, "row found");
    }

private:
    static ClusterID idOf(quint64 row) { return {row + 1, ClusterType::Group}; }

    void touch(quint64 row, void (ChatListDataWorker::*slot)(const Sessions &))
    {
        const auto session = std::make_shared<Session>(idOf(row));
        session->setMsgTime(++m_clock);
        (m_worker.*slot)({session});
    }

    const int m_rows;
    uint m_clock = 0;
    // Default-seeded like the one in ProxyList, so two lists of equal length raise the same rows
    // in the same order.
    std::mt19937 m_random;
    ChatListDataWorker m_worker;
};

/// What a Qt developer would write instead: a list of times under a sorting proxy.
class ProxyList : public QAbstractListModel
{
public:
    explicit ProxyList(int rows)
    {
        while (int(m_times.size()) < rows)
            m_times.push_back(++m_clock);
        m_proxy.setSourceModel(this);
        m_proxy.sort(0, Qt::DescendingOrder);
        require(m_proxy.rowCount() == rows, "proxy filled");
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_times.size());
    }
    QVariant data(const QModelIndex &index, int) const override { return m_times[index.row()]; }

    void raiseRandomRow()
    {
        const int row = int(m_random() % m_times.size());
        m_times[row] = ++m_clock;
        // The proxy re-sorts while this signal is being delivered, which the check below relies
        // on.
        Q_EMIT dataChanged(index(row), index(row));
        require(m_proxy.mapFromSource(index(row)).row() == 0, "proxy row on top");
    }

private:
    std::vector<uint> m_times;
    uint m_clock = 0;
    std::mt19937 m_random;
    QSortFilterProxyModel m_proxy;
};

Sides measureUpdate(int rows)
{
    WorkerList ours(sized(rows, 1'000));
    ProxyList theirs(sized(rows, 1'000));
    return alternate(
        sized(101, 3), [&] { return microsecondsEach([&] { ours.raiseRandomRow(); }); },
        [&] { return microsecondsEach([&] { theirs.raiseRandomRow(); }); });
}

// Both sides run the same code, so their ratio shows growth with the row count, not speed.
Sides measureRangeGrowth()
{
    WorkerList large(sized(100'000, 2'000));
    WorkerList small(1'000);
    return alternate(
        sized(301, 3), [&] { return microsecondsEach([&] { large.serveRandomRange(); }); },
        [&] { return microsecondsEach([&] { small.serveRandomRange(); }); });
}

const Target listUpdate10k("list_update_10k", 0.25, [] { return measureUpdate(10'000); });
const Target listUpdate100k("list_update_100k", 0.1, [] { return measureUpdate(100'000); });
const Target listRangeGrowth("list_range_growth", 2, measureRangeGrowth);

} // namespace
