#pragma once

#include "platform/common/ClusterID.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStringList>

#include <unordered_map>
#include <vector>

namespace IxoEngine::Database {

/// A message id in a form that SQLite, whose integers are signed, puts in the right order.
struct Ordered
{
    quint64 id = 0;

    qint64 stored() const { return qint64(id ^ (quint64(1) << 63)); }
};

/// One use of a prepared statement. Values are bound, and columns read, from left to right; a ClusterID takes
/// two places.
class Query
{
public:
    template <typename... Values>
    explicit Query(SQLite::Statement &statement, const Values &...values) : m_statement(statement)
    {
        (bind(values), ...);
    }
    ~Query() { m_statement.tryReset(); }
    Q_DISABLE_COPY_MOVE(Query)

    /// The number of rows changed.
    int run() { return m_statement.exec(); }
    bool nextRow();

    template <typename... Values>
    void read(Values &...values)
    {
        (take(values), ...);
    }

private:
    template <typename Number>
    void bind(Number value)
    {
        m_statement.bind(++m_bound, int64_t(value));
    }
    void bind(Ordered value) { bind(value.stored()); }
    void bind(const ClusterID &id);
    void bind(const QString &text);
    void bind(const QByteArray &bytes);

    template <typename Number>
    void take(Number &value)
    {
        value = Number(m_statement.getColumn(m_column++).getInt64());
    }
    void take(Ordered &value);
    void take(ClusterID &id);
    void take(QString &text);
    void take(QByteArray &bytes);

    SQLite::Statement &m_statement;
    int m_bound = 0;
    int m_column = 0;
};

/// An open database file with its prepared statements. Failures throw. Not thread-safe.
class Connection
{
public:
    explicit Connection(const QString &path);

    /// Runs statements that are needed only once.
    void exec(const char *sql) { m_database.exec(sql); }
    /// Runs one statement that is not kept prepared, and returns its rows with each column as text.
    std::vector<QStringList> rows(const QString &sql);

    /// \a sql must be a literal: its address finds the statement again.
    template <typename... Values>
    Query query(const char *sql, const Values &...values)
    {
        return Query(m_statements.try_emplace(sql, m_database, sql).first->second, values...);
    }

    template <typename... Values>
    int run(const char *sql, const Values &...values)
    {
        return query(sql, values...).run();
    }

    template <typename Step>
    void transact(Step step)
    {
        run("BEGIN IMMEDIATE");
        try {
            step();
            run("COMMIT");
        } catch (...) {
            m_database.tryExec("ROLLBACK");
            throw;
        }
    }

private:
    SQLite::Database m_database;
    std::unordered_map<const char *, SQLite::Statement> m_statements;
};

/// Packs flags into one column, the first one into the lowest bit.
template <typename... Flags>
int packFlags(Flags... flags)
{
    int packed = 0;
    int bit = 0;
    ((packed |= int(flags) << bit++), ...);
    return packed;
}

template <typename... Flags>
void unpackFlags(int packed, Flags &...flags)
{
    ((flags = packed & 1, packed >>= 1), ...);
}

} // namespace IxoEngine::Database
