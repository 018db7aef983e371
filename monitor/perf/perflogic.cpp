#include "monitor/perf/perflogic.h"

namespace perflogic {

QString filterBind(const QString& text, bool contains)
{
    if (text.isEmpty())
        return QStringLiteral("ALL");
    return (contains ? QStringLiteral("%") : QString()) + text + QLatin1Char('%');
}

std::optional<qint64> wholeNumber(const QString& text, std::optional<qint64> emptyValue)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return emptyValue;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.count(QLatin1Char(',')) + trimmed.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || trimmed.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    return value;
}

QString notANumber(const QString& field, const QString& text)
{
    return QStringLiteral("\"%1\" must be a number; \"%2\" is not one.").arg(field, text);
}

QStringList sidLists(const QStringList& sids, int maxBytes)
{
    QStringList lists{QStringLiteral(",")};
    for (const QString& sid : sids) {
        const QString item = sid.trimmed() + QLatin1Char(',');
        if (lists.last().size() + item.size() > maxBytes)
            lists.append(QStringLiteral(","));
        lists.last() += item;
    }
    return lists;
}

QString sidBindName(int index)
{
    return index == 0 ? QStringLiteral("cSidi") : QStringLiteral("cSidi%1").arg(index + 1);
}

QString sidCondition(int lists)
{
    QStringList tests;
    for (int index = 0; index < lists; ++index)
        tests.append(QStringLiteral("instr(:%1,','||to_char(sess.sid)||',')>0").arg(sidBindName(index)));
    return QLatin1Char('(') + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

SqlAreaBinds sqlAreaBinds(const QString& exec, const QString& execDo, const QString& loads, const QString& rPerExec,
                          const QString& search)
{
    SqlAreaBinds binds;
    const std::optional<qint64> from = wholeNumber(exec);
    binds.exec = from && *from > 0 ? *from : 1;
    const std::optional<qint64> to = wholeNumber(execDo);
    binds.execDo = to && *to > 0 ? *to : 99999999;
    if (binds.execDo < binds.exec)
        binds.execDo = binds.exec;
    const std::optional<qint64> proc = wholeNumber(loads);
    binds.proc = proc && *proc >= 0 ? *proc : 10;
    const std::optional<qint64> perExec = wholeNumber(rPerExec);
    binds.rPerExec = perExec ? *perExec : 0;
    binds.text = search.isEmpty() ? QStringLiteral("CEL_TEXT") : search + QLatin1Char('%');
    return binds;
}

const QStringList& sqlAreaSortColumns()
{
    static const QStringList columns{QStringLiteral("R_PER_EXEC"), QStringLiteral("EXEC"),
                                     QStringLiteral("DISK_READS"), QStringLiteral("ROWS_PROC"),
                                     QStringLiteral("BUFFER_GETS"), QStringLiteral("PARSE_C"),
                                     QStringLiteral("LOADS")};
    return columns;
}

QString sqlAreaLastLine(bool all, const QString& sortColumn)
{
    const QString column = sqlAreaSortColumns().contains(sortColumn) ? sortColumn : sqlAreaSortColumns().constFirst();
    return (all ? QString() : QStringLiteral(" and instr(sql_text,'NESTED_TABLE_GET_REFS')=0   ")) +
           QStringLiteral("order by ") + column + QStringLiteral(" desc");
}

QStringList sqlAreaReport(const SqlAreaReportHead& head, const QList<SqlAreaRow>& rows)
{
    const QString hashes(97, QLatin1Char('#'));
    QStringList lines{QStringLiteral("Search in text    : ") + head.search,
                      QStringLiteral("Executions between: ") + head.execFrom + QStringLiteral(" - ") + head.execTo,
                      QStringLiteral("Loads >           : ") + head.loads,
                      QStringLiteral("Sort on           : ") + head.sortColumn,
                      hashes,
                      QStringLiteral("       EXEC R_PER_EXEC  DISK_READS        ROWS_PROC       BUFFER_GETS       "
                                     "PARSE_C         LOADS"),
                      hashes,
                      QString()};
    const QString dashes(84, QLatin1Char('-'));
    for (const SqlAreaRow& row : rows) {
        lines.append(row.values.join(QStringLiteral(" , ")));
        QString text = row.fullText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.append(text);
        lines.append(dashes);
    }
    return lines;
}

QString rebuildSqlText(const QStringList& plainPieces, const QStringList& newlinePieces)
{
    QString text;
    for (qsizetype i = 0; i < newlinePieces.size(); ++i) {
        QString piece = newlinePieces.at(i);
        const QString plain = i < plainPieces.size() ? plainPieces.at(i) : QString();
        const qsizetype returns = piece.count(QLatin1Char('\r'));
        const qsizetype last = piece.lastIndexOf(QLatin1Char('\r'));
        if (last >= 0) {
            const QString tail = piece.mid(last + 2, 100);
            const qsizetype at = tail.isEmpty() ? -1 : plain.lastIndexOf(tail);
            if (at > 0) {
                QString rest = plain.mid(at + tail.size(), 100);
                const qsizetype blanks = qMin<qsizetype>(6, qMax<qsizetype>(0, returns - rest.size()));
                rest += QString(blanks, QLatin1Char(' '));
                piece += rest;
            }
        }
        text += piece;
    }
    return text;
}

} // namespace perflogic
