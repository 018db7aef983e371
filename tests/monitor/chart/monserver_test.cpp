/*
 * Drives the monitor's server windows against a scripted Oracle server and checks both what they
 * show and what they send. The fixture answers the window's statements from lists held in its own
 * members, opens the window and empties the call log, so a test starts from a loaded window with
 * nothing recorded. Tests then click, wait for the background statements to finish, and compare
 * bound values, statement order, commits and user prompts. Waiting comes before checking, because
 * the reads and the steps chained on them run behind the user interface.
 */
#include "tests/monitor/monitorfixture.h"
#include "tests/monitor/chart/statdefinitions.h"
#include "tests/fixtures/windowwaiting.h"

#include "monitor/chart/mon.h"
#include "monitor/chart/utils.h"
#include "monitor/openers.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/pagedlinechart.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

// Logs on, opens one monitor window and offers helpers for reading the call log. The scripted
// answers look at the members when a statement arrives, so a test can change the failure switches
// midway and the next statement obeys them.
class ServerPages : public ::testing::Test {
protected:
    ServerPages()
    {
        // Replies have to be scripted before logging on and opening the window, since both send
        // statements as they run.
        f.scriptLogon();
        f.server->on("select *  from v$sysstat")
            .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}, {"CLASS", FieldType::Integer}},
                     {{2, "opened cursors current", 1}, {9, "session logical reads", 1},
                      {12, "CPU used by this session", 1}, {40, "physical reads", 8}});
        // Mimics the server's filter on column 8, the job number. With ZADNJI bound to "N" all
        // three definitions come back; otherwise rows with a null job are dropped, which leaves
        // definitions 1 and 3. A job number of 0 is not null, so definition 3 stays in the list.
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
        // A job of -1 means no filter. With the default rows, 7 finds definition 1, 8 finds
        // nothing and -1 finds all three.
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
        // Accepts PL/SQL blocks with an empty reply. Tests add narrower rules for particular
        // blocks later and count on those being used instead, as with the delete block that
        // returns 12 in an out variable.
        f.server->onPattern("^begin\\s");
        // Refuses an update when failUpdates is set or when one of its bound values equals
        // refusedDays. The second form lets one row of a batch pass and another fail. While
        // refusedDays is empty it is not compared at all.
        f.server->onPattern("^update mivo_util\\.mivo_stat ").answers([this](const Call& call) {
            Response response;
            if (failUpdates || (!refusedDays.isEmpty() && call.binds.values().contains(refusedDays)))
                response.error = oracle::OracleError::server(1438, "value larger than specified precision "
                                                                   "allowed for this column");
            else
                response.rowsProcessed = 1;
            return response;
        });
        f.server->onPattern("^delete from mivo_util\\.mivo_stat ").rowsProcessed(1);
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.window->mnMonitoring->trigger();
        // Sub-windows are listed in creation order, so the last one is the window just opened.
        w = qobject_cast<TfmMon*>(f.window->mdiArea()->subWindowList().last());
        // A constructor can't use the ASSERT macros, which return from the function, so a failure
        // here is recorded and construction goes on.
        EXPECT_TRUE(fixtures::answered(*w->paWait));
        f.server->clearCalls();
    }

    // Waits for the window's statements and the steps chained on their answers.
    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // Finds executed statements by a case-insensitive piece of their text, in the order they ran.
    // Commits are checked through sent() or the server's own counter.
    QList<Call> calls(const QString& part) const
    {
        QList<Call> found;
        for (const Call& call : f.server->executed())
            if (call.sql.contains(part, Qt::CaseInsensitive))
                found.append(call);
        return found;
    }
    // What the window sent, in order; the savepoint the data layer sets before applying its rows is left out.
    QStringList sent() const
    {
        QStringList texts;
        for (const oracle::scripted::Call& call : f.server->calls())
            if (call.sql != QLatin1String("savepoint mivo_apply_updates"))
                texts.append(call.kind == Call::Kind::Commit ? QStringLiteral("COMMIT") : call.sql);
        // Log entries that carry no statement text and are not commits would show up as empty
        // strings, so they are taken out to keep positions such as order[1] meaningful.
        texts.removeAll(QString());
        return texts;
    }

    // Declared first so that it exists before, and outlives, the members below it.
    MonitorFixture f;
    // One definition for each state of the job number: 7 is a job in the list, null is no job and
    // hidden from the default list, and 0 is no job but still listed. Many tests rely on the
    // default list being definition 1 followed by definition 3.
    QList<Row> definitions = {definition("AAA1", 1, 7, "9,12,"), definition("AAA2", 2, QVariant(), "40,"),
                              definition("AAA3", 3, 0, "2,12,")};
    // Job 7 belongs to definition 1. No definition points to job 8, so moving to it gives an empty
    // definitions list.
    QList<Row> jobs = {{7, "N", QDateTime(QDate(2004, 3, 12), QTime(9, 0)), "09:00:00", "mivo_util.get_statistic(1);"},
                       {8, "Y", QDateTime(QDate(2004, 3, 12), QTime(9, 30)), "09:30:00", "mivo_util.get_statistic(9);"}};
    // Not owned here. Once a test closes the window and deferred deletions run, this points to a
    // destroyed object until it is set again.
    TfmMon* w = nullptr;
    bool failUpdates = false;
    // The days the server refuses in an update.
    QString refusedDays;

    // Puts the current definition into edit mode and changes its days without posting, so the
    // change exists only in the window. A test then posts it, or does something that must ask
    // about it first.
    void editDays(const QString& days)
    {
        w->DBNavigator1->click(widgets::TDBNavigator::Button::Edit);
        w->quMonStat->fieldByName("DNEVI_X0")->setAsString(days);
    }
    // The definition updates sent that set the days to `days`.
    int updatesOfDays(const QString& days) const
    {
        int found = 0;
        for (const Call& call : calls("update mivo_util.mivo_stat"))
            found += call.binds.values().contains(days) ? 1 : 0;
        return found;
    }
};

