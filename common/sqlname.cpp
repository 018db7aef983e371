#include "common/sqlname.h"

#include <QLatin1Char>
#include <QLatin1String>

QString quotedIdentifier(const QString& name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}
