#pragma once

#include <QString>

#include <optional>
#include <variant>

// What the cube server window decides without the server: its statements, how a run's status reads, and
// what the typed start date and history filter mean.
namespace kocka {

// The cube job's header statement.
QString jobsSql();
// Submits the daily cube load for :Podjetje from :Datum ("DD.MM.YYYY HH24:MI"): out :rez "OK", or "NOK" when
// a cube job exists; out :nJob the job number. The company's quotes are doubled on the server, so the job
// text stays one string literal whatever was typed.
QString startSql();
// Marks the job :job broken and removes it (the caller commits).
QString stopJobSql();
// Records the end of run :ID (status, partial, step) while the run is still "I" (in progress).
QString setProcessStatusSql();
// The newest run's row.
QString newestRunSql();
// Asks run :ID to stop: the load reads the flag and ends.
QString askStopSql();
// Takes every waiting message of the progress pipe without waiting and leaves the newest text item in
// :cNiz (its first 100 characters); items that are not text are passed over; no message: :cNiz as it was.
QString pipeSql();
// The history lines with the filter binds :datumOD, :datumDO, :cas, :aktivnost, :status, :zadnjiProces.
QString historySql();
// Cube jobs running now.
QString runningJobsSql();
// The server's date, "DD.MM.YYYY".
QString serverDateSql();

// How the newest run is shown: its status text, whether it is in progress (step and counter shown,
// automatic refresh on), whether the cooperative stop is offered, and whether a finished run switches the
// automatic refresh off.
struct ProcessView {
    QString text;
    bool running = false;
    bool offerStop = false;
    bool refreshOff = false;
};
// `status` of zgodovina_log ("I", "O", "N", "U", "P"), `partial` its delnoIzvedeno, `stopAsked` its
// ustaviProces.
ProcessView processView(const QString& status, const QString& partial, const QString& stopAsked);

// A field's problem, as the window shows it.
struct InputProblem {
    QString message;
};

// The first run's date typed as "DD.MM.YYYY HH24:MI".
std::optional<InputProblem> startDateProblem(const QString& text);

// The history filter as typed.
struct HistoryFilter {
    QString dateFrom = QStringLiteral("%");
    QString dateTo = QStringLiteral("%");
    QString minutes = QStringLiteral("60");
    QString activity = QStringLiteral("%");
    bool errorsOnly = false;
    bool lastRunOnly = false;
    QString lastRun; // the newest run's number as shown
};
// What the history statement binds.
struct HistoryBinds {
    QString dateFrom;
    QString dateTo;
    qint64 minutes = 0;
    QString activity;
    QString status;
    qint64 lastRun = 0;
};
std::variant<HistoryBinds, InputProblem> historyBinds(const HistoryFilter& filter);

} // namespace kocka