// Follows one chain: the current job selects the definitions, and the current definition selects
// the result summary. Job 7 leads to definition 1 and its count of 42.
TEST_F(ServerPages, TheJobsListLeadsTheDefinitionsAndTheirResults)
{
    EXPECT_EQ(w->quJobs->recordCount(), 2);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 1);
    EXPECT_EQ(w->quMonStatJob->fieldByName("STATNRX0")->asInteger(), 1);
    EXPECT_EQ(w->edStatOd->text(), "01.03.2004 08:15");
    EXPECT_EQ(w->edStatDO->text(), "31.03.2004 17:00");
    EXPECT_EQ(w->edStatStev->text(), "42");
    w->quJobs->next();
    // The new job's number is bound only in the statement sent after the move, so the log is read
    // once the window is idle again.
    settle();
    EXPECT_EQ(calls("jobNr_x0=:job").last().binds.value("JOB").toLongLong(), 8);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 0);
    // Without a definition there is nothing to summarise, and the values of the previous job must
    // not stay on display.
    EXPECT_TRUE(w->edStatOd->text().isEmpty());
    // Hiding the jobs panel removes the filter: the job is bound as -1 and all three definitions
    // appear, not just those of the current job.
    w->vbPanelJob->click();
    settle();
    EXPECT_FALSE(w->paJob->isVisibleTo(w));
    EXPECT_EQ(calls("jobNr_x0=:job").last().binds.value("JOB").toLongLong(), -1);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 3);
    // The first and last collection count in 24 hours.
    EXPECT_TRUE(calls("mivo_stat_rez").last().sql.contains("'DD.MM.YYYY HH24:MI'"));
    // Copies the summary's range to the chart's date fields and drops the time, so "01.03.2004
    // 08:15" becomes "01.03.2004".
    w->spCopyDat->click();
    settle();
    EXPECT_EQ(w->edGrafOD->text(), "01.03.2004");
    EXPECT_EQ(w->edGrafDo->text(), "31.03.2004");
    w->mnServerSett->trigger();
    settle();
    EXPECT_EQ(w->pcMon->currentWidget(), w->tabMonServerSettings);
    w->mnView->trigger();
    settle();
    EXPECT_EQ(w->pcMon->currentWidget(), w->TabMonServer);
}

// The lists are read in the background: a job chosen while another one's definitions are read is followed
// after the answer, with its results.
TEST_F(ServerPages, AJobChosenWhileTheListsAreReadIsFollowedAfterTheAnswer)
{
    // Holds just the next matching statement until a break. The read for job 7 that follows gets
    // the fixture's normal answer.
    f.server->onPattern("where :job=-1 or jobNr_x0=:job").blocksUntilBreak().once();
    w->quJobs->next(); // job 8: its definitions are held
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_FALSE(w->btJobRefresh->isEnabled());
    // Moving while the window is busy sends nothing at that moment; the new position is picked up
    // when the held read ends.
    w->quJobs->prior(); // back to job 7 meanwhile
    w->paWait->breakRun();
    settle();
    // A break the user asked for is not reported as an error.
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    // Two reads and no more: the broken one for job 8, then one for job 7. A third would mean the
    // move was followed twice, and a missing second would leave job 8's state next to job 7.
    const QList<Call> read = calls("jobNr_x0=:job");
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].binds.value("JOB").toLongLong(), 8);
    EXPECT_EQ(read[1].binds.value("JOB").toLongLong(), 7);
    EXPECT_EQ(w->quMonStatJob->recordCount(), 1);
    EXPECT_EQ(w->edStatStev->text(), "42");
    EXPECT_TRUE(w->btJobRefresh->isEnabled());
}

