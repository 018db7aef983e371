#pragma once

#include "platform/oracle/decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace oracle::detail {

// Value conversions shared by fields and variables; nullopt when the value does not convert.
std::optional<qint64> toInteger(const QVariant& value);
std::optional<double> toFloat(const QVariant& value);
std::optional<QDateTime> toDateTime(const QVariant& value);
// Texts (either decimal character, an exponent), integers and doubles (their shortest decimal).
std::optional<Decimal> toDecimal(const QVariant& value);
bool isEmptyValue(const QVariant& value); // invalid, null or an empty string

} // namespace oracle::detail
