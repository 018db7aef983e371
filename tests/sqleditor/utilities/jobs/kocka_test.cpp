/*
 * Checks the cube server window and the logic beneath it. The first two tests call the pure
 * functions of the kocka namespace, which turn a run's status into a view and typed fields into
 * binds or a problem. The others open TfmKocka on a scripted Oracle server, where the
 * constructor's default is a running job 61 with run 77 in progress. A test changes these answers
 * before opening, or before the step that reads them again, then clicks, settles, and compares
 * statements, commits, prompts and fields. Two timers refresh the window by themselves, so they
 * are switched off after opening except in the tests that need them.
 */
#include "sqleditor/utilities/jobs/kocka.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/query.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "sqleditor/utilities/jobs/kockalogic.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

// The table covers processView: the status picks the text, `partial` refines it for O and N, and
// `stopAsked` affects nothing but the offer to stop.
TEST(CubeStatus, EachRunStatusReadsAsTheLoadLeftIt)
{
    struct Case {
        const char* status;
        const char* partial;
        const char* stopAsked;
        const char* text;
        bool running;
        bool offerStop;
        bool refreshOff;
    };
    // For example N with P reads as partly done with errors, but N with X falls back to done with
    // errors. U and P have no text of their own and still switch the refresh off, unlike the empty
    // status.
    const Case cases[] = {
        {"I", "", "", "V IZVAJANJU", true, true, false},
        {"I", "", "D", "V IZVAJANJU", true, false, false}, // the stop was asked already
        {"O", "", "", "IZVEDENO", false, false, true},
        {"O", "U", "", "DELNO IZVEDENO", false, false, true},
        {"N", "P", "", "DELNO IZVEDENO Z NAPAKAMI", false, false, true},
        {"N", "X", "", "IZVEDENO Z NAPAKAMI", false, false, true},
        {"U", "", "", "", false, false, true},
        {"P", "P", "", "", false, false, true},
        {"", "", "", "", false, false, false}, // no run yet: nothing to say, the refresh left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + "/" + c.partial + "/" + c.stopAsked);
        const kocka::ProcessView view = kocka::processView(c.status, c.partial, c.stopAsked);
        EXPECT_EQ(view.text, QString::fromUtf8(c.text));
        EXPECT_EQ(view.running, c.running);
        EXPECT_EQ(view.offerStop, c.offerStop);
        EXPECT_EQ(view.refreshOff, c.refreshOff);
    }
}

TEST(CubeInput, StartDateAndHistoryFilterAreCheckedBeforeAnythingIsSent)
{
    EXPECT_FALSE(kocka::startDateProblem("13.12.2026 23:55"));
    // These lack the time, name day 32, name hour 24, are no date, or are empty; each must give a
    // problem that starts with the field's label.
    for (const char* bad : {"13.12.2026", "32.12.2026 23:55", "13.12.2026 24:00", "x", ""}) {
        const auto problem = kocka::startDateProblem(bad);
        ASSERT_TRUE(problem) << bad;
        EXPECT_TRUE(problem->message.startsWith("Datum:")) << bad;
    }

    struct Case {
        const char* from;
        const char* to;
        const char* minutes;
        const char* problemStart; // empty: accepted
    };
    // A lone % is accepted in place of either date, and 0 minutes is a valid lower limit while -5
    // is not. The start of the message shows which of the three fields was refused, so a problem
    // blamed on the wrong field fails too.
    const Case cases[] = {
        {"%", "%", "60", ""},
        {"01.12.2026", "13.12.2026", "0", ""},
        {"1.13.2026", "%", "60", "Datum od :"},
        {"%", "2026-12-13", "60", "do:"},
        {"%", "%", "x", "Cas>="},
        {"%", "%", "-5", "Cas>="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.minutes);
        kocka::HistoryFilter filter;
        filter.dateFrom = c.from;
        filter.dateTo = c.to;
        filter.minutes = c.minutes;
        // The result is a variant of either the binds or a problem, so bad input cannot yield
        // binds that might be sent by mistake.
        const auto binds = kocka::historyBinds(filter);
        if (*c.problemStart) {
            ASSERT_TRUE(std::holds_alternative<kocka::InputProblem>(binds));
            EXPECT_TRUE(std::get<kocka::InputProblem>(binds).message.startsWith(c.problemStart));
        } else {
            EXPECT_TRUE(std::holds_alternative<kocka::HistoryBinds>(binds));
        }
    }

    // The dates and minutes are left untouched, so this also pins their defaults: they pass the
    // check, and minutes come out as 60. The activity is trimmed and put in upper case, and the
    // last run is turned from text into the number 77.
    kocka::HistoryFilter filter;
    filter.activity = " polnjenje% ";
    filter.errorsOnly = true;
    filter.lastRunOnly = true;
    filter.lastRun = "77";
    const auto binds = std::get<kocka::HistoryBinds>(kocka::historyBinds(filter));
    EXPECT_EQ(binds.activity, "POLNJENJE%");
    EXPECT_EQ(binds.status, "NOK");
    EXPECT_EQ(binds.lastRun, 77);
    EXPECT_EQ(binds.minutes, 60);
    filter.lastRunOnly = false;
    // The run number is still 77 in the filter, but without lastRunOnly the bind becomes 0.
    EXPECT_EQ(std::get<kocka::HistoryBinds>(kocka::historyBinds(filter)).lastRun, 0);
}

