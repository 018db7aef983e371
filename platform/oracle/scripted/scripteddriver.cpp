/*
 * Lets sessions reach an in-memory ScriptedServer through the Driver interface. Logging on yields
 * a connection that holds the server and the number the server gave it, and preparing yields a
 * statement that sends its SQL, kind and input binds to the server in execute(). The server
 * answers with one Response, which the statement keeps and then serves out values, cursors, column
 * descriptions and rows from. A statement therefore has something to describe or fetch once
 * execute() has returned, or from the start when it was made from a cursor.
 */
#include "platform/oracle/scripted/scripteddriver.h"

#include "platform/oracle/scripted/scriptedserver.h"

namespace oracle::scripted {

namespace {

struct BoundValue {
    VariableType type = VariableType::String;
    BindDirection direction = BindDirection::In;
    QVariant value;
};

class ScriptedStatement : public DriverStatement {
public:
    ScriptedStatement(std::shared_ptr<ScriptedServer> server, int connection, QString sql, StatementKind kind)
        : m_server(std::move(server)), m_connection(connection), m_sql(std::move(sql)), m_kind(kind)
    {
    }

    // A cursor handed out by a PL/SQL block: already executed.
    ScriptedStatement(std::shared_ptr<ScriptedServer> server, int connection, const Response& response)
        : m_server(std::move(server)), m_connection(connection), m_kind(StatementKind::Select), m_response(response),
          m_executed(true)
    {
    }

    StatementKind kind() const override { return m_kind; }

    // Names are keyed in upper case, as in outValue() and takeCursor(), so :id and :ID are one
    // bind and binding a name again replaces its value.
    void bind(const QString& name, VariableType type, BindDirection direction, const QVariant& value,
              CharsetForm) override
    {
        m_binds.insert(name.toUpper(), BoundValue{type, direction, value});
    }

    void execute() override
    {
        QMap<QString, QVariant> values;
        for (auto it = m_binds.cbegin(); it != m_binds.cend(); ++it)
            if (it->direction != BindDirection::Out && it->type != VariableType::Cursor)
                values.insert(it.key(), it->value);
        // Cleared before the call so that warning() returns nothing if the server throws, instead
        // of the warning of an earlier run.
        m_executed = false;
        m_response = m_server->execute(m_connection, m_sql, m_kind, values);
        m_executed = true;
        m_fetched = 0;
    }

    // The server's answer wins; without one the bound value comes back, and a name unknown to both
    // gives an invalid QVariant.
    QVariant outValue(const QString& name) const override
    {
        const QString key = name.toUpper();
        if (m_response.outValues.contains(key))
            return m_response.outValues.value(key);
        const auto bound = m_binds.constFind(key);
        return bound == m_binds.cend() ? QVariant() : bound->value;
    }

    std::unique_ptr<DriverStatement> takeCursor(const QString& name) override
    {
        const auto cursor = m_response.cursors.constFind(name.toUpper());
        if (cursor == m_response.cursors.cend() || !*cursor)
            return nullptr;
        // The new statement copies the cursor's response, so taking the same cursor twice gives
        // two statements that both start at row 0.
        return std::make_unique<ScriptedStatement>(m_server, m_connection, **cursor);
    }

    QList<ColumnInfo> describe() override
    {
        QList<ColumnInfo> columns;
        for (const Column& c : std::as_const(m_response.columns))
            columns.append(ColumnInfo{c.name, c.type, c.size, c.precision, c.scale, c.nullable});
        return columns;
    }