// A job call and its commit run one after another; Break ends the action before the commit, and a window
// closed meanwhile goes at once.
TEST_F(ServerPages, BreakOrClosingEndsAJobCallBeforeItsCommit)
{
    for (const bool closeWhileRunning : {false, true}) {
        SCOPED_TRACE(closeWhileRunning ? "closed while running" : "broken");
        if (closeWhileRunning) {
            // The first pass closes the fixture's window at its end, so the second pass needs one
            // of its own.
            f.window->mnMonitoring->trigger();
            w = qobject_cast<TfmMon*>(f.window->mdiArea()->subWindowList().last());
            settle();
        }
        f.server->onPattern("dbms_job\\.broken").blocksUntilBreak().once();
        f.server->clearCalls();
        // The counter keeps running across both passes, so the check at the end compares with the
        // value before the click.
        const int breaks = f.server->breaks();
        w->btStopJob->click();
        ASSERT_TRUE(f.server->waitForBlockedCall());
        EXPECT_FALSE(w->btRunJob->isEnabled());
        if (closeWhileRunning) {
            QPointer<TfmMon> alive(w);
            w->close();
            // Deferred deletions are not carried out by ordinary event processing at this level,
            // so they are flushed by hand. The guarded pointer then turns null if the window
            // really went while its call was still held.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull());
            // The window is gone, so its wait panel can't be asked. The connection itself tells
            // when the broken call has ended, and one more round of events lets anything queued by
            // that answer run before the checks.
            ASSERT_TRUE(fixtures::processEventsUntil([this] { return !f.window->osOracle->busyElsewhere(); }));
            QCoreApplication::processEvents();
        } else {
            w->paWait->breakRun();
            settle();
            EXPECT_TRUE(w->btRunJob->isEnabled());
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The steps that normally follow a job call are the commit and a fresh read of the jobs
        // list. Neither may happen, and closing has to send exactly one break, just like pressing
        // Break.
        EXPECT_EQ(f.server->commits(), 0);
        EXPECT_TRUE(calls("from dba_jobs").isEmpty());
        EXPECT_EQ(f.server->breaks(), breaks + 1);
        EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    }
}

// Definition 1 has job 7, so Start only reports that it is running. Definition 3 has job 0, which
// counts as having no job, and is started.
TEST_F(ServerPages, StartRunsOnlyForADefinitionWithoutAJobAndCommits)
{
    EXPECT_EQ(w->quMonStat->fieldByName("STATNRX0")->asInteger(), 1);
    w->btStartServer->click();
    settle();
    EXPECT_EQ(f.prompts->messages, QStringList({"STATISTICS IS RUNNING!"}));
    EXPECT_TRUE(calls("start_monitor").isEmpty());
    w->quMonStat->next(); // definition 3, job 0
    w->btStartServer->click();
    settle();
    const QList<Call> started = calls("start_monitor");
    ASSERT_EQ(started.size(), 1);
    // The whole text is compared, so the number is shown to travel as a bind variable and not as
    // part of the statement.
    EXPECT_EQ(started[0].sql, "begin\n  mivo_util.mivo_mon.start_monitor(:statnr,:ret);\nend;");
    EXPECT_EQ(started[0].binds.value("STATNR").toLongLong(), 3);
    EXPECT_EQ(f.server->commits(), 1);
}

TEST_F(ServerPages, JobCallsBindTheJobNumberAndCommit)
{
    w->btStopJob->click();
    settle();
    w->btRunJob->click();
    settle();
    const QList<Call> jobCalls = calls("begin");
    ASSERT_EQ(jobCalls.size(), 2);
    EXPECT_EQ(jobCalls[0].sql, "begin\n  dbms_job.broken(:job,TRUE);\nend;");
    EXPECT_EQ(jobCalls[1].sql, "begin\n  mivo_util.mivo_mon.change_job_stat_next(:job);\nend;");
    for (const Call& call : jobCalls)
        EXPECT_EQ(call.binds.value("JOB").toLongLong(), 7);
    EXPECT_EQ(f.server->commits(), 2);
    // After each job call the jobs list is read again, giving two reads for the two buttons.
    EXPECT_EQ(calls("from dba_jobs").size(), 2);

    // Kill Job asks, removes, commits, then sets the definition's job number to 0 and commits that.
    f.prompts->answer = false;
    w->ntKillJob->click();
    settle();
    EXPECT_EQ(calls("dbms_job.remove").size(), 0);
    f.prompts->answer = true;
    f.server->clearCalls();
    w->ntKillJob->click();
    settle();
    EXPECT_EQ(f.prompts->questions, QStringList({"DELETE JOB?", "DELETE JOB?"}));
    const QStringList order = sent();
    // Only the start and the end of the sequence are fixed. What is read between the removal's
    // commit and the update is left open, so a change in those reads does not break the test.
    ASSERT_GE(order.size(), 5);
    EXPECT_EQ(order[0], "begin\n  dbms_job.remove(:job);\nend;");
    EXPECT_EQ(order[1], "COMMIT");
    const QList<Call> update = calls("update mivo_util.mivo_stat");
    ASSERT_EQ(update.size(), 1);
    EXPECT_TRUE(update[0].sql.contains("JOBNR_X0")) << update[0].sql.toStdString();
    // The row is identified by its ROWID. AAA1 is definition 1, the one that held job 7. Its job
    // number becomes 0, not null, and by the list's filter a definition with 0 still counts as
    // listed.
    EXPECT_EQ(update[0].binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(update[0].binds.value("JOBNR_X0").toLongLong(), 0);
    EXPECT_EQ(order.last(), "COMMIT");
    EXPECT_FALSE(w->quMonStat->updatesPending());
}

TEST_F(ServerPages, NavigatorEditsAndDeletesAreCommittedAtOnce)
{
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Edit);
    settle();
    w->quMonStat->fieldByName("DNEVI_X0")->setAsString("PO,TO");
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Post);
    settle();
    ASSERT_EQ(calls("update mivo_util.mivo_stat").size(), 1);
    const Call update = calls("update mivo_util.mivo_stat")[0];
    // The SET list begins with the changed column, so an edit of the days does not write the
    // columns before it back as well.
    EXPECT_TRUE(update.sql.startsWith("update mivo_util.mivo_stat set DNEVI_X0 = :")) << update.sql.toStdString();
    EXPECT_TRUE(update.binds.values().contains("PO,TO"));
    EXPECT_EQ(update.binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(f.server->commits(), 1);
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Delete);
    settle();
    ASSERT_EQ(calls("delete from mivo_util.mivo_stat").size(), 1);
    EXPECT_EQ(calls("delete from mivo_util.mivo_stat")[0].binds.value("ROWID_"), "AAA1");
    // The counter adds up over the test: one commit for the post and one for the delete.
    EXPECT_EQ(f.server->commits(), 2);
    EXPECT_FALSE(w->quMonStat->updatesPending());
}

