/*
 * Calls stored routines by building a one-statement PL/SQL block, binding the arguments as P1, P2
 * and so on, and reading the variables back once it has run. Each call works on a Query of its
 * own, so no variable carries over to the next call. The placeholder text, the declarations and
 * the read-back all number from 1 in the same order, and must keep doing so.
 */
#include "platform/oracle/package.h"

#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

namespace oracle {

namespace {

// A type not listed, such as a bool or an invalid value, goes as String.
VariableType typeOfValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return VariableType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return VariableType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return VariableType::Date;
    case QMetaType::QByteArray:
        return VariableType::Raw;
    default:
        return VariableType::String;
    }
}

QString argumentList(qsizetype count)
{
    // With no arguments the parentheses are left out; two arguments give (:P1, :P2).
    if (count == 0)
        return {};
    QStringList names;
    for (qsizetype i = 1; i <= count; ++i)
        names.append(QStringLiteral(":P%1").arg(i));
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void bindArguments(Query& query, const QList<Package::Argument>& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString name = QStringLiteral("P%1").arg(i + 1);
        query.declareVariable(name, arguments[i].type);
        if (arguments[i].direction != BindDirection::Out)
            query.setVariable(name, arguments[i].value);
    }
}

QVariantList argumentValues(const Query& query, qsizetype count)
{
    QVariantList values;
    for (qsizetype i = 1; i <= count; ++i)
        values.append(query.getVariable(QStringLiteral("P%1").arg(i)));
    return values;
}

} // namespace

Package::Package(Session* session, QObject* parent) : QObject(parent), m_session(session) {}

void Package::setSession(Session* session)
{
    m_session = session;
}

Session* Package::session() const
{
    return m_session;
}

QString Package::qualified(const QString& name) const
{
    // A blank name is refused before any SQL is built; otherwise the name is used as given,
    // untrimmed.
    if (name.trimmed().isEmpty())
        throw OracleError::client(QStringLiteral("A stored routine needs a name"));
    return m_packageName.isEmpty() ? name : m_packageName + QLatin1Char('.') + name;
}

QVariantList Package::callProcedure(const QString& name, const QList<Argument>& arguments)
{
    Query query(m_session);
    query.setDebug(m_debug);
    // One arg call fills both places, so a percent sign followed by a digit in the name is not
    // taken for a placeholder.
    query.setSQL(QStringLiteral("begin %1%2; end;").arg(qualified(name), argumentList(arguments.size())));
    bindArguments(query, arguments);
    query.execute();
    return argumentValues(query, arguments.size());
}

QVariant Package::callFunction(const QString& name, VariableType resultType, const QVariantList& arguments)
{
    QList<Argument> typed;
    for (const QVariant& value : arguments)
        typed.append(Argument{value, typeOfValue(value), BindDirection::In});
    // The fourth argument selects the overload below; null means the IN values are not read back.
    return callFunction(name, resultType, typed, nullptr);
}

QVariant Package::callFunction(const QString& name, VariableType resultType, const QList<Argument>& arguments,
                               QVariantList* values)
{
    Query query(m_session);
    query.setDebug(m_debug);
    query.setSQL(QStringLiteral("begin :RESULT := %1%2; end;").arg(qualified(name), argumentList(arguments.size())));
    // RESULT is not of the form P and a number, so it cannot clash with an argument.
    query.declareVariable(QStringLiteral("RESULT"), resultType);
    bindArguments(query, arguments);
    query.execute();
    if (values)
        *values = argumentValues(query, arguments.size());
    return query.getVariable(QStringLiteral("RESULT"));
}

} // namespace oracle
