// The tool schema's job windows: the table-size window's settings and growth report, and the monitor job
// window's four pages.
#include "gallery/sqleditor/editorgallery.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/doltabel.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/mivomon.h"
#include "sqleditor/utilities/jobs/mivomonlogic.h"
#include "sqleditor/utilities/jobs/tablesizelogic.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

using gallery::expect;
using oracle::FieldType;

// Scripts the answers for two job windows, then opens them one after the other, loads their pages
// and shoots them. Both job queries share kJobColumns, so their rows must follow its order. The
// rules are installed before the first window is opened, and settle() is called after each step
// that loads data, so that checks and pictures see finished content. The first window is deleted
// before the second is created.
const QList<oracle::scripted::Column> kJobColumns = {
    {"JOB", FieldType::Integer}, {"LOG_USER"}, {"LAST_DATE", FieldType::Date}, {"NEXT_DATE", FieldType::Date},
    {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer}, {"TOTAL_TIME", FieldType::Integer}};

// Works for both windows because each has a paWait and a Panel1. The wait covers the running query
// and the job panel's refresh timer: with the query done but the timer still active, the job data
// might not be there yet. The extra 100 ms lets pending events reach the widgets.
template <class Window>
void settle(Window* window)
{
    gallery::waitFor([window] { return !window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive(); });
    gallery::processEvents(100);
}

// Answers a pattern with a fixture table exactly as it stands, with all its columns and rows. The
// pattern is a regular expression, so dots in names need escaping.
void rulesFromTable(oracle::scripted::ScriptedServer& server, const QString& pattern, const char* table)
{
    const fixtures::SchemaTable& rows = fixtures::schemaTable(QString::fromLatin1(table));
    server.onPattern(pattern).returns(rows.columns, rows.rows);
}

} // namespace

void scriptToolJobsDatabase(EditorFixture& fixture)
{
    oracle::scripted::ScriptedServer& server = *fixture.server;
    // The rule is keyed on the very text the window's logic produces, so a change to that query
    // does not need repeating here.
    server.on(tablesize::jobsSql()).returns(
        kJobColumns, {{71, "SCOTT", QDateTime(QDate(2024, 3, 1), QTime(2, 0)), QDateTime(QDate(2024, 3, 2), QTime(2, 0)),
                       "N", "begin MIVO_DT_COUNT; end;", 0, 12}});
    server.on(mivomon::jobsSql()).returns(
        kJobColumns, {{81, "SCOTT", QDateTime(QDate(2024, 3, 1), QTime(9, 0)), QDateTime(QDate(2024, 3, 1), QTime(9, 5)),
                       "N", "begin MIVO_UTIL.MIVO_MONITOR; end;", 0, 1}});
    // The query also returns a ROWID, which the fixture table lacks. Columns and row are copied
    // and extended together, which leaves the shared fixture unchanged; at(0) requires the table
    // to have at least one row.
    const fixtures::SchemaTable& param = fixtures::schemaTable(QStringLiteral("MIVO_UTIL.KVEL_PARAM"));
    QList<oracle::scripted::Column> paramColumns = param.columns;
    paramColumns.append({"ROWID", FieldType::RowId});
    oracle::scripted::Row paramRow = param.rows.at(0);
    paramRow.append(QStringLiteral("AAAKVEL1"));
    server.on(tablesize::paramSql()).returns(paramColumns, {paramRow});
    // The fixture's two runs fall in the report's range; none comes before it.
    server.on(tablesize::runsSql()).returns({{"STEVEC", FieldType::Integer}, {"VRSTA"}},
                                            {{1, "0"}, {QVariant(), "1"}, {2, "2"}});
    // One row per table and run. CUSTOMERS grows from 200 to 205 and ORDERS from 1000 to 1350. The
    // formatted text repeats the number and has to be changed along with it.
    server.on(tablesize::countsSql())
        .returns({{"IDXOFDT", FieldType::Integer}, {"TABLEOFDT"}, {"RECOFDT", FieldType::Integer}, {"CRRECOFDT"}},
                 {{1, "CUSTOMERS", 200, "         200"}, {2, "CUSTOMERS", 205, "         205"},
                  {1, "ORDERS", 1000, "       1,000"}, {2, "ORDERS", 1350, "       1,350"}});
    // The end anchor limits this rule to the plain query, so one with a condition or sorting added
    // would not match.
    rulesFromTable(server, QStringLiteral("^select \\* from mivo_util\\.kvel_trans$"), "MIVO_UTIL.KVEL_TRANS");
    rulesFromTable(server, QStringLiteral("^select \\* from mivo_util\\.kvel_longQU"), "MIVO_UTIL.KVEL_LONGQU");
    // The live warning: the window lists only those unless "tudi brisani" is ticked.
    const fixtures::SchemaTable& warnings = fixtures::schemaTable(QStringLiteral("MIVO_UTIL.KVEL_WARNING"));
    server.onPattern(QStringLiteral("from MIVO_UTIL\\.KVEL_WARNING")).returns(warnings.columns, warnings.rows.mid(0, 1));
}

void shootToolJobWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("doltabel_settings"), QStringLiteral("doltabel_report"),
                            QStringLiteral("mivomon_warnings"), QStringLiteral("mivomon_settings"),
                            QStringLiteral("mivomon_transactions"), QStringLiteral("mivomon_longqueries")});
    scriptToolJobsDatabase(editor.fixture);

    auto* sizes = new TFmDolTabel(editor.main);
    sizes->show();
    settle(sizes);
    expect(sizes->Panel1->jobText() == QStringLiteral("71"), "the table-size job is shown");
    expect(!sizes->Panel1->btStart->isEnabled(), "a running job cannot be started again");
    editor.gallery.shoot(sizes, QStringLiteral("doltabel_settings"));
    sizes->pcDT->setCurrentWidget(sizes->tsPregledi);
    // The days and months are typed without leading zeros, so the window has to accept that form.
    sizes->edDatumOD->setText(QStringLiteral("20.2.2024"));
    sizes->edDatumDo->setText(QStringLiteral("2.3.2024"));
    sizes->btOsveziClick();
    settle(sizes);
    // 175 in the second row fits ORDERS: 1350 - 1000 = 350 new rows, or 175 a week over two weeks.
    // Changing the scripted counts changes this figure.
    expect(sizes->sgRez->rowCount() == 2 && sizes->sgRez->item(1, 4)->text() == QStringLiteral("175"),
           "the report shows both predefined tables with their weekly growth");
    editor.gallery.shoot(sizes, QStringLiteral("doltabel_report"));
    delete sizes;

    auto* monitor = new TfmMivoMonitor(editor.main);
    monitor->show();
    settle(monitor);
    // The warnings are requested explicitly, and the record count is meaningful only once settle()
    // has returned.
    monitor->btRFWarningsClick();
    settle(monitor);
    expect(monitor->quWarnings->recordCount() == 1, "the live warning is listed");
    editor.gallery.shoot(monitor, QStringLiteral("mivomon_warnings"));
    // The job panel was already filled while the window settled after opening, so switching to
    // this page needs no further wait.
    monitor->pcMon->setCurrentWidget(monitor->tsNastavitve);
    expect(monitor->Panel1->jobText() == QStringLiteral("81"), "the monitor job is shown");
    editor.gallery.shoot(monitor, QStringLiteral("mivomon_settings"));
    monitor->pcMon->setCurrentWidget(monitor->tsTransakcije);
    monitor->btRefreshTransClick();
    settle(monitor);
    editor.gallery.shoot(monitor, QStringLiteral("mivomon_transactions"));
    // Each query page is loaded by its own refresh call; switching the page is not relied on to do
    // it.
    monitor->pcMon->setCurrentWidget(monitor->tsDolgePoizvedbe);
    monitor->btOsveziDQClick();
    settle(monitor);
    expect(monitor->quPLongQU->recordCount() == 1, "the long query is listed");
    editor.gallery.shoot(monitor, QStringLiteral("mivomon_longqueries"));
    delete monitor;
}
