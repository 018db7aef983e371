#include "sqleditor/core/scripts/scriptrules.h"

#include "sqleditor/core/scripts/scriptreader.h"

#include <QStringList>

#include <algorithm>

StoredDirective directiveOf(const QString& text)
{
    const struct {
        QLatin1StringView word;
        StoredDirective::Kind kind;
    } directives[] = {{QLatin1StringView("#ENABLE#"), StoredDirective::Kind::EnableKeys},
                      {QLatin1StringView("#DISABLE#"), StoredDirective::Kind::DisableKeys},
                      {QLatin1StringView("#PL/SQL#"), StoredDirective::Kind::PlsqlFile}};
    for (const auto& directive : directives) {
        if (text.startsWith(directive.word))
            return {directive.kind, trimControl(text.mid(directive.word.size()))};
    }
    return {};
}

KeyTable keyTableOf(const QString& argument, const QString& logonUser)
{
    const qsizetype dot = argument.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {logonUser.toUpper(), argument.trimmed().toUpper()};
    return {argument.left(dot).trimmed().toUpper(), argument.mid(dot + 1).trimmed().toUpper()};
}

QString quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString keySwitchStatement(const QString& owner, const QString& table, const QString& constraint,
                           const QString& mode)
{
    return QStringLiteral("alter table %1.%2 %3 constraint %4")
        .arg(quotedName(owner), quotedName(table), mode, quotedName(constraint));
}

bool toleratedFailure(const QString& statement)
{
    const QString text = statement.toUpper();
    const bool dropsTable = text.contains(QLatin1StringView("DROP TABLE "));
    if (!dropsTable && !text.contains(QLatin1StringView("DROP CONSTRAINT"))
        && !text.contains(QLatin1StringView("DROP INDEX")))
        return false;
    if (dropsTable)
        return text.contains(QLatin1StringView("TMP_"));
    return true;
}

QString trimBlockEnd(const QString& text)
{
    const qsizetype semicolon = text.lastIndexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return text;
    const qsizetype from = std::max<qsizetype>(0, semicolon - 11);
    if (text.mid(from, semicolon - from).toUpper().contains(QLatin1StringView("END")))
        return text.left(semicolon + 1);
    return text;
}

bool RetryPolicy::retry(const QString& message)
{
    if (message.contains(QLatin1StringView("ORA-04068")) && discarded_ == 0) {
        ++discarded_;
        return true;
    }
    if (message.contains(QLatin1StringView("ORA-01555")) && snapshot_ < 4) {
        ++snapshot_;
        return true;
    }
    return false;
}
