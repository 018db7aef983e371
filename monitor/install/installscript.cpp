#include "monitor/install/installscript.h"

#include <QRegularExpression>

namespace installscript {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The text from its first word on: blanks, line breaks and comments before it skipped.
QString firstWords(const QString& text)
{
    int at = 0;
    while (at < text.size()) {
        if (text.at(at).isSpace()) {
            ++at;
        } else if (text.mid(at, 2) == QLatin1String("--")) {
            const int end = text.indexOf(u'\n', at);
            at = end < 0 ? text.size() : end + 1;
        } else if (text.mid(at, 2) == QLatin1String("/*")) {
            const int end = text.indexOf(QLatin1String("*/"), at + 2);
            at = end < 0 ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return text.mid(at, 200);
}

bool isPlSqlUnit(const QString& statement)
{
    static const QRegularExpression unit(
        QStringLiteral("^(DECLARE|BEGIN|CREATE\\s+(OR\\s+REPLACE\\s+)?((EDITIONABLE|NONEDITIONABLE)\\s+)?"
                       "(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE))\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return unit.match(firstWords(statement)).hasMatch();
}

} // namespace

QStringList splitStatements(const QStringList& lines)
{
    QStringList statements;
    QStringList current;
    for (const QString& line : lines) {
        if (line.trimmed() == QLatin1String("/")) {
            statements.append(current.join(u'\n'));
            current.clear();
        } else {
            current.append(line);
        }
    }
    statements.append(current.join(u'\n'));
    return statements;
}

QString TrimStatement(const QString& statement)
{
    int start = 0;
    while (start < statement.size() && isBlank(statement.at(start)))
        ++start;
    int end = statement.size();
    bool semicolon = false;
    while (end > start && (isBlank(statement.at(end - 1)) || statement.at(end - 1) == u';')) {
        semicolon = semicolon || statement.at(end - 1) == u';';
        --end;
    }
    QString trimmed = statement.mid(start, end - start);
    if (semicolon && !trimmed.isEmpty() && isPlSqlUnit(trimmed))
        trimmed.append(u';');
    return trimmed;
}

bool isDropStatement(const QString& statement)
{
    int start = 0;
    while (start < statement.size() && isBlank(statement.at(start)))
        ++start;
    return statement.mid(start, 5).toUpper() == QLatin1String("DROP ");
}

} // namespace installscript
