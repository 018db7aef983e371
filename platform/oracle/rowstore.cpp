/*
 * Holds the rows of a result in compact memory and gives them back as typed values. Every value is
 * one fixed-size cell, laid out row after row in chunks, so a row is nothing more than a run of
 * m_columnCount cells and values must be appended in column order. Integers, floats, dates and
 * short numbers sit in the cell itself; text, bytes and long numbers sit in two chunked side
 * stores, and the cell keeps an offset and a length. Offsets name a chunk and a position rather
 * than an address, so chunks can be resized or handed to another store while cells stay valid.
 * Readers go by the kind of the cell, not by the declared column type.
 */
#include "platform/oracle/rowstore.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/oracleerror.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <new>

namespace oracle {

namespace {

constexpr qint64 msecsPerDay = 86400000;
constexpr std::size_t firstChunkSize = 256; // units: a small result takes little room

// Resizes a chunk allocated with malloc; the room beyond the old size is left uninitialised.
template<typename T, typename Deleter>
void resizeChunk(std::unique_ptr<T[], Deleter>& chunk, std::size_t size)
{
    // Size 0 is handled apart because realloc with size 0 has no portable meaning.
    if (size == 0) {
        chunk.reset();
        return;
    }
    // An empty chunk passes null here, which makes realloc act as malloc. The contents move
    // bytewise, so T must be trivially copyable. On failure the old block is untouched and still
    // owned by the chunk.
    void* resized = std::realloc(chunk.get(), size * sizeof(T));
    if (!resized)
        throw std::bad_alloc();
    (void)chunk.release();
    // realloc has already dealt with the old block, so ownership is released first; a plain reset
    // would free it a second time.
    chunk.reset(static_cast<T*>(resized));
}

Decimal numberOf(const QString& column, const QVariant& value)
{
    if (const auto d = detail::toDecimal(value))
        return *d;
    throw OracleError::client(QStringLiteral("Field %1: \"%2\" is not a valid number").arg(column, value.toString()));
}

// The number of decimal digits of a value above 0.
int decimalDigits(quint64 value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// Milliseconds counted from Julian day 0, taken from the date and time as given, with no time zone
// kept. 1970-01-01 06:00 is day 2440588, so 2440588 * 86400000 + 21600000 = 210866824800000. An
// invalid time counts as midnight.
qint64 encodeDate(const QDate& date, const QTime& time)
{
    return date.toJulianDay() * msecsPerDay + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

} // namespace

RowStore::RowStore(const QList<ColumnInfo>& columns)
{
    reset(columns);
}

void RowStore::reset(const QList<ColumnInfo>& columns)
{
    // Cells carry no column number, so rows stored under another column count would be misread; a
    // new column list therefore drops all rows.
    m_columns = columns;
    m_columnCount = std::size_t(columns.size());
    clearRows();
}

template<typename T>
qint64 RowStore::ValueChunks<T>::append(const T* data, std::size_t length)
{
    std::size_t written = 0;
    return appendFilled(
        length,
        [data, length](T* target) {
            std::copy(data, data + length, target);
            return length;
        },
        written);
}

// Reserves room for maxLength units, lets fill write straight into it and keeps only what fill
// reports as written. The returned offset has the chunk index in its upper 32 bits and the
// position within the chunk in the lower 32. A result of 0 is also what an empty value gets, so
// only the length tells the two apart.
template<typename T>
template<typename Fill>
qint64 RowStore::ValueChunks<T>::appendFilled(std::size_t maxLength, Fill fill, std::size_t& written)
{
    written = 0;
    if (maxLength == 0)
        return 0; // an empty value takes no room; readers look at the length first
    // The open chunk grows by doubling up to m_chunkSize, as long as the value still fits in it.
    // With 250 of 256 units used and 20 more wanted, 270 is needed and the chunk goes to 512 if
    // m_chunkSize allows. The block may move, which invalidates pointers and views into it but no
    // offsets.
    if (m_open != none && m_openUsed + maxLength > m_chunks[m_open].capacity && m_openUsed + maxLength <= m_chunkSize)
        resizeOpen(std::max(std::min(m_chunks[m_open].capacity * 2, m_chunkSize), m_openUsed + maxLength));
    if (m_open == none || m_openUsed + maxLength > m_chunks[m_open].capacity) {
        // Putting a large value into a fresh shared chunk would abandon the rest of the open one.
        // Smaller values do that too, but they waste less than a sixteenth of a chunk.
        if (maxLength > m_chunkSize / 16) { // its own chunk, which leaves the open one open
            Chunk own;
            own.data.reset(static_cast<T*>(std::malloc(maxLength * sizeof(T))));
            if (!own.data)
                throw std::bad_alloc();
            written = fill(own.data.get());
            if (written == 0)
                return 0;
            if (written < maxLength)
                resizeChunk(own.data, written);
            // The chunk is exactly full and m_open is not changed, so later small values keep
            // filling the earlier open chunk.
            own.capacity = written;
            m_chunks.push_back(std::move(own));
            m_held += written;
            return qint64(quint64(m_chunks.size() - 1) << 32);
        }
        // Only a store without an open chunk starts small; once one has filled up, the next is
        // allocated at full size.
        const bool first = m_open == none;
        m_chunks.emplace_back();
        m_open = m_chunks.size() - 1;
        m_openUsed = 0;
        resizeOpen(first ? std::max(firstChunkSize, maxLength) : m_chunkSize);
    }
    written = fill(m_chunks[m_open].data.get() + m_openUsed);
    if (written == 0)
        return 0;
    const qint64 offset = qint64((quint64(m_open) << 32) | quint64(m_openUsed));
    m_openUsed += written;
    return offset;
}

template<typename T>
void RowStore::ValueChunks<T>::resizeOpen(std::size_t capacity)
{
    // m_held is the total capacity of the chunks, unused room included, so it must follow each
    // change of size.
    Chunk& open = m_chunks[m_open];
    resizeChunk(open.data, capacity);
    m_held = m_held - open.capacity + capacity;
    open.capacity = capacity;
}

template<typename T>
void RowStore::ValueChunks<T>::clear()
{
    m_chunks.clear();
    m_open = none;
    m_openUsed = 0;
    m_held = 0;
}

// Moves the chunks of other behind the ones here and returns how many were here before. The caller
// must add that number to the chunk index of each offset that came from other. The open chunk
// keeps its index and goes on being filled.
template<typename T>
std::size_t RowStore::ValueChunks<T>::takeChunksOf(ValueChunks& other)
{
    const std::size_t shift = m_chunks.size();
    m_chunks.reserve(m_chunks.size() + other.m_chunks.size());
    for (Chunk& chunk : other.m_chunks)
        m_chunks.push_back(std::move(chunk));
    m_held += other.m_held;
    other.clear();
    return shift;
}

template<typename T>
void RowStore::ValueChunks<T>::squeeze()
{
    // The chunk stays open at its used size, so a later append can still grow it.
    if (m_open != none)
        resizeOpen(m_openUsed);
}

void RowStore::clearRows()
{
    m_cellChunks.clear();
    m_cellCount = 0;
    m_cellRoom = 0;
    m_text.clear();
    m_bytes.clear();
}

void RowStore::squeeze()
{
    if (!m_cellChunks.empty()) {
        // Only the last cell chunk can have spare room, as the ones before it are full-size.
        const std::size_t used = m_cellCount - lastCellChunkStart();
        if (used == 0) {
            m_cellChunks.pop_back();
            m_cellRoom = m_cellCount;
        } else {
            resizeLastCellChunk(used);
        }
    }
    m_text.squeeze();
    m_bytes.squeeze();
}

void RowStore::reserveRows(int rows)
{
    // Makes room in the last chunk only, up to its full size; further chunks are added as cells
    // arrive. It never shrinks, because the cells wanted exceed the present room at this point.
    const std::size_t cells = std::size_t(rows) * m_columnCount;
    if (cells <= m_cellRoom)
        return;
    if (m_cellChunks.empty())
        m_cellChunks.emplace_back();
    const std::size_t start = lastCellChunkStart();
    resizeLastCellChunk(std::min(cells - start, cellChunkSize));
}

void RowStore::growCells()
{
    // A cell is found by splitting its index into chunk and position, so every chunk but the last
    // must have cellChunkSize cells. The last one is therefore brought to full size before another
    // is added.
    if (!m_cellChunks.empty() && m_cellRoom - lastCellChunkStart() < cellChunkSize) {
        const std::size_t capacity = m_cellRoom - lastCellChunkStart();
        // The only chunk doubles; a last chunk squeezed earlier takes its full size at once.
        resizeLastCellChunk(m_cellChunks.size() == 1 ? std::min(std::max(capacity * 2, firstChunkSize), cellChunkSize)
                                                     : cellChunkSize);
        return;
    }
    const bool first = m_cellChunks.empty();
    m_cellChunks.emplace_back();
    resizeLastCellChunk(first ? firstChunkSize : cellChunkSize);
}

void RowStore::resizeLastCellChunk(std::size_t capacity)
{
    resizeChunk(m_cellChunks.back(), capacity);
    m_cellRoom = lastCellChunkStart() + capacity;
}

void RowStore::moveCellsTowardEnd(std::size_t from, std::size_t to, std::size_t count)
{
    // From the back, in runs that stay within one chunk on both sides.
    while (count > 0) {
        // Source and target overlap when a row is inserted, so going from the back reads each cell
        // before it is overwritten. If chunks had 8 cells, moving 4 cells from 6 to 9 would first
        // take cells 8 and 9 to 11 and 12, since the source run ends at a chunk start, and then 6
        // and 7 to 9 and 10.
        const std::size_t sourceLast = from + count - 1;
        const std::size_t targetLast = to + count - 1;
        const std::size_t run = std::min({count, (sourceLast & cellChunkMask) + 1, (targetLast & cellChunkMask) + 1});
        std::copy_backward(cellAt(sourceLast + 1 - run), cellAt(sourceLast) + 1, cellAt(targetLast) + 1);
        count -= run;
    }
}

void RowStore::moveCellsTowardStart(std::size_t from, std::size_t to, std::size_t count)
{
    // The mirror case: the target lies before the source, so copying from the front never
    // overwrites a cell still to be read. Each run stops at the nearer chunk end of the two sides.
    for (std::size_t done = 0; done < count;) {
        const std::size_t source = from + done;
        const std::size_t target = to + done;
        const std::size_t run = std::min({count - done, cellChunkSize - (source & cellChunkMask),
                                          cellChunkSize - (target & cellChunkMask)});
        std::copy(cellAt(source), cellAt(source) + run, cellAt(target));
        done += run;
    }
}

void RowStore::appendNull()
{
    Cell c{};
    c.kind = CellKind::Null;
    push(c);
}

void RowStore::appendInteger(qint64 value)
{
    Cell c{};
    c.integer = value;
    c.kind = CellKind::Integer;
    push(c);
}

void RowStore::appendFloat(double value)
{
    Cell c{};
    c.real = value;
    c.kind = CellKind::Float;
    push(c);
}

void RowStore::appendDate(const QDateTime& value)
{
    // An invalid date has no encoding and is stored as a null, which keeps the row's column order
    // intact.
    if (!value.isValid()) {
        appendNull();
        return;
    }
    Cell c{};
    c.msecs = encodeDate(value.date(), value.time());
    c.kind = CellKind::Date;
    push(c);
}

void RowStore::appendDateParts(int year, int month, int day, int hour, int minute, int second, int msec)
{
    Cell c{};
    // The time parts are added without a range check. 13:05:30 gives (13 * 60 + 5) * 60 + 30 =
    // 47130 seconds, so 47130000 ms on top of the day.
    c.msecs = serverDate(year, month, day).toJulianDay() * msecsPerDay
              + ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec;
    c.kind = CellKind::Date;
    push(c);
}

void RowStore::appendText(QStringView value)
{
    // An empty text is a Text cell of length 0 and stays distinct from a Null cell.
    Cell c{};
    c.offset = m_text.append(value.utf16(), std::size_t(value.size()));
    c.length = quint32(value.size());
    c.kind = CellKind::Text;
    push(c);
}

void RowStore::appendUtf8(QByteArrayView value)
{
    // A UTF-8 sequence of n bytes never decodes to more than n UTF-16 units.
    std::size_t written = 0;
    Cell c{};
    // Decodes directly into the text store without a temporary string. Room is reserved for one
    // unit per byte, and the length comes from what was really written: a two-byte character takes
    // one unit, and the spare one is used by the next value.
    c.offset = m_text.appendFilled(
        std::size_t(value.size()),
        [value](char16_t* target) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QChar* const start = reinterpret_cast<QChar*>(target);
            return std::size_t(decoder.appendToBuffer(start, value) - start);
        },
        written);
    c.length = quint32(written);
    c.kind = CellKind::Text;
    push(c);
}

void RowStore::appendBytes(QByteArrayView value)
{
    Cell c{};
    c.offset = m_bytes.append(value.data(), std::size_t(value.size()));
    c.length = quint32(value.size());
    c.kind = CellKind::Bytes;
    push(c);
}

// Turns a variant into a cell without adding it to the rows, though text, bytes and long numbers
// are already written to their store. appendValue pushes the result, while setValue puts it over
// an existing cell.
RowStore::Cell RowStore::makeCell(const QVariant& value, std::size_t column)
{
    Cell c{};
    c.kind = CellKind::Null;
    if (!value.isValid() || value.isNull())
        return c;
    // A Number column converts any value to a decimal, whatever the variant holds, and raises an
    // error naming the column if that fails. In other columns the variant's own type decides the
    // kind, so a string in a date column is stored as Text.
    if (column < m_columnCount && m_columns[qsizetype(column)].type == FieldType::Number)
        return numberCell(numberOf(m_columns[qsizetype(column)].name, value));
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        c.integer = value.toLongLong();
        c.kind = CellKind::Integer;
        return c;
    case QMetaType::Double:
    case QMetaType::Float:
        c.real = value.toDouble();
        c.kind = CellKind::Float;
        return c;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        c.msecs = encodeDate(dt.date(), dt.time());
        c.kind = CellKind::Date;
        return c;
    }
    case QMetaType::QDate:
        c.msecs = encodeDate(value.toDate(), QTime(0, 0));
        c.kind = CellKind::Date;
        return c;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        c.offset = m_bytes.append(bytes.constData(), std::size_t(bytes.size()));
        c.length = quint32(bytes.size());
        c.kind = CellKind::Bytes;
        return c;
    }
    default: {
        const QString text = value.toString();
        c.offset = m_text.append(QStringView(text).utf16(), std::size_t(text.size()));
        c.length = quint32(text.size());
        c.kind = CellKind::Text;
        return c;
    }
    }
}

