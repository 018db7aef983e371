/*
 * Runs one SQL or PL/SQL statement through the client library, from prepare over bind, execute and
 * describe to fetching rows in arrays into a RowStore. The shared ConnectionCore supplies the
 * function table, the service handle and the error handle that nearly all calls report to, so an
 * error has to be read before the next call. Binds are only collected until execute, which hands
 * their buffer addresses to the client. A query is described as soon as it has run, while its
 * column buffers are defined at the first fetch and reused until the select list changes. A cursor
 * returned by a block becomes a second object of the same class that starts out as executed.
 */
#include "platform/oracle/oci/ocistatement.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/oci/numberform.h"
#include "platform/oracle/oci/returningclause.h"
#include "platform/oracle/rowstore.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace oracle::oci {

namespace {

OracleError notExecuted()
{
    return OracleError::client(QStringLiteral("The statement has not been executed"));
}

// Copied instead of cast, because a char pointer into a column buffer promises no alignment for a
// double.
double doubleValue(const char* value)
{
    double number = 0;
    std::memcpy(&number, value, sizeof number);
    return number;
}

// A BINARY_FLOAT as the double of its shortest text (0.1f gives 0.1), so it shows and goes back unchanged.
double floatValue(const char* value)
{
    float number = 0;
    std::memcpy(&number, value, sizeof number);
    char text[32];
    // to_chars writes no terminator, so its end pointer bounds the text for the way back. A plain
    // widening of 0.1f would give 0.10000000149; the text "0.1" parses to the double 0.1.
    const auto written = std::to_chars(text, text + sizeof text, number).ptr;
    double wide = number;
    std::from_chars(text, written, wide);
    return wide;
}

// A text attribute of a describe; empty when the client has none for the column.
QString textAttribute(const Functions& f, void* param, ub4 attribute, Error* err)
{
    text* value = nullptr;
    ub4 length = 0;
    if (f.attrGet(param, OCI_DTYPE_PARAM, &value, &length, attribute, err) != OCI_SUCCESS || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value), qsizetype(length));
}

}  // namespace

