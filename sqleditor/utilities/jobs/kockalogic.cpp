/*
 * Builds the statement texts for the cube load and turns status letters and typed fields into
 * decisions, without touching the database. Nothing here keeps state, so the functions can be
 * called in any order. The texts and the checks depend on each other: the accepted date formats
 * are the ones the statements pass to to_date, and historyBinds yields the "%" and 0 that
 * historySql reads as "no filter".
 */
#include "sqleditor/utilities/jobs/kockalogic.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace kocka {

QString jobsSql()
{
    return QStringLiteral("select * from dba_jobs where upper(what) like '%FILL_ETL_MDW%'");
}

// Uses the same job pattern as jobsSql, so a job shown in the header also blocks a second start.
// On "NOK" nothing is submitted and :nJob is left unassigned; "OK" is set only after the commit. A
// company typed as A'B is stored in the job text as 'A''B'. The interval puts the next run at
// midnight following the current one.
QString startSql()
{
    return QStringList{
        QStringLiteral("declare"),
        QStringLiteral("  stevilo number;"),
        QStringLiteral("  posel binary_integer;"),
        QStringLiteral("begin"),
        QStringLiteral("  select count(*) into stevilo from dba_jobs where upper(what) like '%FILL_ETL_MDW%';"),
        QStringLiteral("  if stevilo > 0 then"),
        QStringLiteral("    :rez := 'NOK';"),
        QStringLiteral("  else"),
        QStringLiteral("    SYS.DBMS_JOB.SUBMIT(job => posel,"),
        QStringLiteral("      what => 'begin vesk.FILL_ETL_MDW(''' || replace(:Podjetje, '''', '''''') || ''', ''TRUE''); end;',"),
        QStringLiteral("      next_date => to_date(:Datum, 'DD.MM.YYYY HH24:MI'),"),
        QStringLiteral("      interval => 'TRUNC(SYSDATE+1)',"),
        QStringLiteral("      no_parse => FALSE);"),
        QStringLiteral("    :nJob := posel;"),
        QStringLiteral("    commit;"),
        QStringLiteral("    :rez := 'OK';"),
        QStringLiteral("  end if;"),
        QStringLiteral("end;"),
    }
        .join(QLatin1Char('\n'));
}

QString stopJobSql()
{
    return QStringLiteral("begin dbms_job.broken(:job, true); dbms_job.remove(:job); end;");
}

// The test on status='I' keeps the result of a run that closed itself in the meantime: the update
// then touches no row.
QString setProcessStatusSql()
{
    return QStringLiteral("update zgodovina_log@dorvek set status=:status, delnoIzvedeno=:delnoIzvedeno, "
                          "trenutnoStanjeProcesa=:trenutnoStanjeProcesa, datumDO=sysdate "
                          "where proces_id=:ID and status='I'");
}

QString newestRunSql()
{
    return QStringLiteral("select * from zgodovina_log@dorvek "
                          "where proces_id = (select max(proces_id) from zgodovina_log@dorvek)");
}

QString askStopSql()
{
    return QStringLiteral("update zgodovina_log@dorvek set ustaviProces='D' where proces_id=:ID");
}

// Timeout 0 makes receive_message return at once, and a non-zero result ends the loop. The limit
// of 1000 stops a busy sender from holding the block forever. Received messages leave the pipe and
// later ones overwrite :cNiz, so "10", "20", "30" leave "30".
QString pipeSql()
{
    return QStringList{
        QStringLiteral("declare"),
        QStringLiteral("  niz varchar2(32767);"),
        QStringLiteral("  prebrano pls_integer := 0;"),
        QStringLiteral("begin"),
        QStringLiteral("  while prebrano < 1000 and dbms_pipe.receive_message('MIVO_KOCKA_MESS', 0) = 0 loop"),
        QStringLiteral("    prebrano := prebrano + 1;"),
        QStringLiteral("    if dbms_pipe.next_item_type = 9 then"),
        QStringLiteral("      dbms_pipe.unpack_message(niz);"),
        QStringLiteral("      :cNiz := substr(niz, 1, 100);"),
        QStringLiteral("    end if;"),
        QStringLiteral("  end loop;"),
        QStringLiteral("end;"),
    }
        .join(QLatin1Char('\n'));
}