void RowStore::appendNumber(const Decimal& value)
{
    push(numberCell(value));
}

void RowStore::appendNumber(qint64 mantissa, int exponent)
{
    Cell c{};
    c.kind = CellKind::Number;
    // Trailing zeros move into the exponent, so 1200 with exponent -2 is stored as 12 with
    // exponent 0. Zero must skip this, since its remainder is 0 forever; it keeps mantissa and
    // exponent 0.
    if (mantissa != 0) {
        while (mantissa % 10 == 0) {
            mantissa /= 10;
            ++exponent;
        }
        // A mantissa has at most 19 digits: only an exponent near the limits needs them counted.
        if (exponent < Decimal::minExponent - 1 || exponent > Decimal::maxExponent - 19) {
            const int digits = decimalDigits(mantissa < 0 ? quint64(0) - quint64(mantissa) : quint64(mantissa));
            // The limits apply to the exponent of the form 0.ddd * 10^n, which is the stored
            // exponent plus the number of digits. The error is raised before the push, so no cell
            // is added.
            if (exponent + digits < Decimal::minExponent || exponent + digits > Decimal::maxExponent)
                throw OracleError::client(
                    QStringLiteral("%1E%2 is beyond the range of a NUMBER").arg(mantissa).arg(exponent));
        }
        c.integer = mantissa;
        c.exponent = qint16(exponent);
    }
    push(c);
}

