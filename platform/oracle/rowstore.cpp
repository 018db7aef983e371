#include "platform/oracle/rowstore.h"

namespace oracle {

namespace {

constexpr qint64 msecsPerDay = 86400000;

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
    m_columns = columns;
    m_columnCount = std::size_t(columns.size());
    clearRows();
}

void RowStore::clearRows()
{
    m_cells.clear();
    m_text.clear();
    m_bytes.clear();
}

void RowStore::squeeze()
{
    m_cells.shrink_to_fit();
    m_text.shrink_to_fit();
    m_bytes.shrink_to_fit();
}

void RowStore::reserveRows(int rows)
{
    m_cells.reserve(std::size_t(rows) * m_columnCount);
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
    c.msecs = QDate(year, month, day).toJulianDay() * msecsPerDay
              + ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec;
    c.kind = CellKind::Date;
    push(c);
}

void RowStore::appendText(QStringView value)
{
    Cell c{};
    c.offset = qint64(m_text.size());
    c.length = quint32(value.size());
    c.kind = CellKind::Text;
    m_text.insert(m_text.end(), value.utf16(), value.utf16() + value.size());
    push(c);
}

void RowStore::appendBytes(QByteArrayView value)
{
    Cell c{};
    c.offset = qint64(m_bytes.size());
    c.length = quint32(value.size());
    c.kind = CellKind::Bytes;
    m_bytes.insert(m_bytes.end(), value.data(), value.data() + value.size());
    push(c);
}

RowStore::Cell RowStore::makeCell(const QVariant& value)
{
    Cell c{};
    c.kind = CellKind::Null;
    if (!value.isValid() || value.isNull())
        return c;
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
        c.offset = qint64(m_bytes.size());
        c.length = quint32(bytes.size());
        c.kind = CellKind::Bytes;
        m_bytes.insert(m_bytes.end(), bytes.constData(), bytes.constData() + bytes.size());
        return c;
    }
    default: {
        const QString text = value.toString();
        c.offset = qint64(m_text.size());
        c.length = quint32(text.size());
        c.kind = CellKind::Text;
        m_text.insert(m_text.end(), text.utf16(), text.utf16() + text.size());
        return c;
    }
    }
}

void RowStore::appendValue(const QVariant& value)
{
    push(makeCell(value));
}

qint64 RowStore::integer(int row, int column) const
{
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case CellKind::Integer: return c.integer;
    case CellKind::Float: return qint64(c.real);
    default: return 0;
    }
}

double RowStore::real(int row, int column) const
{
    const Cell& c = cell(row, column);
    switch (c.kind) {
    case CellKind::Integer: return double(c.integer);
    case CellKind::Float: return c.real;
    default: return 0.0;
    }
}

QDateTime RowStore::dateTime(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind != CellKind::Date)
        return {};
    return QDateTime(QDate::fromJulianDay(c.msecs / msecsPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(c.msecs % msecsPerDay)));
}

QStringView RowStore::textView(int row, int column) const
{
    const Cell& c = cell(row, column);
    if (c.kind != CellKind::Text)
        return {};
    return QStringView(m_text.data() + c.offset, qsizetype(c.length));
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
    return QByteArray(m_bytes.data() + c.offset, qsizetype(c.length));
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
    }
    return {};
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    cell(row, column) = makeCell(value);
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
    for (int c = 0; c < columnCount() && c < values.size(); ++c)
        setValue(row, c, values[c]);
}

void RowStore::insertRow(int row)
{
    Cell nullCell{};
    nullCell.kind = CellKind::Null;
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(std::size_t(row) * m_columnCount), m_columnCount, nullCell);
}

void RowStore::removeRow(int row)
{
    const auto first = m_cells.begin() + std::ptrdiff_t(std::size_t(row) * m_columnCount);
    m_cells.erase(first, first + std::ptrdiff_t(m_columnCount));
}

} // namespace oracle
