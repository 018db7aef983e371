#pragma once

#include "common/sqlname.h"

#include <QString>
#include <QStringList>

// Statements and texts of the invalid-objects window that depend on no window.


// The object types the window lists.
bool isListedObjectType(const QString& type);

// "ALTER <type> "<owner>"."<name>" COMPILE <suffix>": a package (its declarations) is compiled as PACKAGE with
// the suffix PACKAGE, a package body as PACKAGE with the suffix BODY, any other type with an empty suffix.
// Empty for a type the window does not list.
QString alterCompileText(const QString& type, const QString& owner, const QString& name);

// "DROP <type> "<owner>"."<name>"". Empty for a type the window does not list.
QString dropText(const QString& type, const QString& owner, const QString& name);

// The lines of `quInvalid`; the last one is the ORDER BY line.
QStringList invalidObjectsSql();
// The ORDER BY line of `quInvalid`: the invalid view by kind and name; the state view by type, by
// last modification or by name.
enum class ObjectOrder { Type, Name, Last };
QString objectOrderLine(bool invalidView, ObjectOrder order);

// `quErrors` and `quCheckInvalid`.
QStringList ownerErrorsSql();
QStringList checkInvalidSql();