// Chooses between two forms, told apart later by the length. Up to 18 digits always fit a qint64,
// so they become an integer with a power of ten and length 0: 1234.5 has digits 12345 and exponent
// 4, stored as 12345 with exponent 4 - 5 = -1. Longer numbers go to the byte store as digit pairs
// with a length above 0.
RowStore::Cell RowStore::numberCell(const Decimal& value)
{
    constexpr int shortDigits = 18;
    Cell c{};
    c.kind = CellKind::Number;
    const std::string_view digits = value.digits();
    if (digits.size() <= std::size_t(shortDigits)) {
        qint64 mantissa = 0;
        for (char digit : digits)
            mantissa = mantissa * 10 + (digit - '0');
        c.integer = value.isNegative() ? -mantissa : mantissa;
        c.exponent = qint16(value.exponent() - int(digits.size()));
        return c;
    }
    // Two digits a byte, from an even exponent on (a leading zero digit when it is odd).
    char pairs[Decimal::maxDigits / 2 + 1];
    int count = 0;
    int exponent = value.exponent();
    std::size_t i = 0;
    // The leading zero digit is paid for by raising the exponent. Shown on a short number, 123.45
    // has digits 12345 and exponent 3; it becomes the pairs 01 23 45 with exponent 4, and 0.012345
    // * 10^4 is the same value.
    if (exponent % 2 != 0) {
        pairs[count++] = char(digits[i++] - '0');
        ++exponent;
    }
    // A last digit without a partner is padded with a zero on its right, which leaves the value as
    // it is.
    for (; i < digits.size(); i += 2)
        pairs[count++] = char((digits[i] - '0') * 10 + (i + 1 < digits.size() ? digits[i + 1] - '0' : 0));
    c.offset = m_bytes.append(pairs, std::size_t(count));
    c.length = quint32(count);
    c.negative = value.isNegative() ? 1 : 0;
    c.exponent = qint16(exponent);
    return c;
}