// Prepares the text and lets the client classify it. The UTF-8 copy in m_sql is kept because
// executeError needs the same bytes to turn an error offset into characters.
OciStatement::OciStatement(std::shared_ptr<ConnectionCore> core, const QString& sql, StatementKind kind)
    : m_core(std::move(core)), m_sql(sql.toUtf8()), m_kind(kind)
{
    ConnectionCore& c = *m_core;
    sword status = c.fn().stmtPrepare2(c.svc, &m_stmt, c.err, reinterpret_cast<const text*>(m_sql.constData()),
                                       ub4(m_sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
    ub2 type = 0;
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        status = c.fn().attrGet(m_stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, c.err);
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) {
        // The error is read first, since releasing the statement uses the same error handle. The
        // release is explicit because a constructor that throws gets no destructor call.
        const OracleError error = c.errorOf(status);
        releaseHandles();
        throw error;
    }
    // Registered only once the prepare has succeeded, so the core holds no pointer to an object
    // whose construction failed above.
    c.addStatement(this);
    m_isQuery = type == OCI_STMT_SELECT;
    // The caller's kind can also make this PL/SQL, whatever type the client reports. The flag
    // decides the role that bind gives to each variable.
    m_isPlSql = type == OCI_STMT_BEGIN || type == OCI_STMT_DECLARE || type == OCI_STMT_CALL ||
                kind == StatementKind::PlSqlBlock;
    if (m_isQuery)
        m_kind = StatementKind::Select;
    // Variables of a RETURNING clause receive one value per affected row and need callbacks
    // instead of a fixed buffer, so their names are picked out of the SQL text here, before
    // anything is bound.
    if (type == OCI_STMT_INSERT || type == OCI_STMT_UPDATE || type == OCI_STMT_DELETE || type == OCI_STMT_MERGE)
        m_returning = returningBindNames(sql);
}

// Takes over a cursor the server has already opened. Clearing m_fromPrepare makes execute refuse
// it and makes the release free a plain handle instead of a prepared statement; setting m_executed
// lets describe and fetch start at once.
OciStatement::OciStatement(std::shared_ptr<ConnectionCore> core, Stmt* cursor)
    : m_core(std::move(core)), m_stmt(cursor), m_fromPrepare(false), m_kind(StatementKind::Select),
      m_isQuery(true), m_executed(true)
{
    m_core->addStatement(this);
}

OciStatement::~OciStatement()
{
    m_core->removeStatement(this);
    releaseHandles();
}

// Works from the dependents inwards: fetched objects and types, then cursors nobody took, then the
// statement itself. The handle is null afterwards, so a repeated call does not free it twice and
// ensureAlive reports the statement as unusable.
void OciStatement::releaseHandles() noexcept
{
    clearBuffers();
    for (auto& [name, buffer] : m_binds)
        freeCursor(*buffer);
    if (!m_stmt)
        return;
    const Functions& f = m_core->fn();
    if (m_fromPrepare)
        f.stmtRelease(m_stmt, m_core->err, nullptr, 0, OCI_DEFAULT);
    else
        f.handleFree(m_stmt, OCI_HTYPE_STMT);
    m_stmt = nullptr;
}

// The instances go before the buffers, which hold the only pointers to them. Each type was pinned
// by a lookup in defineColumns and is unpinned once here. With m_buffers empty, the next fetch
// defines the columns again.
void OciStatement::clearBuffers() noexcept
{
    for (auto& buffer : m_buffers)
        buffer->freeObjects(m_core->err);
    m_buffers.clear();
    for (Type* type : m_types)
        m_core->fn().objectUnpin(m_core->environment().env(), m_core->err, type);
    m_types.clear();
}

// Resetting the pointer prevents a second free, and a cursor handed out by takeCursor is skipped
// because it has left a null here.
void OciStatement::freeCursor(BindBuffer& buffer) noexcept
{
    if (buffer.cursor) {
        m_core->fn().handleFree(buffer.cursor, OCI_HTYPE_STMT);
        buffer.cursor = nullptr;
    }
}

void OciStatement::ensureAlive() const
{
    m_core->ensureOpen();
    if (!m_stmt)
        throw OracleError::server(OracleError::NotLoggedOn, QStringLiteral("not logged on"));
}

// Only stores the value; the client learns of it in bindAll. A name in the RETURNING list takes
// that role, and other names are treated as PL/SQL or plain SQL input by the statement's type.
void OciStatement::bind(const QString& name, VariableType type, BindDirection direction, const QVariant& value,
                        CharsetForm form)
{
    const BindRole role = m_returning.contains(name) ? BindRole::Returning
                          : m_isPlSql                ? BindRole::PlSql
                                                     : BindRole::SqlInput;
    // The new buffer is built before the old one is touched, so a value that cannot be converted
    // leaves the earlier bind in place.
    auto replacement = std::make_unique<BindBuffer>(type, direction, value, role, form);
    auto it = m_binds.find(name);
    if (it != m_binds.end()) {
        freeCursor(*it->second);
        it->second = std::move(replacement);
    } else {
        m_binds.emplace(name, std::move(replacement));
    }
}

// Runs before every execution, because a call of bind may have replaced a buffer and the client
// would otherwise still use the old address.
void OciStatement::bindAll()
{
    ConnectionCore& c = *m_core;
    for (auto& [name, buffer] : m_binds) {
        if (buffer->type() == VariableType::Cursor) {
            // Each run gets a fresh handle. One left over from the previous run is freed, while
            // one that takeCursor moved out stays with its new owner.
            freeCursor(*buffer);
            buffer->cursor = static_cast<Stmt*>(c.environment().allocHandle(OCI_HTYPE_STMT));
            *buffer->indicator() = OCI_IND_NOTNULL;
            // Set on the cursor now because the statement later built around it does not go
            // through execute, where a query gets its prefetch.
            ub4 prefetch = maxArrayRows;
            c.check(c.fn().attrSet(buffer->cursor, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, c.err));
        }
        // The placeholder carries its colon and is passed with its length in bytes: the name "id"
        // becomes ":id" with length 3.
        const QByteArray placeholder = ':' + name.toUtf8();
        const text* placeholderText = reinterpret_cast<const text*>(placeholder.constData());
        Bind* handle = nullptr;
        // No address or indicator is given here; the client asks for them during the execution.
        // One callback sends nothing in, the other provides room for each returned row. Both get
        // the raw BindBuffer pointer as context, which stays valid because the map owns the buffer
        // through a unique_ptr.
        if (buffer->role() == BindRole::Returning) {
            c.check(c.fn().bindByName2(m_stmt, &handle, c.err, placeholderText, sb4(placeholder.size()), nullptr,
                                       buffer->capacity(), buffer->externalType(), nullptr, nullptr, nullptr, 0,
                                       nullptr, OCI_DATA_AT_EXEC));
            c.check(c.fn().bindDynamic(handle, c.err, buffer.get(), &BindBuffer::sendNothing, buffer.get(),
                                       &BindBuffer::receiveReturned));
        } else {
            c.check(c.fn().bindByName2(m_stmt, &handle, c.err, placeholderText, sb4(placeholder.size()),
                                       buffer->data(), buffer->capacity(), buffer->externalType(),
                                       buffer->indicator(), buffer->length(), buffer->returnCode(), 0, nullptr,
                                       OCI_DEFAULT));
        }
        // The character set form belongs to the bind handle, so it can be set only after the bind
        // call has produced one.
        if (buffer->form() == CharsetForm::National) {
            ub1 national = SQLCS_NCHAR;
            c.check(c.fn().attrSet(handle, OCI_HTYPE_BIND, &national, 0, OCI_ATTR_CHARSET_FORM, c.err));
        }
    }
}

// Reads the error before asking for the offset, as both go through one error handle. In SELECT 'é'
// FROM x, an error at x has byte offset 17; the two-byte é makes that 16 characters. The offset is
// capped at the text's length and stays 0 when the client gives none.
OracleError OciStatement::executeError(sword status) const
{
    const OracleError error = m_core->errorOf(status);
    ub2 byteOffset = 0;
    m_core->fn().attrGet(m_stmt, OCI_HTYPE_STMT, &byteOffset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, m_core->err);
    // The client counts bytes of the UTF-8 text; the layer counts characters.
    const int characters = int(QString::fromUtf8(m_sql.constData(), std::min<qsizetype>(byteOffset, m_sql.size())).size());
    // A new error is built to add the position, so the mark for a lost connection has to be
    // carried over separately.
    const OracleError located(error.code(), error.text(), characters);
    return error.isConnectionLost() ? located.withConnectionLost() : located;
}

void OciStatement::execute()
{
    ensureAlive();
    ConnectionCore& c = *m_core;
    if (!m_fromPrepare)
        throw OracleError::client(QStringLiteral("A cursor opened by the server is fetched, not executed"));
    // Binding comes first, so a bind that fails leaves the state and results of the previous run
    // untouched.
    bindAll();
    if (m_isQuery) {
        ub4 prefetch = maxArrayRows;
        c.check(c.fn().attrSet(m_stmt, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, c.err));
    }
    // Cleared before the call, so that after a failed run outValue, takeCursor and fetch report a
    // statement not executed instead of giving out old results.
    m_executed = false;
    m_exhausted = false;
    m_rowsProcessed = 0;
    m_warning.reset();
    // Zero iterations run a query without fetching into defines, which do not exist yet on a first
    // run; other statements need exactly one. The default mode does not commit, which is left to
    // the connection.
    const ub4 iterations = m_isQuery ? 0 : 1;
    const sword status = c.call([&] {
        return c.fn().stmtExecute(c.svc, m_stmt, c.err, iterations, 0, nullptr, nullptr, OCI_DEFAULT);
    });
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO)
        throw executeError(status);
    // A success with information (a stored unit created with compilation errors) is a success; its warning
    // is kept for the caller, who looks up what it is about.
    if (status == OCI_SUCCESS_WITH_INFO)
        m_warning = c.environment().errorOf(status, c.err);
    m_executed = true;
    // A query is described on every run, since the table may have changed in between; its row
    // count then grows in fetch. Other statements have their final count right away.
    if (m_isQuery) {
        describeColumns();
    } else {
        ub8 rows = 0;
        c.check(c.fn().attrGet(m_stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_UB8_ROW_COUNT, c.err));
        m_rowsProcessed = qint64(rows);
    }
}

