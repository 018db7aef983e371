#pragma once

#include "platform/oracle/decimal.h"

#include <QCalendar>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace oracle {

// Server dates and timestamps carry no time zone. They are held as UTC date-times, so that no local rule (a
// daylight-saving gap or fold) moves a value on its way from the server to the grid and back.
QDateTime serverDateTime(const QDate& date, const QTime& time = QTime(0, 0));
// The same date and clock fields as a server date-time, whatever zone `value` is in.
QDateTime asServerDateTime(const QDateTime& value);
// The shortest text that reads back as the same double; negative zero keeps its sign ("-0").
QString floatText(double value);

// The server counts days before 15 October 1582 in the Julian calendar and from it in the Gregorian one, so
// 29 February 1000 is a day it holds. A date's year, month and day pass through these, never through Qt's
// proleptic Gregorian calendar alone.
QCalendar serverCalendar(const QDate& date);
// The day the server names by its fields; invalid for fields naming no day (1582-10-10, 1900-02-29).
QDate serverDate(int year, int month, int day);
QCalendar::YearMonthDay serverDateParts(const QDate& date);
// A date-time written in a QDateTime format with the server's calendar.
QString serverDateText(const QDateTime& value, const QString& format);

// The format a date is shown in when none is set: its time left out at midnight, a timestamp's fraction of a
// second shown when it has one.
QString defaultDateFormat(const QTime& time);

// Text in a format of a date part, optionally followed by one separator character and a time part
// ("d.M.yyyy H:mm:ss", "yyyy-MM-ddTHH:mm:ss"), read without any zone; invalid when it does not match.
QDateTime parseServerDateTime(const QString& text, QStringView format);

} // namespace oracle

namespace oracle::detail {

// Value conversions shared by fields and variables; nullopt when the value does not convert.
std::optional<qint64> toInteger(const QVariant& value);
std::optional<double> toFloat(const QVariant& value);
std::optional<QDateTime> toDateTime(const QVariant& value);
// Texts (either decimal character, an exponent), integers and doubles (their shortest decimal).
std::optional<Decimal> toDecimal(const QVariant& value);
bool isEmptyValue(const QVariant& value); // invalid, null or an empty string

} // namespace oracle::detail