const QList<Column> kRunColumns = {{"PROCES_ID", FieldType::Integer}, {"STATUS"}, {"DELNOIZVEDENO"},
                                   {"TRENUTNOSTANJEPROCESA"}, {"USTAVIPROCES"}, {"DATUMDO", FieldType::Date}};

class CubeWindow : public EditorWindowTest {
protected:
    CubeWindow()
    {
        // The company must be set before a window is built, since the window shows it in its
        // company field.
        main->currCubeCompany = "MIVO";
        server().on(kocka::serverDateSql()).returns({{"DATUM"}}, {{"13.12.2026"}});
        server().onPattern("from zgodovina@dorvek").returns(
            {{"ZGODOVINA_ID", FieldType::Integer}, {"PROCES"}, {"DATUM", FieldType::Date}, {"CAS", FieldType::Integer},
             {"AKTIVNOST"}, {"STATUS"}, {"PROCES_ID", FieldType::Integer}},
            {{5, "FILL", QDateTime(QDate(2026, 12, 13), QTime(0, 5)), 75, "POLNJENJE DIMENZIJ", "OK", 77}});
        server().on(kocka::runningJobsSql()).returns({{"STEVILO", FieldType::Integer}}, {{1}});
        scriptHeader("SCOTT", true);
        scriptRun("I");
        server().on(kocka::pipeSql());
    }

    // Without a job the columns are still described but no row follows, which is how the window
    // comes to show no job. `user` is the LOG_USER that the stop compares with the connected user.
    void scriptHeader(const QString& user, bool withJob)
    {
        QList<Row> rows;
        if (withJob)
            rows.append(Row{61, user, QDateTime(QDate(2026, 12, 14), QTime(0, 0)), "N",
                            "begin vesk.FILL_ETL_MDW('MIVO', 'TRUE'); end;", 0,
                            QDateTime(QDate(2026, 12, 13), QTime(23, 55)), 840});
        server().on(kocka::jobsSql()).returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date},
                                               {"BROKEN"}, {"WHAT"}, {"FAILURES", FieldType::Integer},
                                               {"LAST_DATE", FieldType::Date}, {"TOTAL_TIME", FieldType::Integer}},
                                              rows);
    }
    // An empty status gives no row at all, meaning that no run exists yet. Calling it again
    // replaces the answer for the next read, so a test can let the run change while the window is
    // open.
    void scriptRun(const QString& status, const QString& stopAsked = QString())
    {
        QList<Row> rows;
        if (!status.isEmpty())
            rows.append(Row{77, status, "", "Polnjenje dejstev", stopAsked, QVariant()});
        server().on(kocka::newestRunSql()).returns(kRunColumns, rows);
    }

    // The window as the menu opens it; unless `timers`, its automatic refresh is switched off after the
    // opening, so that no tick holds the buttons while the test presses them.
    TfmKocka* open(bool timers = false)
    {
        owned = std::make_unique<TfmKocka>(*main);
        owned->show();
        settle();
        if (!timers) {
            owned->cbAutoOsvezi->setChecked(false);
            settle();
        }
        return owned.get();
    }
    // Expects a window in `owned`, so open() fills that before it calls this.
    void settle()
    {
        // Twice: a step the answer posted (the automatic refresh switched on) may start one more read.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(fixtures::processEventsUntil(
                [this] { return !owned->paWait->running() && !owned->Panel1->tiRefreshJobs->isActive(); }));
            QCoreApplication::processEvents();
        }
        // The final wait also covers a read that the last processEvents may have started.
        ASSERT_TRUE(fixtures::answered(*owned->paWait));
    }

    std::unique_ptr<TfmKocka> owned;
};