// An unknown name or a pure input variable is refused before the execution state is looked at.
// Values of IN OUT variables are readable too.
QVariant OciStatement::outValue(const QString& name) const
{
    const auto it = m_binds.find(name);
    if (it == m_binds.end() || it->second->direction() == BindDirection::In)
        throw OracleError::client(QStringLiteral("%1 is not an OUT variable of the statement").arg(name));
    if (!m_executed)
        throw notExecuted();
    return it->second->value();
}

// Returns null for a cursor that is null, closed or already taken, and raises only for a name that
// is no cursor variable or a statement not executed.
std::unique_ptr<DriverStatement> OciStatement::takeCursor(const QString& name)
{
    const auto it = m_binds.find(name);
    if (it == m_binds.end() || it->second->type() != VariableType::Cursor)
        throw OracleError::client(QStringLiteral("%1 is not a cursor variable of the statement").arg(name));
    if (!m_executed)
        throw notExecuted();
    BindBuffer& buffer = *it->second;
    if (!buffer.cursor || *buffer.indicator() == OCI_IND_NULL)
        return nullptr;
    // A cursor the block left closed has no select list.
    ub4 columns = 0;
    if (m_core->fn().attrGet(buffer.cursor, OCI_HTYPE_STMT, &columns, nullptr, OCI_ATTR_PARAM_COUNT, m_core->err) !=
            OCI_SUCCESS ||
        columns == 0)
        return nullptr;
    // Ownership moves out here. With the buffer's pointer cleared, neither the next execution nor
    // the release of this statement frees the cursor under its new owner.
    Stmt* cursor = buffer.cursor;
    buffer.cursor = nullptr;
    return std::make_unique<OciStatement>(m_core, cursor);
}

