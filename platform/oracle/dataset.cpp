#include "platform/oracle/dataset.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/session.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace oracle {

namespace {

const QString rowIdBind = QStringLiteral("ROWID_");
// A timestamp's bind text and the format the server reads it with: no session setting is involved.
const QString timestampBindFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString timestampSqlFormat = QStringLiteral("SYYYY-MM-DD HH24:MI:SS.FF3");

VariableType variableTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return VariableType::Integer;
    case FieldType::Float: return VariableType::Float;
    case FieldType::Number: return VariableType::Number;
    case FieldType::Date: return VariableType::Date;
    case FieldType::Long:
    case FieldType::Clob: return VariableType::LongString;
    case FieldType::Raw:
    case FieldType::LongRaw:
    case FieldType::Blob: return VariableType::Raw;
    case FieldType::String:
    case FieldType::RowId: return VariableType::String;
    }
    return VariableType::String;
}

// A column name as it may stand in SQL: plain upper-case identifiers as they are, others quoted.
QString sqlName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool sameValue(const QVariant& cell, const QVariant& wanted, FieldType type, LocateOptions options)
{
    const bool cellNull = detail::isEmptyValue(cell);
    const bool wantedNull = detail::isEmptyValue(wanted);
    if (cellNull || wantedNull)
        return cellNull && wantedNull;
    if (type == FieldType::Number && !options.partialKey) {
        const auto a = detail::toDecimal(cell);
        const auto b = detail::toDecimal(wanted);
        if (a && b)
            return *a == *b;
    }
    if (type == FieldType::Integer || type == FieldType::Float) {
        const auto a = detail::toFloat(cell);
        const auto b = detail::toFloat(wanted);
        if (a && b && !options.partialKey)
            return *a == *b;
    }
    if (type == FieldType::Date) {
        const auto a = detail::toDateTime(cell);
        const auto b = detail::toDateTime(wanted);
        if (a && b)
            return *a == *b;
    }
    QString text = cell.metaType().id() == QMetaType::Double
                       ? floatText(cell.toDouble())
                       : cell.toString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const QString want = wanted.toString();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return options.partialKey ? text.startsWith(want, cs) : text.compare(want, cs) == 0;
}

// A number the column cannot hold is refused naming the field, instead of by the server (ORA-01438) or by
// rounding away digits that were typed.
void checkNumberFits(const Field& field, const QString& text)
{
    const ColumnInfo& column = field.column();
    if (column.precision <= 0 || column.scale == -127)
        return;
    const Decimal number = *Decimal::fromText(text);
    const bool tooLarge = number.integerDigits() > column.precision - column.scale;
    const bool tooPrecise = column.scale >= 0 && number.fractionDigits() > column.scale;
    if (tooLarge || tooPrecise)
        throw OracleError::client(QStringLiteral("Field %1: %2 does not fit NUMBER(%3,%4)")
                                      .arg(field.fieldName(), text)
                                      .arg(column.precision)
                                      .arg(column.scale));
}

// The comparison operator at the start of a query-by-example value, and the rest.
std::pair<QString, QString> splitOperator(const QString& text)
{
    static const QStringList operators{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                       QStringLiteral("!="), QStringLiteral("<"), QStringLiteral(">"),
                                       QStringLiteral("=")};
    for (const QString& op : operators)
        if (text.startsWith(op))
            return {op, text.mid(op.size()).trimmed()};
    return {QStringLiteral("="), text};
}

// A fetch in the background holds the cursor: ending at the rows fetched so far would be a wrong answer.
void checkNoFetchOut(bool fetchOut, const QString& name)
{
    if (fetchOut)
        throw OracleError::sessionBusy(name.isEmpty() ? QStringLiteral("a fetch of rows") : name);
}

} // namespace

DataSet::DataSet(Session* session, QObject* parent) : Query(session, parent) {}

DataSet::~DataSet()
{
    if (m_master)
        m_master->m_details.removeAll(this);
    for (const QPointer<DataSet>& d : std::as_const(m_details))
        if (d)
            d->m_master = nullptr;
}

// ---- opening and fetching -------------------------------------------------------------------------

void DataSet::open()
{
    if (active())
        close();
    const QString sql = sqlText();
    if (sql.trimmed().isEmpty())
        throw OracleError::client(QStringLiteral("There is no SQL text to open"));
    if (statementKindOf(sql) != StatementKind::Select) {
        Query::execute();
        return;
    }
    openWith(sql, {});
}

void DataSet::execute()
{
    open();
}

void DataSet::openWith(const QString& sql, const QList<Variables::Variable>& extra)
{
    Session& session = requireSession();
    // One hold of the call lock for the statement and its first rows.
    CallLock lock = lockForCall(session);
    std::unique_ptr<DriverStatement> statement = run(sql, extra);
    receiveCursor(std::move(statement));
    m_activeSql = sql;
    m_activeExtra = extra;
}