// Appends all rows of other and leaves it empty. It must be a different store with the same number
// of columns; the count is checked before anything changes, the column types are not compared.
void RowStore::takeRowsOf(RowStore& other)
{
    if (other.m_columnCount != m_columnCount)
        throw OracleError::client(QStringLiteral("Rows of %1 columns cannot join rows of %2")
                                      .arg(other.m_columnCount)
                                      .arg(m_columnCount));
    // The open chunks of `other` are closed at their used size first, so that the moved chunks hold no room.
    other.m_text.squeeze();
    other.m_bytes.squeeze();
    // Shifting by 32 bits turns the number of chunks into an amount to add to an offset. With 2
    // text chunks here, a text at chunk 0, position 5 of other is found at chunk 2, position 5
    // afterwards.
    const quint64 textShift = quint64(m_text.takeChunksOf(other.m_text)) << 32;
    const quint64 bytesShift = quint64(m_bytes.takeChunksOf(other.m_bytes)) << 32;
    reserveRows(rowCount() + other.rowCount());
    for (std::size_t i = 0; i < other.m_cellCount; ++i) {
        Cell c = *other.cellAt(i);
        // Cells of length 0 have no offset to adjust; for a short Number, adding the shift would
        // be wrong because its value is in the cell itself.
        if (c.length > 0) {
            if (c.kind == CellKind::Text)
                c.offset = qint64(quint64(c.offset) + textShift);
            else if (c.kind == CellKind::Bytes || c.kind == CellKind::Number) // a long Number's digit pairs
                c.offset = qint64(quint64(c.offset) + bytesShift);
        }
        push(c);
    }
    other.clearRows();
}

