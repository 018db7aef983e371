#include "platform/oracle/variables.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/oracleerror.h"

namespace oracle {

QString Variables::normalisedName(const QString& name)
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    return n.toUpper();
}

const Variables::Variable* Variables::find(const QString& name) const
{
    const QString n = normalisedName(name);
    for (const Variable& v : m_variables)
        if (v.name == n)
            return &v;
    return nullptr;
}

Variables::Variable* Variables::find(const QString& name)
{
    // Through the list's own non-const access, so that a copy of these variables (a background run's)
    // gets its own list before it changes one, never the one it shares.
    const QString n = normalisedName(name);
    for (Variable& v : m_variables)
        if (v.name == n)
            return &v;
    return nullptr;
}

Variables::Variable& Variables::get(const QString& name)
{
    if (Variable* v = find(name))
        return *v;
    throw OracleError::client(QStringLiteral("Variable :%1 is not declared").arg(normalisedName(name)));
}

const Variables::Variable& Variables::get(const QString& name) const
{
    if (const Variable* v = find(name))
        return *v;
    throw OracleError::client(QStringLiteral("Variable :%1 is not declared").arg(normalisedName(name)));
}

void Variables::declare(const QString& name, VariableType type)
{
    const QString n = normalisedName(name);
    if (n.isEmpty())
        throw OracleError::client(QStringLiteral("A variable needs a name"));
    if (Variable* v = find(n)) {
        *v = Variable{n, type, {}, nullptr};
        return;
    }
    m_variables.append(Variable{n, type, {}, nullptr});
}

void Variables::remove(const QString& name)
{
    const QString n = normalisedName(name);
    m_variables.removeIf([&](const Variable& v) { return v.name == n; });
}

QStringList Variables::names() const
{
    QStringList list;
    for (const Variable& v : m_variables)
        list.append(v.name);
    return list;
}

void Variables::setValue(const QString& name, const QVariant& value)
{
    Variable& v = get(name);
    v.value = convertForVariable(v.name, v.type, value);
}

QVariant Variables::value(const QString& name) const
{
    return get(name).value;
}

VariableType Variables::type(const QString& name) const
{
    return get(name).type;
}

void Variables::setCursor(const QString& name, DataSet* target)
{
    Variable& v = get(name);
    if (v.type != VariableType::Cursor)
        throw OracleError::client(QStringLiteral("Variable :%1 is not a cursor").arg(v.name));
    v.cursor = target;
}

DataSet* Variables::cursor(const QString& name) const
{
    return get(name).cursor;
}

QVariant convertForVariable(const QString& name, VariableType type, const QVariant& value)
{
    if (detail::isEmptyValue(value))
        return {};
    auto fail = [&](const QString& what) -> QVariant {
        throw OracleError::client(QStringLiteral("Variable :%1: \"%2\" is not a valid %3")
                                      .arg(Variables::normalisedName(name), value.toString(), what));
    };
    switch (type) {
    case VariableType::Integer:
        if (const auto n = detail::toInteger(value))
            return *n;
        return fail(QStringLiteral("integer"));
    case VariableType::Float:
        if (const auto d = detail::toFloat(value))
            return *d;
        return fail(QStringLiteral("number"));
    case VariableType::Number:
        if (const auto d = detail::toDecimal(value))
            return d->toString();
        return fail(QStringLiteral("number"));
    case VariableType::Date:
        if (const auto dt = detail::toDateTime(value))
            return *dt;
        return fail(QStringLiteral("date"));
    case VariableType::Raw:
        if (value.metaType().id() == QMetaType::QByteArray)
            return value;
        return value.toString().toUtf8();
    case VariableType::Cursor:
        return fail(QStringLiteral("cursor (bind a data set instead)"));
    case VariableType::String:
    case VariableType::LongString:
        if (value.metaType().id() == QMetaType::QDateTime)
            return serverDateText(value.toDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return value.toString();
    }
    return value;
}

} // namespace oracle
