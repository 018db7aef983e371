#include "platform/oracle/tnsnames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace oracle {

namespace {

qsizetype skipComment(const QString& text, qsizetype i)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
    return end < 0 ? text.size() : end + 1;
}

// From the "(" at i to after its matching ")" (or the end of the text); comments inside are skipped.
qsizetype skipValue(const QString& text, qsizetype i)
{
    int depth = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('#')) {
            i = skipComment(text, i);
            continue;
        }
        ++i;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            break;
    }
    return i;
}

// A line whose first character could begin an alias starts a new entry; blanks in front mark a continuation.
bool beginsEntry(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('=') && c != QLatin1Char('(') && c != QLatin1Char(')')
           && c != QLatin1Char('#');
}

void addAliases(const QString& names, QStringList& aliases)
{
    for (const QString& part : names.split(QLatin1Char(','))) {
        const QString alias = part.trimmed().toUpper();
        const bool blankInside = std::any_of(alias.begin(), alias.end(), [](QChar c) { return c.isSpace(); });
        if (alias.isEmpty() || blankInside || alias == QLatin1String("IFILE") || aliases.contains(alias))
            continue;
        aliases.append(alias);
    }
}

} // namespace

QStringList parseTnsAliases(const QString& text)
{
    QStringList aliases;
    QString names; // the text before the next "=" at depth 0
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('#')) {
            i = skipComment(text, i);
            continue;
        }
        if (c == QLatin1Char('(')) { // a value without a name: skipped whole
            i = skipValue(text, i);
            names.clear();
            continue;
        }
        if (c == QLatin1Char(')')) { // one too many after an entry: stray, like the text before it
            ++i;
            names.clear();
            continue;
        }
        const bool lineStart = i == 0 || text[i - 1] == QLatin1Char('\n');
        if (lineStart && beginsEntry(c) && !names.trimmed().endsWith(QLatin1Char(',')))
            names.clear(); // text before it that named nothing is stray
        if (c != QLatin1Char('=')) {
            names.append(c);
            ++i;
            continue;
        }
        ++i;
        while (i < text.size() && text[i].isSpace() && text[i] != QLatin1Char('\n'))
            ++i;
        if (i < text.size() && text[i] == QLatin1Char('('))
            i = skipValue(text, i);
        else
            i = skipComment(text, i); // a plain value such as IFILE's path ends with its line
        addAliases(names, aliases);
        names.clear();
    }
    return aliases;
}

QString tnsNamesPath()
{
    const QString tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    if (!tnsAdmin.isEmpty()) {
        const QString path = QDir(tnsAdmin).filePath(QStringLiteral("tnsnames.ora"));
        if (QFileInfo::exists(path))
            return path;
    }
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    if (!home.isEmpty()) {
        const QString path = QDir(home).filePath(QStringLiteral("network/admin/tnsnames.ora"));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace oracle