void DataSet::receiveCursor(std::unique_ptr<DriverStatement> statement)
{
    if (active())
        close();
    m_activeSql.clear();
    m_activeExtra.clear();
    if (!statement)
        return;
    m_statement = std::move(statement);
    try {
        describeFields(m_statement->describe());
    } catch (const OracleError& error) {
        m_statement.reset();
        requireSession().raise(error);
    }
    m_ids.clear();
    m_pending.clear();
    setRowsProcessed(0);
    ++m_cursorSerial;
    m_state = State::Browse;
    m_opening = true;
    try {
        if (m_queryAllRecords)
            fetchAll();
        else
            fetchMore();
    } catch (const OracleError&) {
        m_opening = false;
        m_state = State::Inactive;
        Query::close();
        m_ids.clear();
        throw;
    }
    m_opening = false;
    if (!active()) // closed while its first rows arrived
        return;
    announceOpened();
}

std::unique_ptr<Query> DataSet::runCopy() const
{
    auto copy = std::make_unique<DataSet>(session());
    copyRunSettingsInto(*copy);
    copy->m_readBuffer = m_readBuffer;
    copy->m_queryAllRecords = m_queryAllRecords;
    return copy;
}

void DataSet::takeRunOf(Query& run)
{
    auto* copy = qobject_cast<DataSet*>(&run);
    if (!copy)
        throw OracleError::client(QStringLiteral("A data set takes only the run of a data set"));
    if (active())
        close();
    takeOutcomeOf(*copy);
    if (!copy->active())
        return; // not a select, or it failed
    describeFields(copy->m_rows.columns());
    m_rows.swap(copy->m_rows);
    m_statement = std::move(copy->m_statement);
    m_ids = std::move(copy->m_ids);
    m_nextId = copy->m_nextId;
    m_activeSql = copy->m_activeSql;
    m_activeExtra = copy->m_activeExtra;
    copy->m_state = State::Inactive;
    ++m_cursorSerial;
    m_state = State::Browse;
    announceOpened();
}

std::unique_ptr<DataSet> DataSet::fetchCopy()
{
    if (!canFetchMore())
        throw OracleError::client(QStringLiteral("%1 has no rows left to fetch")
                                      .arg(objectName().isEmpty() ? QStringLiteral("The data set") : objectName()));
    auto copy = std::make_unique<DataSet>(session());
    copyRunSettingsInto(*copy);
    copy->setDebug(false);
    copy->m_readBuffer = m_readBuffer;
    copy->m_rows.reset(m_rows.columns());
    copy->m_statement = std::move(m_statement);
    copy->m_state = State::Browse;
    copy->m_opening = true; // the copy announces nothing: its rows are announced when they are taken
    copy->m_copiedSerial = m_cursorSerial;
    copy->m_recordsBefore = m_rows.rowCount();
    m_fetchOut = true;
    m_fetchCopy = copy.get();
    return copy;
}

void DataSet::fetchSlice(int records, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (canFetchMore()) {
        fetchMore();
        if ((records > 0 && m_recordsBefore + m_rows.rowCount() >= records)
            || (milliseconds > 0 && clock.elapsed() >= milliseconds))
            break;
    }
}

void DataSet::takeFetchOf(DataSet& copy)
{
    if (!m_fetchOut || copy.m_copiedSerial != m_cursorSerial || !active())
        return; // closed or reopened meanwhile: the copy's rows and cursor go with it
    m_fetchOut = false;
    m_fetchCopy.clear();
    takeOutcomeOf(copy);
    m_statement = std::move(copy.m_statement);
    copy.m_state = State::Inactive;
    const int first = m_rows.rowCount();
    const int added = copy.m_rows.rowCount();
    m_rows.takeRowsOf(copy.m_rows);
    for (int i = 0; i < added; ++i)
        m_ids.push_back(m_nextId++);
    if (!m_statement)
        m_rows.squeeze();
    if (added > 0)
        emit rowsFetched(first, added);
}

void DataSet::announceOpened()
{
    m_recNo = m_rows.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows.rowCount() == 0;
    emit reset();
    emit stateChanged(m_state);
    emit afterOpen();
    emit afterScroll();
    notifyDetails();
}

bool DataSet::canFetchMore() const
{
    return active() && m_statement != nullptr && m_state != State::Query;
}

int DataSet::fetchMore()
{
    if (!canFetchMore() || m_fetching)
        return 0;
    Session& session = requireSession();
    const int first = m_rows.rowCount();
    m_fetching = true;
    int added = 0;
    try {
        auto lock = lockForCall(session);
        added = m_statement->fetch(m_rows, m_readBuffer);
        setRowsProcessed(m_statement->rowsProcessed());
    } catch (const OracleError& error) {
        noteFailure(error);
        m_fetching = false;
        if (!error.isSessionBusy()) // a busy session keeps the cursor for a later fetch
            releaseStatement();
        // The rows that arrived before the failure are records like any other.
        const int arrived = m_rows.rowCount() - first;
        for (int i = 0; i < arrived; ++i)
            m_ids.push_back(m_nextId++);
        if (arrived > 0 && !m_opening)
            emit rowsFetched(first, arrived);
        session.raise(error);
    }
    for (int i = 0; i < added; ++i)
        m_ids.push_back(m_nextId++);
    if (added < m_readBuffer) { // every row is here: release the cursor and the room kept for more
        releaseStatement();
        m_rows.squeeze();
    }
    if (added > 0 && !m_opening)
        emit rowsFetched(first, added);
    m_fetching = false;
    finishFetch();
    return added;
}

