#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace oracle {

class Query;
class RowStore;

// Type of a column of a select list, as the driver describes it.
enum class FieldType {
    String,   // VARCHAR2, CHAR, NVARCHAR2
    Integer,  // NUMBER with scale 0 and at most 18 digits
    Float,    // BINARY_FLOAT, BINARY_DOUBLE
    Number,   // any other NUMBER (and FLOAT, INTEGER): exact, its value is its text ("-12.05", "1E+125")
    Date,     // DATE and TIMESTAMP
    RowId,    // ROWID, returned as its text
    Long,     // LONG, contents fetched as text
    LongRaw,  // LONG RAW, contents fetched as bytes
    Raw,      // RAW, as bytes
    Clob,     // CLOB/NCLOB, contents fetched as text
    Blob      // BLOB, contents fetched as bytes
};

// Description of one column of a select list.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;       // characters or bytes
    int precision = 0;  // NUMBER precision, 0 when not given
    int scale = 0;      // NUMBER scale; -127 for FLOAT and a NUMBER without precision
    bool nullable = true;
    bool national = false; // NCHAR, NVARCHAR2, NCLOB: bound in the national character set
    bool readOnly = false; // shown, never written: a value the grid shows as its type's name, or XMLType text
    bool timestamp = false; // a TIMESTAMP column: a Date keeping its fractional seconds, or (WITH TIME ZONE) the
                            // server's text with its zone; either goes back as a timestamp, never as a DATE

    bool operator==(const ColumnInfo&) const = default;
};

bool isTextType(FieldType type);   // String, RowId, Long, Clob
bool isBinaryType(FieldType type); // Raw, LongRaw, Blob
bool isLobType(FieldType type);    // Long, LongRaw, Clob, Blob

// Converts a value to the form stored for a column of the type (QString, qint64, double, QDateTime or
// QByteArray; a Number's text); an empty string and an invalid QVariant give a null QVariant. Raises
// OracleError naming `fieldName` when the value does not convert.
QVariant convertForColumn(const QString& fieldName, FieldType type, const QVariant& value);

// The text Field::displayText() shows for a value: empty for NULL and for an empty text; a date in
// `dateFormat` (a QDateTime format), else "dd.MM.yyyy HH:mm:ss" with the time left out at midnight; anything
// else as Field::asString() gives it.
QString displayText(const QVariant& value, const QString& dateFormat);
// The same text of one cell of a row store, read in place and appended to `text`: no value, date-time or
// text of its own is built on the way (for writing many rows).
void appendDisplayText(QString& text, const RowStore& rows, int row, int column, const QString& dateFormat);

// One field of a Query or DataSet: a handle on a column of the current record. Fields are owned by their
// query and stay valid across close and reopen until the query describes a different select list (then
// read them again). Every conversion that does not fit raises an OracleError whose text names the field.
class Field {
public:
    Field(Query* owner, int index, const ColumnInfo& column, const QString& fieldName);

    int index() const { return m_index; }
    // Unique name within the select: a repeated column name gets "_1", "_2", ... appended.
    QString fieldName() const { return m_fieldName; }
    const ColumnInfo& column() const { return m_column; }
    FieldType type() const { return m_column.type; }
    int size() const { return m_column.size; }

    QString displayLabel() const { return m_displayLabel; }
    // Grids take the new label as the column title at once (the query signals displayLabelChanged).
    void setDisplayLabel(const QString& label);
    // Format of displayText() for dates (QDateTime format); default "dd.MM.yyyy HH:mm:ss", time dropped at midnight.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }

    bool isNull() const;
    QVariant value() const;            // null QVariant for NULL
    QString asString() const;          // trailing blanks trimmed; empty for NULL; numbers exact
    qint64 asInteger() const;          // 0 for NULL; text that is no integer raises; a Number is rounded
    double asFloat() const;            // 0 for NULL; a Number is the nearest double
    QDateTime asDateTime() const;      // invalid for NULL
    bool asBoolean() const;            // numbers: non-zero; text: Y/T/1 true, N/F/0 false; NULL false
    QByteArray asBytes() const;        // RAW/BLOB/LONG RAW contents, or the UTF-8 of text
    QString displayText() const;       // text shown in a grid

    // Setters work in edit, insert and query-by-example states of a DataSet (raise otherwise).
    void setValue(const QVariant& value);
    void setAsString(const QString& value) { setValue(value); }
    void setAsInteger(qint64 value) { setValue(value); }
    void setAsFloat(double value) { setValue(value); }
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    void setAsBytes(const QByteArray& value) { setValue(value); }
    void clear() { setValue(QVariant()); }

private:
    [[noreturn]] void conversionError(const QString& what) const;

    Query* m_owner;
    int m_index;
    ColumnInfo m_column;
    QString m_fieldName;
    QString m_displayLabel;
    QString m_displayFormat;
};

} // namespace oracle