TEST_F(CubeWindow, OpeningShowsTheJobTheRunningRunAndTheHistoryAndSwitchesTheRefreshOn)
{
    TfmKocka* window = open(true);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Kocka strežnik"));
    EXPECT_EQ(window->edPodjetje->text(), "MIVO");
    // The server supplies the day alone, 13.12.2026, and the window adds 23:55, which gives the
    // form that startDateProblem accepts.
    EXPECT_EQ(window->edDatum->text(), "13.12.2026 23:55");
    EXPECT_EQ(window->Panel1->dbeJob->text(), "61");
    EXPECT_EQ(window->edID->text(), "77");
    EXPECT_EQ(window->edStatus->text(), "V IZVAJANJU");
    EXPECT_FALSE(window->edAkcija->isHidden());
    EXPECT_EQ(window->edAkcija->text(), "Polnjenje dejstev");
    EXPECT_FALSE(window->btUstaviProces->isHidden());
    EXPECT_TRUE(window->cbAutoOsvezi->isChecked());
    // The opening may end while a pipe read is under way, so either the waiting timer or the
    // running read counts as proof that the polling is on.
    EXPECT_TRUE(window->tiPipe->isActive() || window->paWait->running());
    EXPECT_EQ(window->quZgod->recordCount(), 1);
    const QList<Call> history = executedMatching("from zgodovina@dorvek");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).binds.value("DATUMOD"), "%");
    EXPECT_EQ(history.at(0).binds.value("CAS").toLongLong(), 60);
    EXPECT_TRUE(executedMatching("update zgodovina_log").isEmpty()) << "the job still runs: the run is left alone";
}

TEST_F(CubeWindow, ARunLeftInProgressByAnEndedJobIsClosedAtOpening)
{
    // No job runs, yet the newest run still says I. That is the mismatch which makes the window
    // mark the run on opening.
    server().on(kocka::runningJobsSql()).returns({{"STEVILO", FieldType::Integer}}, {{0}});
    server().onPattern("^update zgodovina_log@dorvek set status").rowsProcessed(1).inTransaction(true);
    open();
    const QList<Call> marks = executedMatching("update zgodovina_log@dorvek set status");
    ASSERT_EQ(marks.size(), 1);
    // N with P is the pair that the status table above reads as partly done with errors.
    EXPECT_EQ(marks.at(0).binds.value("STATUS"), "N");
    EXPECT_EQ(marks.at(0).binds.value("DELNOIZVEDENO"), "P");
    EXPECT_EQ(marks.at(0).binds.value("ID").toLongLong(), 77);
    EXPECT_TRUE(marks.at(0).sql.contains("status='I'")) << "only a run still in progress";
    EXPECT_EQ(server().commits(), 1);
    // The update was scripted to open a transaction, so this holds only because the window
    // committed it.
    EXPECT_FALSE(server().inTransaction());
}