void DataSet::finishFetch()
{
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void DataSet::fetchAll()
{
    checkNoFetchOut(m_fetchOut, objectName());
    while (canFetchMore())
        fetchMore();
}

void DataSet::fetchTo(int record)
{
    if (record >= m_rows.rowCount())
        checkNoFetchOut(m_fetchOut, objectName());
    while (record >= m_rows.rowCount() && canFetchMore())
        fetchMore();
}


void DataSet::takeRows(RowStore& into)
{
    if (m_fetching || m_fetchOut)
        throw OracleError::client(QStringLiteral("The rows of %1 are still being fetched").arg(objectName()));
    m_rows.swap(into);
    close();
}

void DataSet::close()
{
    if (m_fetching) {
        m_closeRequested = true;
        return;
    }
    // The cursor is freed under the call lock; from the user-interface thread while another thread's
    // call runs, that call frees it as it ends (Session::release).
    if (m_state == State::Inactive && !m_statement) {
        Query::close();
        return;
    }
    m_state = State::Inactive;
    ++m_cursorSerial;
    if (m_fetchOut && m_fetchCopy) // its rows are no longer wanted
        m_fetchCopy->breakExecution();
    m_fetchOut = false;
    m_fetchCopy.clear();
    if (m_sendRun) // its outcome is no longer wanted
        m_sendRun->breakExecution();
    m_sendRun.clear();
    Query::close();
    m_ids.clear();
    m_pending.clear();
    m_editBuffer.clear();
    m_modified = false;
    m_recNo = -1;
    m_eof = m_bof = true;
    emit reset();
    emit stateChanged(m_state);
    emit afterClose();
    notifyDetails();
}

void DataSet::refresh()
{
    if (!active()) {
        open();
        return;
    }
    if (m_activeSql.isEmpty())
        throw OracleError::client(QStringLiteral("A data set opened from a cursor cannot be refreshed"));
    leaveRecord();
    const int record = m_recNo;
    const QString sql = m_activeSql;
    const QList<Variables::Variable> extra = m_activeExtra;
    close();
    openWith(sql, extra);
    if (record > 0 && m_rows.rowCount() > 0) {
        fetchTo(record);
        moveTo(std::min(record, m_rows.rowCount() - 1));
    }
}

// ---- navigation -----------------------------------------------------------------------------------

void DataSet::checkBrowse(const char* operation) const
{
    if (!active())
        throw OracleError::client(QStringLiteral("%1: the data set is not open").arg(QLatin1String(operation)));
    if (m_state == State::Query)
        throw OracleError::client(QStringLiteral("%1: the data set is in query-by-example mode").arg(QLatin1String(operation)));
}

void DataSet::leaveRecord()
{
    if (m_state == State::Edit || m_state == State::Insert)
        checkNotSending();
    if (m_state == State::Insert && !m_modified)
        cancel(); // leaving an untouched new record drops it
    else if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void DataSet::moveTo(int record, bool emitScroll)
{
    const bool moved = record != m_recNo;
    m_recNo = record;
    m_bof = m_eof = false;
    if (moved && emitScroll) {
        emit afterScroll();
        notifyDetails();
    }
}

bool DataSet::ensureRecord(int record)
{
    if (record < 0)
        return false;
    fetchTo(record);
    return record < m_rows.rowCount();
}

void DataSet::first()
{
    checkBrowse("First");
    leaveRecord();
    if (m_rows.rowCount() == 0) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(0);
    m_bof = true;
}

void DataSet::next()
{
    checkBrowse("Next");
    leaveRecord();
    if (ensureRecord(m_recNo + 1))
        moveTo(m_recNo + 1);
    else
        m_eof = true;
}

void DataSet::prior()
{
    checkBrowse("Prior");
    leaveRecord();
    if (m_recNo > 0)
        moveTo(m_recNo - 1);
    else
        m_bof = true;
}

void DataSet::last()
{
    checkBrowse("Last");
    leaveRecord();
    fetchAll();
    if (m_rows.rowCount() == 0) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(m_rows.rowCount() - 1);
    m_eof = true;
}

int DataSet::moveBy(int distance)
{
    checkBrowse("MoveBy");
    leaveRecord();
    if (m_rows.rowCount() == 0 || distance == 0)
        return 0;
    const int from = m_recNo;
    int target = from + distance;
    bool clamped = false;
    if (target < 0) {
        target = 0;
        clamped = true;
    } else if (!ensureRecord(target)) {
        target = m_rows.rowCount() - 1;
        clamped = true;
    }
    moveTo(target);
    if (clamped) {
        m_bof = distance < 0;
        m_eof = distance > 0;
    }
    return target - from;
}

void DataSet::setRecNo(int record)
{
    checkBrowse("RecNo");
    leaveRecord();
    if (!ensureRecord(record))
        throw OracleError::client(QStringLiteral("Record %1 does not exist").arg(record));
    moveTo(record);
}

DataSet::Bookmark DataSet::bookmark() const
{
    if (m_recNo < 0 || m_state == State::Query)
        return -1;
    return m_ids[std::size_t(m_recNo)];
}

int DataSet::recordOfId(qint64 id) const
{
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return int(i);
    return -1;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    return bookmark >= 0 && m_state != State::Query && recordOfId(bookmark) >= 0;
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    checkBrowse("GotoBookmark");
    leaveRecord();
    const int record = recordOfId(bookmark);
    if (record < 0)
        throw OracleError::client(QStringLiteral("The bookmark does not point to a record"));
    moveTo(record);
}

bool DataSet::locate(const QString& fieldName, const QVariant& value, LocateOptions options)
{
    return locate(fieldName, QVariantList{value}, options);
}

bool DataSet::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    checkBrowse("Locate");
    leaveRecord();
    const QList<Field*> keys = locateKeys(fieldNames, values);
    for (int record = 0; ensureRecord(record); ++record) {
        if (recordMatches(record, keys, values, options)) {
            moveTo(record);
            return true;
        }
    }
    return false;
}

int DataSet::findFetched(const QString& fieldNames, const QVariantList& values, LocateOptions options) const
{
    const QList<Field*> keys = locateKeys(fieldNames, values);
    for (int record = 0; record < m_rows.rowCount(); ++record)
        if (recordMatches(record, keys, values, options))
            return record;
    return -1;
}

QList<Field*> DataSet::locateKeys(const QString& fieldNames, const QVariantList& values) const
{
    QList<Field*> keys;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.append(fieldByName(name.trimmed()));
    if (keys.size() != values.size())
        throw OracleError::client(QStringLiteral("Locate: %1 fields but %2 values").arg(keys.size()).arg(values.size()));
    return keys;
}

bool DataSet::recordMatches(int record, const QList<Field*>& keys, const QVariantList& values,
                            LocateOptions options) const
{
    for (int k = 0; k < keys.size(); ++k)
        if (!sameValue(recordValue(record, keys[k]->index()), values[k], keys[k]->type(), options))
            return false;
    return true;
}

// ---- values ---------------------------------------------------------------------------------------

QVariant DataSet::recordValue(int record, int column) const
{
    if (column < 0 || column >= m_rows.columnCount())
        throw OracleError::client(QStringLiteral("Field index %1 is out of range").arg(column));
    if (m_state == State::Query)
        return record == 0 ? m_qbeValues.value(column) : QVariant();
    if (record == m_recNo && (m_state == State::Edit || m_state == State::Insert))
        return m_editBuffer.value(column);
    if (record < 0 || record >= m_rows.rowCount())
        return {};
    return m_rows.value(record, column);
}

QVariant DataSet::currentValue(int column) const
{
    if (!active())
        return {};
    return recordValue(m_recNo, column);
}

void DataSet::setCurrentValue(int column, const QVariant& value)
{
    Field* f = field(column);
    if (m_state == State::Query) {
        m_qbeValues[column] = value.toString();
        emit dataChanged(column);
        emit recordChanged(0);
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        throw OracleError::client(QStringLiteral("Field %1 cannot be modified: the data set is not in edit or insert mode").arg(f->fieldName()));
    checkNotSending();
    if (f->column().readOnly)
        throw OracleError::client(QStringLiteral("Field %1 cannot be modified: its value is shown, not edited").arg(f->fieldName()));
    const QVariant converted = convertForColumn(f->fieldName(), f->type(), value);
    if (f->type() == FieldType::Number && !converted.isNull())
        checkNumberFits(*f, converted.toString());
    m_editBuffer[column] = converted;
    m_editChanged[column] = true;
    m_modified = true;
    emit dataChanged(column);
    emit recordChanged(m_recNo);
}

// ---- editing --------------------------------------------------------------------------------------

void DataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QString DataSet::updatingTable() const
{
    if (!m_updatingTable.isEmpty())
        return m_updatingTable;
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z0-9_$#.\"]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(sqlText());
    return match.hasMatch() ? match.captured(1) : QString();
}

int DataSet::rowIdColumn() const
{
    for (int i = 0; i < fieldCount(); ++i) {
        const Field* f = field(i);
        if (f->type() == FieldType::RowId || f->column().name.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString DataSet::rowIdOf(const QVariantList& values) const
{
    const int column = rowIdColumn();
    return column < 0 ? QString() : values.value(column).toString();
}

QString DataSet::rowIdOf(int record) const
{
    const int column = rowIdColumn();
    if (column < 0 || record < 0 || record >= m_rows.rowCount())
        return {};
    return m_rows.text(record, column);
}

Variables::Variable DataSet::columnBind(const QString& name, int column, const QVariant& value) const
{
    Variables::Variable v;
    v.name = name;
    v.type = variableTypeOf(field(column)->type());
    v.value = value;
    v.national = field(column)->column().national;
    if (field(column)->column().timestamp && field(column)->type() == FieldType::String) {
        // A timestamp with its zone goes back as the text the server wrote it in.
        v.type = VariableType::String;
    } else if (field(column)->column().timestamp) {
        // A date bind carries no fraction of a second: a timestamp goes as its full text in a fixed format.
        v.type = VariableType::String;
        v.value = detail::isEmptyValue(value) ? QVariant()
                                              : QVariant(serverDateText(value.toDateTime(), timestampBindFormat));
    }
    return v;
}

QString DataSet::columnPlaceholder(const QString& name, int column) const
{
    if (field(column)->column().timestamp && field(column)->type() == FieldType::String)
        return QStringLiteral("to_timestamp_tz(:%1)").arg(name);
    if (field(column)->column().timestamp)
        return QStringLiteral("to_timestamp(:%1, '%2')").arg(name, timestampSqlFormat);
    return QLatin1Char(':') + name;
}

void DataSet::edit()
{
    checkBrowse("Edit");
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    checkNotSending();
    if (m_readOnly)
        throw OracleError::client(QStringLiteral("The data set is read only"));
    if (m_recNo < 0) {
        append();
        return;
    }
    if (m_lockingMode == LockingMode::Immediate) {
        const QString rowId = rowIdOf(m_recNo);
        if (rowId.isEmpty())
            throw OracleError::client(QStringLiteral("Cannot lock the record: the select has no ROWID"));
        const QString sql = QStringLiteral("select * from %1 where rowid = :%2 for update nowait").arg(updatingTable(), rowIdBind);
        Variables::Variable v{rowIdBind, VariableType::String, rowId, nullptr};
        run(sql, {v});
    }
    m_editBuffer = m_rows.rowValues(m_recNo);
    m_editOriginal = m_editBuffer;
    m_editChanged = QList<bool>(m_rows.columnCount(), false);
    m_modified = false;
    setState(State::Edit);
}

void DataSet::insert()
{
    checkBrowse("Insert");
    checkNotSending();
    if (m_readOnly)
        throw OracleError::client(QStringLiteral("The data set is read only"));
    leaveRecord();
    const int position = m_recNo < 0 ? 0 : m_recNo;
    m_rows.insertRow(position);
    m_ids.insert(m_ids.begin() + position, m_nextId++);
    m_recNo = position;
    m_bof = m_eof = false;
    m_editBuffer = QVariantList(m_rows.columnCount());
    m_editOriginal = m_editBuffer;
    m_editChanged = QList<bool>(m_rows.columnCount(), false);
    m_modified = false;
    setState(State::Insert);
    emit recordInserted(position);
    emit newRecord();
    emit afterScroll();
}

void DataSet::append()
{
    checkBrowse("Append");
    checkNotSending();
    if (m_readOnly)
        throw OracleError::client(QStringLiteral("The data set is read only"));
    leaveRecord();
    fetchAll();
    m_recNo = m_rows.rowCount(); // insert() then places the new record after the last
    m_rows.insertRow(m_recNo);
    m_ids.push_back(m_nextId++);
    m_bof = m_eof = false;
    m_editBuffer = QVariantList(m_rows.columnCount());
    m_editOriginal = m_editBuffer;
    m_editChanged = QList<bool>(m_rows.columnCount(), false);
    m_modified = false;
    setState(State::Insert);
    emit recordInserted(m_recNo);
    emit newRecord();
    emit afterScroll();
}

void DataSet::cancel()
{
    checkNotSending();
    if (m_state == State::Insert) {
        const int record = m_recNo;
        m_rows.removeRow(record);
        m_ids.erase(m_ids.begin() + record);
        m_recNo = std::min(record, m_rows.rowCount() - 1);
        if (m_recNo < 0)
            m_bof = m_eof = true;
        m_editBuffer.clear();
        m_modified = false;
        setState(State::Browse);
        emit recordRemoved(record);
        emit afterScroll();
        return;
    }
    if (m_state == State::Edit) {
        m_editBuffer.clear();
        m_modified = false;
        setState(State::Browse);
        emit recordChanged(m_recNo);
        emit dataChanged(-1);
    }
}

void DataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    checkNotSending();
    emit beforePost();
    const bool inserting = m_state == State::Insert;
    if (!inserting && !m_modified) {
        m_editBuffer.clear();
        setState(State::Browse);
        return;
    }
    PendingUpdate update{inserting ? PendingUpdate::Insert : PendingUpdate::Update, m_ids[std::size_t(m_recNo)],
                         m_editOriginal, m_editBuffer, m_editChanged, -1};
    if (m_cachedUpdates) {
        auto same = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const PendingUpdate& p) { return p.id == update.id && p.kind != PendingUpdate::Delete; });
        if (same != m_pending.end()) { // a record changed again: one pending change with every column set
            same->values = update.values;
            for (int c = 0; c < update.changed.size(); ++c)
                same->changed[c] = same->changed[c] || update.changed[c];
        } else {
            m_pending.append(update);
        }
        m_rows.setRowValues(m_recNo, m_editBuffer);
    } else {
        sendUpdate(update, -1);
        m_rows.setRowValues(m_recNo, m_editBuffer);
        if (inserting && rowIdColumn() >= 0)
            m_rows.setValue(m_recNo, rowIdColumn(), m_lastRowId);
        if (m_refreshAfterPost && rowIdColumn() >= 0)
            readRecord(m_recNo);
    }
    endPost();
}

void DataSet::endPost()
{
    m_editBuffer.clear();
    m_modified = false;
    setState(State::Browse);
    emit recordChanged(m_recNo);
    emit dataChanged(-1);
    emit afterPost();
}

// ---- sending changes in the background ------------------------------------------------------------

void DataSet::checkNotSending() const
{
    if (m_sendRun)
        throw OracleError::sessionBusy(m_sendingIn);
}

void DataSet::startSending(UpdateRun& run, const QString& sendingIn)
{
    m_sendRun = &run;
    m_sendingIn = sendingIn;
}

void DataSet::addPostTo(UpdateRun& run, const QString& sendingIn)
{
    checkNotSending();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool inserting = m_state == State::Insert;
    if (m_cachedUpdates || (!inserting && !m_modified)) {
        post(); // kept in the data set: nothing goes to the server
        return;
    }
    emit beforePost();
    UpdateRun::Part part;
    part.dataSet = this;
    part.serial = m_cursorSerial;
    part.post = true;
    const PendingUpdate update{inserting ? PendingUpdate::Insert : PendingUpdate::Update, m_ids[std::size_t(m_recNo)],
                               m_editOriginal, m_editBuffer, m_editChanged, -1};
    part.statements.push_back(updateStatement(update));
    if (m_refreshAfterPost && rowIdColumn() >= 0 && !m_activeSql.isEmpty()) {
        part.readBack = true;
        part.readSql = QStringLiteral("select * from (\n%1\n) where rowid = :%2").arg(m_activeSql, rowIdBind);
        part.readBinds = m_variables.all() + m_activeExtra;
        part.readBinds.append(Variables::Variable{rowIdBind, VariableType::String, QString(), nullptr});
        part.columns = m_rows.columns();
    }
    run.parts().push_back(std::move(part));
    startSending(run, sendingIn);
}

void DataSet::addPendingTo(UpdateRun& run, const QString& sendingIn)
{
    checkNotSending();
    if (!m_cachedUpdates) {
        addPostTo(run, sendingIn);
        return;
    }
    leaveRecord(); // a post of cached updates stays in the data set
    if (m_pending.isEmpty())
        return;
    UpdateRun::Part part;
    part.dataSet = this;
    part.serial = m_cursorSerial;
    for (const PendingUpdate& update : std::as_const(m_pending))
        part.statements.push_back(updateStatement(update));
    run.parts().push_back(std::move(part));
    startSending(run, sendingIn);
}

void DataSet::takeUpdateOf(UpdateRun::Part& part, bool failed, bool committed)
{
    if (part.serial != m_cursorSerial || !active())
        return; // closed or reopened meanwhile: nothing of the run is shown
    m_sendRun.clear();
    m_sendingIn.clear();
    if (failed) {
        emit stateChanged(m_state); // the record is editable again, with the values typed
        return;
    }
    const int rowIdCol = rowIdColumn();
    if (part.post) {
        const UpdateStatement& statement = part.statements.front();
        m_rows.setRowValues(m_recNo, m_editBuffer);
        if (statement.returnsRowId) {
            m_lastRowId = statement.rowId;
            m_rows.setValue(m_recNo, rowIdCol, m_lastRowId);
        }
        if (part.readValues || part.readGone)
            takeRecordValues(m_recNo, part.readValues);
        endPost();
        return;
    }
    for (const UpdateStatement& statement : part.statements) {
        const int record = recordOfId(statement.recordId);
        if (statement.returnsRowId && record >= 0)
            m_rows.setValue(record, rowIdCol, statement.rowId);
    }
    if (committed)
        commitUpdates();
}

void DataSet::deleteRecord()
{
    checkBrowse("Delete");
    checkNotSending();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_readOnly)
        throw OracleError::client(QStringLiteral("The data set is read only"));
    if (m_recNo < 0)
        throw OracleError::client(QStringLiteral("There is no record to delete"));
    const int record = m_recNo;
    PendingUpdate update{PendingUpdate::Delete, m_ids[std::size_t(record)], m_rows.rowValues(record), {}, {}, record};
    if (m_cachedUpdates) {
        const auto inserted = std::find_if(m_pending.begin(), m_pending.end(),
                                           [&](const PendingUpdate& p) { return p.id == update.id && p.kind == PendingUpdate::Insert; });
        if (inserted != m_pending.end()) {
            m_pending.erase(inserted); // never sent: nothing to delete on the server
        } else {
            const auto changed = std::find_if(m_pending.cbegin(), m_pending.cend(),
                                              [&](const PendingUpdate& p) { return p.id == update.id; });
            if (changed != m_pending.cend()) { // undoing the delete brings back the values before the change
                update.original = changed->original;
                m_pending.erase(changed);
            }
            m_pending.append(update);
        }
    } else {
        sendUpdate(update, record);
    }
    m_rows.removeRow(record);
    m_ids.erase(m_ids.begin() + record);
    m_recNo = std::min(record, m_rows.rowCount() - 1);
    m_eof = m_rows.rowCount() == 0;
    emit recordRemoved(record);
    emit afterScroll();
    notifyDetails();
}

UpdateStatement DataSet::updateStatement(const PendingUpdate& update) const
{
    UpdateStatement statement;
    statement.table = updatingTable();
    statement.recordId = update.id;
    const QString& table = statement.table;
    if (table.isEmpty())
        throw OracleError::client(QStringLiteral("Cannot post: there is no updating table"));
    const int rowIdCol = rowIdColumn();
    QList<Variables::Variable>& binds = statement.binds;
    QString& sql = statement.sql;
    if (update.kind == PendingUpdate::Insert) {
        QStringList columns, values;
        for (int c = 0; c < update.values.size(); ++c) {
            if (c == rowIdCol || !update.changed.value(c))
                continue;
            const QString bind = QStringLiteral("V%1").arg(c + 1);
            columns.append(sqlName(field(c)->column().name));
            values.append(columnPlaceholder(bind, c));
            binds.append(columnBind(bind, c, update.values[c]));
        }
        if (columns.isEmpty())
            throw OracleError::client(QStringLiteral("Nothing to insert into %1: no field of the new record is set").arg(table));
        sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        if (rowIdCol >= 0) {
            sql += QStringLiteral(" returning rowid into :") + rowIdBind;
            binds.append(Variables::Variable{rowIdBind, VariableType::String, {}, nullptr});
            statement.returnsRowId = true;
        }
    } else {
        const QString rowId = rowIdOf(update.original);
        if (rowId.isEmpty())
            throw OracleError::client(QStringLiteral("Cannot post to %1: no ROWID was found for the record").arg(table));
        if (update.kind == PendingUpdate::Update) {
            QStringList sets;
            for (int c = 0; c < update.values.size(); ++c) {
                if (c == rowIdCol || !update.changed.value(c))
                    continue;
                const QString bind = QStringLiteral("V%1").arg(c + 1);
                sets.append(sqlName(field(c)->column().name) + QStringLiteral(" = ") + columnPlaceholder(bind, c));
                binds.append(columnBind(bind, c, update.values[c]));
            }
            sql = QStringLiteral("update %1 set %2 where rowid = :%3").arg(table, sets.join(QStringLiteral(", ")), rowIdBind);
        } else {
            sql = QStringLiteral("delete from %1 where rowid = :%2").arg(table, rowIdBind);
        }
        binds.append(Variables::Variable{rowIdBind, VariableType::String, rowId, nullptr});
        statement.mustHitRow = true;
    }
    return statement;
}

void DataSet::sendUpdate(const PendingUpdate& update, int record)
{
    const UpdateStatement statement = updateStatement(update);
    std::unique_ptr<DriverStatement> sent = run(statement.sql, statement.binds);
    if (statement.mustHitRow && sent->rowsProcessed() == 0)
        throw OracleError::client(QStringLiteral("The record of %1 was deleted or changed by another user").arg(statement.table));
    if (statement.returnsRowId) {
        m_lastRowId = sent->outValue(rowIdBind).toString();
        if (record >= 0)
            m_rows.setValue(record, rowIdColumn(), m_lastRowId);
    }
}

void DataSet::readRecord(int record)
{
    const QString rowId = rowIdOf(record);
    // The statement and its fetch under one hold of the call lock; the statement is freed under it too.
    CallLock lock = lockForCall(requireSession());
    std::unique_ptr<DriverStatement> statement;
    RowStore fresh(m_rows.columns());
    if (!rowId.isEmpty()) {
        QList<Variables::Variable> extra = m_activeExtra;
        extra.append(Variables::Variable{rowIdBind, VariableType::String, rowId, nullptr});
        statement = run(QStringLiteral("select * from (\n%1\n) where rowid = :%2").arg(m_activeSql, rowIdBind), extra);
        statement->fetch(fresh, 1);
    } else {
        statement = run(m_activeSql, m_activeExtra);
        while (fresh.rowCount() <= record && statement->fetch(fresh, 100) > 0) {
        }
    }
    const int source = rowId.isEmpty() ? record : 0;
    takeRecordValues(record, source < fresh.rowCount() ? std::optional<QVariantList>(fresh.rowValues(source))
                                                       : std::nullopt);
}

void DataSet::takeRecordValues(int record, const std::optional<QVariantList>& values)
{
    if (values) {
        m_rows.setRowValues(record, *values);
        emit recordChanged(record);
        if (record == m_recNo)
            emit dataChanged(-1);
        return;
    }
    m_rows.removeRow(record);
    m_ids.erase(m_ids.begin() + record);
    if (m_recNo >= m_rows.rowCount())
        m_recNo = m_rows.rowCount() - 1;
    m_eof = m_rows.rowCount() == 0;
    emit recordRemoved(record);
}

void DataSet::refreshRecord()
{
    checkBrowse("RefreshRecord");
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    if (m_recNo < 0)
        return;
    if (m_activeSql.isEmpty())
        throw OracleError::client(QStringLiteral("A data set opened from a cursor cannot read its record again"));
    readRecord(m_recNo);
}

// ---- cached updates -------------------------------------------------------------------------------

void DataSet::setCachedUpdates(bool on)
{
    if (!on && m_cachedUpdates && updatesPending())
        cancelUpdates();
    m_cachedUpdates = on;
}

void DataSet::applyUpdates()
{
    checkNotSending();
    leaveRecord();
    for (const PendingUpdate& update : std::as_const(m_pending))
        sendUpdate(update, recordOfId(update.id));
}

void DataSet::commitUpdates()
{
    m_pending.clear();
}

void DataSet::cancelUpdates()
{
    checkNotSending();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it) {
        const int record = recordOfId(it->id);
        switch (it->kind) {
        case PendingUpdate::Update:
            if (record >= 0)
                m_rows.setRowValues(record, it->original);
            break;
        case PendingUpdate::Insert:
            if (record >= 0) {
                m_rows.removeRow(record);
                m_ids.erase(m_ids.begin() + record);
            }
            break;
        case PendingUpdate::Delete: {
            const int position = std::min(it->position, m_rows.rowCount());
            m_rows.insertRow(position);
            m_rows.setRowValues(position, it->original);
            m_ids.insert(m_ids.begin() + position, it->id);
            break;
        }
        }
    }
    m_pending.clear();
    if (m_recNo >= m_rows.rowCount())
        m_recNo = m_rows.rowCount() - 1;
    if (m_recNo < 0 && m_rows.rowCount() > 0)
        m_recNo = 0;
    m_eof = m_bof = m_rows.rowCount() == 0;
    emit reset();
    emit afterScroll();
}

