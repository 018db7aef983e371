#include "sqleditor/core/querywindows/masterdetaillogic.h"

QStringList tableQueryText(const QString& owner, const QString& table, const QString& whereClause)
{
    QStringList lines{QStringLiteral("SELECT"), QStringLiteral("*"),
                      QStringLiteral("FROM ") + quotedIdentifier(owner) + u'.' + quotedIdentifier(table)};
    if (!whereClause.isEmpty())
        lines.append(whereClause);
    return lines;
}

QString toggleColumn(const QString& columnList, const QString& column)
{
    const QString list = columnList.trimmed();
    if (list.isEmpty() || list == QStringLiteral("*"))
        return quotedIdentifier(column);
    QStringList entries = list.split(u',');
    const QString quoted = quotedIdentifier(column);
    bool removed = false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i).trimmed();
        if (entry == quoted || entry.compare(column, Qt::CaseInsensitive) == 0) {
            entries.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed)
        entries.append(quoted);
    const QString result = entries.join(u',');
    return result.trimmed().isEmpty() ? QStringLiteral("*") : result;
}

MasterVariables parseMasterVariables(const QString& text)
{
    MasterVariables result;
    for (qsizetype i = text.indexOf(u':'); i >= 0; i = text.indexOf(u':', i + 1)) {
        const QChar kind = i + 1 < text.size() ? text.at(i + 1).toUpper() : QChar();
        if (kind != u'I' && kind != u'S') {
            result.variables.clear();
            result.error = MasterVariables::Error::NotTyped;
            return result;
        }
        qsizetype end = i + 1;
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
            ++end;
        const MasterVariable variable{text.sliced(i + 1, end - i - 1).toUpper(), kind == u'I'};
        bool known = false;
        for (const MasterVariable& existing : std::as_const(result.variables))
            known = known || existing.name == variable.name;
        if (!known)
            result.variables.append(variable);
    }
    if (result.variables.size() > kMaxMasterVariables) {
        result.variables.clear();
        result.error = MasterVariables::Error::TooMany;
    }
    return result;
}

MasterLink masterLink(const QList<KeyColumn>& keys)
{
    MasterLink link;
    QStringList fields;
    QStringList conditions;
    for (const KeyColumn& key : keys) {
        fields.append(key.name);
        conditions.append(quotedIdentifier(key.name) + QStringLiteral("=:") + key.name);
        link.variables.append({key.name, key.dataType.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0});
    }
    link.masterFields = fields.join(u';');
    if (!conditions.isEmpty())
        link.whereClause = QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" and "));
    return link;
}

QString whereClauseOf(const QString& text)
{
    const qsizetype where = text.indexOf(QStringLiteral("WHERE"), 0, Qt::CaseInsensitive);
    return where < 0 ? QString() : text.sliced(where).left(5000);
}

bool selectsRowId(const QString& text)
{
    return text.contains(QStringLiteral("ROWID"), Qt::CaseInsensitive);
}
