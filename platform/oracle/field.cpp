/*
 * Turns values into the text shown, converts entered values to a column's type, and gives typed
 * access to one field of the current row. A Field stores no value: reads and writes go to the
 * owning Query by column index, so the result follows the current row. Display text has two
 * routes, one from a QVariant and one straight from a RowStore cell, and they share the helpers
 * for trimming, floats and dates. Empty values are handled first, and a failed conversion raises
 * an OracleError that names the field.
 */
#include "platform/oracle/field.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/rowstore.h"

#include <charconv>

namespace oracle {

namespace {

// The text without its trailing blanks.
QStringView trimmedRight(QStringView text)
{
    // Blanks alone are cut, not tabs or line breaks. Both display routes use this, so a padded
    // text looks the same in either.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.first(end);
}

// Field::asString() of a value that is not empty.
QString stringOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return floatText(v.toDouble());
    case QMetaType::QDateTime:
        // Milliseconds are written when there are some, so asString() does not lose them. The time
        // is written even at midnight, unlike in the short default form of appendDate().
        return serverDateText(v.toDateTime(), v.toDateTime().time().msec() == 0
                                                  ? QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                                  : QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default: {
        // Text, NUMBER values held as text, and integers end up here.
        const QString text = v.toString();
        return trimmedRight(text).toString();
    }
    }
}

QString dateText(const QDateTime& value, const QString& format)
{
    if (!format.isEmpty())
        return serverDateText(value, format);
    // Without a format of its own, the pattern depends on the time part of the value.
    return serverDateText(value, defaultDateFormat(value.time()));
}

// Writes `value` as `width` digits, zero-padded, and returns the position after them.
char16_t* putDigits(char16_t* at, int value, int width)
{
    // Filled from the right: 7 in width 2 gives "07". Digits beyond the width would be dropped, so
    // callers pass values that fit.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// A date of the default format written digit by digit; other formats, and years that do not take four
// digits, through QDateTime.
void appendDate(QString& text, const RowStore::DateParts& parts, const QString& format)
{
    const QDate date = QDate::fromJulianDay(parts.julianDay);
    const auto [year, month, day] = serverDateParts(date);
    // The quick way needs no format, a four-digit year and whole seconds; putDigits() would cut a
    // longer year, and fractions have no place in the 19 characters.
    if (format.isEmpty() && year >= 1000 && year <= 9999 && parts.msecsOfDay % 1000 == 0) {
        char16_t shown[19]; // dd.MM.yyyy HH:mm:ss
        char16_t* at = putDigits(shown, day, 2);
        *at++ = u'.';
        at = putDigits(at, month, 2);
        *at++ = u'.';
        at = putDigits(at, year, 4);
        // Midnight shows the date alone. Otherwise 45296000 ms is 45296 s: 45296 / 3600 = 12, 754
        // % 60 = 34 and 45296 % 60 = 56, thus 12:34:56.
        if (parts.msecsOfDay != 0) {
            const int seconds = parts.msecsOfDay / 1000;
            *at++ = u' ';
            at = putDigits(at, seconds / 3600, 2);
            *at++ = u':';
            at = putDigits(at, seconds / 60 % 60, 2);
            *at++ = u':';
            at = putDigits(at, seconds % 60, 2);
        }
        // The length comes from the write position, 10 characters for a date alone and 19 with the
        // time.
        text.append(QStringView(shown, at - shown));
        return;
    }
    text.append(dateText(serverDateTime(date, QTime::fromMSecsSinceStartOfDay(parts.msecsOfDay)), format));
}

} // namespace

QString displayText(const QVariant& value, const QString& dateFormat)
{
    if (detail::isEmptyValue(value))
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return dateText(value.toDateTime(), dateFormat);
    return stringOf(value);
}

void appendDisplayText(QString& text, const RowStore& rows, int row, int column, const QString& dateFormat)
{
    // Reads the cell by its stored kind and appends to the caller's text, without building a
    // QVariant. A change to how a kind is shown must be made in stringOf() or dateText() as well,
    // or the two routes drift apart.
    switch (rows.kind(row, column)) {
    case RowStore::CellKind::Null:
        return;
    case RowStore::CellKind::Integer: {
        // The longest 64-bit integer takes 20 characters with its sign, so the conversion cannot
        // run out of room.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, rows.integer(row, column)).ptr;
        text.append(QLatin1String(digits, end - digits));
        return;
    }
    case RowStore::CellKind::Float:
        text.append(floatText(rows.real(row, column)));
        return;
    case RowStore::CellKind::Number:
        rows.number(row, column).appendTo(text);
        return;
    case RowStore::CellKind::Date:
        appendDate(text, rows.dateParts(row, column), dateFormat);
        return;
    case RowStore::CellKind::Text:
        text.append(trimmedRight(rows.textView(row, column)));
        return;
    case RowStore::CellKind::Bytes:
        text.append(QString::fromUtf8(rows.bytes(row, column)));
        return;
    }
}

bool isTextType(FieldType type)
{
    // The groups overlap: Long and Clob are text as well as LOB types here, LongRaw and Blob
    // binary as well as LOB types.
    return type == FieldType::String || type == FieldType::RowId || type == FieldType::Long || type == FieldType::Clob;
}

bool isBinaryType(FieldType type)
{
    return type == FieldType::Raw || type == FieldType::LongRaw || type == FieldType::Blob;
}

bool isLobType(FieldType type)
{
    return type == FieldType::Long || type == FieldType::LongRaw || type == FieldType::Clob || type == FieldType::Blob;
}

QVariant convertForColumn(const QString& fieldName, FieldType type, const QVariant& value)
{
    // What counts as empty becomes a null QVariant, whatever the column type, before a conversion
    // could reject it.
    if (detail::isEmptyValue(value))
        return {};
    // Throws and never returns; the QVariant return type just lets the cases below write "return
    // fail(...)".
    auto fail = [&](const QString& what) -> QVariant {
        throw OracleError::client(QStringLiteral("Field %1: \"%2\" is not a valid %3")
                                      .arg(fieldName, value.toString(), what));
    };
    switch (type) {
    case FieldType::Integer:
        if (const auto n = detail::toInteger(value))
            return *n;
        return fail(QStringLiteral("integer"));
    case FieldType::Float:
        if (const auto d = detail::toFloat(value))
            return *d;
        return fail(QStringLiteral("number"));
    case FieldType::Number:
        if (const auto d = detail::toDecimal(value))
            return d->toString();
        return fail(QStringLiteral("number"));
    case FieldType::Date:
        if (const auto dt = detail::toDateTime(value))
            return *dt;
        return fail(QStringLiteral("date"));
    case FieldType::Raw:
    case FieldType::LongRaw:
    case FieldType::Blob:
        // Bytes pass unchanged; other values are stored as the UTF-8 bytes of their text.
        if (value.metaType().id() == QMetaType::QByteArray)
            return value;
        return value.toString().toUtf8();
    default:
        // Dates and doubles get the fixed forms used elsewhere in this file rather than Qt's own
        // conversion. Other text goes through with its trailing blanks, which are cut when shown.
        if (value.metaType().id() == QMetaType::QDateTime)
            return serverDateText(value.toDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (value.metaType().id() == QMetaType::Double)
            return floatText(value.toDouble());
        return value.toString();
    }
}

Field::Field(Query* owner, int index, const ColumnInfo& column, const QString& fieldName)
    : m_owner(owner), m_index(index), m_column(column), m_fieldName(fieldName), m_displayLabel(fieldName)
{
}

void Field::setDisplayLabel(const QString& label)
{
    // An unchanged label sends no signal. The signal is the owner's, so listeners learn the column
    // by its index.
    if (label == m_displayLabel)
        return;
    m_displayLabel = label;
    emit m_owner->displayLabelChanged(m_index);
}

void Field::conversionError(const QString& what) const
{
    // Always throws, which is why the typed readers below can end with a call to this and no
    // return. The message quotes the current value through asString().
    throw OracleError::client(QStringLiteral("Field %1: \"%2\" is not a valid %3").arg(m_fieldName, asString(), what));
}

QVariant Field::value() const
{
    return m_owner->currentValue(m_index);
}

bool Field::isNull() const
{
    return detail::isEmptyValue(value());
}

QString Field::asString() const
{
    const QVariant v = value();
    if (detail::isEmptyValue(v))
        return {};
    return stringOf(v);
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    // Null reads as 0, so a caller that must tell the two apart asks isNull() first.
    if (detail::isEmptyValue(v))
        return 0;
    if (type() == FieldType::Number) {
        // Rounded, as a decimal: 0.5 gives 1, beyond the 64-bit range is an error.
        if (const auto d = detail::toDecimal(v))
            if (const auto n = d->toInteger())
                return *n;
        conversionError(QStringLiteral("64-bit integer"));
    }
    if (const auto n = detail::toInteger(v))
        return *n;
    conversionError(QStringLiteral("integer"));
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (detail::isEmptyValue(v))
        return 0.0;
    if (const auto d = detail::toFloat(v))
        return *d;
    conversionError(QStringLiteral("number"));
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // Null gives an invalid QDateTime, not an error.
    if (detail::isEmptyValue(v))
        return {};
    if (const auto dt = detail::toDateTime(v))
        return *dt;
    conversionError(QStringLiteral("date"));
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (detail::isEmptyValue(v))
        return false;
    if (type() == FieldType::Number) {
        // The decimal is tested itself, so a tiny value such as 1E-130 is true.
        if (const auto d = detail::toDecimal(v))
            return !d->isZero();
        conversionError(QStringLiteral("Boolean"));
    }
    if (v.metaType().id() == QMetaType::QString) {
        const QString text = v.toString().trimmed().toUpper();
        // The first letter decides, in either case: "Yes" and "true" are true, "no" and "F" false.
        // Digits must match exactly, so "10" is an error.
        if (text.startsWith(QLatin1Char('Y')) || text.startsWith(QLatin1Char('T')) || text == QLatin1String("1"))
            return true;
        if (text.startsWith(QLatin1Char('N')) || text.startsWith(QLatin1Char('F')) || text == QLatin1String("0"))
            return false;
        conversionError(QStringLiteral("Boolean"));
    }
    // The remaining types count as true when their number is not zero.
    if (const auto d = detail::toFloat(v))
        return *d != 0.0;
    conversionError(QStringLiteral("Boolean"));
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    // Other values give the UTF-8 form of asString(), so trailing blanks of a text are gone and
    // null gives an empty array.
    return asString().toUtf8();
}

QString Field::displayText() const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return oracle::displayText(value(), m_displayFormat);
}

void Field::setValue(const QVariant& value)
{
    // No conversion or check happens here; the value goes to the owner as it came.
    m_owner->setCurrentValue(m_index, value);
}

} // namespace oracle