TEST_F(ServerPages, ClosingWithAnEditInProgressAsksFirst)
{
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Edit);
    settle();
    w->quMonStat->fieldByName("DNEVI_X0")->setAsString("SO");
    f.prompts->threeWayAnswer = Prompts::Answer::Cancel;
    // Cancel has to refuse the close and leave the row in edit mode with nothing sent.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->quMonStat->state(), oracle::DataSet::State::Edit);
    EXPECT_TRUE(calls("update mivo_util.mivo_stat").isEmpty());
    f.prompts->threeWayAnswer = Prompts::Answer::Yes;
    // The log is checked straight after close() returns, with no wait between, so the save and its
    // commit must be complete by then.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(calls("update mivo_util.mivo_stat").size(), 1);
    EXPECT_EQ(f.server->commits(), 1);
}

// Takes stored result texts through parsing, labelling, the statistics grid and the paged chart.
// Five rows are read, two can't be used and three become samples.
TEST_F(ServerPages, CollectedResultsFeedTheChartWithDayLabels)
{
    f.server->onPattern("select datum_x1,rezultX1").answers([](const Call& call) {
        Response response;
        response.columns = {{"DATUM_X1", FieldType::Date}, {"REZULTX1"}};
        // EXPECT is used because this function returns a value, which ASSERT does not allow.
        EXPECT_EQ(call.binds.value("STATNR").toLongLong(), 1);
        EXPECT_EQ(call.binds.value("DATOD"), "01.03.2004");
        EXPECT_EQ(call.binds.value("DATDO"), "02.03.2004");
        const QDate day(2004, 3, 1);
        // A text holds lines of numbers ended by "#". After the leading number come the values in
        // the order of the definition's statistics "9,12,", so in "5#100#7#" the 100 belongs to
        // statistic 9 and the 7 to statistic 12. The 8:45 row is empty and the 9:00 row has "12x",
        // so both are left out. The value 5000000000 does not fit in 32 bits, yet its row has to
        // be accepted.
        response.rows = {{QDateTime(day, QTime(8, 15)), "5#100#7#\r\n6#1#2#\r\n"},
                         {QDateTime(day, QTime(8, 30)), "5#110#9#\r\n"},
                         {QDateTime(day, QTime(8, 45)), QVariant()},
                         {QDateTime(day, QTime(9, 0)), "5#12x#\r\n"},
                         {QDateTime(day.addDays(1), QTime(17, 0)), "5#5000000000#11#\r\n"}};
        return response;
    });
    // Typed without leading zeros on purpose; the bound value must still be "01.03.2004".
    w->edGrafOD->setText("1.3.2004");
    w->edGrafDo->setText("02.03.2004");
    w->spShowGraf->click();
    settle();
    // The whole To day is charted.
    EXPECT_EQ(calls("rezultX1").value(0).sql, "select  datum_x1,rezultX1\n  from  mivo_stat_rez\n where statnrX0=:statNR and\n"
                                              "     datum_X1>=to_date(:datOD,'DD.MM.YYYY') and\n"
                                              "     datum_X1 < to_date(:datDO,'DD.MM.YYYY')+1 \norder by datum_x1");
    EXPECT_EQ(w->pcMon->currentWidget(), w->tabGraf);
    EXPECT_EQ(w->p_ponovitve(), 3);
    // Samples count from 1. The day is put before the time on the first sample and whenever the
    // day changes, so the second, on the same day, shows only "08:30".
    EXPECT_EQ(w->samples.label(1), "01#08:15");
    EXPECT_EQ(w->samples.label(2), "08:30");
    EXPECT_EQ(w->samples.label(3), "02#17:00");
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors[0].startsWith("2 collected results were left out")) << f.prompts->errors[0].toStdString();
    EXPECT_TRUE(f.prompts->errors[0].contains("REZULTX1 of 01.03.2004 08:45:00: it is empty"));
    EXPECT_EQ(w->sgShow->rowCount(), 2);
    EXPECT_EQ(w->sgShow->item(1, 1)->text(), "CPU used by this session");
    // Setting the current cell does not emit cellClicked, so the signal is sent by hand to select
    // the statistic.
    w->sgShow->setCurrentCell(1, 0);
    emit w->sgShow->cellClicked(1, 0);
    w->edPix->setText("2");
    w->btPaint->click();
    settle();
    ASSERT_EQ(w->tcMon->pointCount(0), 3);
    // The chosen statistic is 12, the second value on a line. The first sample has two lines, and
    // their values are added: 7 + 2 = 9. The last has one line, giving 11.
    EXPECT_EQ(w->tcMon->point(0, 0).y(), 9);
    EXPECT_EQ(w->tcMon->point(0, 2).y(), 11);
    // Two points fit on a page here, so three points need two pages, and the first page shows the
    // first two labels.
    EXPECT_EQ(w->tcMon->pageCount(), 2);
    w->spFirst->click();
    settle();
    EXPECT_EQ(w->tcMon->axisLabels(), QStringList({"01#08:15", "08:30"}));

    // A bad date names its field and reads nothing.
    f.server->clearCalls();
    w->edGrafDo->setText("31.02.2004");
    w->spShowGraf->click();
    settle();
    EXPECT_TRUE(f.prompts->errors.last().startsWith("To: \"31.02.2004\""));
    EXPECT_TRUE(calls("rezultX1").isEmpty());
}