// A statement that is no query has an empty list, even before it has run. The columns are read
// from the client at most once per execution.
QList<ColumnInfo> OciStatement::describe()
{
    if (!m_isQuery)
        return {};
    if (!m_executed)
        throw notExecuted();
    ensureAlive();
    if (!m_described)
        describeColumns();
    return m_columns;
}

// Reads the select list by position, counted from 1, into local lists and stores them only at the
// end. An error halfway therefore leaves the earlier description whole.
void OciStatement::describeColumns()
{
    ConnectionCore& c = *m_core;
    const Functions& f = c.fn();
    ub4 count = 0;
    c.check(f.attrGet(m_stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, c.err));
    QList<ColumnInfo> columns;
    std::vector<ub1> forms;
    std::vector<ColumnShape> shapes;
    std::vector<std::pair<QByteArray, QByteArray>> typeNames;
    for (ub4 position = 1; position <= count; ++position) {
        void* param = nullptr;
        c.check(f.paramGet(m_stmt, OCI_HTYPE_STMT, c.err, &param, position));
        text* name = nullptr;
        ub4 nameLength = 0;
        ub2 type = 0;
        ub2 dataSize = 0;
        ub2 charSize = 0;
        sb2 precision = 0;
        sb1 scale = 0;
        ub1 nullable = 1;
        ub1 form = SQLCS_IMPLICIT;
        sword status = f.attrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, c.err);
        // Name, type and size are indispensable. The first failure skips the remaining reads and
        // is raised below, after the descriptor has been freed.
        for (auto [value, attribute] :
             {std::pair<void*, ub4>{&type, OCI_ATTR_DATA_TYPE}, {&dataSize, OCI_ATTR_DATA_SIZE}}) {
            if (status == OCI_SUCCESS)
                status = f.attrGet(param, OCI_DTYPE_PARAM, value, nullptr, attribute, c.err);
        }
        // The rest only refines the column; a type that lacks one of them keeps the default.
        if (status == OCI_SUCCESS) {
            for (auto [value, attribute] :
                 {std::pair<void*, ub4>{&charSize, OCI_ATTR_CHAR_SIZE}, {&precision, OCI_ATTR_PRECISION},
                  {&scale, OCI_ATTR_SCALE}, {&nullable, OCI_ATTR_IS_NULL}, {&form, OCI_ATTR_CHARSET_FORM}})
                f.attrGet(param, OCI_DTYPE_PARAM, value, nullptr, attribute, c.err);
        }
        // Copied while the descriptor is alive.
        const QString columnName = QString::fromUtf8(reinterpret_cast<const char*>(name), qsizetype(nameLength));
        DescribedColumn described{type, dataSize, charSize, precision, scale, {}, {}};
        // defineColumns looks up the type of an object or collection by these two names, so they
        // are taken while the descriptor exists.
        if (status == OCI_SUCCESS && (type == SQLT_NTY || type == SQLT_NCO || type == SQLT_REF)) {
            described.typeName = textAttribute(f, param, OCI_ATTR_TYPE_NAME, c.err);
            described.schemaName = textAttribute(f, param, OCI_ATTR_SCHEMA_NAME, c.err);
        }
        // Freed before the status is checked, or a failing column would leave its descriptor
        // behind.
        f.descriptorFree(param, OCI_DTYPE_PARAM);
        c.check(status);

        const ColumnShape shape = shapeOf(described);
        ColumnInfo info;
        info.name = columnName;
        info.type = shape.type;
        // Text is sized in characters where the client knows them: a VARCHAR2(10 CHAR) in a UTF-8
        // database reports 40 bytes but gets size 10. Without a character size the byte size
        // stands.
        info.size = shape.type == FieldType::String && charSize > 0 ? charSize : dataSize;
        info.precision = precision;
        info.scale = scale;
        info.nullable = nullable != 0;
        info.national = form == SQLCS_NCHAR;
        info.readOnly = shape.readOnly;
        // A plain DATE and a TIMESTAMP can share one field type, so the use of a descriptor tells
        // them apart. Types with a time zone count as timestamps whatever field type they were
        // given.
        info.timestamp = (shape.type == FieldType::Date && shape.descriptorType != 0) || type == SQLT_TIMESTAMP_TZ ||
                         type == SQLT_TIMESTAMP_TZ_CODE;
        columns << info;
        forms.push_back(form);
        shapes.push_back(shape);
        typeNames.push_back({described.schemaName.toUtf8(), described.typeName.toUtf8()});
    }
    // An unchanged select list keeps its buffers, so running the query again needs no new defines.
    // Type names are compared separately because none of the fields filled above holds them.
    if (columns != m_columns || typeNames != m_typeNames)
        clearBuffers();
    m_typeNames = typeNames;
    m_columns = columns;
    m_charsetForms = forms;
    m_shapes = shapes;
    m_described = true;
}