// Each optional condition is switched off by its own bind value. :status is only compared with
// "%", while the 'NOK' test is fixed in the text. :aktivnost must arrive in upper case, because
// the column is upper-cased before the comparison.
QString historySql()
{
    return QStringLiteral(
        "select * from zgodovina@dorvek where proces not in ('LOGOUT','LOGIN') "
        "and (:datumOD='%' or datum>= to_date(:datumOD,'DD.MM.YYYY') ) "
        "and (:datumDO='%' or datum<= to_date(:datumDO,'DD.MM.YYYY') ) "
        "and cas>=:cas and (:aktivnost='%' or upper(aktivnost) like :aktivnost) "
        "and (:status='%' or substr(status,1,3)='NOK' ) "
        "and (:zadnjiProces=0 or proces_id=:zadnjiProces) ORDER BY ZGODOVINA_ID DESC");
}

// The pattern is wider than in jobsSql, so other FILL_ETL_ jobs count too. The count comes back as
// one row, with 0 when nothing runs.
QString runningJobsSql()
{
    return QStringLiteral("select count(*) stevilo from dba_jobs_running where job in "
                          "( select job from dba_jobs where upper(what) like '%FILL_ETL_%')");
}

QString serverDateSql()
{
    return QStringLiteral("select to_char(sysdate,'DD.MM.YYYY') datum from dual");
}

// "O" with partial "P" reads "DELNO IZVEDENO"; a run in progress never gets the prefix. "U" and
// "P" as status switch the refresh off but leave the text empty. An unknown or empty status gives
// an empty text and leaves the three flags false.
ProcessView processView(const QString& status, const QString& partial, const QString& stopAsked)
{
    ProcessView view;
    const QString prefix =
        partial == QLatin1String("P") || partial == QLatin1String("U") ? QStringLiteral("DELNO ") : QString();
    if (status == QLatin1String("I")) {
        view.text = QStringLiteral("V IZVAJANJU");
        view.running = true;
        view.offerStop = stopAsked != QLatin1String("D");
    } else if (status == QLatin1String("O")) {
        view.text = prefix + QStringLiteral("IZVEDENO");
    } else if (status == QLatin1String("N")) {
        view.text = prefix + QStringLiteral("IZVEDENO Z NAPAKAMI");
    }
    view.refreshOff = status == QLatin1String("U") || status == QLatin1String("P") || status == QLatin1String("O")
                      || status == QLatin1String("N");
    return view;
}

// An empty result means the text is accepted. Impossible dates such as 31.02.2024 10:00 are
// refused as well. Trimming serves the check only; the message quotes the text as typed.
std::optional<InputProblem> startDateProblem(const QString& text)
{
    const QDateTime at = QDateTime::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy HH:mm"));
    if (at.isValid())
        return std::nullopt;
    return InputProblem{QStringLiteral("Datum: \"%1\" ni datum in ura oblike DD.MM.LLLL UU:MI").arg(text)};
}

namespace {

std::optional<InputProblem> filterDateProblem(const QString& field, const QString& text)
{
    if (text == QLatin1String("%") || QDate::fromString(text, QStringLiteral("dd.MM.yyyy")).isValid())
        return std::nullopt;
    return InputProblem{QStringLiteral("%1 \"%2\" ni datum oblike DD.MM.LLLL ali %").arg(field, text)};
}

} // namespace

// Checks run in the order from, to, minutes, and the first problem is returned alone.
std::variant<HistoryBinds, InputProblem> historyBinds(const HistoryFilter& filter)
{
    HistoryBinds binds;
    binds.dateFrom = filter.dateFrom.trimmed();
    binds.dateTo = filter.dateTo.trimmed();
    if (auto problem = filterDateProblem(QStringLiteral("Datum od :"), binds.dateFrom))
        return *problem;
    if (auto problem = filterDateProblem(QStringLiteral("do:"), binds.dateTo))
        return *problem;
    bool number = false;
    binds.minutes = filter.minutes.trimmed().toLongLong(&number);
    // Empty text and fractions fail the conversion, so they are refused along with negative
    // numbers; 0 is accepted.
    if (!number || binds.minutes < 0)
        return InputProblem{QStringLiteral("Cas>= \"%1\" ni celo število minut").arg(filter.minutes)};
    binds.activity = filter.activity.trimmed().toUpper();
    if (binds.activity.isEmpty())
        binds.activity = QStringLiteral("%");
    binds.status = filter.errorsOnly ? QStringLiteral("NOK") : QStringLiteral("%");
    // Text that is no number converts to 0, which the statement takes as all runs.
    if (filter.lastRunOnly)
        binds.lastRun = filter.lastRun.trimmed().toLongLong();
    return binds;
}

} // namespace kocka
