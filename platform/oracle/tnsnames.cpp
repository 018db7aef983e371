#include "platform/oracle/tnsnames.h"

#include <QDir>
#include <QFileInfo>

namespace oracle {

namespace {

qsizetype skipComment(const QString& text, qsizetype i)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
    return end < 0 ? text.size() : end + 1;
}

} // namespace

QStringList parseTnsAliases(const QString& text)
{
    QStringList aliases;
    QString names;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('#')) {
            i = skipComment(text, i);
            continue;
        }
        if (c == QLatin1Char('(')) { // a value without a name: skip it whole
            int depth = 0;
            while (i < text.size()) {
                if (text[i] == QLatin1Char('#')) {
                    i = skipComment(text, i);
                    continue;
                }
                if (text[i] == QLatin1Char('('))
                    ++depth;
                else if (text[i] == QLatin1Char(')') && --depth == 0) {
                    ++i;
                    break;
                }
                ++i;
            }
            names.clear();
            continue;
        }
        if (c != QLatin1Char('=')) {
            names.append(c);
            ++i;
            continue;
        }
        // "=": the collected text names the entry; its value follows.
        ++i;
        while (i < text.size() && text[i].isSpace() && text[i] != QLatin1Char('\n'))
            ++i;
        if (i < text.size() && text[i] == QLatin1Char('(')) {
            int depth = 0;
            while (i < text.size()) {
                if (text[i] == QLatin1Char('#')) {
                    i = skipComment(text, i);
                    continue;
                }
                if (text[i] == QLatin1Char('('))
                    ++depth;
                else if (text[i] == QLatin1Char(')') && --depth == 0) {
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            i = skipComment(text, i); // a plain value such as IFILE's path ends with its line
        }
        for (const QString& part : names.split(QLatin1Char(','))) {
            const QString alias = part.trimmed().toUpper();
            if (alias.isEmpty() || alias == QLatin1String("IFILE") || alias.contains(QLatin1Char(' '))
                || aliases.contains(alias))
                continue;
            aliases.append(alias);
        }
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
