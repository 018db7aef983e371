#pragma once

#include "platform/oracle/field.h"
#include "platform/oracle/rowstore.h"

#include <QString>
#include <QVariant>

namespace widgets {

// Texts of field values as the data-aware controls and the grid show them, and the values that texts
// typed by the user stand for.

// Dates: the field's display format, else "dd.MM.yyyy HH:mm:ss" with the time left out at midnight.
QString dateText(const QDateTime& value, const QString& format = {});
// A value of a column of the given type (null QVariant: empty text).
QString valueText(const QVariant& value, oracle::FieldType type, const QString& dateFormat = {});
// One cell of a row store, read in place.
QString cellText(const oracle::RowStore& rows, int row, int column, const QString& dateFormat = {});

// The value a typed text stands for in a field of the given type: an empty text is NULL; integers, floats
// and numbers accept a decimal comma or point (numbers also an exponent, up to 40 digits, kept exactly as
// their text); dates "d.M.yyyy", "d.M.yyyy H:mm" and "d.M.yyyy H:mm:ss" (also ISO). Raises OracleError
// naming the field when the text does not convert.
QVariant valueFromText(const QString& fieldName, oracle::FieldType type, const QString& text);

} // namespace widgets
