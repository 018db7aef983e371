/*
 * Prepares the table-size report and the daily counting job: SQL texts, input checks and the
 * report rows. For a report, reportBinds turns the typed filter into bind values, the rows of
 * runsSql go through runRange to give the first and last run, and these bound countsSql.
 * buildReport then walks the counted rows once and writes the grid through Report. Input checks
 * return a message in the chosen language instead of a value, stopping at the first problem found.
 */
#include "sqleditor/utilities/jobs/tablesizelogic.h"

#include "platform/oracle/conversion.h"

#include <QDate>

namespace tablesize {

namespace {

QString tr2(bool slovenian, const char* english, const char* slov)
{
    // Decoded as UTF-8 because the Slovenian literals contain letters outside ASCII.
    return QString::fromUtf8(slovenian ? slov : english);
}

// A date typed as D.M.YYYY (leading zeros optional).
std::optional<QDate> typedDate(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Five cells to match the header; AddReportRow writes cells by index and relies on all five being
// there.
const QStringList kEmptyRow = {QString(), QString(), QString(), QString(), QString()};

} // namespace

QString jobsSql()
{
    return QStringLiteral("select job,log_user,last_date,next_date,broken,what,failures,total_time from all_jobs "
                          "where upper(what) like '%MIVO_DT%'");
}

QString startSql()
{
    // The hour is added as a fraction of a day: 6/24 is 0.25, so the job starts at 06:00.
    return QStringLiteral("DECLARE job BINARY_INTEGER; begin dbms_job.submit( job, 'begin MIVO_DT_COUNT; end;', "
                          "trunc(sysdate)+:startnaUra/24, 'sysdate+1' ); commit; END;");
}

QString paramSql()
{
    return QStringLiteral("select param.*,rowid from MIVO_UTIL.KVEL_PARAM param");
}

QString runsSql()
{
    // Each branch is an aggregate without grouping, so it yields one row even when nothing
    // matches, with a NULL stevec. The differing vrsta keeps union from merging branches that find
    // the same run, as when the range holds a single one.
    return QStringLiteral(
        "select max(idxOfDT) stevec, '1' vrsta from mivo_util.mivo_dt_main where idxOfDT < (select min(idxOfDT) "
        "from mivo_util.mivo_dt_main where dateofDT between :DatOD and :DatDO) "
        "union select min(idxOfDT) stevec,'0' vrsta from mivo_util.mivo_dt_main where dateofDT between :DatOD and :DatDO "
        "union select max(idxOfDT) stevec,'2' vrsta from mivo_util.mivo_dt_main where dateofDT between :DatOD and :DatDO");
}

QString countsSql()
{
    // The instr test accepts a table whose name occurs in the text of :cTabele, and it is
    // case-sensitive. The order by is required by buildReport, which detects a new table by the
    // change of name.
    return QStringLiteral("select idxofDT, tableOfDT,recOfDT,to_char(recOfDT,'999,999,999') cRrecOfDT "
                          "from mivo_util.mivo_dt_col where idxOfDT between :iZacetek and :iKonec and "
                          "(:cVse='*' or instr( :cTabele,tableOfDT)>0 ) order by tableOfDT,idxOfDT");
}

std::variant<int, InputProblem> startHour(const QString& timeFrom, bool slovenian)
{
    if (timeFrom.trimmed().isEmpty())
        return InputProblem{tr2(slovenian, "OD (hour): the start hour of the job is not set.",
                                "OD (ura): ura zagona opravila ni nastavljena.")};
    bool number = false;
    const int hour = timeFrom.trimmed().toInt(&number);
    if (!number || hour < 0 || hour > 23)
        return InputProblem{tr2(slovenian, "OD (hour): the start hour must be a whole number from 0 to 23, not ",
                                "OD (ura): ura zagona mora biti celo število od 0 do 23, ne ")
                            + timeFrom.trimmed()};
    return hour;
}

std::variant<ReportBinds, InputProblem> reportBinds(const ReportFilter& filter, bool slovenian)
{
    const auto from = typedDate(filter.dateFrom);
    if (!from)
        return InputProblem{QStringLiteral("Od: ") + tr2(slovenian, "not a date (D.M.YYYY): ", "ni datum (D.M.LLLL): ")
                            + filter.dateFrom};
    const auto to = typedDate(filter.dateTo);
    if (!to)
        return InputProblem{QStringLiteral("Do: ") + tr2(slovenian, "not a date (D.M.YYYY): ", "ni datum (D.M.LLLL): ")
                            + filter.dateTo};
    if (*from > *to)
        return InputProblem{QStringLiteral("Od: ")
                            + tr2(slovenian, "the first date comes after the last one (Do:).",
                                  "začetni datum je za končnim (Do:).")};
    ReportBinds binds;
    binds.dateFrom = oracle::serverDateTime(*from, QTime(0, 0));
    binds.dateTo = oracle::serverDateTime(*to, QTime(0, 0));
    const QString records = filter.records.trimmed();
    if (!records.isEmpty()) {
        bool number = false;
        binds.threshold = records.toLongLong(&number);
        if (!number)
            return InputProblem{QString::fromUtf8("Večje Od: ")
                                + tr2(slovenian, "a whole number of records, please, not ", "vpiši celo število zapisov, ne ")
                                + records};
    }
    const QString table = filter.table.trimmed();
    // "*" and "X" both give the summary, but only "*" sets :cVse; "X" selects through the
    // predefined names instead. Other text, a lower-case "x" included, is taken as table names and
    // gives the detailed report.
    binds.summary = table == QLatin1String("*") || table == QLatin1String("X");
    binds.tables = binds.summary ? filter.predefined : table;
    binds.all = table == QLatin1String("*") ? QStringLiteral("*") : QString();
    return binds;
}

std::optional<RunRange> runRange(const QMap<QString, QString>& runs)
{
    bool lastFound = false;
    const qint64 last = runs.value(QStringLiteral("2")).toLongLong(&lastFound);
    if (!lastFound)
        return std::nullopt;
    bool found = false;
    // A missing or empty value fails the conversion, which is how a NULL run number is recognised.
    // With "1" empty, "0" = 12 and "2" = 15 the range is 12 to 15; with "1" = 11 it is 11 to 15,
    // so growth is measured from the count before the range.
    qint64 first = runs.value(QStringLiteral("1")).toLongLong(&found);
    if (!found)
        first = runs.value(QStringLiteral("0")).toLongLong(&found);
    if (!found)
        return std::nullopt;
    return RunRange{first, last};
}

Report::Report()
    : header{QStringLiteral("Tabela"), QStringLiteral("Vseh zapisov"), QStringLiteral("Vseh tednov"),
             QStringLiteral("Novih zapisov"), QString::fromUtf8("Povprečno na teden")},
      rows{kEmptyRow}
{
}

void Report::AddReportRow(const QString& name, qint64 weeks, qint64 threshold, bool summary, const QString& countText,
                          qint64 newRecords)
{
    // "*" is the placeholder buildReport starts with, not a table. In a summary, a threshold of 0
    // still drops a table that has shrunk, since its growth is negative.
    if (name == QLatin1String("*") || (summary && newRecords < threshold))
        return;
    ++iTrenutnaVrsta;
    // The list starts with one empty row while the counter is 0, so the first table fills that row
    // and later ones append. Growing comes before the reference below is taken, as an append may
    // move the elements.
    while (rows.size() < iTrenutnaVrsta)
        rows.append(kEmptyRow);
    QStringList& row = rows[iTrenutnaVrsta - 1];
    row[0] = name;
    row[1] = countText;
    row[2] = QString::number(weeks);
    row[3] = QString::number(newRecords);
    // Integer division drops the fraction: 100 new records over 3 weeks show 33. The check on
    // weeks prevents a division by zero.
    if (summary)
        row[4] = QString::number(weeks > 0 ? newRecords / weeks : 0);
}

void Report::skipRow()
{
    ++iTrenutnaVrsta;
    while (rows.size() < iTrenutnaVrsta)
        rows.append(kEmptyRow);
}

Report buildReport(const QList<Count>& counts, bool summary, qint64 threshold)
{
    Report report;
    // No counted table is expected under this name, so the first row always opens a new table, and
    // the write this triggers is discarded by AddReportRow.
    QString table = QStringLiteral("*");
    qint64 first = 0;
    qint64 previous = 0;
    qint64 growth = 0;
    qint64 runs = 0;
    QString countText;
    for (const Count& count : counts) {
        if (count.table != table) {
            report.AddReportRow(table, runs, threshold, summary, countText, growth);
            table = count.table;
            // The first run of a table is only the baseline: it sets the counters and produces no
            // row of its own.
            first = previous = count.records;
            growth = 0;
            runs = 1;
            countText = count.recordsText;
            continue;
        }
        countText = count.recordsText;
        // A detail row shows the change since the previous run, while growth runs from the
        // baseline. Counts 100, 130, 190 give rows with 30 and 60 and a growth of 90 over 3 runs.
        // The name appears only in the table's first detail row.
        if (!summary)
            report.AddReportRow(runs == 1 ? table : QString(), runs, threshold, false, countText,
                                count.records - previous);
        previous = count.records;
        growth = count.records - first;
        ++runs;
    }
    if (!summary)
        report.skipRow();
    // The loop writes a table's total when the next table begins, so the last one is written here.
    // With no counts the name is still "*" and nothing is added.
    report.AddReportRow(table, runs, threshold, true, countText, growth);
    return report;
}

} // namespace tablesize
