#pragma once

#include "platform/oracle/variables.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace oracle {

class Session;

// Calls stored procedures and functions of one package (or, with an empty package name, of the schema)
// as "begin <package>.<name>(:P1, ...); end;" with every argument bound; raises OracleError.
class Package : public QObject {
    Q_OBJECT
public:
    struct Argument {
        QVariant value;                            // IN value (ignored for Out)
        VariableType type = VariableType::String;
        BindDirection direction = BindDirection::In;
    };
    static Argument in(const QVariant& value, VariableType type = VariableType::String) { return {value, type, BindDirection::In}; }
    static Argument out(VariableType type = VariableType::String) { return {{}, type, BindDirection::Out}; }
    static Argument inOut(const QVariant& value, VariableType type = VariableType::String) { return {value, type, BindDirection::InOut}; }

    explicit Package(Session* session = nullptr, QObject* parent = nullptr);

    void setSession(Session* session);
    Session* session() const;
    void setPackageName(const QString& name) { m_packageName = name; }
    QString packageName() const { return m_packageName; }
    void setDebug(bool on) { m_debug = on; }

    // Returns the value of every argument after the call (OUT values read back, IN values as given).
    QVariantList callProcedure(const QString& name, const QList<Argument>& arguments = {});
    // Returns the function's result; `arguments` are IN values typed from their QVariant.
    QVariant callFunction(const QString& name, VariableType resultType, const QVariantList& arguments = {});
    // The same with typed, possibly OUT, arguments; their values after the call go to `values` when given.
    QVariant callFunction(const QString& name, VariableType resultType, const QList<Argument>& arguments,
                          QVariantList* values);

private:
    QString qualified(const QString& name) const;

    QPointer<Session> m_session;
    QString m_packageName;
    bool m_debug = false;
};

} // namespace oracle
