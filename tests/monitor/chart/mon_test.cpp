/*
 * Drives the monitoring window against a scripted Oracle server and checks what it sends, shows
 * and stores. The base fixture scripts the logon and the window's lists. The derived fixture adds
 * v$sesstat answers whose values are computed from session, statistic and call count, so a test
 * can work out the expected number. Lists and samples are answered in the background, so after a
 * click or tick that may start a run the tests wait on the window's paWait before they look at
 * results. Timer handlers are called directly, which lets a test take many samples without waiting
 * for real time.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/monitor/chart/statdefinitions.h"
#include "tests/fixtures/windowwaiting.h"

#include "monitor/chart/mon.h"
#include "monitor/chart/utils.h"
#include "monitor/openers.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/pagedlinechart.h"

#include <QAction>
#include <QPointer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

// The scripted answers capture this and read the fields below at call time, so a change to
// definitions or jobs shows in the next query. The fixture is rebuilt for each test, but windows
// opened within one test share the server, the prompts and the counters.
class Monitoring : public ::testing::Test {
protected:
    Monitoring()
    {
        f.scriptLogon();
        // The order of these rows is the row order of sgParams, so a row index differs from a
        // statistic number: row 3 is statistic 12 and row 4 is statistic 40.
        f.server->on("select *  from v$sysstat")
            .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}, {"CLASS", FieldType::Integer}},
                     {{0, "logons cumulative", 1}, {2, "opened cursors current", 1}, {9, "session logical reads", 1},
                      {12, "CPU used by this session", 1}, {40, "physical reads", 8}, {41, "physical writes", 8}});
        // Bind ZADNJI set to "N" returns the whole list; another value leaves out rows whose job
        // number, row[8], is null. With the three definitions below that gives 3 rows or 2.
        f.server->onPattern("from mivo_util\\.mivo_stat st\\s+where \\(:zadnji").answers([this](const Call& call) {
            Response response;
            response.columns = kDefinitionColumns;
            for (const Row& row : definitions)
                if (call.binds.value("ZADNJI") == "N" || !row[8].isNull())
                    response.rows.append(row);
            return response;
        });
        f.server->onPattern("from dba_jobs").answers([this](const Call&) {
            Response response;
            response.columns = {{"JOB", FieldType::Integer}, {"BROKEN"}, {"NEXT_DATE", FieldType::Date},
                                {"NEXT_SEC"}, {"WHAT"}};
            response.rows = jobs;
            return response;
        });
        // Job -1 asks for the whole list. The null test must come first because a null converts to
        // 0: without it a query for job 0 would return AAA2 as well as AAA3.
        f.server->onPattern("where :job=-1 or jobNr_x0=:job").answers([this](const Call& call) {
            Response response;
            response.columns = kDefinitionColumns;
            const qint64 job = call.binds.value("JOB").toLongLong();
            for (const Row& row : definitions)
                if (job == -1 || (!row[8].isNull() && row[8].toLongLong() == job))
                    response.rows.append(row);
            return response;
        });
        f.server->onPattern("\"zacetek\"")
            .returns({{"zacetek"}, {"konec"}, {"stevec", FieldType::Integer}},
                     {{"01.03.2004 08:15", "31.03.2004 17:00", 42}});
        // The logon comes after the scripts so that whatever it queries already has an answer.
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        // Set before a window exists, because the window takes its pixels field from here when it
        // is created.
        f.window->currMonPix = "20";
    }

    // Opens a further window through the menu action and returns the newest one, so a test may
    // call it repeatedly. It waits for the opening lists to finish and then clears the call log,
    // so later counts cover just what the test itself caused.
    TfmMon* open()
    {
        f.window->mnMonitoring->trigger();
        auto* window = qobject_cast<TfmMon*>(f.window->mdiArea()->subWindowList().last());
        // Replaces real printing with a counter that reports success, so no printer is needed.
        window->printChart = [this](widgets::PagedLineChart&) {
            ++prints;
            return true;
        };
        EXPECT_TRUE(fixtures::answered(*window->paWait));
        f.server->clearCalls();
        return window;
    }

    // Toggles the mark in column 0: a second call on the same row takes the mark away. The signal
    // is emitted by hand because moving the current cell from code does not count as a click.
    static void mark(QTableWidget* grid, int row)
    {
        grid->setCurrentCell(row, 0);
        emit grid->cellClicked(row, 0);
    }
    // A cell without an item reads as an empty string, which differs from the single space that an
    // unmarked row shows.
    static QString cell(QTableWidget* grid, int row, int column)
    {
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }

    // Returns copies of the executed calls whose SQL contains the text, ignoring case, in
    // execution order and counted from the last clearCalls.
    QList<Call> calls(const QString& part) const
    {
        QList<Call> found;
        for (const Call& call : f.server->executed())
            if (call.sql.contains(part, Qt::CaseInsensitive))
                found.append(call);
        return found;
    }

    MonitorFixture f;
    // The three job numbers cover the cases the queries tell apart: a real job 7, no job (null)
    // and job 0.
    QList<Row> definitions = {definition("AAA1", 1, 7, "9,12,"), definition("AAA2", 2, QVariant(), "40,"),
                              definition("AAA3", 3, 0, "2,12,")};
    QList<Row> jobs = {{7, "N", QDateTime(QDate(2004, 3, 12), QTime(9, 0)), "09:00:00", "mivo_util.get_statistic(1);"}};
    int prints = 0;
};

TEST_F(Monitoring, TheItemOpensTheWindowOnItsServerPageWithTheStatisticsListed)
{
    EXPECT_TRUE(f.window->mnMonitoring->isVisible());
    EXPECT_TRUE(f.window->mnMonitoring->isEnabled());
    TfmMon* w = open();
    EXPECT_EQ(w->windowTitle(), "Monitoring");
    EXPECT_EQ(w->pcMon->currentWidget(), w->TabMonServer);
    EXPECT_EQ(w->p_stevecVrst, 6);
    EXPECT_EQ(cell(w->sgParams, 3, 1), "CPU used by this session");
    EXPECT_EQ(cell(w->sgParams, 3, 3), "12");
    EXPECT_EQ(w->edPix->text(), "20");
    // Active lists the definitions with a job number, 0 included.
    EXPECT_EQ(w->quMonStat->recordCount(), 2);
    // The click lifts the job filter, so AAA2, which has no job number, joins the list and the
    // count goes from 2 to 3.
    w->cbActive->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->quMonStat->recordCount(), 3);
    f.window->mnDisconnectClick();
    EXPECT_FALSE(f.window->mnMonitoring->isEnabled());
}

// The statistics are listed in the background as the window opens; Start and loading parameters wait for
// the list, and the server pages are read after its answer, also when the user broke it.
TEST_F(Monitoring, TheStatisticsAreListedInTheBackgroundBeforeTheServerPages)
{
    // Holds the next statistics query until it is broken. It applies once, so later queries fall
    // back to the fixture's answer.
    f.server->on("select *  from v$sysstat").blocksUntilBreak().once();
    // This test triggers the menu itself instead of calling open(), which would wait for a list
    // that is still held. The log is cleared here so that logon calls cannot be mistaken for the
    // window's own.
    f.server->clearCalls();
    f.window->mnMonitoring->trigger();
    auto* w = qobject_cast<TfmMon*>(f.window->mdiArea()->subWindowList().last());
    // Checking before the server really holds the call would race with the background run.
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_TRUE(w->paWait->running());
    EXPECT_FALSE(w->btStart->isEnabled());
    EXPECT_FALSE(w->mnLoad->isEnabled());
    EXPECT_EQ(w->pcMon->currentWidget(), w->TabMonServer);
    EXPECT_TRUE(calls("mivo_stat").isEmpty()) << "the server pages follow the list";
    // Ends the held query as a user's Break would. The list stays empty and no error is shown, yet
    // the server pages are still read and the buttons come back.
    w->paWait->breakRun();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    EXPECT_EQ(w->p_stevecVrst, 0);
    EXPECT_TRUE(w->btStart->isEnabled());
    EXPECT_TRUE(w->mnLoad->isEnabled());
    EXPECT_EQ(w->quMonStat->recordCount(), 2);
    EXPECT_FALSE(calls("from dba_jobs").isEmpty());
}

TEST_F(Monitoring, MarksStopAtTheirLimits)
{
    // Scripted before open() because the list is read while the window opens. It needs more than
    // 20 rows to get past the limit.
    f.server->on("select *  from v$sysstat").returns(
        {{"STATISTIC#", FieldType::Integer}, {"NAME"}, {"CLASS", FieldType::Integer}}, [] {
            QList<Row> rows;
            for (int i = 0; i < 25; ++i)
                rows.append({i, QStringLiteral("stat %1").arg(i), 1});
            return rows;
        }());
    TfmMon* w = open();
    // Rows 0 to 20 make 21 clicks. The first 20 are marked, and the last one brings the message
    // and leaves row 20 unmarked.
    for (int row = 0; row < 21; ++row)
        mark(w->sgParams, row);
    EXPECT_EQ(f.prompts->messages, QStringList({"MAX   20  WATCHING POINTS ENABLED"}));
    EXPECT_EQ(cell(w->sgParams, 19, 0), "Yes");
    EXPECT_EQ(cell(w->sgParams, 20, 0), " ");
    // Unmarking still works when the limit has been reached.
    mark(w->sgParams, 0);
    EXPECT_EQ(cell(w->sgParams, 0, 0), " ");
    // A click outside the mark column does nothing.
    w->sgParams->setCurrentCell(0, 1);
    emit w->sgParams->cellClicked(0, 1);
    EXPECT_EQ(cell(w->sgParams, 0, 0), " ");
}

// Adds the v$sesstat answers that sampling reads. Rows for statistics 2 and 12 are returned
// whichever statistics were bound, so the window itself has to pick out the ones it asked for.
class Sampling : public Monitoring {
protected:
    Sampling()
    {
        f.server->onPattern("from v\\$sesstat").answers([this](const Call& call) {
            // Counted before the failure check, so a failing call also moves the numbers of later
            // answers.
            ++ticks;
            Response response;
            // Despite its name the flag is not reset here: calls keep failing until the test
            // clears it.
            if (failNext) {
                response.error = oracle::OracleError::server(942, "table or view does not exist");
                return response;
            }
            response.columns = {{"SID", FieldType::Integer}, {"STATISTIC#", FieldType::Integer},
                                {"VALUE", FieldType::Number}};
            // The system-wide query carries the constant 999999 as its session, which tells it
            // from a query on real sessions.
            const bool system = call.sql.contains("999999");
            // A value is sid * 1000 + statistic * ticks + 5000000000. For session 8, statistic 12
            // and the third call that is 8000 + 36 + 5000000000 = 5000008036. The large constant
            // pushes values past 32 bits, so a narrowing anywhere on the way to the chart would
            // show. A bound SID keeps just that session's rows, and an unknown one gets none.
            for (qint64 sid : system ? QList<qint64>{999999} : QList<qint64>{5, 8})
                for (qint64 statistic : {2, 12})
                    if (!call.binds.contains("SID") || call.binds.value("SID").toLongLong() == sid)
                        response.rows.append({sid, statistic, QString::number(sid * 1000 + statistic * ticks + 5000000000LL)});
            return response;
        });
    }
    // Runs on through the whole test, across runs and windows, so expected values must use the
    // total number of calls and not the sample number within a run.
    int ticks = 0;
    bool failNext = false;
};

TEST_F(Sampling, StartBindsWholeStatisticsAndTheSessionAndTicksAddSamples)
{
    TfmMon* w = open();
    mark(w->sgParams, 1); // 2
    mark(w->sgParams, 3); // 12
    // One typed session and Each Session exclude each other, so typing here disables the check
    // box.
    w->edSession->setText("8");
    EXPECT_FALSE(w->cbEachSession->isEnabled());
    // The field counts half seconds: 4 gives 2000 ms, and 1 further down gives 500 ms.
    w->edIntMin->setText("4");
    EXPECT_EQ(w->tiSessInfo->interval(), 2000);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // Start takes the first sample at once instead of waiting for the timer, so one query has
    // already been sent.
    const QList<Call> sent = calls("v$sesstat");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].sql, "select sid,statistic#,value from v$sesstat where statistic# in (:stat1,:stat2) and sid=:sid "
                           "order by statistic#");
    EXPECT_EQ(sent[0].binds.value("STAT1").toLongLong(), 2);
    EXPECT_EQ(sent[0].binds.value("STAT2").toLongLong(), 12);
    EXPECT_EQ(sent[0].binds.value("SID").toLongLong(), 8);
    EXPECT_EQ(w->laAction->text(), "MONITORING");
    EXPECT_TRUE(w->tiSessInfo->isActive());
    // While sampling runs the choice of statistics is locked, but the interval stays editable.
    EXPECT_FALSE(w->btStart->isEnabled());
    EXPECT_FALSE(w->sgParams->isEnabled());
    EXPECT_TRUE(w->edIntMin->isEnabled());
    EXPECT_EQ(w->pcMon->currentWidget(), w->tabGraf);
    EXPECT_EQ(w->sgShow->rowCount(), 2);
    EXPECT_EQ(cell(w->sgShow, 1, 1), "CPU used by this session");

    // A new interval takes effect during the run, with no need to stop and start.
    w->edIntMin->setText("1");
    EXPECT_EQ(w->tiSessInfo->interval(), 500);
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // The sample from Start plus two ticks.
    EXPECT_EQ(w->p_ponovitve(), 3);
    EXPECT_EQ(w->laPonovitve->text(), "3");
    // Samples are numbered from 1. The third holds the session, then statistic 2 as 8000 + 2 * 3
    // and statistic 12 as 8000 + 12 * 3, each on top of 5000000000.
    EXPECT_EQ(w->samples.sample(3).text(), "8#5000008006#5000008036#\r\n");

    // Paint draws every sample of the marked series, 64-bit values as they are.
    mark(w->sgShow, 1);
    w->btPaint->click();
    EXPECT_TRUE(w->p_grafActive);
    // Row 1 of sgShow is statistic 12, and it becomes series 0 because series are filled from the
    // marked rows alone.
    ASSERT_EQ(w->tcMon->pointCount(0), 3);
    EXPECT_EQ(w->tcMon->seriesTitle(0), "CPU used by this session");
    EXPECT_TRUE(w->tcMon->seriesActive(0));
    EXPECT_FALSE(w->tcMon->seriesActive(1));
    // Point indexes start at 0 while x is the sample number, so index 2 lies at x = 3.
    EXPECT_EQ(w->tcMon->point(0, 2), QPointF(3, 5000008036.0));
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // Once painted, the chart takes each new sample without another Paint.
    EXPECT_EQ(w->tcMon->pointCount(0), 4);

    w->btStop->click();
    EXPECT_EQ(w->laAction->text(), "STOP MONITORING");
    EXPECT_FALSE(w->tiSessInfo->isActive());
    EXPECT_TRUE(w->btStart->isEnabled());
    EXPECT_TRUE(w->edSession->isEnabled());
}

TEST_F(Sampling, EachSessionSumsSessionsAndASessionTypedLaterPicksOne)
{
    TfmMon* w = open();
    mark(w->sgParams, 3); // 12
    w->cbEachSession->setChecked(true);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(calls("v$sesstat").last().sql.endsWith("order by sid,statistic#"));
    w->btStop->click();
    mark(w->sgShow, 0);
    w->btPaint->click();
    // Paint adds up the sessions stored in the sample: 5000005012 for session 5 and 8000 + 12 +
    // 5000000000 = 5000008012 for session 8 make 10000013024.
    EXPECT_EQ(w->tcMon->point(0, 0).y(), double(5000 + 12 + 5000000000LL + 8000 + 12 + 5000000000LL));
    w->edSession->setText("5");
    // No new query is needed: the stored sample still has its sessions apart, so Paint can pick
    // session 5 afterwards.
    w->btPaint->click();
    EXPECT_EQ(w->tcMon->point(0, 0).y(), double(5000 + 12 + 5000000000LL));
    // Neither: the system-wide sums.
    w->edSession->clear();
    w->cbEachSession->setChecked(false);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // The sum comes back with a session number too, so a system-wide sample has the same shape as
    // a sample of one session.
    EXPECT_TRUE(calls("v$sesstat").last().sql.startsWith("select 999999 sid,statistic#,sum(value) value"));
    EXPECT_EQ(w->samples.sample(1).lines().first().sid, 999999);
}

TEST_F(Sampling, AFailingTickStopsOnceKeepingTheSamples)
{
    TfmMon* w = open();
    mark(w->sgParams, 1);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    failNext = true;
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->laAction->text(), "STOP MONITORING");
    EXPECT_FALSE(w->tiSessInfo->isActive());
    // One failed tick gives one message. Sampling is already off when the next tick comes, so that
    // tick neither queries nor reports again.
    ASSERT_EQ(f.prompts->errors.size(), 1) << f.prompts->errors.join("|").toStdString();
    EXPECT_TRUE(f.prompts->errors[0].contains("ORA-00942")) << f.prompts->errors[0].toStdString();
    w->tiSessInfoTimer(); // a tick queued before the stop does nothing
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(f.prompts->errors.size(), 1);
    // Start and the first tick. The failed sample is not counted, and the two good ones are kept.
    EXPECT_EQ(w->p_ponovitve(), 2);
}

TEST_F(Sampling, BadEditsAreRefusedNamingTheField)
{
    TfmMon* w = open();
    mark(w->sgParams, 1);
    w->edIntMin->setText("0");
    // 1000 ms is the default interval of 2; an unusable entry does not reach the timer.
    EXPECT_EQ(w->tiSessInfo->interval(), 1000); // the timer keeps its rate
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    w->edIntMin->setText("x");
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // The interval must be valid again here, otherwise the session error would be hidden behind
    // another interval error.
    w->edIntMin->setText("2");
    w->edSession->setText("12a");
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // Input is checked before anything is sent, so the three refused starts left no query.
    EXPECT_TRUE(calls("v$sesstat").isEmpty());
    w->edSession->clear();
    // A good run is needed first, because Paint works on the rows that sgShow gets from Start.
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    w->btStop->click();
    mark(w->sgShow, 0);
    // Zero, a negative number, text and an empty field are each refused with a message of their
    // own.
    for (const char* pixels : {"0", "-3", "abc", ""}) {
        w->edPix->setText(pixels);
        w->btPaint->click();
    }
    EXPECT_FALSE(w->p_grafActive);
    // A refused width is not remembered; the last accepted one stays.
    EXPECT_EQ(f.window->currMonPix, "20");
    // Two interval errors, one session error and four pixel errors, in that order.
    ASSERT_EQ(f.prompts->errors.size(), 7);
    EXPECT_TRUE(f.prompts->errors[0].startsWith("Interval : \"0\""));
    EXPECT_TRUE(f.prompts->errors[1].startsWith("Interval : \"x\""));
    EXPECT_TRUE(f.prompts->errors[2].startsWith("Session: \"12a\""));
    EXPECT_TRUE(f.prompts->errors[3].startsWith("Pixels: \"0\""));
    EXPECT_TRUE(f.prompts->errors[6].startsWith("Pixels: \"\""));
    // Nothing marked: the Part's message.
    mark(w->sgParams, 1);
    // The mark set at the beginning has just been toggled off, so Start has no statistic to
    // sample.
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(f.prompts->messages.last(), "Choose at least one parameter!");
}

TEST_F(Sampling, TheThousandthSampleStopsAndPagesFollowTheNewest)
{
    TfmMon* w = open();
    mark(w->sgParams, 1);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    mark(w->sgShow, 0);
    w->edPix->setText("20");
    w->btPaint->click();
    // Start took sample 1, so the 999th tick takes the thousandth and stops the run. The remaining
    // 101 ticks must change nothing.
    for (int i = 0; i < 1100; ++i) {
        w->tiSessInfoTimer();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
    }
    EXPECT_EQ(w->p_ponovitve(), 1000);
    EXPECT_EQ(w->laAction->text(), "STOP MONITORING");
    EXPECT_EQ(w->tcMon->pointCount(0), 1000);
    // 1000 samples at 20 per page make 50 pages, and the chart has moved on to the newest one.
    EXPECT_EQ(w->tcMon->page(), 50);
    EXPECT_EQ(w->laCurrPage->text(), "50");
    w->spFirst->click();
    EXPECT_EQ(w->laCurrPage->text(), "1");
    EXPECT_EQ(w->tcMon->axisMinimumX(), 1);
    EXPECT_EQ(w->tcMon->axisMaximumX(), 20);
    w->spNext->click();
    EXPECT_EQ(w->tcMon->axisMinimumX(), 21);
    // The first click goes from page 2 to page 1, and the second stays there because there is no
    // page before it.
    w->spPrev->click();
    w->spPrev->click();
    EXPECT_EQ(w->laCurrPage->text(), "1");
    // A short last page is spread over the width.
    w->edPix->setText("300");
    w->btPaint->click();
    // 300 samples per page make four pages. The last one holds the 100 samples from 901 to 1000,
    // so its axis ends at 1000 and not at 1200.
    w->spLast->click();
    EXPECT_EQ(w->laCurrPage->text(), "4");
    EXPECT_EQ(w->tcMon->axisMinimumX(), 901);
    EXPECT_EQ(w->tcMon->axisMaximumX(), 1000);
    // An accepted Paint stores the width for windows opened later.
    EXPECT_EQ(f.window->currMonPix, "300");

    // Clear Data asks, then forgets samples and chart.
    f.prompts->answer = false;
    w->mnClearData->trigger();
    // Answering no leaves the samples untouched.
    EXPECT_EQ(w->p_ponovitve(), 1000);
    f.prompts->answer = true;
    w->mnClearData->trigger();
    EXPECT_EQ(f.prompts->questions, QStringList({"Clearing monitor data?", "Clearing monitor data?"}));
    EXPECT_EQ(w->p_ponovitve(), 0);
    EXPECT_EQ(w->tcMon->pointCount(0), 0);
    EXPECT_FALSE(w->p_grafActive);
}

TEST_F(Sampling, StartingAgainAfterPaintDrawsTheNewRunFromItsFirstSample)
{
    TfmMon* w = open();
    mark(w->sgParams, 1);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    mark(w->sgShow, 0);
    w->btPaint->click();
    for (int i = 0; i < 4; ++i) {
        w->tiSessInfoTimer();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
    }
    // The sample from Start plus four ticks, so the server has answered five calls by now.
    ASSERT_EQ(w->tcMon->pointCount(0), 5);
    w->btStop->click();
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // Only the new run's sample is on the chart, at sample 1, with the series as painted.
    ASSERT_EQ(w->tcMon->pointCount(0), 1);
    // The new run's first sample is the sixth call on the server: 999999000 + 2 * 6 + 5000000000 =
    // 5999999012. The value shows that the point is new and not left over from the first run.
    EXPECT_EQ(w->tcMon->point(0, 0), QPointF(1, double(999999 * 1000LL + 2 * 6 + 5000000000LL)));
    EXPECT_EQ(w->tcMon->seriesTitle(0), "opened cursors current");
    EXPECT_TRUE(w->tcMon->seriesActive(0));
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->tcMon->pointCount(0), 2);
    EXPECT_EQ(w->tcMon->axisMinimumX(), 1);
    EXPECT_EQ(w->laCurrPage->text(), "1");
}

TEST_F(Sampling, StartingAgainWithAnotherChoiceKeepsEachSeriesOnItsStatistic)
{
    // sgParams rows: 0 logons cumulative (0), 1 opened cursors current (2), 3 CPU used by this session (12),
    // 4 physical reads (40). The server gives values for statistics 2 and 12 only.
    const QString cpu = "CPU used by this session";
    const QString cursors = "opened cursors current";
    // A restart with another choice moves statistics to other sgShow rows, so series must be
    // matched by statistic and not by row. In the third case sgParams rows 0, 1, 3 and 4 become
    // sgShow rows 0 to 3, which puts the two charted statistics on rows 1 and 2.
    const struct {
        const char* name;
        QList<int> firstRun;   // sgParams rows sampled before Paint
        QList<int> painted;    // sgShow rows charted by Paint
        QList<int> secondRun;  // sgParams rows sampled by the new Start
        QStringList titles;    // the series after the new Start
        QList<qint64> drawn;   // the statistic each of them draws
        QList<int> marked;     // the sgShow rows marked again
    } cases[] = {
        {"a statistic added before the charted one", {3}, {0}, {1, 3}, {cpu}, {12}, {1}},
        {"a charted statistic dropped", {1, 3}, {0, 1}, {3}, {cpu}, {12}, {0}},
        {"statistics added around both", {1, 3}, {0, 1}, {0, 1, 3, 4}, {cursors, cpu}, {2, 12}, {1, 2}},
        {"no charted statistic left", {3}, {0}, {1}, {}, {}, {}},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.name);
        // Each case gets a fresh window with no marks or samples, though the call counter runs on.
        TfmMon* w = open();
        for (int row : run.firstRun)
            mark(w->sgParams, row);
        w->btStart->click();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
        for (int row : run.painted)
            mark(w->sgShow, row);
        w->btPaint->click();
        w->tiSessInfoTimer();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
        w->btStop->click();
        // Marks survive the stop and a click toggles them, so just the rows that differ between
        // the runs are clicked. Going from {3} to {1, 3} clicks row 1 alone; clicking row 3 as
        // well would unmark it.
        for (int row = 0; row < w->p_stevecVrst; ++row)
            if (run.firstRun.contains(row) != run.secondRun.contains(row))
                mark(w->sgParams, row);
        w->btStart->click();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
        w->tiSessInfoTimer();
        ASSERT_TRUE(fixtures::answered(*w->paWait));

        // With no charted statistic left in the new choice, the chart is no longer active.
        EXPECT_EQ(w->p_grafActive, !run.titles.isEmpty());
        for (int row = 0; row < w->sgShow->rowCount(); ++row)
            EXPECT_EQ(cell(w->sgShow, row, 0).toStdString(), run.marked.contains(row) ? "Yes" : " ") << "row " << row;
        for (int j = 0; j < w->tcMon->seriesCount(); ++j) {
            // Series beyond the expected ones must be switched off and emptied, or the old run's
            // lines would stay on the chart.
            if (j >= run.titles.size()) {
                EXPECT_FALSE(w->tcMon->seriesActive(j)) << "series " << j;
                EXPECT_EQ(w->tcMon->pointCount(j), 0) << "series " << j;
                continue;
            }
            EXPECT_EQ(w->tcMon->seriesTitle(j).toStdString(), run.titles[j].toStdString());
            EXPECT_TRUE(w->tcMon->seriesActive(j));
            // The restart takes one sample and the tick another.
            ASSERT_EQ(w->tcMon->pointCount(j), 2) << "series " << j;
            // The new run's second sample is the server's latest answer.
            EXPECT_EQ(w->tcMon->point(j, 1),
                      QPointF(2, double(999999 * 1000LL + run.drawn[j] * ticks + 5000000000LL)));
        }
        // A window left sampling would tick the shared server while the next case is checked.
        w->btStop->click();
    }
}

TEST_F(Sampling, ALostConnectionStopsSamplingAndSaysSoOnce)
{
    const QString lost = "Sampling stopped: the connection to the server was lost.";
    // Lost in the middle of a sample: the server's text follows.
    TfmMon* w = open();
    mark(w->sgParams, 1);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // The window does not know of the loss yet, so the next tick still sends its query and fails
    // in the middle of it.
    f.server->dropConnections();
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->laAction->text(), "STOP MONITORING");
    EXPECT_FALSE(w->tiSessInfo->isActive());
    EXPECT_TRUE(w->btStart->isEnabled());
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors[0].startsWith(lost + "\n")) << f.prompts->errors[0].toStdString();
    EXPECT_TRUE(f.prompts->errors[0].contains("ORA-03113")) << f.prompts->errors[0].toStdString();
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(f.prompts->errors.size(), 1);
    // The two samples taken before the loss stay.
    EXPECT_EQ(w->p_ponovitve(), 2);
}

TEST_F(Sampling, AConnectionFoundLostAtATickStopsSamplingAndSaysSoOnce)
{
    TfmMon* w = open();
    mark(w->sgParams, 1);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    f.server->dropConnections();
    // The loss is noticed before the tick, so no query fails during the sample and the message
    // carries no server text after its first line.
    EXPECT_FALSE(f.window->osOracle->checkConnection()); // another window found the connection gone
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(w->laAction->text(), "STOP MONITORING");
    EXPECT_FALSE(w->tiSessInfo->isActive());
    EXPECT_EQ(f.prompts->errors, QStringList({"Sampling stopped: the connection to the server was lost."}));
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_EQ(f.prompts->errors.size(), 1);
    EXPECT_EQ(w->p_ponovitve(), 1);
}

// A sample is taken in the background: ticks while it runs are dropped, the window answers, and the
// sample's answer, error, Break (its own or Stop's) or the window closed decides what follows.
TEST_F(Sampling, ATickTakesItsSampleInTheBackground)
{
    // Answer and Error let the call finish. Break, Stop and Close need it held on the server, so
    // that there is something to interrupt.
    enum class Outcome { Answer, Error, Break, Stop, Close };
    for (Outcome outcome : {Outcome::Answer, Outcome::Error, Outcome::Break, Outcome::Stop, Outcome::Close}) {
        SCOPED_TRACE("outcome " + std::to_string(int(outcome)));
        // The outcomes share one fixture, so errors and the failure flag left by the previous
        // round must be cleared.
        f.prompts->errors.clear();
        failNext = false;
        TfmMon* w = open();
        mark(w->sgParams, 1);
        w->btStart->click();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
        ASSERT_EQ(w->p_ponovitve(), 1);
        // The server counts breaks over the whole test, so later checks compare with this starting
        // value.
        const int breaks = f.server->breaks();
        const bool held = outcome == Outcome::Break || outcome == Outcome::Stop || outcome == Outcome::Close;
        // Set after Start so that the first sample is answered normally and the tick's query is
        // the one held.
        if (held)
            f.server->onPattern("from v\\$sesstat").blocksUntilBreak().once();
        failNext = outcome == Outcome::Error;
        f.server->clearCalls();
        w->tiSessInfoTimer();
        if (held) {
            ASSERT_TRUE(f.server->waitForBlockedCall());
            EXPECT_TRUE(w->paWait->running());
            // The timer rests while a sample is being taken, so a slow server does not pile up
            // ticks.
            EXPECT_FALSE(w->tiSessInfo->isActive());
            w->tiSessInfoTimer(); // dropped: one sample at a time
            EXPECT_EQ(calls("v$sesstat").size(), 1);
            EXPECT_TRUE(w->btStop->isEnabled());
            EXPECT_TRUE(w->paWait->strip()->isVisibleTo(w));
        }
        if (outcome == Outcome::Close) {
            // Becomes null when the window is destroyed, so it can be checked without touching a
            // deleted object.
            QPointer<TfmMon> alive(w);
            w->close();
            // Qt does not run deferred deletions from plain event processing at this loop level,
            // so they are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            // The window is gone while its query may still be ending on the server. Waiting for
            // the connection to be free, then handling the remaining events, gives a late answer
            // its chance to arrive; it must raise no error.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.prompts->errors.isEmpty());
            EXPECT_EQ(f.server->breaks(), breaks + 1);
            // The checks below use the window, which no longer exists after Close.
            continue;
        }
        if (outcome == Outcome::Break)
            w->paWait->breakButton()->click();
        if (outcome == Outcome::Stop)
            w->btStop->click();
        ASSERT_TRUE(fixtures::answered(*w->paWait));
        const bool worked = outcome == Outcome::Answer;
        // A sample that failed or was broken is not counted, so just the one from Start remains.
        EXPECT_EQ(w->p_ponovitve(), worked ? 2 : 1);
        EXPECT_EQ(w->sampling(), worked);
        EXPECT_EQ(w->tiSessInfo->isActive(), worked);
        // A Break or Stop by the user is not reported as an error.
        EXPECT_EQ(f.prompts->errors.size(), outcome == Outcome::Error ? 1 : 0);
        EXPECT_EQ(f.server->breaks(), breaks + (held ? 1 : 0));
        w->close();
    }
}

TEST_F(Sampling, ParametersCannotBeLoadedUnderARunningSample)
{
    const QString path = f.folder.filePath("other.mon");
    // The session and the choice differ from what the window holds, so a load that slipped through
    // would show in both.
    TextFile::save(path, {"INTERVAL:2", "SESSION:45", "EACH:NO", "CHOICE:40,"});
    TfmMon* w = open();
    int asked = 0;
    w->chooseLoadFile = [&](const QString&, const QString&) {
        ++asked;
        return path;
    };
    mark(w->sgParams, 1);
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_FALSE(w->mnLoad->isEnabled());
    // Triggering a disabled action does nothing, so the file chooser must not even be asked.
    w->mnLoad->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(w->edSession->text().isEmpty());
    EXPECT_EQ(cell(w->sgParams, 1, 0), "Yes");
    EXPECT_EQ(cell(w->sgParams, 4, 0), " ");
    w->btStop->click();
    EXPECT_TRUE(w->mnLoad->isEnabled());
    w->mnLoad->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->edSession->text(), "45");
    EXPECT_EQ(cell(w->sgParams, 4, 0), "Yes");
    // A run that stops by itself gives the item back too.
    w->edSession->clear();
    // The loaded session 45 has been cleared because the script has no rows for it; without a
    // session the run reads the system-wide sums.
    w->btStart->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    f.server->dropConnections();
    w->tiSessInfoTimer();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    EXPECT_TRUE(w->mnLoad->isEnabled());
}

TEST_F(Sampling, PrintingAsksAndPrintsOnceInTenSeconds)
{
    TfmMon* w = open();
    f.prompts->answer = false;
    w->spPrint->click();
    EXPECT_EQ(prints, 0);
    f.prompts->answer = true;
    w->spPrint->click();
    // The question is asked again, but nothing is printed while the timer from the first print is
    // running.
    w->spPrint->click();
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(w->laPrinting->text(), "PRINTING");
    EXPECT_TRUE(w->tiPrinting->isActive());
    EXPECT_EQ(w->tiPrinting->interval(), 10000);
    // Stands for the ten seconds passing: it clears the label and lets the next click print.
    w->tiPrintingTimer();
    EXPECT_TRUE(w->laPrinting->text().isEmpty());
    w->spPrint->click();
    EXPECT_EQ(prints, 2);
    // Each of the four clicks asked, including the refused one and the one that came too early.
    EXPECT_EQ(f.prompts->questions, QStringList({"PRINT?", "PRINT?", "PRINT?", "PRINT?"}));
}

TEST_F(Monitoring, ParameterFilesRoundTripAndBadFilesChangeNothing)
{
    TfmMon* w = open();
    mark(w->sgParams, 2); // 9
    mark(w->sgParams, 3); // 12
    w->edIntMin->setText("4");
    w->cbEachSession->setChecked(true);
    const QString path = f.folder.filePath("watch.mon");
    // The chosen name has no extension; the file is written as watch.mon.
    w->chooseSaveFile = [&](const QString&, const QString&) { return f.folder.filePath("watch"); };
    w->mnSave->trigger();
    EXPECT_EQ(TextFile::load(path).lines, QStringList({"INTERVAL:4", "SESSION:", "EACH:YES", "CHOICE:9,12,"}));
    // Name and folder are stored apart, and the next window puts them together to find its start
    // file.
    EXPECT_EQ(f.window->currMonInitFile, "watch.mon");
    EXPECT_EQ(QDir(f.window->currMonInitDir), QDir(f.folder.path()));

    // A new window loads the last file at creation.
    TfmMon* second = open();
    // Rows 2 and 3 are statistics 9 and 12 from the saved choice.
    EXPECT_EQ(cell(second->sgParams, 2, 0), "Yes");
    EXPECT_EQ(cell(second->sgParams, 3, 0), "Yes");
    EXPECT_EQ(cell(second->sgParams, 1, 0), " ");
    EXPECT_EQ(second->tiSessInfo->interval(), 2000);
    EXPECT_TRUE(second->cbEachSession->isChecked());

    // Each file fails for a different reason, and the message must name both the file and that
    // reason. The binary entry gives its length, 11 characters of text plus 3 bytes, because a
    // plain C string would end at the first NUL.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } bad[] = {
        {"empty.mon", "", "none of the lines"},
        {"garbage.mon", "hello\nworld\n", "none of the lines"},
        {"binary.mon", QByteArray("INTERVAL:3\n\x00\x01\x02", 14), "NUL"},
        {"zero.mon", "INTERVAL:0\r\n", "the interval \"0\""},
    };
    for (const auto& file : bad) {
        QFile out(f.folder.filePath(file.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
        out.close();
        EXPECT_FALSE(second->LoadParameters(out.fileName()));
        EXPECT_TRUE(f.prompts->errors.last().contains(file.name)) << f.prompts->errors.last().toStdString();
        EXPECT_TRUE(f.prompts->errors.last().contains(file.says)) << f.prompts->errors.last().toStdString();
    }
    EXPECT_FALSE(second->LoadParameters(f.folder.filePath("missing.mon")));
    EXPECT_TRUE(f.prompts->errors.last().contains("missing.mon"));
    // The binary and zero files contain an interval line, yet the earlier marks and interval are
    // intact: a file is refused as a whole, with no part of it applied.
    EXPECT_EQ(cell(second->sgParams, 2, 0), "Yes");
    EXPECT_EQ(second->edIntMin->text(), "4");

    // A Windows-1250 file with a session: marks 40 only, the session disables Each Session.
    QFile cp(f.folder.filePath("cp.mon"));
    ASSERT_TRUE(cp.open(QIODevice::WriteOnly));
    cp.write("Opis: \x9A" "lo\r\nINTERVAL:6\r\nSESSION:17\r\nEACH:YES\r\nCHOICE:40,77,2");
    cp.close();
    second->chooseLoadFile = [&](const QString&, const QString&) { return cp.fileName(); };
    // Of the choice 40,77,2 only 40 gets marked: 77 is not in the list, and the final 2 has no
    // comma after it and leaves row 1 unmarked. The marks from watch.mon are replaced, not added
    // to.
    second->mnLoad->trigger();
    EXPECT_EQ(cell(second->sgParams, 4, 0), "Yes");
    EXPECT_EQ(cell(second->sgParams, 1, 0), " ");
    EXPECT_EQ(cell(second->sgParams, 2, 0), " ");
    EXPECT_EQ(second->edSession->text(), "17");
    // The file says both SESSION:17 and EACH:YES; the session wins.
    EXPECT_FALSE(second->cbEachSession->isChecked());
    EXPECT_EQ(second->tiSessInfo->interval(), 3000);
    EXPECT_EQ(f.window->currMonInitFile, "watch.mon"); // loading keeps the last saved file
}

} // namespace