void OciStatement::defineColumns()
{
    ConnectionCore& c = *m_core;
    // The array size is arrayBytes divided by the bytes of one row, held between 1 and
    // maxArrayRows. A row wider than arrayBytes thus still fetches singly, and the inner maximum
    // avoids a division by zero.
    sb8 rowBytes = 0;
    bool hasLong = false;
    for (const ColumnShape& shape : m_shapes) {
        rowBytes += shape.elementSize;
        hasLong = hasLong || shape.type == FieldType::Long || shape.type == FieldType::LongRaw;
    }
    // A LONG needs its whole buffer per row, so such selects fetch a row at a time.
    m_arrayRows = hasLong ? 1 : int(std::clamp<sb8>(arrayBytes / std::max<sb8>(rowBytes, 1), 1, maxArrayRows));
    // Dropped before the new set is built and replaced only when all columns are defined. A
    // failure in between leaves m_buffers empty, so the next fetch starts over.
    clearBuffers();
    std::vector<std::unique_ptr<ColumnBuffer>> buffers;
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        auto buffer = std::make_unique<ColumnBuffer>(c.environment(), m_shapes[i], m_charsetForms[i], m_arrayRows);
        Define* handle = nullptr;
        // The client keeps these addresses and writes to them at every fetch. Moving the
        // unique_ptr afterwards does not move the buffer it owns.
        c.check(c.fn().defineByPos2(m_stmt, &handle, c.err, ub4(i + 1), buffer->values(), buffer->valueSize(),
                                    m_shapes[i].externalType, buffer->indicators(), buffer->lengths(),
                                    buffer->returnCodes(), OCI_DEFAULT));
        if (m_shapes[i].externalType == SQLT_NTY) {
            // An object or collection is defined with its type, which the client looks up by name.
            const auto& [schema, name] = m_typeNames[i];
            Type* type = nullptr;
            c.check(c.call([&] {
                return c.fn().typeByName(c.environment().env(), c.err, c.svc,
                                         reinterpret_cast<const text*>(schema.constData()), ub4(schema.size()),
                                         reinterpret_cast<const text*>(name.constData()), ub4(name.size()), nullptr,
                                         0, OCI_DURATION_SESSION, OCI_TYPEGET_HEADER, &type);
            }));
            // Recorded before defineObject can fail, so that clearBuffers unpins the type in
            // either case.
            m_types.push_back(type);
            c.check(c.fn().defineObject(handle, c.err, type, buffer->objects(), nullptr, buffer->objectIndicators(),
                                        nullptr));
        } else if (m_shapes[i].externalType == SQLT_REF) {
            // A REF needs no type; its nullness is in the define's own indicators.
            c.check(c.fn().defineObject(handle, c.err, nullptr, buffer->objects(), nullptr, nullptr, nullptr));
        }
        // National text arrives in the national form, or the database character set would replace what it
        // lacks with "?".
        if (m_charsetForms[i] == SQLCS_NCHAR) {
            ub1 national = SQLCS_NCHAR;
            c.check(c.fn().attrSet(handle, OCI_HTYPE_DEFINE, &national, 0, OCI_ATTR_CHARSET_FORM, c.err));
        }
        buffers.push_back(std::move(buffer));
    }
    m_buffers = std::move(buffers);
}