TEST_F(CubeWindow, StartBindsTheTypedCompanyAndDateAndDoublesItsQuotesOnTheServer)
{
    server().on(jobsql::grantSql())
        .returns({{"STEVILO", FieldType::Integer}}, {{1}});
    // `rez` tells whether the job was created and `nJob` carries its number; the window judges the
    // start by them, not by the mere lack of an error.
    server().on(kocka::startSql()).out("rez", "OK").out("nJob", 62);
    TfmKocka* window = open();
    // The text holds a quote, a closing bracket, a second statement and a comment mark, so it
    // would change the job's code if it were pasted in. It has to arrive unchanged as a bind, with
    // the quotes doubled by replace() on the server.
    window->edPodjetje->setText("O'Brien'); drop table x; --");
    window->edDatum->setText("14.12.2026 23:55");
    window->Panel1->btStart->click();
    settle();
    EXPECT_EQ(prompts->questions.last(), QString::fromUtf8("POTRDI ZAGON KOCKA STREŽNIKA !"));
    const QList<Call> starts = executedMatching("SYS.DBMS_JOB.SUBMIT");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.at(0).binds.value("PODJETJE"), "O'Brien'); drop table x; --");
    EXPECT_EQ(starts.at(0).binds.value("DATUM"), "14.12.2026 23:55");
    EXPECT_FALSE(starts.at(0).sql.contains("O'Brien")) << "nothing typed enters the statement";
    EXPECT_TRUE(starts.at(0).sql.contains("replace(:Podjetje, '''', '''''')"));
    EXPECT_TRUE(prompts->errors.isEmpty());

    // The job exists already; a failing start; a date that is no date: each says so.
    server().on(kocka::startSql()).out("rez", "NOK");
    window->Panel1->btStart->click();
    settle();
    server().on(kocka::startSql()).fails(23481, "insufficient privileges");
    window->Panel1->btStart->click();
    settle();
    // The time is missing, so the local check refuses the date and no statement goes out.
    window->edDatum->setText("14.12.2026");
    window->Panel1->btStart->click();
    settle();
    ASSERT_EQ(prompts->errors.size(), 3);
    EXPECT_EQ(prompts->errors.at(0), QString::fromUtf8("NEUPEŠEN ZAGON! KOCKA STREŽNIK JE ŽE V TEKU!"));
    EXPECT_TRUE(prompts->errors.at(1).startsWith(QString::fromUtf8("NEUSPEŠEN ZAGON KOCKA STREŽNIKA")));
    EXPECT_TRUE(prompts->errors.at(2).startsWith("Datum:"));
    // The three are the successful start, the one answered NOK and the one that failed; the bad
    // date added none.
    EXPECT_EQ(executedMatching("SYS.DBMS_JOB.SUBMIT").size(), 3);

    // Without the right nothing is submitted.
    server().on(jobsql::grantSql())
        .returns({{"STEVILO", FieldType::Integer}}, {{0}});
    // A valid date is put back so that the missing right is the sole reason for the refusal.
    window->edDatum->setText("14.12.2026 23:55");
    window->Panel1->btStart->click();
    settle();
    EXPECT_EQ(prompts->messages.last(), QString::fromUtf8("NIMATE DOVOLJENJA ZA ZAGON KOCKA STREŽNIKA"));
    EXPECT_EQ(executedMatching("SYS.DBMS_JOB.SUBMIT").size(), 3);
}

TEST_F(CubeWindow, StopAsksFirstCommitsTheRemovalAndMarksOnlyARunStillInProgress)
{
    server().on(kocka::stopJobSql()).inTransaction(true);
    server().onPattern("^update zgodovina_log@dorvek set status").rowsProcessed(0);
    scriptRun("O");
    TfmKocka* window = open();
    // A finished run also unticks the automatic refresh while the window opens.
    EXPECT_EQ(window->edStatus->text(), "IZVEDENO");
    EXPECT_FALSE(window->cbAutoOsvezi->isChecked());

    // No: nothing is sent, the finished run is not touched.
    prompts->answer = false;
    window->Panel1->btStopJob->click();
    settle();
    EXPECT_EQ(prompts->questions.last(), "Zaustavljate proces?");
    EXPECT_TRUE(executedMatching("dbms_job.remove").isEmpty());
    EXPECT_TRUE(executedMatching("update zgodovina_log").isEmpty());

    // Yes: the removal is committed, then only a run still "I" would be marked.
    prompts->answer = true;
    window->Panel1->btStopJob->click();
    settle();
    const QList<Call> removals = executedMatching("dbms_job.remove");
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals.at(0).binds.value("JOB").toLongLong(), 61);
    EXPECT_EQ(server().commits(), 2) << "the removal and the run's mark are committed";
    EXPECT_FALSE(server().inTransaction()) << "no rollback elsewhere can bring the job back";
    const QList<Call> marks = executedMatching("update zgodovina_log@dorvek set status");
    ASSERT_EQ(marks.size(), 1);
    EXPECT_TRUE(marks.at(0).sql.contains("status='I'"));
    EXPECT_EQ(prompts->messages.last(), QString::fromUtf8("Uspešno ustavljen proces"));

    // Another user's job: refused before the question; no job shown: nothing at all.
    main->connUser = "HR";
    // Remembering the number of questions lets one check at the end cover both refusals, HR's and
    // the one without a job.
    const int questions = prompts->questions.size();
    window->Panel1->btStopJob->click();
    EXPECT_EQ(prompts->messages.last(), "Proces lahko prekine samo lastnik!");
    scriptHeader("SCOTT", false);
    // SCOTT is connected again before the header is read, so the owner check cannot be what stops
    // the next click.
    main->connUser = "SCOTT";
    window->btJobRefreshClick();
    settle();
    window->Panel1->btStopJob->click();
    settle();
    EXPECT_EQ(prompts->questions.size(), questions);
    EXPECT_EQ(executedMatching("dbms_job.remove").size(), 1);
}

