#include "platform/oracle/conversion.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>
#include <tuple>

namespace oracle {

QDateTime serverDateTime(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime asServerDateTime(const QDateTime& value)
{
    if (!value.isValid() || value.timeSpec() == Qt::UTC)
        return value;
    return serverDateTime(value.date(), value.time());
}

namespace {

// 15 October 1582, the first day of the Gregorian calendar.
constexpr qint64 gregorianStart = 2299161;

const QCalendar& julian()
{
    static const QCalendar calendar(QCalendar::System::Julian);
    return calendar;
}

const QCalendar& gregorian()
{
    static const QCalendar calendar(QCalendar::System::Gregorian);
    return calendar;
}

// The date `text` names in the format, in whichever calendar the server uses for that day.
QDate parseServerDate(const QString& text, const QString& format)
{
    if (const QDate date = QDate::fromString(text, format, julian()); date.isValid() && date.toJulianDay() < gregorianStart)
        return date;
    if (const QDate date = QDate::fromString(text, format, gregorian()); date.isValid() && date.toJulianDay() >= gregorianStart)
        return date;
    return {};
}

} // namespace

QString floatText(double value)
{
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QCalendar serverCalendar(const QDate& date)
{
    return date.toJulianDay() < gregorianStart ? julian() : gregorian();
}

QDate serverDate(int year, int month, int day)
{
    const bool julianDay = std::make_tuple(year, month, day) < std::make_tuple(1582, 10, 15);
    const QDate date(year, month, day, julianDay ? julian() : gregorian());
    return date.isValid() && (date.toJulianDay() < gregorianStart) == julianDay ? date : QDate();
}

QCalendar::YearMonthDay serverDateParts(const QDate& date)
{
    if (date.toJulianDay() < gregorianStart)
        return julian().partsFromDate(date);
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    return {year, month, day};
}

QString serverDateText(const QDateTime& value, const QString& format)
{
    return value.toString(format, serverCalendar(value.date()));
}

QString defaultDateFormat(const QTime& time)
{
    if (time == QTime(0, 0))
        return QStringLiteral("dd.MM.yyyy");
    return time.msec() == 0 ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz");
}

QDateTime parseServerDateTime(const QString& text, QStringView format)
{
    qsizetype timeAt = format.indexOf(u'H');
    if (timeAt < 0)
        timeAt = format.indexOf(u'h');
    if (timeAt < 0) {
        const QDate date = parseServerDate(text, format.toString());
        return date.isValid() ? serverDateTime(date) : QDateTime();
    }
    const QChar separator = format.at(timeAt - 1);
    const qsizetype split = text.indexOf(separator);
    if (split < 0)
        return {};
    const QDate date = parseServerDate(text.left(split), format.left(timeAt - 1).toString());
    const QTime time = QTime::fromString(text.mid(split + 1), format.mid(timeAt).toString());
    return date.isValid() && time.isValid() ? serverDateTime(date, time) : QDateTime();
}

} // namespace oracle

namespace oracle::detail {

bool isEmptyValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    return value.metaType().id() == QMetaType::QString && value.toString().isEmpty();
}

std::optional<qint64> toInteger(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::round(value.toDouble());
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (ok)
            return n;
        if (const auto d = Decimal::fromText(text); d && d->fractionDigits() == 0)
            return d->toInteger();
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> toFloat(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> toDecimal(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return Decimal::fromInteger(value.toLongLong());
    case QMetaType::ULongLong:
        return Decimal::fromText(QString::number(value.toULongLong()));
    case QMetaType::Double:
        return Decimal::fromDouble(value.toDouble());
    case QMetaType::Float:
        return Decimal::fromText(QString::number(value.toFloat()));
    case QMetaType::QString:
        return Decimal::fromText(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> toDateTime(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return asServerDateTime(value.toDateTime());
    case QMetaType::QDate:
        return serverDateTime(value.toDate());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        static const QStringList formats{
            QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"), QStringLiteral("dd.MM.yyyy HH:mm:ss"),
            QStringLiteral("d.M.yyyy H:mm:ss"),        QStringLiteral("dd.MM.yyyy HH:mm"),
            QStringLiteral("dd.MM.yyyy"),              QStringLiteral("d.M.yyyy"),
            QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
            QStringLiteral("yyyy-MM-ddTHH:mm:ss"),     QStringLiteral("yyyy-MM-dd")};
        for (const QString& format : formats) {
            const QDateTime dt = parseServerDateTime(text, format);
            if (dt.isValid())
                return dt;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace oracle::detail