// Appends at most maxRows rows and returns how many; fewer means the result is exhausted. A cursor
// taken from a block gets its description here if nobody asked for it before.
int OciStatement::fetch(RowStore& into, int maxRows)
{
    if (!m_isQuery)
        throw OracleError::client(QStringLiteral("The statement is not a query"));
    if (!m_executed)
        throw notExecuted();
    ensureAlive();
    if (!m_described)
        describeColumns();
    if (m_buffers.empty() && !m_columns.isEmpty())
        defineColumns();
    ConnectionCore& c = *m_core;
    int appended = 0;
    while (appended < maxRows && !m_exhausted) {
        // Limited by both the buffers and the caller: with arrays of 100 rows and maxRows 250, the
        // rounds ask for 100, 100 and 50.
        const ub4 wanted = ub4(std::min(m_arrayRows, maxRows - appended));
        const sword status = c.call([&] {
            return c.fn().stmtFetch2(m_stmt, c.err, wanted, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        });
        // OCI_NO_DATA can still bring rows: asking for 100 when 30 are left gives this status and
        // 30 rows. The count is therefore read in both cases, and the flag stops another fetch
        // past the end.
        if (status == OCI_NO_DATA)
            m_exhausted = true;
        else
            c.check(status);
        ub4 fetched = 0;
        c.check(c.fn().attrGet(m_stmt, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, c.err));
        // Objects fetched in this round are freed on success and on error alike, because the next
        // round overwrites the pointers to them. Rows appended before an error stay in the store
        // and in m_rowsProcessed.
        try {
            for (ub4 row = 0; row < fetched; ++row) {
                appendRow(into, int(row));
                ++appended;
                ++m_rowsProcessed;
            }
        } catch (const OracleError&) {
            freeObjects();
            throw;
        }
        freeObjects();
    }
    return appended;
}

// Unlike clearBuffers, this frees just the fetched instances and keeps the buffers and pinned
// types for the next round.
void OciStatement::freeObjects() noexcept
{
    for (auto& buffer : m_buffers)
        buffer->freeObjects(m_core->err);
}

// Works in two passes over the columns: the first reads what needs further client calls and checks
// for truncation, the second appends one cell per column in select-list order.
void OciStatement::appendRow(RowStore& into, int row)
{
    // Everything that can fail comes before the first cell is appended, so the store never holds half a row.
    std::vector<QVariant> described(m_buffers.size());
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        const ColumnBuffer& column = *m_buffers[i];
        // A null has nothing to read, and a placeholder shows a fixed text whatever was fetched,
        // so neither is read or checked for truncation.
        if (column.isNull(row) || column.isPlaceholder())
            continue;
        if (column.isLob())
            described[i] = readLob(column, row);
        else if (column.usesDescriptors())
            described[i] = readTimestamp(column, row);
        else if (column.isTruncated(row))
            throw OracleError::server(1406, QStringLiteral("fetched column value was truncated"));
    }
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        const ColumnBuffer& column = *m_buffers[i];
        if (column.isNull(row)) {
            into.appendNull();
            continue;
        }
        if (column.isPlaceholder()) {
            into.appendText(column.shape().placeholder);
            continue;
        }
        // Already read in the first pass; the buffer holds only a descriptor, not bytes that the
        // code below could convert.
        if (column.usesDescriptors()) {
            into.appendValue(described[i]);
            continue;
        }
        const char* value = column.value(row);
        // Tested ahead of the field type, as the external type alone marks a boolean. The client's
        // boolean is an int, so a whole int is copied, not one byte.
        if (column.shape().externalType == SQLT_BOL) {
            boolean flag = 0;
            std::memcpy(&flag, value, sizeof flag);
            into.appendText(flag ? u"TRUE" : u"FALSE");
            continue;
        }
        switch (column.shape().type) {
        case FieldType::Integer: {
            sb8 number = 0;
            std::memcpy(&number, value, sizeof number);
            into.appendInteger(number);
            break;
        }
        case FieldType::Float:
            // The element size tells the two apart: four bytes are a BINARY_FLOAT, anything else
            // is read as a double.
            into.appendFloat(column.valueSize() == sb8(sizeof(float)) ? floatValue(value) : doubleValue(value));
            break;
        case FieldType::Number: {
            const auto* form = reinterpret_cast<const ub1*>(value);
            sb8 mantissa = 0;
            int exponent = 0;
            // Numbers that fit a 64-bit mantissa and an exponent take the short way; the general
            // decoder handles the rest. When that one has no value either, the cell shows infinity
            // as "~" or "-~".
            if (decodeShortNumber(form, mantissa, exponent)) {
                into.appendNumber(mantissa, exponent);
                break;
            }
            bool negativeInfinity = false;
            if (const auto number = decodeNumber(form, &negativeInfinity))
                into.appendNumber(*number);
            else
                into.appendText(negativeInfinity ? u"-~" : u"~");
            break;
        }
        case FieldType::Date: {
            // Only dates fetched as the plain structure get here, since those behind a descriptor
            // were appended above.
            Date date{};
            std::memcpy(&date, value, sizeof date);
            into.appendDateParts(date.year, date.month, date.day, date.hour, date.minute, date.second);
            break;
        }
        case FieldType::Raw:
        case FieldType::LongRaw:
            into.appendBytes(QByteArrayView(value, qsizetype(column.length(row))));
            break;
        // A Clob or Blob column arrives here only if its shape uses no descriptor; its bytes then
        // lie in the buffer and are taken as UTF-8 like other text.
        case FieldType::Clob:
        case FieldType::Blob:
        case FieldType::String:
        case FieldType::RowId:
        case FieldType::Long:
            into.appendUtf8(QByteArrayView(value, qsizetype(column.length(row))));
            break;
        }
    }
}