TEST_F(CubeWindow, AFailedRemovalSaysSoAndMarksNothing)
{
    // The removal raises an error, and the steps after it must not run: no mark on the run and no
    // commit.
    server().on(kocka::stopJobSql()).fails(23421, "job number 61 is not a job in the job queue");
    TfmKocka* window = open();
    window->Panel1->btStopJob->click();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith(QString::fromUtf8("Neuspešno ustavljen proces")));
    EXPECT_TRUE(executedMatching("update zgodovina_log").isEmpty());
    EXPECT_EQ(server().commits(), 0);
}

TEST_F(CubeWindow, TheCooperativeStopSetsTheFlagAndCommits)
{
    server().on(kocka::askStopSql()).rowsProcessed(1).inTransaction(true);
    TfmKocka* window = open();
    scriptRun("I", "D");
    window->btUstaviProces->click();
    settle();
    const QList<Call> asks = executedMatching("set ustaviProces='D'");
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks.at(0).binds.value("ID").toLongLong(), 77);
    EXPECT_EQ(server().commits(), 1);
    EXPECT_TRUE(window->btUstaviProces->isHidden()) << "the stop was asked: it is not offered again";
}

TEST_F(CubeWindow, ThePipeShowsTheNewestCounterAndKeepsItWhileNoMessageComes)
{
    // An empty entry stands for a poll that found no message, and the star is a message that must
    // not reach the counter field.
    QStringList messages = {"120/4000", "", "*", "130/4000"};
    server().on(kocka::pipeSql()).answers([&messages](const Call&) {
        Response response;
        const QString next = messages.isEmpty() ? QString() : messages.takeFirst();
        // Leaving CNIZ out of the answer is what a read without a message looks like to the
        // window.
        if (!next.isEmpty())
            response.outValues.insert("CNIZ", next);
        return response;
    });
    TfmKocka* window = open(true);
    // Polling every 5 ms runs through the four answers quickly, while the other timer is pushed
    // out to an hour so that its reads do not mix in.
    window->tiPipe->setInterval(5);
    window->tiOsvezi->setInterval(3600 * 1000);
    QStringList shown;
    // The predicate runs between events, so it doubles as a sampler that notes each new text of
    // the counter.
    ASSERT_TRUE(fixtures::processEventsUntil([&] {
        if (shown.isEmpty() || shown.last() != window->edStevec->text())
            shown.append(window->edStevec->text());
        return messages.isEmpty() && !window->paWait->running();
    }));
    // The last message may be drawn after the last sample, so the field is noted once more before
    // the empty start and the repeats are dropped.
    shown.append(window->edStevec->text());
    shown.removeAll(QString());
    shown.removeDuplicates();
    EXPECT_EQ(shown, (QStringList{"120/4000", "130/4000"})) << "a read without a message keeps the counter; \"*\" is not shown";
    EXPECT_TRUE(prompts->errors.isEmpty());
    const QString block = kocka::pipeSql();
    EXPECT_TRUE(block.contains("receive_message('MIVO_KOCKA_MESS', 0)")) << "never waits on the server";
}