// ---- master/detail --------------------------------------------------------------------------------

void DataSet::setMaster(DataSet* master)
{
    for (DataSet* m = master; m; m = m->m_master)
        if (m == this)
            throw OracleError::client(QStringLiteral("A data set cannot be its own master"));
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    if (master)
        master->m_details.append(this);
}

void DataSet::notifyDetails()
{
    const QList<QPointer<DataSet>> details = m_details;
    for (const QPointer<DataSet>& d : details)
        if (d)
            d->followMaster();
}

void DataSet::followMaster()
{
    DataSet* master = m_master;
    if (!master || !master->active() || master->state() == State::Query || master->recNo() < 0) {
        close();
        return;
    }
    const QStringList names = m_masterFields.isEmpty() ? QStringList() : m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (Field* f : master->fields()) {
        if (!names.isEmpty() && !names.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        if (Variables::Variable* v = m_variables.find(f->fieldName()); v && v->type != VariableType::Cursor)
            v->value = convertForVariable(v->name, v->type, f->value());
    }
    open();
}

// ---- query by example -----------------------------------------------------------------------------

void DataSet::enterQuery()
{
    leaveRecord();
    if (!active() && fieldCount() == 0)
        open();
    if (fieldCount() == 0)
        throw OracleError::client(QStringLiteral("Query by example needs a select"));
    if (m_state == State::Query)
        return;
    const QString sql = m_activeSql.isEmpty() ? sqlText() : m_activeSql;
    m_qbeSavedSql = sql;
    m_qbeSavedExtra = m_activeExtra;
    releaseStatement();
    m_rows.clearRows();
    m_rows.insertRow(0);
    m_ids.assign(1, m_nextId++);
    if (m_qbeValues.size() != fieldCount())
        m_qbeValues = QVariantList(fieldCount());
    m_recNo = 0;
    m_bof = m_eof = false;
    m_pending.clear();
    m_state = State::Query;
    emit reset();
    emit stateChanged(m_state);
}

QString DataSet::queryCondition(int column) const
{
    return m_qbeValues.value(column).toString();
}

void DataSet::executeQuery()
{
    if (m_state != State::Query)
        throw OracleError::client(QStringLiteral("The data set is not in query-by-example mode"));
    QStringList conditions;
    QList<Variables::Variable> extra;
    for (int c = 0; c < fieldCount(); ++c) {
        const QString text = m_qbeValues.value(c).toString().trimmed();
        if (text.isEmpty())
            continue;
        const Field* f = field(c);
        const QString column = QLatin1Char('"') + QString(f->column().name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        const QString bind = QStringLiteral("QBE_%1").arg(c + 1);
        if (isTextType(f->type())) {
            if (f->type() == FieldType::Long)
                throw OracleError::client(QStringLiteral("Field %1 cannot take a condition").arg(f->fieldName()));
            conditions.append(column + QStringLiteral(" like :") + bind);
            extra.append(Variables::Variable{bind, VariableType::String, text, nullptr, f->column().national});
        } else if (f->type() == FieldType::Integer || f->type() == FieldType::Float || f->type() == FieldType::Number ||
                   f->type() == FieldType::Date) {
            const auto [op, rest] = splitOperator(text);
            const QVariant value = convertForColumn(f->fieldName(), f->type(), rest);
            conditions.append(column + QLatin1Char(' ') + op + QLatin1Char(' ') + columnPlaceholder(bind, c));
            extra.append(columnBind(bind, c, value));
        } else {
            throw OracleError::client(QStringLiteral("Field %1 cannot take a condition").arg(f->fieldName()));
        }
    }
    const QString base = sqlText();
    const QString sql = conditions.isEmpty()
                            ? base
                            : QStringLiteral("select * from (\n%1\n) where %2").arg(base, conditions.join(QStringLiteral(" and ")));
    m_state = State::Browse; // close() below reports the change
    close();
    openWith(sql, extra);
}

void DataSet::cancelQuery()
{
    if (m_state != State::Query)
        return;
    m_state = State::Browse;
    close();
    if (!m_qbeSavedSql.isEmpty())
        openWith(m_qbeSavedSql, m_qbeSavedExtra);
}

} // namespace oracle