QVariant OciStatement::readLob(const ColumnBuffer& column, int row)
{
    ConnectionCore& c = *m_core;
    const Functions& f = c.fn();
    LobLocator* locator = column.locator(row);
    // A temporary LOB the server made for this value (TO_CLOB, DBMS_METADATA.GET_DDL) lives until the end of
    // the session unless freed: it is freed once read, also when the read fails.
    boolean temporary = 0;
    // Asked before reading, so that the answer is at hand if the read throws.
    c.check(f.lobIsTemporary(c.environment().env(), c.err, locator, &temporary));
    QVariant value;
    try {
        value = readLobContent(column, locator);
    } catch (const OracleError&) {
        // The result of this free is ignored so that the read error reaches the caller; after a
        // successful read, a failing free is raised.
        if (temporary)
            c.call([&] { return f.lobFreeTemporary(c.svc, c.err, locator); });
        throw;
    }
    if (temporary)
        c.check(c.call([&] { return f.lobFreeTemporary(c.svc, c.err, locator); }));
    return value;
}

QVariant OciStatement::readLobContent(const ColumnBuffer& column, LobLocator* locator)
{
    ConnectionCore& c = *m_core;
    const Functions& f = c.fn();
    const bool isClob = column.shape().type == FieldType::Clob;
    ub8 length = 0;
    c.check(c.call([&] { return f.lobGetLength2(c.svc, c.err, locator, &length); }));
    // An empty LOB needs no read. A NULL one does not get this far, as appendRow skips it.
    if (length == 0)
        return isClob ? QVariant(QString(QLatin1String(""))) : QVariant(QByteArray(""));
    // A CLOB's length counts UTF-16 code units; each takes at most three bytes of UTF-8 (a pair four).
    const ub8 capacity = isClob ? length * 3 + 1 : length;
    // A CLOB of 1000 units gets 3001 bytes. A surrogate pair is two units, so its four bytes fit
    // in the six reserved. The memory can stay uninitialized because the unread rest is cut off
    // below.
    QByteArray buffer(qsizetype(capacity), Qt::Uninitialized);
    // For a CLOB the byte amount must be zero, or the client would count the request in bytes
    // instead of characters. After the call, bytes holds what was written.
    ub8 bytes = isClob ? 0 : length;
    ub8 characters = isClob ? length : 0;
    // LOB offsets start at 1. Text is requested as UTF-8 to match the decoding below, and the
    // column's form separates national from ordinary CLOBs.
    const sword status = c.call([&] {
        return f.lobRead2(c.svc, c.err, locator, &bytes, &characters, 1, buffer.data(), capacity, OCI_ONE_PIECE,
                          nullptr, nullptr, isClob ? CHARSET_AL32UTF8 : ub2(0), column.charsetForm());
    });
    // This status means the buffer was full before the LOB ended; the part received is kept.
    if (status != OCI_NEED_DATA)
        c.check(status);
    buffer.truncate(qsizetype(std::min(bytes, capacity)));
    if (isClob)
        return QString::fromUtf8(buffer);
    return buffer;
}