void RowStore::appendValue(const QVariant& value)
{
    // The column follows from the number of cells held: with 3 columns and 7 cells the next value
    // belongs to column 1. The test for 0 columns avoids a division by zero.
    push(makeCell(value, m_columnCount == 0 ? 0 : m_cellCount % m_columnCount));
}

Decimal RowStore::number(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind != CellKind::Number)
        return {};
    // Each byte gives back two digits, so the text may have a padding zero at either end; the
    // stored exponent already accounts for a leading one.
    if (c.length > 0) {
        char unpacked[Decimal::maxDigits + 2];
        const char* pairs = m_bytes.at(c.offset);
        for (quint32 i = 0; i < c.length; ++i) {
            unpacked[2 * i] = char('0' + pairs[i] / 10);
            unpacked[2 * i + 1] = char('0' + pairs[i] % 10);
        }
        const std::string_view digits(unpacked, 2 * std::size_t(c.length));
        return *Decimal::fromDigits(c.negative != 0, digits, c.exponent);
    }
    char digits[24];
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude has no
    // positive qint64.
    const quint64 magnitude = c.integer < 0 ? quint64(0) - quint64(c.integer) : quint64(c.integer);
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const std::string_view text(digits, std::size_t(end - digits));
    return *Decimal::fromDigits(c.integer < 0, text, int(text.size()) + c.exponent);
}

qint64 RowStore::integer(int row, int column) const
{
    // A float is cut toward zero, so 2.9 gives 2. Nulls, texts, dates and bytes give 0 without
    // being parsed, so a caller that must tell them from a real 0 has to look at the kind.
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case CellKind::Integer: return c.integer;
    case CellKind::Float: return qint64(c.real);
    case CellKind::Number: return number(row, column).toInteger().value_or(0);
    default: return 0;
    }
}