    int fetch(RowStore& into, int maxRows) override
    {
        const qint64 total = m_response.generator ? m_response.generatedRows : qint64(m_response.rows.size());
        // With 10 rows, 8 of them fetched and maxRows 5, end is min(10, 13) = 10 and the call adds
        // 2 rows; the next call adds 0.
        const qint64 end = std::min(total, m_fetched + maxRows);
        // A mark equal to the row count blocks the fetch after the last row: with 3 rows and a
        // mark of 3, the first large fetch delivers all 3 and the next one blocks.
        if (m_fetched == total && m_response.fetchBlockedAt == total) {
            m_response.fetchBlockedAt = -1; // the fetch that finds the end of the rows
            m_server->holdFetchUntilBreak(m_connection);
        }
        for (qint64 row = m_fetched; row < end; ++row) {
            if (row == m_response.fetchBlockedAt) {
                // holdFetchUntilBreak() leaves by throwing, so the position is stored and the mark
                // cleared beforehand. The rows before this one are already in the store, and a
                // later fetch goes on from here without blocking again.
                m_fetched = row;
                m_response.fetchBlockedAt = -1;
                m_server->holdFetchUntilBreak(m_connection);
            }
            if (m_response.generator) {
                m_response.generator(row, into);
                continue;
            }
            const Row& values = m_response.rows[row];
            // RowStore takes values strictly in column order, so a row with too few or too many
            // would shift the values of the rows after it.
            if (values.size() != m_response.columns.size())
                throw OracleError::client(QStringLiteral("Scripted row %1 of \"%2\" has %3 values for %4 columns")
                                              .arg(row).arg(m_sql).arg(values.size()).arg(m_response.columns.size()));
            for (qsizetype c = 0; c < values.size(); ++c) {
                const Column& column = m_response.columns[c];
                into.appendValue(convertForColumn(column.name, column.type, values[c]));
            }
        }
        const int added = int(end - m_fetched);
        m_fetched = end;
        return added;
    }

    qint64 rowsProcessed() const override
    {
        return m_kind == StatementKind::Select ? m_fetched : m_response.rowsProcessed;
    }

    std::optional<OracleError> warning() const override { return m_executed ? m_response.warning : std::nullopt; }

private:
    std::shared_ptr<ScriptedServer> m_server;
    int m_connection;
    QString m_sql;
    StatementKind m_kind;
    QMap<QString, BoundValue> m_binds;
    // A copy of its own: fetch() clears fetchBlockedAt in it without changing the rule that
    // supplied it.
    Response m_response;
    bool m_executed = false;
    qint64 m_fetched = 0;
};

class ScriptedConnection : public DriverConnection {
public:
    // The logon warning is read once, through m_server because the parameter has been moved from
    // by then; this relies on m_server being declared before m_logonWarning.
    ScriptedConnection(std::shared_ptr<ScriptedServer> server, int id)
        : m_server(std::move(server)), m_id(id), m_logonWarning(m_server->logonWarning())
    {
    }

    void logOff() override { m_server->logOff(m_id); }
    void commit() override { m_server->commit(m_id); }
    void rollback() override { m_server->rollback(m_id); }
    bool inTransaction() const override { return m_server->connectionInTransaction(m_id); }
    QString serverVersion() override { return m_server->serverVersion(); }
    void breakExecution() override { m_server->breakExecution(m_id); }
    void clearBreak() override { m_server->clearBreak(m_id); }
    bool ping() override { return m_server->ping(m_id); }
    std::optional<OracleError> logonWarning() const override { return m_logonWarning; }

    std::unique_ptr<DriverStatement> prepare(const QString& sql, StatementKind kind) override
    {
        return std::make_unique<ScriptedStatement>(m_server, m_id, sql, kind);
    }

private:
    std::shared_ptr<ScriptedServer> m_server;
    int m_id;
    std::optional<OracleError> m_logonWarning;
};

class ScriptedDriver : public Driver {
public:
    explicit ScriptedDriver(std::shared_ptr<ScriptedServer> server) : m_server(std::move(server)) {}

    QString name() const override { return QStringLiteral("scripted"); }

    std::unique_ptr<DriverConnection> logOn(const LogonParams& params) override
    {
        return std::make_unique<ScriptedConnection>(m_server, m_server->logOn(params));
    }

private:
    std::shared_ptr<ScriptedServer> m_server;
};

} // namespace

std::shared_ptr<Driver> makeScriptedDriver(std::shared_ptr<ScriptedServer> server)
{
    return std::make_shared<ScriptedDriver>(std::move(server));
}

} // namespace oracle::scripted
