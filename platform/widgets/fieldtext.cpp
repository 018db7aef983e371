#include "platform/widgets/fieldtext.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/oracleerror.h"

namespace widgets {

using oracle::FieldType;
using oracle::RowStore;

namespace {

// Longest text of a LONG or LOB value that a cell or an edit line shows.
constexpr qsizetype maxShownText = 4000;

QString trimmedRight(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.first(end).toString();
}

QString bytesText(const QByteArray& bytes, FieldType type)
{
    if (type == FieldType::Raw)
        return QString::fromLatin1(bytes.toHex().toUpper());
    return QStringLiteral("(BLOB)");
}

} // namespace

QString dateText(const QDateTime& value, const QString& format)
{
    if (!value.isValid())
        return {};
    if (!format.isEmpty())
        return oracle::serverDateText(value, format);
    return oracle::serverDateText(value, oracle::defaultDateFormat(value.time()));
}

QString valueText(const QVariant& value, FieldType type, const QString& dateFormat)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: return dateText(value.toDateTime(), dateFormat);
    case QMetaType::QDate: return dateText(value.toDate().startOfDay(), dateFormat);
    case QMetaType::Double: return oracle::floatText(value.toDouble());
    case QMetaType::QByteArray: return bytesText(value.toByteArray(), type);
    case QMetaType::QString: return trimmedRight(value.toString()).left(maxShownText);
    default: return value.toString();
    }
}

QString cellText(const RowStore& rows, int row, int column, const QString& dateFormat)
{
    switch (rows.kind(row, column)) {
    case RowStore::CellKind::Null: return {};
    case RowStore::CellKind::Integer: return QString::number(rows.integer(row, column));
    case RowStore::CellKind::Float: return oracle::floatText(rows.real(row, column));
    case RowStore::CellKind::Number: return rows.number(row, column).toString();
    case RowStore::CellKind::Date: return dateText(rows.dateTime(row, column), dateFormat);
    case RowStore::CellKind::Text: {
        const QStringView text = rows.textView(row, column);
        return trimmedRight(text.first(std::min(text.size(), maxShownText)));
    }
    case RowStore::CellKind::Bytes: return bytesText(rows.bytes(row, column), rows.columns()[column].type);
    }
    return {};
}

namespace {

[[noreturn]] void notValid(const QString& fieldName, const QString& text, const QString& what)
{
    throw oracle::OracleError::client(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                          .arg(text, what, fieldName));
}

QDateTime parseDate(const QString& text)
{
    static const char* const formats[] = {"d.M.yyyy H:mm:ss.zzz", "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy",
                                          "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    for (const char* format : formats) {
        const QDateTime value = oracle::parseServerDateTime(text, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return {};
}

} // namespace

QVariant valueFromText(const QString& fieldName, FieldType type, const QString& text)
{
    const QString input = text.trimmed();
    if (input.isEmpty())
        return {};
    bool ok = false;
    switch (type) {
    case FieldType::Integer: {
        const qint64 value = input.toLongLong(&ok);
        if (!ok)
            notValid(fieldName, text, QStringLiteral("integer"));
        return value;
    }
    case FieldType::Float: {
        QString number = input;
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        const double value = number.toDouble(&ok);
        if (!ok)
            notValid(fieldName, text, QStringLiteral("floating point"));
        return value;
    }
    case FieldType::Number: {
        const auto value = oracle::Decimal::fromText(input);
        if (!value)
            notValid(fieldName, text, QStringLiteral("number"));
        return value->toString();
    }
    case FieldType::Date: {
        const QDateTime value = parseDate(input);
        if (!value.isValid())
            notValid(fieldName, text, QStringLiteral("date"));
        return value;
    }
    case FieldType::Raw: {
        const QByteArray bytes = QByteArray::fromHex(input.toLatin1());
        if (bytes.toHex().toUpper() != input.toUpper().toLatin1())
            notValid(fieldName, text, QStringLiteral("hexadecimal"));
        return bytes;
    }
    case FieldType::LongRaw:
    case FieldType::Blob:
        return text.toUtf8();
    case FieldType::String:
    case FieldType::RowId:
    case FieldType::Long:
    case FieldType::Clob:
        return text;
    }
    return text;
}

} // namespace widgets
