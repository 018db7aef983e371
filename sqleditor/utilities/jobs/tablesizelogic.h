#pragma once

#include <QList>
#include <QMap>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the table-size window decides without the server: its statements, what the typed report filter
// means, the counting runs a report covers, and the report's rows.
namespace tablesize {

// The table-size job's header statement.
QString jobsSql();
// Submits the daily count, first today at :startnaUra o'clock, and commits.
QString startSql();
// The one settings row of the tool schema, editable by its ROWID.
QString paramSql();
// The counting runs of a report: row "1" the last run before the range, row "0" the first run in it, row
// "2" the last run in it; :DatOD and :DatDO are dates.
QString runsSql();
// The counted rows of runs :iZacetek to :iKonec, of every table (:cVse "*") or of the tables named in
// :cTabele, ordered by table and run.
QString countsSql();

// A field's problem, as the window shows it.
struct InputProblem {
    QString message;
};

// The hour the daily count starts at, from the settings' DT_TIMEFROM (its text; empty for NULL).
std::variant<int, InputProblem> startHour(const QString& timeFrom, bool slovenian);

// The report's filter as typed in the bottom panel.
struct ReportFilter {
    QString dateFrom;   // "Od:", D.M.YYYY
    QString dateTo;     // "Do:"
    QString table;      // "Tabela": "X" the predefined tables, "*" every table, else names
    QString records;    // "Večje Od:", a whole number or empty
    QString predefined; // the settings' predefined table names
};
// What the report binds, and how it is built.
struct ReportBinds {
    QDateTime dateFrom;
    QDateTime dateTo;
    qint64 threshold = 0;
    bool summary = true;   // one row per table; otherwise every run of the named tables
    QString tables;        // :cTabele
    QString all;           // :cVse
};
std::variant<ReportBinds, InputProblem> reportBinds(const ReportFilter& filter, bool slovenian);

// The runs a report covers, from the rows of runsSql() (vrsta -> stevec, empty for NULL): from the last run
// before the range, or, when there is none, the range's first run; to the range's last run. None without a
// run in the range.
struct RunRange {
    qint64 first = 0;
    qint64 last = 0;
};
std::optional<RunRange> runRange(const QMap<QString, QString>& runs);

// The report grid: a header row, then the rows filled so far (five cells each); it has at least one row
// below the header.
struct Report {
    QStringList header;
    QList<QStringList> rows;
    int iTrenutnaVrsta = 0; // the last row filled (1 is the first row below the header)

    Report();
    // Fills the next row for the table `name` when it is not "*" and when the row is not a summary or the
    // table's new records reach `threshold`: name, count text, weeks, new records, and in a summary row the
    // new records per week.
    void AddReportRow(const QString& name, qint64 weeks, qint64 threshold, bool summary, const QString& countText,
                      qint64 newRecords);
    // Leaves the next row empty.
    void skipRow();
};

// One counted row of countsSql().
struct Count {
    QString table;
    qint64 records = 0;
    QString recordsText; // as the server formats it
};
// Walks the counted rows, ordered by table and run: per table its growth over the runs, with a row per
// further run in detail mode.
Report buildReport(const QList<Count>& counts, bool summary, qint64 threshold);

} // namespace tablesize
