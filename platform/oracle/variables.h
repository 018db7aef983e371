#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace oracle {

class DataSet;

// Type of a bind variable.
enum class VariableType {
    String,     // up to 32767 characters
    LongString, // any length (bound as a long; also writes CLOB and LONG columns)
    Integer,    // 64-bit
    Float,
    Number,     // exact decimal, held as its text ("-12.05"): bound in NUMBER's own form, never as a double
    Date,
    Raw,        // bytes (also writes BLOB and LONG RAW columns)
    Cursor      // a REF CURSOR bound to a DataSet that receives its rows
};

// Direction of a bind as the driver sees it.
enum class BindDirection { In, Out, InOut };

// The bind variables of a Query: declared by name and type before they are set. Names are matched
// without regard to case and with or without a leading ':'; they are kept upper-cased without the colon.
// An empty string value is NULL, as Oracle treats it.
class Variables {
public:
    struct Variable {
        QString name;
        VariableType type = VariableType::String;
        QVariant value;               // null QVariant for NULL
        DataSet* cursor = nullptr;    // Cursor variables: the data set that receives the rows
        bool national = false;        // text for an NCHAR, NVARCHAR2 or NCLOB column
    };

    static QString normalisedName(const QString& name);

    // Declaring an existing name again changes its type and keeps nothing of its value.
    void declare(const QString& name, VariableType type);
    void remove(const QString& name);
    void clear() { m_variables.clear(); }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    int count() const { return int(m_variables.size()); }
    QStringList names() const;
    const QList<Variable>& all() const { return m_variables; }

    // Raise OracleError naming the variable when it is not declared, or when the value does not convert
    // to the declared type.
    void setValue(const QString& name, const QVariant& value);
    QVariant value(const QString& name) const;
    VariableType type(const QString& name) const;
    void setCursor(const QString& name, DataSet* target);
    DataSet* cursor(const QString& name) const;

    const Variable* find(const QString& name) const;
    Variable* find(const QString& name);

private:
    Variable& get(const QString& name);
    const Variable& get(const QString& name) const;

    QList<Variable> m_variables;
};

// Converts a value to the form stored for a variable of the type (QString, qint64, double, QDateTime,
// QByteArray); an empty string and an invalid QVariant give a null QVariant. Raises OracleError naming
// `name` when the value does not convert.
QVariant convertForVariable(const QString& name, VariableType type, const QVariant& value);

} // namespace oracle
