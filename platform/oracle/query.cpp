/*
 * Runs one SQL text on a session and walks its result forward in batches. execute closes what was
 * open, lets run collect the binds and execute a driver statement, then either opens that as a
 * cursor or reads the OUT values back into the variables. Cursor variables feed their target
 * through the same receiveCursor path. Preparing, executing and fetching happen under the
 * session's call lock, where a pending break is also noticed. A run can be made on a copy, whose
 * outcome and open result are then taken over.
 */
#include "platform/oracle/query.h"

#include "platform/oracle/calldeadline.h"
#include "platform/oracle/debugdisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"

#include <mutex>

namespace oracle {

namespace {

constexpr int queryBatchRows = 100;
constexpr int longestString = 32767;

std::mutex debugHookGuard;
DebugHook debugHookInstance;

void showDebug(const QString& sql, const QList<Variables::Variable>& variables)
{
    // The hook is copied under the guard and called after it is let go, so a hook that itself
    // calls setDebugHook does not deadlock.
    DebugHook hook;
    {
        std::lock_guard lock(debugHookGuard);
        hook = debugHookInstance;
    }
    if (hook)
        hook(sql, variables);
}

} // namespace

void showDebugText(const QString& text, const QList<Variables::Variable>& variables)
{
    showDebug(text, variables);
}

void setDebugHook(DebugHook hook)
{
    std::lock_guard lock(debugHookGuard);
    debugHookInstance = std::move(hook);
}

Query::Query(Session* session, QObject* parent) : QObject(parent), m_session(session) {}

Query::~Query()
{
    releaseStatement();
}

Session* Query::session() const
{
    return m_session;
}

void Query::setSession(Session* session)
{
    // Closing must come first: an open statement is released through the current session, and
    // after the assignment it would go to the new one.
    close();
    m_session = session;
}

void Query::setSQL(const QString& text)
{
    close();
    m_sql = text.split(QLatin1Char('\n'));
    for (QString& line : m_sql)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Splitting an empty text gives one empty line; clearing leaves no lines, as clearSQL does.
    if (text.isEmpty())
        m_sql.clear();
}

void Query::setSQL(const QStringList& lines)
{
    close();
    m_sql = lines;
}

void Query::setSqlLine(int index, const QString& line)
{
    if (index < 0)
        throw OracleError::client(QStringLiteral("SQL line %1 does not exist").arg(index));
    close();
    while (m_sql.size() <= index)
        m_sql.append(QString());
    m_sql[index] = line;
}

void Query::addSqlLine(const QString& line)
{
    close();
    m_sql.append(line);
}

void Query::clearSQL()
{
    close();
    m_sql.clear();
}

void Query::declareVariable(const QString& name, VariableType type)
{
    m_variables.declare(name, type);
}

void Query::deleteVariable(const QString& name)
{
    m_variables.remove(name);
}

void Query::deleteVariables()
{
    m_variables.clear();
}

void Query::setVariable(const QString& name, const QVariant& value)
{
    m_variables.setValue(name, value);
}

void Query::setCursorVariable(const QString& name, DataSet* target)
{
    m_variables.declare(name, VariableType::Cursor);
    m_variables.setCursor(name, target);
}

QVariant Query::getVariable(const QString& name) const
{
    return m_variables.value(name);
}

Session& Query::requireSession() const
{
    if (!m_session)
        throw OracleError::client(QStringLiteral("%1 has no session").arg(objectName().isEmpty() ? QStringLiteral("The query") : objectName()));
    return *m_session;
}

void Query::setErrorPosition(const QString& sql, const OracleError& error)
{
    m_errorLine = 0;
    m_errorPosition = 0;
    if (error.code() == OracleError::ClientError || error.offset() <= 0 || error.offset() > sql.size())
        return;
    const QString before = sql.left(error.offset());
    m_errorLine = int(before.count(QLatin1Char('\n'))) + 1;
    m_errorPosition = int(error.offset() - (before.lastIndexOf(QLatin1Char('\n')) + 1)) + 1;
}

// Returns the executed statement still open, for the caller to fetch from or read. Variables in
// extra take precedence over the query's own of the same name, and an undeclared name is refused
// before the session is locked.
std::unique_ptr<DriverStatement> Query::run(const QString& sql, const QList<Variables::Variable>& extra)
{
    Session& session = requireSession();
    m_errorLine = 0;
    m_errorPosition = 0;
    m_warning.reset();
    const StatementKind kind = statementKindOf(sql);
    QList<Variables::Variable> binds;
    for (const QString& name : bindNamesOf(sql)) {
        auto inExtra = std::find_if(extra.begin(), extra.end(), [&](const Variables::Variable& v) { return v.name == name; });
        if (inExtra != extra.end())
            binds.append(*inExtra);
        else if (const Variables::Variable* v = m_variables.find(name))
            binds.append(*v);
        else
            throw OracleError::client(QStringLiteral("Variable :%1 is not declared").arg(name));
    }
    if (m_debug)
        showDebug(sql, binds);
    bool overran = false;
    try {
        auto lock = lockForCall(session);
        // Declared after the lock, so waiting for the session does not count against the limit,
        // and the deadline ends before the lock is given up.
        CallDeadline deadline(session, session.callTimeLimit());
        try {
            std::unique_ptr<DriverStatement> statement = session.connection().prepare(sql, kind);
            for (const Variables::Variable& v : binds) {
                VariableType type = v.type;
                if (type == VariableType::String && v.value.toString().size() > longestString)
                    type = VariableType::LongString;
                // A block or DML may write to its binds, so they go both ways and readOutValues
                // fetches them afterwards; a cursor only comes out.
                BindDirection direction = BindDirection::In;
                if (type == VariableType::Cursor)
                    direction = BindDirection::Out;
                else if (kind == StatementKind::PlSqlBlock || kind == StatementKind::Dml)
                    direction = BindDirection::InOut;
                statement->bind(v.name, type, direction, v.value,
                                v.national ? CharsetForm::National : CharsetForm::Implicit);
            }
            statement->execute();
            m_warning = statement->warning();
            return statement;
        } catch (const OracleError&) {
            // The deadline no longer exists when the outer handler runs, so its state is noted
            // here to tell a timeout from a cancel by the user.
            overran = deadline.expired();
            throw;
        }
    } catch (const OracleError& error) {
        noteFailure(error);
        setErrorPosition(sql, error);
        if (overran && error.code() == OracleError::UserCancelled)
            session.raise(OracleError(error.code(), error.text() + QStringLiteral(" (the call ran longer than its "
                                                                                 "limit of %1 ms and was stopped)")
                                                                      .arg(session.callTimeLimit())));
        session.raise(error);
    }
}

void Query::breakExecution()
{
    // Set before breakCall, so a request that finds no call under way is kept and stops this
    // query's next lockForCall.
    m_breakRequested = true;
    if (Session* s = session())
        s->breakCall(this);
}

// Takes the call lock, then uses up a pending break by failing with a user cancel, so one request
// stops one call. execute holds a lock while run and fetchBatch take theirs, so lockCalls has to
// permit nesting, and a break between those steps is caught at the next one.
CallLock Query::lockForCall(Session& session)
{
    CallLock lock;
    try {
        lock = session.lockCalls(this);
    } catch (const OracleError& error) {
        noteFailure(error);
        throw;
    }
    if (m_breakRequested.exchange(false))
        throw OracleError::server(OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
    return lock;
}

void Query::noteFailure(const OracleError& error)
{
    // The cancel has been delivered; a request left standing would stop the next call as well.
    if (error.code() == OracleError::UserCancelled)
        m_breakRequested = false;
}

void Query::copyRunSettingsInto(Query& copy) const
{
    copy.setObjectName(objectName());
    copy.m_sql = m_sql;
    copy.m_variables = m_variables;
    copy.m_debug = m_debug;
    for (const Variables::Variable& v : m_variables.all()) {
        if (v.type != VariableType::Cursor || !v.cursor)
            continue;
        // The cursor's target is copied too, so the run fills that copy and the real data set
        // changes only in takeOutcomeOf. The cast needs a DataSet's runCopy to return a DataSet.
        std::unique_ptr<Query> target = v.cursor->runCopy();
        copy.m_variables.setCursor(v.name, static_cast<DataSet*>(target.get()));
        copy.m_cursorRuns.emplace_back(v.cursor, std::move(target));
    }
}

void Query::takeOutcomeOf(Query& copy)
{
    for (auto& [target, run] : copy.m_cursorRuns)
        if (target)
            target->takeRunOf(*run);
    copy.m_cursorRuns.clear();
    m_errorLine = copy.m_errorLine;
    m_errorPosition = copy.m_errorPosition;
    m_rowsProcessed = copy.m_rowsProcessed;
    m_warning = copy.m_warning;
    // A variable removed or redeclared with another type since the copy was made is left alone.
    for (const Variables::Variable& v : copy.m_variables.all())
        if (Variables::Variable* mine = m_variables.find(v.name); mine && mine->type == v.type)
            mine->value = v.value;
}

std::unique_ptr<Query> Query::runCopy() const
{
    auto copy = std::make_unique<Query>(m_session);
    copyRunSettingsInto(*copy);
    return copy;
}

void Query::takeRunOf(Query& copy)
{
    close();
    takeOutcomeOf(copy);
    if (!copy.m_described)
        return;
    // describeFields resets m_rows for the new columns, so it has to run before the swap brings in
    // the fetched rows.
    describeFields(copy.m_rows.columns());
    m_rows.swap(copy.m_rows);
    m_statement = std::move(copy.m_statement);
    m_batchRow = copy.m_batchRow;
    m_exhausted = copy.m_exhausted;
    copy.m_described = false;
}

void Query::readOutValues(DriverStatement& statement)
{
    const QStringList names = bindNamesOf(sqlText());
    // Cursors are set aside until the plain values are stored: receiveCursor describes and fetches
    // and may throw, and the values then survive a failing cursor.
    std::vector<std::pair<DataSet*, std::unique_ptr<DriverStatement>>> cursors;
    for (const QString& name : names) {
        Variables::Variable* v = m_variables.find(name);
        if (!v)
            continue;
        if (v->type == VariableType::Cursor) {
            if (v->cursor)
                cursors.emplace_back(v->cursor, statement.takeCursor(name));
            continue;
        }
        v->value = convertForVariable(v->name, v->type, statement.outValue(name));
    }
    for (auto& [target, cursor] : cursors)
        static_cast<Query*>(target)->receiveCursor(std::move(cursor));
}

void Query::execute()
{
    close();
    const QString sql = sqlText();
    if (sql.trimmed().isEmpty())
        throw OracleError::client(QStringLiteral("There is no SQL text to run"));
    Session& session = requireSession();
    // One hold of the call lock for the statement, its OUT values and its first rows.
    CallLock lock = lockForCall(session);
    std::unique_ptr<DriverStatement> statement = run(sql);
    if (statementKindOf(sql) == StatementKind::Select) {
        receiveCursor(std::move(statement));
        return;
    }
    m_rowsProcessed = statement->rowsProcessed();
    if (statement->kind() == StatementKind::PlSqlBlock || statement->kind() == StatementKind::Dml)
        readOutValues(*statement);
}

void Query::receiveCursor(std::unique_ptr<DriverStatement> statement)
{
    close();
    if (!statement)
        return;
    m_statement = std::move(statement);
    try {
        describeFields(m_statement->describe());
    } catch (const OracleError& error) {
        m_statement.reset();
        requireSession().raise(error);
    }
    m_exhausted = false;
    fetchBatch();
}

void Query::fetchBatch()
{
    m_rows.clearRows();
    m_batchRow = 0;
    if (!m_statement || m_exhausted)
        return;
    Session& session = requireSession();
    try {
        auto lock = lockForCall(session);
        const int n = m_statement->fetch(m_rows, queryBatchRows);
        // A short batch marks the end: 250 rows come as 100, 100 and 50. With exactly 200, a third
        // fetch returns 0 rows, and that makes eof true.
        m_exhausted = n < queryBatchRows;
        m_rowsProcessed = m_statement->rowsProcessed();
    } catch (const OracleError& error) {
        noteFailure(error);
        if (!error.isSessionBusy()) // a busy session keeps the cursor for a later fetch
            releaseStatement();
        session.raise(error);
    }
}

bool Query::eof() const
{
    return !m_statement || m_batchRow >= m_rows.rowCount();
}

void Query::next()
{
    if (eof())
        return;
    ++m_batchRow;
    // The next batch replaces the old one and m_batchRow starts again at 0, so earlier rows cannot
    // be returned to.
    if (m_batchRow >= m_rows.rowCount() && !m_exhausted)
        fetchBatch();
}

void Query::releaseStatement()
{
    if (Session* s = session(); s && m_statement)
        s->release(std::move(m_statement));
    m_statement.reset();
}

// Drops the cursor and its rows but keeps the Field objects, the variables and the row count, so
// describeFields can reuse the fields on the next run.
void Query::close()
{
    releaseStatement();
    m_rows.clearRows();
    m_batchRow = 0;
    m_described = false;
}

void Query::describeFields(const QList<ColumnInfo>& columns)
{
    // Equal columns keep the Field objects, so pointers held by callers survive a repeated run;
    // any difference destroys and rebuilds them all.
    bool same = int(m_fields.size()) == columns.size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = m_fields[std::size_t(i)]->column() == columns[i];
    m_rows.reset(columns);
    m_described = true;
    if (same)
        return;
    m_fields.clear();
    QStringList used;
    for (int i = 0; i < columns.size(); ++i) {
        QString name = columns[i].name;
        // Three columns named ID become ID, ID_1 and ID_2. Case is ignored because fieldIndex
        // ignores it and would find just the first of two such names.
        for (int n = 1; used.contains(name, Qt::CaseInsensitive); ++n)
            name = columns[i].name + QLatin1Char('_') + QString::number(n);
        used.append(name);
        m_fields.push_back(std::make_unique<Field>(this, i, columns[i], name));
    }
}

void Query::clearFields()
{
    m_fields.clear();
}

Field* Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw OracleError::client(QStringLiteral("Field index %1 is out of range (%2 fields)").arg(index).arg(fieldCount()));
    return m_fields[std::size_t(index)].get();
}

int Query::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[std::size_t(i)]->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field* Query::findField(const QString& name) const
{
    // Surrounding blanks are dropped here but not in fieldIndex; an unknown name gives null, where
    // fieldByName raises.
    const int i = fieldIndex(name.trimmed());
    return i < 0 ? nullptr : m_fields[std::size_t(i)].get();
}

Field* Query::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return f;
    throw OracleError::client(QStringLiteral("Field %1 not found").arg(name));
}

QList<Field*> Query::fields() const
{
    QList<Field*> list;
    for (const auto& f : m_fields)
        list.append(f.get());
    return list;
}

QVariant Query::currentValue(int column) const
{
    if (eof())
        return {};
    return m_rows.value(m_batchRow, column);
}

void Query::setCurrentValue(int column, const QVariant&)
{
    // An index out of range raises the error from field() instead of this one.
    throw OracleError::client(QStringLiteral("Field %1 cannot be modified: a query is read only").arg(field(column)->fieldName()));
}

} // namespace oracle