// The dialog is built directly and never run modally, so the test clicks it in plain sequence. It
// has its own wait panel, which is why the fixture's settle() is not used here.
TEST_F(ServerPages, DeletingResultsBindsTheDayAsksWithTheCountAndCommits)
{
    f.server->onPattern("select count\\(\\*\\) stevec from mivo_util\\.mivo_stat_rez")
        .returns({{"STEVEC", FieldType::Integer}}, {{12}});
    f.server->onPattern("^begin delete mivo_util\\.mivo_stat_rez").out("zbrisano", 12);
    TfmUtils dialog(*f.window);
    dialog.p_statNR = 1;
    // An impossible day, text containing a quote and an empty field are each refused at the click,
    // before even the count is read.
    for (const char* bad : {"31.02.2004", "1'||'x", ""}) {
        dialog.edStatClearDO->setText(bad);
        dialog.spClear->click();
        EXPECT_TRUE(f.prompts->errors.last().startsWith(QStringLiteral("Until: \"%1\"").arg(bad)));
    }
    EXPECT_TRUE(calls("mivo_stat_rez").isEmpty());

    dialog.edStatClearDO->setText("31.03.2004");
    f.prompts->answer = false;
    dialog.spClear->click();
    ASSERT_TRUE(fixtures::answered(*dialog.paWait));
    EXPECT_EQ(f.prompts->questions.last(), "Delete 12 results of statistics 1 until 31.03.2004?");
    // The count is read before asking, since the question quotes it; after No the delete block
    // must not be sent.
    EXPECT_TRUE(calls("delete mivo_util").isEmpty());
    f.prompts->answer = true;
    dialog.spClear->click();
    ASSERT_TRUE(fixtures::answered(*dialog.paWait));
    const QList<Call> deleted = calls("delete mivo_util");
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].sql, "begin delete mivo_util.mivo_stat_rez where statnrX0=:statnr and "
                              "datum_X1<=to_date(:datdo,'DD.MM.YYYY'); :zbrisano := sql%rowcount; commit; end;");
    EXPECT_EQ(deleted[0].binds.value("STATNR").toLongLong(), 1);
    EXPECT_EQ(deleted[0].binds.value("DATDO"), "31.03.2004");
    EXPECT_EQ(f.prompts->messages.last(), "DELETED! 12 results.");

    // Broken while deleting: the block is taken back whole and nothing is said to be deleted.
    f.server->onPattern("^begin delete mivo_util\\.mivo_stat_rez").blocksUntilBreak().once();
    f.server->clearCalls();
    f.prompts->messages.clear();
    dialog.spClear->click();
    // The delete is sent only after the answer to the count has been handled by the event loop.
    // Waiting without processing events would therefore never see it, so the check polls for a
    // millisecond at a time between events.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return f.server->waitForBlockedCall(std::chrono::milliseconds(1)); }));
    EXPECT_FALSE(dialog.spClear->isEnabled());
    dialog.paWait->breakRun();
    ASSERT_TRUE(fixtures::answered(*dialog.paWait));
    EXPECT_EQ(f.server->commits(), 0);
    EXPECT_TRUE(f.prompts->messages.isEmpty());
    EXPECT_EQ(f.prompts->errors.size(), 3) << "only the three refused dates";
}

