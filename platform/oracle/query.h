#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/field.h"
#include "platform/oracle/rowstore.h"
#include "platform/oracle/session.h"
#include "platform/oracle/variables.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace oracle {

class Session;

// Shows a statement and its variables before it runs, when the query's debug flag is on. The programs
// set a dialog; tests capture the calls. When no hook is set the debug flag does nothing.
using DebugHook = std::function<void(const QString& sql, const QList<Variables::Variable>& variables)>;
void setDebugHook(DebugHook hook);

// A statement with bind variables, run on a session. A select's rows are read forward with eof()/next()
// and the fields; a PL/SQL block's OUT values are read back with getVariable(). Every failure raises
// OracleError; after a server error errorLine()/errorPosition() locate the parse offset in the text
// (1-based; 0 when there is no position).
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Session* session = nullptr, QObject* parent = nullptr);
    ~Query() override;

    // Re-binding to another session closes the query.
    void setSession(Session* session);
    Session* session() const;

    // The text as lines (joined with "\n" when sent). Changing the text closes the query.
    void setSQL(const QString& text);
    void setSQL(const QStringList& lines);
    QStringList sql() const { return m_sql; }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }
    void setSqlLine(int index, const QString& line); // index beyond the end appends empty lines first
    void addSqlLine(const QString& line);
    void clearSQL();
    StatementKind statementKind() const { return statementKindOf(sqlText()); }

    // Variables must be declared before they are set; setting or getting an undeclared name raises an
    // error naming it. A name used in the text but not declared raises at execute.
    void declareVariable(const QString& name, VariableType type);
    void deleteVariable(const QString& name);
    void deleteVariables();
    void setVariable(const QString& name, const QVariant& value);
    void setCursorVariable(const QString& name, DataSet* target); // declares a Cursor variable bound to target
    QVariant getVariable(const QString& name) const;
    const Variables& variables() const { return m_variables; }

    // Runs the text. Selects are opened for reading with next(); PL/SQL blocks bind every variable in and
    // out and read OUT values back; cursor variables open their data sets.
    virtual void execute();
    qint64 rowsProcessed() const { return m_rowsProcessed; }
    // The information the server gave with the last run's success (ORA-24344: a stored unit was created
    // with compilation errors); none after a plain success or a failure.
    std::optional<OracleError> warning() const { return m_warning; }
    int errorLine() const { return m_errorLine; }
    int errorPosition() const { return m_errorPosition; }

    // Reading a select forward. After execute() the first row is current (eof() when there is none).
    virtual bool eof() const;
    virtual void next();
    // Closes an open select; does nothing otherwise.
    virtual void close();
    bool isOpen() const { return m_statement != nullptr || m_described; }

    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const;                // raises when out of range
    Field* fieldByName(const QString& name) const; // raises naming the field when not in the select
    Field* findField(const QString& name) const;   // null when not in the select
    QList<Field*> fields() const;
    int fieldIndex(const QString& name) const;     // -1 when not in the select

    void setDebug(bool on) { m_debug = on; }
    bool debug() const { return m_debug; }

    // Breaks this query's calls and no other's: its call running on the server fails with ORA-01013, a
    // call of it waiting for the session's call lock gives up, and a break that comes before its next call
    // reaches the server is kept and stops that call as it starts. A broken call forgets the break;
    // clearBreak() forgets one kept from before (a window calls it as it starts a run).
    void breakExecution();
    void clearBreak() { m_breakRequested = false; }
    bool breakRequested() const { return m_breakRequested; }

    // For background runs (BackgroundRun): a copy of what runs (session, text, variables, settings; a cursor
    // variable gets a copy of its data set), and taking over what such a copy's run left (its open result,
    // OUT values, rows processed, error position, the cursors its data sets received) as if the run had
    // been this query's.
    virtual std::unique_ptr<Query> runCopy() const;
    virtual void takeRunOf(Query& copy);

    // The value of a column of the current record (used by Field).
    virtual QVariant currentValue(int column) const;
    virtual void setCurrentValue(int column, const QVariant& value);

signals:
    // The display label of the field with this index changed.
    void displayLabelChanged(int fieldIndex);

protected:
    // Prepares, binds and runs `sql` (the text or a variant of it) with the declared variables plus
    // `extra` binds, under the session's call lock; server errors set errorLine/errorPosition.
    std::unique_ptr<DriverStatement> run(const QString& sql, const QList<Variables::Variable>& extra = {});
    // Builds fields from a describe; duplicate names get unique field names.
    void describeFields(const QList<ColumnInfo>& columns);
    void clearFields();
    Session& requireSession() const;
    // The session's call lock for a call of this query; raises ORA-01013 when the query was broken (the break
    // is then forgotten, as after any failure).
    CallLock lockForCall(Session& session);
    // Forgets the break that `error` reports.
    void noteFailure(const OracleError& error);
    // Frees the open result under the session's call lock (Session::release).
    void releaseStatement();
    void setErrorPosition(const QString& sql, const OracleError& error);
    // Copies the text, variables and debug flag into a copy made for a background run.
    void copyRunSettingsInto(Query& copy) const;
    // Takes a copy's error position, rows processed and OUT values; the data sets of its cursor variables
    // take the cursors their copies received.
    void takeOutcomeOf(Query& copy);
    void setRowsProcessed(qint64 rows) { m_rowsProcessed = rows; }
    // Receives an opened cursor from a PL/SQL block (DataSet overrides to take the rows).
    virtual void receiveCursor(std::unique_ptr<DriverStatement> statement);

    Variables m_variables;
    std::unique_ptr<DriverStatement> m_statement; // an open select
    RowStore m_rows;                               // Query: the current batch; DataSet: every fetched row
    bool m_described = false;

private:
    void readOutValues(DriverStatement& statement);
    void fetchBatch();

    QPointer<Session> m_session;
    // A run copy: the data set of each cursor variable of the original and the copy that receives its
    // cursor on the worker.
    std::vector<std::pair<QPointer<DataSet>, std::unique_ptr<Query>>> m_cursorRuns;
    QStringList m_sql;
    qint64 m_rowsProcessed = 0;
    std::optional<OracleError> m_warning;
    int m_errorLine = 0;
    int m_errorPosition = 0;
    bool m_debug = false;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_batchRow = 0;   // current row within m_rows (Query)
    bool m_exhausted = false;
    std::atomic<bool> m_breakRequested{false};
};

} // namespace oracle
