#include "common/sqlname.h"

#include <QLatin1Char>
#include <QLatin1String>

QString quotedIdentifier(const QString& name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool isSimpleSqlName(const QString& name, int maxBytes)
{
    if (name.isEmpty() || name.toUtf8().size() > maxBytes || !name.front().isLetter())
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$') && c != QLatin1Char('#'))
            return false;
        if (c.isNumber() && !c.isDigit())
            return false;
    }
    return true;
}

QString simpleSqlNameMessage(const QString& what, const QString& name, int maxBytes)
{
    return QStringLiteral("%1 \"%2\" is not a valid name: it must begin with a letter, hold only letters, digits, "
                          "_, $ and #, and be at most %3 bytes long.")
        .arg(what, name)
        .arg(maxBytes);
}

QString dictionaryName(const QString& name)
{
    if (isSimpleSqlName(name, name.toUtf8().size()) && name == name.toUpper())
        return name;
    return quotedIdentifier(name);
}
