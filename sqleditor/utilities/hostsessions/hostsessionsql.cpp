/*
 * Builds the statements behind the pipe, login log and long login windows and turns typed filters
 * into the bind values they expect. Typed text goes in through binds, and only the order clause of
 * the pipe list varies, picked from fixed texts. That list needs pipesOrder appended to pipesSql
 * and the values of pipeBinds. Times travel as text, so their format must match the to_date masks.
 */
#include "sqleditor/utilities/hostsessions/hostsessionsql.h"

#include <QDateTime>

namespace hostsessions {

QStringList pipesSql()
{
    // The outer join keeps pipes whose owner no longer exists. Their username is null, and nvl
    // replaces it so that the comparison with 'SYS' does not drop them; a :upor other than '*'
    // does drop them, as null matches no pattern.
    return {
        QStringLiteral("select pi.ownerid,us.username,pi.type,pi.pipe_size,pi.name  "),
        QStringLiteral("from V$DB_PIPES pi, all_USERS us"),
        QStringLiteral("where    (name like 'LOCK%' or name like 'ALARM%'  or name='AUDIT'    or "),
        QStringLiteral("                name='SEMAPHOR' or name like 'IKOR%') and"),
        QStringLiteral("              us.user_id(+)=pi.ownerid and"),
        QStringLiteral("              (:upor='*' or us.username like :upor) and"),
        QStringLiteral("              (:pipa='*' or pi.name like :pipa) and"),
        QStringLiteral("             nvl(us.username,'XXX')<>'SYS'   and"),
        QStringLiteral("             (:allPipes='*' or pi.ownerid not in  (select user_id  from all_users))"),
    };
}

QString pipesOrder(PipeOrder order)
{
    switch (order) {
    case PipeOrder::User:
        return QStringLiteral("order by us.username,pi.name");
    case PipeOrder::Size:
        return QStringLiteral("order by pi.pipe_size desc");
    case PipeOrder::Pipe:
        break;
    }
    return QStringLiteral("order by pi.name");
}

PipeBinds pipeBinds(const QString& user, const QString& pipe, bool onlyHanging)
{
    // Typed text is a prefix: "LOCK" becomes "LOCK%", while an empty field becomes "*", which
    // switches the condition off.
    const auto pattern = [](const QString& typed) {
        return typed.isEmpty() ? QStringLiteral("*") : typed + QLatin1Char('%');
    };
    return {pattern(user), pattern(pipe), onlyHanging ? QStringLiteral("N") : QStringLiteral("*")};
}

QString closePipeSql()
{
    return QStringLiteral("DECLARE BEGIN :ret :=DBMS_PIPE.REMOVE_PIPE(:pipa); END;");
}

QString getTerminateSql()
{
    return QStringLiteral("begin\nvesk.pckMivoLog.getTerminate(:terminate,:dateFrom,:userIpl,:postaja,:modul,:notEQ,:ord,:curs);\nend;");
}

QString sessionActiveSql()
{
    // Oracle reuses session ids, so the user name and logon time must match as well; a count of 0
    // means that login's session is gone.
    return QStringLiteral("select count(*) obstaja from v$session where sid=:povezava and  userName=:userName and "
                          "logon_time=to_date(:datum,'DD.MM.YYYY HH24:MI:SS')");
}

QString logOutSql()
{
    return QStringLiteral("declare rez VARCHAR2(100); begin rez:=vesk.pckMivoLog.logOut(:stevec,:status); end;");
}

QString longLoginsSql()
{
    return QStringLiteral("select substr(username,1,15) username,logon_time , sid, status,osUser,program from v$session "
                          "where username is not null and osUser is NOT NULL and "
                          "logon_time<to_date(:datum,'DD.MM.YYYY HH24:MI')");
}

std::optional<QString> longLoginsTime(const QString& date, const QString& hour, const QString& minute)
{
    // The parts are parsed together, so an impossible day, hour 24 or an empty field gives
    // nothing. Single digits are padded on the way out: hour "7" and minute "5" become "07:05", as
    // the mask in longLoginsSql has it.
    const QString text = date.trimmed() + QLatin1Char(' ') + hour.trimmed() + QLatin1Char(':') + minute.trimmed();
    const QDateTime at = QDateTime::fromString(text, QStringLiteral("d.M.yyyy H:m"));
    if (!at.isValid())
        return std::nullopt;
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace hostsessions