TEST_F(ServerPages, TheClearButtonOpensTheDialogForTheCurrentDefinition)
{
    // Has to be set up before the click, because the click does not return until the modal dialog
    // closes. The dialog's own button ends it from inside this callback.
    onNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TfmUtils*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "DELETE STATISTICS");
        EXPECT_EQ(dialog->p_statNR, 1);
        dialog->Button1->click();
    });
    w->spClearStatDO->click();
    settle();
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// Tests compare the complete list of questions with this text, so an extra or a missing question
// fails them, not just a wrong wording.
const QString kSaveQuestion = QStringLiteral("Save the changes to the statistics definition?");

TEST_F(ServerPages, ActiveAndStartAskBeforeReadingEditedDefinitionsAgain)
{
    // Cancel leaves the edit, the check box and the list as they were.
    editDays("SO");
    f.prompts->threeWayAnswer = Prompts::Answer::Cancel;
    w->cbActive->click();
    settle();
    EXPECT_EQ(f.prompts->questions, QStringList({kSaveQuestion}));
    // The click has already unticked the box, so Cancel must tick it again to match the list that
    // stays on display.
    EXPECT_TRUE(w->cbActive->isChecked());
    EXPECT_EQ(w->quMonStat->state(), oracle::DataSet::State::Edit);
    EXPECT_EQ(w->quMonStat->fieldByName("DNEVI_X0")->asString(), "SO");
    EXPECT_TRUE(calls(":zadnji").isEmpty());
    // No drops the edit and lists every definition.
    f.prompts->threeWayAnswer = Prompts::Answer::No;
    w->cbActive->click();
    settle();
    EXPECT_FALSE(w->cbActive->isChecked());
    EXPECT_EQ(calls(":zadnji").last().binds.value("ZADNJI"), "N");
    EXPECT_EQ(w->quMonStat->recordCount(), 3);
    EXPECT_EQ(w->quMonStat->fieldByName("DNEVI_X0")->asString(), "PO,TO,SR");
    EXPECT_EQ(updatesOfDays("SO"), 0);

    // Start: Cancel starts nothing; Yes saves and commits the definition, then starts its job.
    ASSERT_TRUE(w->quMonStat->locate("STATNRX0", 3));
    editDays("SR");
    f.prompts->threeWayAnswer = Prompts::Answer::Cancel;
    w->btStartServer->click();
    settle();
    EXPECT_TRUE(calls("start_monitor").isEmpty());
    EXPECT_EQ(w->quMonStat->state(), oracle::DataSet::State::Edit);
    f.server->clearCalls();
    f.prompts->threeWayAnswer = Prompts::Answer::Yes;
    w->btStartServer->click();
    settle();
    // Four questions so far: Cancel and No at the check box, then Cancel and Yes at Start.
    EXPECT_EQ(f.prompts->questions, QStringList({kSaveQuestion, kSaveQuestion, kSaveQuestion, kSaveQuestion}));
    const QStringList order = sent();
    // Exactly five entries: the update, its commit, the start, its commit and the fresh read. The
    // edit is committed before the job starts, so the job finds the saved definition.
    ASSERT_EQ(order.size(), 5) << order.join(" | ").toStdString();
    EXPECT_TRUE(order[0].startsWith("update mivo_util.mivo_stat set DNEVI_X0")) << order[0].toStdString();
    EXPECT_EQ(updatesOfDays("SR"), 1);
    EXPECT_EQ(order[1], "COMMIT");
    EXPECT_EQ(order[2], "begin\n  mivo_util.mivo_mon.start_monitor(:statnr,:ret);\nend;");
    EXPECT_EQ(calls("start_monitor")[0].binds.value("STATNR").toLongLong(), 3);
    EXPECT_EQ(order[3], "COMMIT");
    EXPECT_TRUE(order[4].contains(":zadnji"));

    // A new definition dropped at the question starts nothing in its place.
    f.server->clearCalls();
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Insert);
    settle();
    w->quMonStat->fieldByName("STATNRX0")->setValue(4);
    f.prompts->threeWayAnswer = Prompts::Answer::No;
    w->btStartServer->click();
    settle();
    // Dropping the new row leaves the cursor on one of the three older definitions, and Start must
    // not take that one for the definition the user meant.
    EXPECT_EQ(w->quMonStat->recordCount(), 3);
    EXPECT_TRUE(calls("start_monitor").isEmpty());
    EXPECT_TRUE(calls("insert").isEmpty());
}