double RowStore::real(int row, int column) const
{
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case CellKind::Integer: return double(c.integer);
    case CellKind::Float: return c.real;
    case CellKind::Number: return number(row, column).toDouble();
    default: return 0.0;
    }
}

RowStore::DateParts RowStore::dateParts(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind != CellKind::Date)
        return {};
    // Undoes encodeDate: the quotient is the Julian day and the remainder the milliseconds since
    // midnight.
    return {c.msecs / msecsPerDay, int(c.msecs % msecsPerDay)};
}

QDateTime RowStore::dateTime(int row, int column) const
{
    if (kind(row, column) != CellKind::Date)
        return {};
    const DateParts parts = dateParts(row, column);
    return serverDateTime(QDate::fromJulianDay(parts.julianDay), QTime::fromMSecsSinceStartOfDay(parts.msecsOfDay));
}

QStringView RowStore::textView(int row, int column) const
{
    // The view points into the text store and must not be kept across changes: an append may move
    // the open chunk, and clearing the rows frees it.
    const Cell& c = cell(row, column);
    if (c.kind != CellKind::Text)
        return {};
    // An empty text has no room in the store, so its offset must not be followed. The view
    // returned is empty but not null, unlike the one for a cell that is not Text.
    if (c.length == 0)
        return QStringView(u"");
    return QStringView(m_text.at(c.offset), qsizetype(c.length));
}

QString RowStore::text(int row, int column) const
{
    return textView(row, column).toString();
}

QByteArray RowStore::bytes(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind != CellKind::Bytes)
        return {};
    // As with text, an empty value is returned as empty but not null.
    if (c.length == 0)
        return QByteArray("", 0);
    return QByteArray(m_bytes.at(c.offset), qsizetype(c.length));
}

QVariant RowStore::value(int row, int column) const
{
    switch (cell(row, column).kind) {
    case CellKind::Null: return {};
    case CellKind::Integer: return integer(row, column);
    case CellKind::Float: return real(row, column);
    case CellKind::Date: return dateTime(row, column);
    case CellKind::Text: return text(row, column);
    case CellKind::Bytes: return bytes(row, column);
    // A number is handed out as text, so digits beyond the precision of a double survive.
    case CellKind::Number: return number(row, column).toString();
    }
    return {};
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    // The old text or bytes stay in their store, unused, until the rows are cleared. If the
    // conversion raises, the cell keeps its former value.
    cell(row, column) = makeCell(value, std::size_t(column));
}

QVariantList RowStore::rowValues(int row) const
{
    QVariantList values;
    values.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values.append(value(row, c));
    return values;
}

void RowStore::setRowValues(int row, const QVariantList& values)
{
    // Surplus values are ignored and columns without a value keep theirs. An error on one column
    // leaves the columns before it already changed.
    for (int c = 0; c < columnCount() && c < values.size(); ++c)
        setValue(row, c, values[c]);
}

// Opens a gap for a row of nulls; row may equal the row count, which appends. With 3 columns and 4
// rows, inserting at row 1 pushes 3 cells to gain room, moves cells 3 to 11 to 6 to 14 and then
// sets cells 3 to 5 to null.
void RowStore::insertRow(int row)
{
    Cell nullCell{};
    nullCell.kind = CellKind::Null;
    const std::size_t first = std::size_t(row) * m_columnCount;
    const std::size_t following = m_cellCount - first;
    for (std::size_t i = 0; i < m_columnCount; ++i)
        push(nullCell);
    moveCellsTowardEnd(first, first + m_columnCount, following);
    for (std::size_t i = first; i < first + m_columnCount; ++i)
        *cellAt(i) = nullCell;
}

// The row must exist, as the number of cells after it is computed unsigned. Later rows move up by
// one, so their indexes change; the removed row's text and bytes stay in their stores.
void RowStore::removeRow(int row)
{
    const std::size_t first = std::size_t(row) * m_columnCount;
    moveCellsTowardStart(first + m_columnCount, first, m_cellCount - first - m_columnCount);
    m_cellCount -= m_columnCount;
    // Chunks left empty at the end are released; the one before them is full-size.
    while (m_cellChunks.size() > 1 && m_cellCount <= lastCellChunkStart()) {
        m_cellChunks.pop_back();
        m_cellRoom = lastCellChunkStart() + cellChunkSize;
    }
}

} // namespace oracle