// Takes over the date and time fields as the descriptor gives them, without reading a zone offset.
// Fractions are cut to milliseconds: 123456789 nanoseconds become 123.
QVariant OciStatement::readTimestamp(const ColumnBuffer& column, int row)
{
    ConnectionCore& c = *m_core;
    const Functions& f = c.fn();
    DateTime* value = column.dateTime(row);
    sb2 year = 0;
    ub1 month = 0;
    ub1 day = 0;
    ub1 hour = 0;
    ub1 minute = 0;
    ub1 second = 0;
    ub4 nanoseconds = 0;
    void* env = c.environment().env();
    c.check(f.dateTimeGetDate(env, c.err, value, &year, &month, &day));
    c.check(f.dateTimeGetTime(env, c.err, value, &hour, &minute, &second, &nanoseconds));
    return serverDateTime(serverDate(year, month, day), QTime(hour, minute, second, int(nanoseconds / 1000000)));
}

// Belongs to the latest execution only, since execute clears it before each run.
std::optional<OracleError> OciStatement::warning() const
{
    return m_warning;
}

// For a query this is the number of rows fetched so far, for other statements the server's count
// of affected rows; it is 0 after a failed execution.
qint64 OciStatement::rowsProcessed() const
{
    return m_rowsProcessed;
}

}  // namespace oracle::oci