TEST_F(ServerPages, KillJobAsksBeforeLeavingAnEditedDefinition)
{
    // The edited row must differ from the one the job belongs to. The current job is 7, of
    // definition 1, while the edit is on definition 3, so clearing the job number means leaving
    // the edited row.
    ASSERT_TRUE(w->quMonStat->locate("STATNRX0", 3));
    editDays("SO");
    f.prompts->threeWayAnswer = Prompts::Answer::Cancel;
    w->ntKillJob->click();
    settle();
    // The deletion is confirmed first and the edit is asked about second. Cancel at the second
    // question still stops everything, before the job is removed.
    EXPECT_EQ(f.prompts->questions, QStringList({"DELETE JOB?", kSaveQuestion}));
    EXPECT_TRUE(calls("dbms_job.remove").isEmpty());
    EXPECT_EQ(w->quMonStat->state(), oracle::DataSet::State::Edit);
    EXPECT_EQ(w->quMonStat->fieldByName("STATNRX0")->asInteger(), 3);

    // No: the job goes and only its own definition is written.
    f.prompts->threeWayAnswer = Prompts::Answer::No;
    w->ntKillJob->click();
    settle();
    EXPECT_EQ(calls("dbms_job.remove").size(), 1);
    const QList<Call> updates = calls("update mivo_util.mivo_stat");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(updates[0].binds.value("JOBNR_X0").toLongLong(), 0);
    EXPECT_EQ(updatesOfDays("SO"), 0);
}

TEST_F(ServerPages, ChangesAFailedSaveLeftAreKeptUntilTheUserDecides)
{
    failUpdates = true;
    editDays("SO");
    f.prompts->threeWayAnswer = Prompts::Answer::Yes;
    w->cbActive->click();
    settle();
    ASSERT_EQ(f.prompts->errors.size(), 1);
    EXPECT_TRUE(f.prompts->errors[0].contains("ORA-01438")) << f.prompts->errors[0].toStdString();
    EXPECT_TRUE(w->cbActive->isChecked());
    // The failed save leaves the change held in the data set, and the list is not read again, as
    // that would replace it.
    EXPECT_TRUE(w->quMonStat->updatesPending());
    EXPECT_TRUE(calls(":zadnji").isEmpty());

    // Neither Refresh nor closing lets the change go unasked.
    f.prompts->threeWayAnswer = Prompts::Answer::Cancel;
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Refresh);
    settle();
    EXPECT_FALSE(w->close());
    // Asked three times: at the check box, at Refresh and at closing. A held change counts as much
    // as an open edit.
    EXPECT_EQ(f.prompts->questions, QStringList({kSaveQuestion, kSaveQuestion, kSaveQuestion}));
    EXPECT_TRUE(calls(":zadnji").isEmpty());
    EXPECT_TRUE(w->quMonStat->updatesPending());
    EXPECT_EQ(w->quMonStat->fieldByName("DNEVI_X0")->asString(), "SO");
    // Yes while the server still refuses keeps the window open with the error shown.
    f.prompts->threeWayAnswer = Prompts::Answer::Yes;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(f.prompts->errors.size(), 2);
    failUpdates = false;
    f.server->clearCalls();
    EXPECT_TRUE(w->close());
    // The expected list takes the update's own text from the log, so this checks the order and
    // that nothing else was sent, not the wording.
    EXPECT_EQ(sent(), QStringList({calls("update mivo_util.mivo_stat").value(0).sql, "COMMIT"}));
    EXPECT_EQ(updatesOfDays("SO"), 1);
}

