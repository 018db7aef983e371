#include "monitor/sessions/sessionlogic.h"

#include <QRegularExpression>

namespace sessionlogic {

namespace {

// Columns of the session list, as selected and as v$session names them.
const QStringList& sessionColumns()
{
    static const QStringList columns = {
        "I_USERNAME", "USERNAME", "SID", "I_OSUSER", "OSUSER", "LOGON_TIME", "TERMINAL", "I_PROGRAM", "PROGRAM",
        "TADDR", "I_MACHINE", "MACHINE", "I_MODULE", "MODULE", "STATUS", "SADDR", "SERIAL#", "AUDSID", "PADDR",
        "USER#", "COMMAND", "LOCKWAIT", "SERVER", "SCHEMA#", "I_SCHEMANAME", "SCHEMANAME", "PROCESS", "TYPE",
        "SQL_ADDRESS", "SQL_HASH_VALUE", "PREV_SQL_ADDR", "PREV_HASH_VALUE", "MODULE_HASH", "ACTION",
        "ACTION_HASH", "CLIENT_INFO", "FIXED_TABLE_SEQUENCE", "ROW_WAIT_OBJ#", "ROW_WAIT_FILE#", "ROW_WAIT_ROW#",
        "LAST_CALL_ET"};
    return columns;
}

const QStringList& logColumns()
{
    static const QStringList columns = {"LOG_IPLUSER", "LOG_DATEFROM"};
    return columns;
}

QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QStringList sessionSql()
{
    return {
        "select ",
        columnsLine(false),
        "  LOGON_TIME,TERMINAL,substr(PROGRAM,1,50)  i_PROGRAM ,TADDR,substr(MACHINE,1,20)  i_MACHINE,"
        "substr(MODULE,1,20)  i_MODULE,STATUS,",
        "  rawToHex(SADDR) SADDR,SERIAL#,AUDSID,rawToHex(PADDR) PADDR,",
        "  USER#,COMMAND,LOCKWAIT,",
        "  SERVER,SCHEMA# ,substr(SCHEMANAME,1,10)  i_SCHEMANAME,  PROCESS,",
        "  TYPE,rawToHex(SQL_ADDRESS) SQL_ADDRESS,SQL_HASH_VALUE,",
        "  rawToHex(PREV_SQL_ADDR) PREV_SQL_ADDR,PREV_HASH_VALUE ,",
        "  MODULE_HASH,",
        "  ACTION,ACTION_HASH,CLIENT_INFO,FIXED_TABLE_SEQUENCE,",
        "  ROW_WAIT_OBJ#,ROW_WAIT_FILE# ,ROW_WAIT_ROW#  ,LAST_CALL_ET",
        " from v$session",
        joinLine(false),
        " where not username is null and",
        "           (:active='ALL' or (status='ACTIVE' and last_call_et<>0)) and",
        "           (:upor='ALL' or upper(username) like :upor) and",
        "            (:OSupor='ALL' or upper(OSUser) like :OSUpor) and",
        "            (:prog='ALL' or upper(program) like :prog)",
        "",
        "ORDER BY  USERNAME"};
}

QString columnsLine(bool showUser)
{
    return showUser ? QStringLiteral("substr(username,1,25) i_USERNAME,log.log_ipluser, log.log_datefrom,SID,"
                                     "substr(osUser,1,25) i_OSUSER,")
                    : QStringLiteral("substr(username,1,25) i_USERNAME,SID,substr(osUser,1,25) i_OSUSER,");
}

QString joinLine(bool showUser)
{
    return showUser ? QStringLiteral(" left outer join vesk.isec_log log on log.log_station = terminal and "
                                     "log.log_conn = sid and log_dateto is null")
                    : QString();
}

QString orderLine(const QString& order)
{
    return order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order;
}

std::optional<QString> checkedOrder(const QString& order, bool showUser)
{
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Z_][A-Z0-9_#$]*)(?:\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList items;
    for (const QString& part : order.split(QLatin1Char(','))) {
        const QRegularExpressionMatch match = item.match(part);
        if (!match.hasMatch())
            return std::nullopt;
        const QString column = match.captured(1).toUpper();
        if (!sessionColumns().contains(column) && !(showUser && logColumns().contains(column)))
            return std::nullopt;
        const QString direction = match.captured(2).toUpper();
        items.append(direction.isEmpty() ? column : column + QLatin1Char(' ') + direction);
    }
    return items.join(QStringLiteral(", "));
}

QString orderOfTitle(const QString& caption)
{
    QString name = caption.toUpper();
    if (name.startsWith(QLatin1String("I_")))
        name = name.mid(2, 50);
    return name;
}

SessionBinds sessionBinds(const QString& user, const QString& osUser, const QString& program, bool activeOnly)
{
    const QString all = QStringLiteral("ALL");
    return {user.isEmpty() ? all : user + QLatin1Char('%'), osUser.isEmpty() ? all : osUser + QLatin1Char('%'),
            program.isEmpty() ? all : QLatin1Char('%') + program + QLatin1Char('%'),
            activeOnly ? QStringLiteral("ACTIVE") : all};
}

QString withoutLeadingZeros(const QString& spid)
{
    qsizetype first = 0;
    while (first < spid.size() - 1 && spid.at(first) == QLatin1Char('0'))
        ++first;
    return spid.mid(first);
}

std::optional<QString> killStatement(const QString& sid, const QString& serial, bool immediate)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    const QString s = sid.trimmed();
    const QString n = serial.trimmed();
    if (!number.match(s).hasMatch() || !number.match(n).hasMatch())
        return std::nullopt;
    return QStringLiteral("ALTER SYSTEM KILL SESSION '") + s + QLatin1Char(',') + n + QLatin1Char('\'') +
           (immediate ? QStringLiteral(" IMMEDIATE") : QString());
}

QList<QStringList> parseLockReport(const QString& report)
{
    QList<QStringList> rows;
    const QStringList rowTexts = report.split(QStringLiteral("##"));
    // The part after the last "##" is no row.
    for (qsizetype r = 0; r + 1 < rowTexts.size(); ++r) {
        QStringList cells = rowTexts.at(r).split(QStringLiteral("#*"));
        if (cells.last().isEmpty())
            cells.removeLast();
        for (QString& cell : cells)
            cell = trimmedRight(cell);
        rows.append(cells);
    }
    return rows;
}

} // namespace sessionlogic