TEST_F(CubeWindow, TicksSkipABusySessionAndALostLinkStopsBothTimersWithOneMessage)
{
    TfmKocka* window = open(true);
    ASSERT_TRUE(window->cbAutoOsvezi->isChecked());
    window->tiPipe->setInterval(5);
    window->tiOsvezi->setInterval(20);

    // Another window's statement holds the session: the ticks skip quietly and the refresh stays on.
    server().on("begin long_work; end;").blocksUntilBreak();
    QObject other;
    oracle::Query work(main->osOracle);
    work.setSQL("begin long_work; end;");
    std::optional<oracle::RunAnswer> answer;
    // The run works on a query and session outside the window's own wait, so the window's ticks
    // have to find the session busy by themselves.
    auto run = oracle::BackgroundRun::execute(work, &other, [&answer](const oracle::RunAnswer& a) { answer = a; });
    ASSERT_TRUE(server().waitForBlockedCall());
    const int reads = executedMatching("MIVO_KOCKA_MESS").size();
    // The predicate is never true, so this simply runs the event loop for 200 ms, long enough for
    // many ticks at 5 and 20 ms. The result is ignored because the timeout is expected.
    fixtures::processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_TRUE(window->cbAutoOsvezi->isChecked());
    EXPECT_EQ(executedMatching("MIVO_KOCKA_MESS").size(), reads);
    run->breakRun();
    // The held statement must have its answer before the link is dropped, or its own failure would
    // mix with the one that the ticks should report.
    ASSERT_TRUE(fixtures::processEventsUntil([&answer] { return answer.has_value(); }));

    // The link is lost: one message, both timers off, the box unticked.
    server().dropConnections();
    fixtures::processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    // Many ticks fit into the 300 ms, so a single error shows that the first failure stopped the
    // timers.
    EXPECT_EQ(prompts->errors.size(), 1) << prompts->errors.join(" | ").toStdString();
    EXPECT_FALSE(window->cbAutoOsvezi->isChecked());
    EXPECT_FALSE(window->tiPipe->isActive());
    EXPECT_FALSE(window->tiOsvezi->isActive());
}

TEST_F(CubeWindow, TheHistoryBindsItsFilterAndRefusesAFieldItCannotRead)
{
    TfmKocka* window = open();
    // Opening has already read the history once; clearing makes the count below belong to the
    // button.
    server().clearCalls();
    window->edDatOD->setText("01.12.2026");
    window->edCas->setText("30");
    window->edAktivnost->setText("POLN%");
    window->cbStatus->setChecked(true);
    window->cbZadnjiProces->setChecked(true);
    window->btRefreshZgod->click();
    settle();
    const QList<Call> reads = executedMatching("from zgodovina@dorvek");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads.at(0).binds.value("DATUMOD"), "01.12.2026");
    EXPECT_EQ(reads.at(0).binds.value("CAS").toLongLong(), 30);
    EXPECT_EQ(reads.at(0).binds.value("AKTIVNOST"), "POLN%");
    EXPECT_EQ(reads.at(0).binds.value("STATUS"), "NOK");
    // The run number is not typed anywhere: it comes from run 77 that the window shows, and the
    // ticked box puts it into the bind.
    EXPECT_EQ(reads.at(0).binds.value("ZADNJIPROCES").toLongLong(), 77);

    // A field that cannot be read stops the search before it is sent, so the count of reads stays
    // at 1.
    window->edCas->setText("x");
    window->btRefreshZgod->click();
    settle();
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith("Cas>="));
    EXPECT_EQ(executedMatching("from zgodovina@dorvek").size(), 1);
}

TEST_F(CubeWindow, TheMenuOpensANewCubeWindowEachTime)
{
    TfmMain shell;
    shell.setPrompts(std::make_unique<RecordingPrompts>());
    registerEditorWindows(shell);
    shell.osOracle->logOn("SCOTT", "TIGER", "TEST");
    shell.connUser = "SCOTT";
    shell.currCubeCompany = "MIVO";
    shell.mmKocka->trigger();
    shell.mmKocka->trigger();
    const QList<TfmKocka*> windows = shell.findChildren<TfmKocka*>();
    ASSERT_EQ(windows.size(), 2);
    // Both windows share one session, so the reads of both are finished before either one is
    // touched.
    for (TfmKocka* window : windows)
        fixtures::answered(*window->paWait);
    for (TfmKocka* window : windows) {
        // The refresh is unticked and the window waited for again, so that it is not deleted with
        // a read still under way.
        window->cbAutoOsvezi->setChecked(false);
        fixtures::answered(*window->paWait);
        delete window;
    }
}

} // namespace