// Two definitions changed, the server refusing the second: the first, already sent, goes back with it, so
// nothing is left half saved, and saving again sends both once and commits them.
TEST_F(ServerPages, ARefusedChangeTakesTheChangesSentBeforeItBack)
{
    // The program shows what a navigator button throws; here it reaches the test.
    failUpdates = true;
    // The first change is made to fail so that it stays held. The next post then has two rows to
    // send: this one and the one edited after it.
    editDays("SO");
    EXPECT_THROW(w->DBNavigator1->click(widgets::TDBNavigator::Button::Post), oracle::OracleError);
    failUpdates = false;
    // From here updates pass unless they carry "XX", so the first row is accepted and the second
    // refused within one save.
    refusedDays = "XX";
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Next);
    settle();
    // Drops the earlier failed attempt from the log; otherwise the update with "SO" would be
    // counted twice.
    f.server->clearCalls();
    editDays("XX");
    EXPECT_THROW(w->DBNavigator1->click(widgets::TDBNavigator::Button::Post), oracle::OracleError);
    EXPECT_EQ(updatesOfDays("SO"), 1);
    // Both went in after one savepoint, and going back to it takes both back (and no other work).
    QList<Call::Kind> kinds;
    for (const Call& call : f.server->calls())
        kinds.append(call.kind);
    EXPECT_EQ(sent().filter("rollback to savepoint mivo_apply_updates").size(), 1);
    // A full rollback would also undo other uncommitted work on the connection, so only the return
    // to the savepoint is accepted.
    EXPECT_FALSE(kinds.contains(Call::Kind::Rollback));
    EXPECT_FALSE(kinds.contains(Call::Kind::Commit));
    EXPECT_TRUE(w->quMonStat->updatesPending());

    f.server->clearCalls();
    // Replaces the refused value "XX" on the second row; the first row still waits with "SO", and
    // one post sends both.
    editDays("SU");
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Post);
    settle();
    EXPECT_EQ(updatesOfDays("SO"), 1);
    EXPECT_EQ(updatesOfDays("SU"), 1);
    EXPECT_EQ(sent().last(), "COMMIT");
    EXPECT_FALSE(w->quMonStat->updatesPending());
}

TEST_F(ServerPages, ChartingCollectedResultsAsksBeforeClearingHeldSamples)
{
    f.server->onPattern("from v\\$sesstat")
        .returns({{"SID", FieldType::Integer}, {"STATISTIC#", FieldType::Integer}, {"VALUE", FieldType::Number}},
                 {{999999, 2, "100"}});
    f.server->onPattern("select datum_x1,rezultX1")
        .returns({{"DATUM_X1", FieldType::Date}, {"REZULTX1"}},
                 {{QDateTime(QDate(2004, 3, 1), QTime(8, 15)), "5#100#7#\r\n"}});
    w->sgParams->setCurrentCell(0, 0);
    emit w->sgParams->cellClicked(0, 0);
    w->btStart->click();
    settle();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    ASSERT_TRUE(w->sampling());
    ASSERT_EQ(w->p_ponovitve(), 1);
    w->mnView->trigger();
    settle();
    // The same day at both ends still finds the 8:15 result, because the range runs to the end of
    // the To day.
    w->edGrafOD->setText("01.03.2004");
    w->edGrafDo->setText("01.03.2004");
    f.prompts->answer = false;
    w->spShowGraf->click();
    settle();
    EXPECT_EQ(f.prompts->questions, QStringList({"Clearing monitor data?"}));
    // After No the sampling goes on, its one sample is kept and no collected results are read.
    EXPECT_TRUE(w->sampling());
    EXPECT_EQ(w->p_ponovitve(), 1);
    EXPECT_TRUE(calls("rezultX1").isEmpty());
    f.prompts->answer = true;
    w->spShowGraf->click();
    settle();
    EXPECT_FALSE(w->sampling());
    // The number of samples is 1 both before and after, so the count alone proves nothing; the
    // label shows that the sample is now the collected one.
    ASSERT_EQ(w->p_ponovitve(), 1);
    EXPECT_EQ(w->samples.label(1), "01#08:15");
}

TEST_F(ServerPages, TheJobFieldsAreShownNotTypedAndTheIntervalsCountMinutes)
{
    w->mnServerSett->trigger();
    settle();
    auto* job = w->findChild<widgets::TDBEdit*>("edJOBNR_X0");
    auto* next = w->findChild<widgets::TDBEdit*>("edNASL__X0");
    // A search by object name gives null when the name is not found, so both are checked before
    // use.
    ASSERT_TRUE(job && next);
    // The fields are tested while the row is being edited, where the days field accepts typing.
    // Being read-only is thus shown to belong to the job fields and not to the state of the data
    // set.
    editDays("SO");
    EXPECT_TRUE(job->isReadOnly());
    EXPECT_TRUE(next->isReadOnly());
    EXPECT_FALSE(w->findChild<widgets::TDBEdit*>("edDNEVI_X0")->isReadOnly());
    job->setFocus();
    QTest::keyClicks(job, "99");
    w->DBNavigator1->click(widgets::TDBNavigator::Button::Post);
    settle();
    const QList<Call> updates = calls("update mivo_util.mivo_stat");
    ASSERT_EQ(updates.size(), 1);
    // The typed "99" must neither reach the update nor change the field, which still holds 7.
    EXPECT_FALSE(updates[0].sql.contains("JOBNR_X0")) << updates[0].sql.toStdString();
    EXPECT_EQ(w->quMonStat->fieldByName("JOBNR_X0")->asInteger(), 7);

    QStringList units;
    for (const QLabel* label : w->tabMonServerSettings->findChildren<QLabel*>())
        if (label->text() == "min")
            units.append(label->text());
    EXPECT_EQ(units.size(), 2);
}

} // namespace
