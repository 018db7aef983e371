/*
 * Drives the lock window and its scheduler variant against a scripted Oracle server and checks the
 * statements sent, their bind values, the commits and the messages shown. A test scripts the
 * answers it needs, opens the window, which reads its data on activation, then clicks and waits
 * for the statement chain to end before it looks at the recorded calls. Statements are answered
 * while the event loop runs, so a check made before that wait could see half a chain. Rules,
 * recorded calls, prompts and the commit count belong to the fixture and pile up within a test, so
 * a step that counts its own effect clears them first or takes a difference.
 */
#include "sqleditor/utilities/jobs/lock.h"

#include "common/windowwait.h"
#include "platform/oracle/query.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "tests/sqleditor/utilities/jobs/confirmnext.h"
#include "tests/fixtures/schemaobjects.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <Qsci/qsciscintilla.h>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include "common/themeddbgrid.h"
#include <QPushButton>
#include <QTimer>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Row;

// These fragments tell the header queries of the two window variants apart. They serve both to
// script the answer and to count the reads, so they must match the sent SQL character for
// character.
const QString kLockHeader = QStringLiteral("from dba_jobs where upper(what) like '%PCKSEMAPHORSERVER.SERVER%'");
const QString kLockHeaderOra19 = QStringLiteral("from all_scheduler_jobs where job_name = 'LOCK_JOB' and state = 'RUNNING'");

// Rows are positional: whoever scripts the log, such as logRow in the replay test, must give nine
// values in exactly this order.
const QList<Column> kLogColumns = {{"LOCKDATE", FieldType::Date}, {"LOCKMESS"}, {"LOCKRESP"},
                                   {"DURATIONINSEC", FieldType::Number}, {"LOCKHASH"}, {"LOCKUSER"}, {"LOCKSEJA"},
                                   {"LOCKCONN"}, {"LOCKSERI"}};

// Base fixture for the window's tests. It scripts the log and the semaphores up front, but not the
// job header, because that answer differs between tests; a test that opens the window on a live
// session scripts the header before open().
class LockWindow : public EditorWindowTest {
protected:
    LockWindow()
    {
        scriptHistory({});
        scriptSemaphores();
    }

    // The semaphores held now: connection 101's lock.
    void scriptSemaphores()
    {
        // The pattern starts at the beginning of the statement and names the select list, so the
        // counting queries on the same table do not match it and need rules of their own.
        server().onPattern("^select conn_sem, user_sem, seja_sem, datumsem, tip__sem, vred_sem, uusersem, udatusem from vesk\\.mivosemaphor")
            .returns({{"CONN_SEM", FieldType::Integer}, {"USER_SEM"}, {"SEJA_SEM", FieldType::Integer},
                      {"DATUMSEM", FieldType::Date}, {"TIP__SEM"}, {"VRED_SEM"}, {"UUSERSEM"}, {"UDATUSEM", FieldType::Date}},
                     {{101, "SCOTT", 17, QDateTime(QDate(2024, 3, 1), QTime(9, 0)), "LOCK", "ORDERS", "", QVariant()}});
    }

    // The lock log as the history page reads it; the last-lock search finds no row.
    void scriptHistory(const QList<Row>& rows)
    {
        // One row holding two nulls, not an empty result. The window takes it as nothing found and
        // goes on to its next search, which is why the history test counts four of these queries.
        server().onPattern("as LDATE from mivo_util\\.mivo_lock").returns({{"TIME"}, {"LDATE"}}, {{QVariant(), QVariant()}});
        server().onPattern("^select /\\*\\+ first_rows \\*/ lockDate,lockMess").returns(kLogColumns, rows);
    }
    // The dictionary job of `user` (no row: no job).
    void scriptHeader(const QString& user, bool withJob = true)
    {
        // Without a job the query still succeeds, with zero rows. With one, LOG_USER is the name
        // that the stop-job check compares with the connected user, and 42 is the number the stop
        // must bind.
        QList<Row> rows;
        if (withJob)
            rows.append(Row{42, user, QDateTime(QDate(2026, 12, 13), QTime(8, 0)), "N",
                            "begin vesk.pckSemaphorServer.server; end;", 0});
        // The fragment holds parentheses and a dot; unescaped, the parentheses would become a
        // group and the pattern would no longer match the statement.
        server().onPattern(QRegularExpression::escape(kLockHeader))
            .returns({{"JOB", FieldType::Integer}, {"LOG_USER"}, {"NEXT_DATE", FieldType::Date}, {"BROKEN"}, {"WHAT"},
                      {"FAILURES", FieldType::Integer}},
                     rows);
    }
    // Header of the scheduler variant: the job is known by name instead of by number, and STATE
    // fills the field where the other variant shows BROKEN. When nothing is running the result has
    // no rows.
    void scriptHeaderOra19(bool running)
    {
        QList<Row> rows;
        if (running)
            rows.append(Row{"LOCK_JOB", "VESK", QDateTime(QDate(2026, 12, 13), QTime(8, 0)), "RUNNING",
                            "BEGIN VESK.PCKSEMAPHORSERVER.SERVER; END;", 1});
        server().onPattern(QRegularExpression::escape(kLockHeaderOra19))
            .returns({{"JOB_NAME"}, {"OWNER"}, {"LAST_START_DATE", FieldType::Date}, {"STATE"}, {"JOB_ACTION"},
                      {"FAILURE_COUNT", FieldType::Integer}},
                     rows);
    }
    // The insert reports one row and leaves a transaction open, so a test can tell whether the
    // window itself commits the log row.
    void scriptLog()
    {
        server().onPattern("^insert into vesk\\.job_start_log").rowsProcessed(1).inTransaction(true);
    }

    // Hands the window to `owned`, activates it directly and returns once its first reads have
    // ended. A second call destroys the window of the first, so pointers from an earlier call must
    // not be used afterwards.
    template <class Window>
    Window* open()
    {
        auto* window = new Window(*main);
        owned.reset(window);
        window->show();
        window->FormActivate();
        settle(window);
        return static_cast<Window*>(window);
    }

    // Until the window's statements, its chained steps and the one-shot header refresh are done.
    static void settle(TfmLock* window)
    {
        // Both conditions are needed: the panel may be idle while the refresh timer is still due
        // to send the header query. ASSERT_TRUE leaves only this helper, so a timeout is recorded
        // as a failure but the calling test runs on.
        ASSERT_TRUE(fixtures::processEventsUntil([window] {
            return !window->paWait->running() && !window->Panel1->tiRefreshJobs->isActive();
        }));
    }

    // The log inserts recorded since the calls were last cleared; an empty list means that the
    // action was not logged.
    QList<Call> logRows() const { return executedMatching("insert into vesk.job_start_log"); }

    // Keeps the window of open() alive for the rest of the test. Tests that loop over cases reset
    // it at the end of a round, so that no window outlives the script it was opened with.
    std::unique_ptr<TfmLock> owned;
};

// Walks a start through its stages: privilege check, confirmation, the job block, the log row and
// its commit. Each case stops at a different stage, and nothing of the later stages may appear.
TEST_F(LockWindow, StartChecksTheRightThenStartsLogsAndCommits)
{
    struct Case {
        const char* user;
        int granted; // -1: no privilege query expected
        const char* rez;
        QStringList errors;
        QStringList messages;
        bool logged;
    };
    // VESK is let through without a privilege query, but the comparison minds case: "vesk" is
    // asked about, gets 0 and is refused before the confirmation, so its "OK" is never used.
    // Counts of 3 and 1 both pass the check. In the last case the block runs but answers NOK,
    // which gives the error and no log row.
    const QList<Case> cases = {
        {"VESK", -1, "OK", {}, {}, true},
        {"vesk", 0, "OK", {}, {"User vesk need EXECUTE ANY PROCEDURE privilegee"}, false},
        {"SCOTT", 3, "OK", {}, {}, true},
        {"SCOTT", 1, "NOK", {"Cannot start semaphor server !"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.rez);
        // This also drops what the fixture constructor scripted, so logon, log and semaphores are
        // laid down again before the window opens.
        server().clearRules();
        fixture.scriptLogon({{"SCOTT", 1}});
        scriptHistory({});
        scriptSemaphores();
        scriptHeader("SCOTT", false);
        scriptLog();
        server().onPattern("from dba_sys_privs").returns({{"STEVILO", FieldType::Integer}}, {{c.granted}});
        server().onPattern("dbms_job.submit").out("rez", c.rez);
        main->connUser = c.user;
        TfmLock* window = open<TfmLock>();
        // The activation has read the header too; without clearing, the header count at the end of
        // the round would include that read. Commits run on across the rounds and are therefore
        // compared as a difference.
        server().clearCalls();
        prompts->errors.clear();
        prompts->messages.clear();
        const int commits = server().commits();

        // Starts as true because a refused start opens no dialog to fill it in; for that case the
        // expectation below then holds by itself.
        bool okEnabled = true;
        // The answer is armed before the click, since a modal dialog waits for it. It is left out
        // for the refused case, where no confirmation would come to use it up.
        if (c.granted != 0)
            confirmNext("Novak Ana", "", true, &okEnabled);
        window->Panel1->btStart->click();
        settle(window);

        const QList<Call> grants = executedMatching("from dba_sys_privs");
        ASSERT_EQ(grants.size(), c.granted < 0 ? 0 : 1);
        if (c.granted >= 0) {
            // The name is bound as it stands, so for the second case the bind is the lower-case
            // "vesk".
            EXPECT_EQ(grants.at(0).binds.value("UPOR"), c.user);
        }
        EXPECT_TRUE(okEnabled) << "a start needs no reason";
        EXPECT_EQ(executedMatching("dbms_job.submit").size(), c.granted == 0 ? 0 : 1);
        EXPECT_EQ(prompts->errors, c.errors);
        EXPECT_EQ(prompts->messages, c.messages);
        const QList<Call> logs = logRows();
        ASSERT_EQ(logs.size(), c.logged ? 1 : 0);
        EXPECT_EQ(server().commits() - commits, c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(logs.at(0).binds.value("ACTION"), "START");
            EXPECT_EQ(logs.at(0).binds.value("PRIIMEKINIME"), "Novak Ana");
            EXPECT_TRUE(logs.at(0).sql.contains("'LOCK_JOB'"));
            EXPECT_FALSE(server().inTransaction()) << "the log row is committed at once";
        }
        // The header is read again after the start.
        EXPECT_EQ(executedMatching(kLockHeader).size(), c.granted == 0 ? 0 : 1);
        // Destroys this round's window before the next round clears the rules it reads through.
        owned.reset();
    }
}

// Two ways to back out of a start: closing the confirmation without a name, and answering Cancel
// when the session holds other uncommitted work. The checks at the end cover both attempts
// together.
TEST_F(LockWindow, CancelledOrRefusedStartsChangeNothing)
{
    scriptHeader("SCOTT", false);
    main->connUser = "VESK";
    TfmLock* window = open<TfmLock>();

    bool okEnabled = true;
    confirmNext("", "", false, &okEnabled);
    window->Panel1->btStart->click();
    settle(window);
    EXPECT_FALSE(okEnabled) << "OK needs a name";

    // Other work pending on the main session: the guard asks, and Cancel there starts nothing either.
    server().on("update emp set sal = sal").rowsProcessed(1).inTransaction(true);
    // The update runs on the same session that the window uses. A commit of the log row would
    // commit this row as well, which is why the guard has to ask.
    oracle::Query update(main->osOracle);
    update.setSQL("update emp set sal = sal");
    update.execute();
    QString question;
    // The guard's message follows the OK click, so its answer is armed inside the callback, before
    // that click. The question text is kept to prove that the guard did ask.
    onNextModal([&question](QWidget* dialog) {
        auto* confirm = qobject_cast<TdlgConfirm*>(dialog);
        confirm->edNameSurname->setText("Novak Ana");
        answerNextMessage("Cancel", &question);
        confirm->btOK->click();
    });
    window->Panel1->btStart->click();
    settle(window);
    EXPECT_FALSE(question.isEmpty());
    // Cancel leaves the other work as it was, neither committed nor rolled back.
    EXPECT_TRUE(main->osOracle->inTransaction());

    EXPECT_TRUE(executedMatching("dbms_job.submit").isEmpty());
    EXPECT_TRUE(logRows().isEmpty());
    EXPECT_EQ(server().commits(), 0);
}

// Runs a stop that works and then one that fails in the same window. The log count stays at 1
// after the second, so only the successful shutdown is recorded.
TEST_F(LockWindow, StopNeedsAReasonAndLogsOnlyAShutdownThatWorked)
{
    scriptHeader("SCOTT");
    scriptLog();
    TfmLock* window = open<TfmLock>();
    // Good for a single call; the second stop meets the failing rule scripted further down.
    server().on("begin vesk.pckSemaphor.ShutdownSemaphor; end;").once();
    bool okEnabled = true;
    // Looks at the OK button between the two entries: with only the name filled in it must still
    // be disabled, and the reason then lets the click through.
    onNextModal([&okEnabled](QWidget* dialog) {
        auto* confirm = qobject_cast<TdlgConfirm*>(dialog);
        confirm->edNameSurname->setText("Novak Ana");
        okEnabled = confirm->btOK->isEnabled();
        confirm->edReason->setText("maintenance");
        confirm->btOK->click();
    });
    window->Panel1->btStop->click();
    settle(window);
    EXPECT_FALSE(okEnabled) << "a stop needs a reason";
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows().at(0).binds.value("ACTION"), "STOP");
    EXPECT_EQ(logRows().at(0).binds.value("RAZLOG"), "maintenance");

    server().on("begin vesk.pckSemaphor.ShutdownSemaphor; end;").fails(6550, "PCKSEMAPHOR must be declared");
    confirmNext("Novak Ana", "again");
    window->Panel1->btStop->click();
    settle(window);
    // The window's own sentence comes first and the server's error on the next line, with the code
    // padded to five digits: 6550 becomes ORA-06550.
    EXPECT_EQ(prompts->errors,
              QStringList{"Cannot stop semaphor server !\nORA-06550: PCKSEMAPHOR must be declared"});
    EXPECT_EQ(logRows().size(), 1) << "a failed stop is not logged";
}

// Three attempts on job 42: one that works, one that the server refuses and one by a user who does
// not own the job. The counts at the end of each step show how far it got.
TEST_F(LockWindow, StopJobBindsTheJobNumberAndOnlyTheOwnerMayStopIt)
{
    scriptHeader("SCOTT");
    scriptLog();
    TfmLock* window = open<TfmLock>();
    EXPECT_EQ(window->Panel1->dbeJob->text(), "42");
    EXPECT_EQ(window->windowTitle(), "LOCK SCOTT@TEST");

    // The statement is taken from the same function the program uses, so this rule follows a
    // change in its text; the bind check below is what pins the job number.
    server().on(jobsql::lock::stopJobSql());
    confirmNext("Novak Ana", "hangs");
    window->Panel1->btStopJob->click();
    settle(window);
    const QList<Call> stops = executedMatching("dbms_job.broken");
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.at(0).binds.value("JOB").toLongLong(), 42);
    EXPECT_EQ(prompts->messages, QStringList{"JOB IS STOPPED !"});
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows().at(0).binds.value("ACTION"), "STOP JOB");

    // A failing stop: the error, then the text that the job is being stopped; nothing logged.
    server().on(jobsql::lock::stopJobSql()).fails(23421, "job number 42 is not a job in the job queue");
    confirmNext("Novak Ana", "hangs");
    window->Panel1->btStopJob->click();
    settle(window);
    EXPECT_EQ(prompts->errors, QStringList{"ORA-23421: job number 42 is not a job in the job queue"});
    EXPECT_EQ(prompts->messages.last(), QString::fromUtf8("JOB SE UGAŠA. POČAKAJ IN OSVEŽI PODATKE..."));
    EXPECT_EQ(logRows().size(), 1);

    // Another user's job: refused before any question.
    main->connUser = "HR";
    window->Panel1->btStopJob->click();
    EXPECT_EQ(prompts->messages.last(), "JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !");
    // Two are the successful and the failing attempt above; the refused click adds none. No
    // settle() is needed before this, because the refusal is given within the click.
    EXPECT_EQ(executedMatching("dbms_job.broken").size(), 2);
}

// With an empty header there is no job to stop: the click must end without a dialog, a message or
// a statement.
TEST_F(LockWindow, StopJobWithNoJobShownDoesNothing)
{
    scriptHeader("SCOTT", false);
    TfmLock* window = open<TfmLock>();
    // Fails the test if a dialog opens. Events are processed once after the click to give a
    // delayed dialog its chance, and the watcher is then deleted so that it cannot catch a later
    // one.
    auto* watcher = onNextModal([](QWidget*) { ADD_FAILURE() << "no confirmation expected"; });
    window->Panel1->btStopJob->click();
    QCoreApplication::processEvents();
    delete watcher;
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_TRUE(executedMatching("dbms_job").isEmpty());
}

// Same buttons as in the plain variant, but the statements differ: stop job goes through
// dbms_scheduler, and dbms_job must not be touched.
TEST_F(LockWindow, TheSchedulerVariantShowsTheRunningJobAndStopsItThroughTheScheduler)
{
    scriptHeaderOra19(true);
    scriptLog();
    // The same name as the OWNER in the scripted row, so the stop is made by the job's owner.
    main->connUser = "VESK";
    TfmLockOra19* window = open<TfmLockOra19>();
    EXPECT_EQ(window->Panel1->dbeJob->text(), "LOCK_JOB");
    EXPECT_EQ(window->Panel1->dbeBroken->text(), "RUNNING");

    server().on(jobsql::lock::stopJobSqlOra19());
    confirmNext("Novak Ana", "hangs");
    window->Panel1->btStopJob->click();
    settle(window);
    EXPECT_EQ(executedMatching("dbms_scheduler.stop_job").size(), 1);
    EXPECT_TRUE(executedMatching("dbms_job.broken").isEmpty());
    ASSERT_EQ(logRows().size(), 1);
    EXPECT_EQ(logRows().at(0).binds.value("ACTION"), "STOP JOB");

    // In this variant the shutdown block carries its own commit. The rule is given by full text,
    // so the plain variant's block would not be answered by it.
    server().on("begin vesk.pckSemaphor.ShutdownSemaphor; commit; end;");
    confirmNext("Novak Ana", "night");
    window->Panel1->btStop->click();
    settle(window);
    // One row from the stop job above and one from this shutdown.
    EXPECT_EQ(logRows().size(), 2);
}

// Checks only the text of the start block and needs no window: the job is created, then its
// attributes are set in a fixed order, then it is enabled.
TEST_F(LockWindow, TheSchedulerStartSetsTheJobsAttributesInOrder)
{
    const QString block = jobsql::lock::startSqlOra19();
    int at = block.indexOf("CREATE_JOB");
    ASSERT_GE(at, 0);
    for (const char* attribute : {"'RESTARTABLE', value => TRUE", "'LOGGING_LEVEL', value => SYS.DBMS_SCHEDULER.LOGGING_RUNS",
                                  "'MAX_FAILURES', value => 10", "'AUTO_DROP', value => FALSE",
                                  "'RESTART_ON_RECOVERY', value => TRUE", "'RESTART_ON_FAILURE', value => FALSE",
                                  "'STOP_ON_WINDOW_CLOSE', value => FALSE"}) {
        // Each search begins where the last attribute was found, so one that is absent or out of
        // order gives -1 and fails. The maximum below then keeps the old position, and the
        // remaining attributes are still checked from there.
        const int next = block.indexOf(QString::fromLatin1(attribute), at);
        EXPECT_GT(next, at) << attribute;
        at = std::max(at, next);
    }
    // Enabling comes after the last attribute, because an enabled job may be started by the
    // scheduler before its settings are complete.
    EXPECT_GT(block.indexOf("SYS.DBMS_SCHEDULER.ENABLE('VESK.LOCK_JOB')", at), at);
}

// Opens the window through the menu of a main form built for each version, instead of through
// open(), to check which class is created and that it is created once.
TEST_F(LockWindow, TheMenuOpensTheWindowOfTheServersVersionOnceAndShowsItAgain)
{
    for (const char* version : {"19", "12"}) {
        SCOPED_TRACE(version);
        TfmMain shell;
        shell.setPrompts(std::make_unique<RecordingPrompts>());
        shell.osOracle->logOn("SCOTT", "TIGER", "TEST");
        shell.connUser = "SCOTT";
        shell.ORACLEVersion = version;
        registerEditorWindows(shell);
        // Both headers are scripted with no rows, since the version decides which of the two
        // queries is sent.
        scriptHeader("SCOTT", false);
        scriptHeaderOra19(false);
        shell.mmLock->trigger();
        auto* window = shell.findChild<TfmLock*>();
        ASSERT_NE(window, nullptr);
        // The scheduler window derives from TfmLock, so the search above finds either kind; this
        // cast is what tells them apart.
        EXPECT_EQ(qobject_cast<TfmLockOra19*>(window) != nullptr, QString(version) == "19");
        fixtures::answered(*window->paWait);
        // Closing only hides the window. The pointer stays valid, the second trigger shows the
        // same object, and the count of children stays at one.
        window->close();
        EXPECT_FALSE(window->isVisible());
        shell.mmLock->trigger();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(shell.findChildren<TfmLock*>().size(), 1);
        shell.osOracle->logOff();
        EXPECT_TRUE(shell.mmLock->isEnabled()) << "the menu stays enabled while disconnected";
    }
}

// Today at nine o'clock plus the given minute, so at(3) is 09:03:00. The minute must lie between 0
// and 59, or the time is invalid.
QDateTime at(int minute) { return QDateTime(QDate::currentDate(), QTime(9, minute)); }

// Follows the history page from before activation, through a read with its filters filled in, to
// an entry that cannot be read.
TEST_F(LockWindow, HistoryIsReadOnActivationWithEveryFilterBound)
{
    scriptHeader("SCOTT", false);
    // Built directly and not with open(), because the state before the activation is checked
    // first: the grid is hidden and printing is refused.
    TfmLock window(*main);
    EXPECT_TRUE(window.dbgLog->isHidden());
    window.spPrint->click();
    EXPECT_EQ(prompts->messages, QStringList{"First, prepare data with Refresh button !"});

    window.show();
    window.FormActivate();
    settle(&window);
    EXPECT_FALSE(window.dbgLog->isHidden()) << "the activation reads the history";
    EXPECT_EQ(window.edLDate->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_EQ(executedMatching("as LDATE from mivo_util.mivo_lock").size(), 4) << "an empty log: all four searches";

    server().clearCalls();
    // The empty entry between the commas is dropped, leaving two binds, and the apostrophe is kept
    // as part of the second value: CONN0 is 12 and CONN1 is '15. In the user field the double
    // quotes hold the name with the space together and are removed from the value.
    window.edLConn->setText("12,,'15");
    window.edLUser->setText("\"a b\",c");
    window.edLTraja->setText("5");
    window.edTimeFrom->setText("9:00");
    window.rbLAlarm->click();
    window.cbADelete->setChecked(false);
    window.btLRefresh->click();
    settle(&window);
    const QList<Call> reads = executedMatching("from mivo_util.mivo_lock where");
    ASSERT_EQ(reads.size(), 1);
    const Call& read = reads.at(0);
    EXPECT_TRUE(read.sql.contains("lockConn in (:conn0,:conn1)"));
    EXPECT_EQ(read.binds.value("CONN1"), "'15");
    EXPECT_EQ(read.binds.value("UPOR0"), "a b");
    EXPECT_EQ(read.binds.value("VRSTA"), "AI#");
    EXPECT_EQ(read.binds.value("DOL").toInt(), 3);
    EXPECT_EQ(read.binds.value("TRAJA").toInt(), 5);
    // The one-digit hour is accepted, and the time is joined with the day that the activation put
    // into the date field.
    EXPECT_EQ(read.binds.value("DATUMOD").toDateTime(), QDateTime(QDate::currentDate(), QTime(9, 0)));

    // A field that cannot be read: its message, nothing sent, what was typed kept.
    server().clearCalls();
    window.edLTraja->setText("x");
    window.btLRefresh->click();
    EXPECT_EQ(prompts->errors, QStringList{"Duration must be a whole number of seconds: x"});
    EXPECT_EQ(window.edLTraja->text(), "x");
    EXPECT_TRUE(server().executed().isEmpty());
}

// Replays the log to find the locks that were never released. Lock 12 is taken at 09:01 and
// released at 09:02, so it drops out; lock 15, taken at 09:03, has no release and is the only line
// left.
TEST_F(LockWindow, TheReplayListsTheLocksLeftOpenAndBackReturns)
{
    scriptHeader("SCOTT", false);
    // Newest first, as the list is ordered: the replay still meets each lock before its unlock.
    const auto logRow = [](const QDateTime& date, const QString& message) {
        // The columns after the message are the same in all rows, with SCOTT as user and 12 as
        // connection. The expected HR(15) can therefore come only from the message text.
        return Row{date, message, "OK", "0", "77", "SCOTT", "17", "12", "3"};
    };
    scriptHistory({logRow(at(3), "Z#LOCK15#HR#1#T#B#"), logRow(at(2), "O#LOCK12#SCOTT#1#T#A#"),
                   logRow(at(1), "Z#LOCK12#SCOTT#1#T#A#")});
    TfmLock* window = open<TfmLock>();
    window->btListOpen->click();
    settle(window);
    EXPECT_EQ(window->pcList->currentWidget(), window->tabMemo);
    EXPECT_EQ(window->meTmp->text(),
              at(3).toString("dd.MM.yyyy HH:mm:ss") + " \tHR(15)  \tB  \t()  ");

    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
    window->btNazaj->click();
    EXPECT_EQ(window->pcList->currentWidget(), window->tabList) << "the replay leaves the page to return to";
}

// Asks for the counts of a time span and checks the two bounds, the total under the list and the
// refusal of an impossible minute.
TEST_F(LockWindow, StatisticsBindTwoDigitMinutesAndAddUp)
{
    scriptHeader("SCOTT", false);
    TfmLock* window = open<TfmLock>();
    server().onPattern("cas, count\\(\\*\\) stevilo from mivo_util\\.mivo_lock")
        .returns({{"CAS"}, {"STEVILO", FieldType::Integer}}, {{"13.12.2026 09:05", 3}, {"13.12.2026 09:06", 4}});
    window->edDatum->setText("13.12.2026");
    window->edOdUra->setText("9");
    window->edOdMin->setText("5");
    window->btDetStat->click();
    settle(window);
    const QList<Call> stats = executedMatching("cas, count(*) stevilo");
    ASSERT_EQ(stats.size(), 1);
    // The bounds are bound as text, not as dates, so the padding matters: hour 9 and minute 5 have
    // to become 09:05. The upper bound comes from fields that the test leaves untouched.
    EXPECT_EQ(stats.at(0).binds.value("DATUMOD"), "13.12.2026 09:05");
    EXPECT_EQ(stats.at(0).binds.value("DATUMDO"), "13.12.2026 16:00");
    // The sum of the two scripted counts, 3 + 4.
    EXPECT_TRUE(window->meTmp->text().endsWith("  SKUPAJ : 7"));

    // Refused before anything is sent, so the statement count below is still the one from the
    // first click.
    window->edOdMin->setText("75");
    window->btDetStat->click();
    EXPECT_EQ(prompts->errors, QStringList{"Wrong minutes: 75"});
    EXPECT_EQ(executedMatching("cas, count(*) stevilo").size(), 1);
}

// A wrong date stops before the question, a confirmed delete runs and commits, and a truncate
// answered with No sends nothing.
TEST_F(LockWindow, DeletingOldRowsBindsTheDateCommitsAndRefreshes)
{
    scriptHeader("SCOTT", false);
    TfmLock* window = open<TfmLock>();
    server().on("delete mivo_util.mivo_lock where lockDate<:datum").rowsProcessed(10).inTransaction(true);
    // Written in the right form, but February has no such day, so the check has to look at the
    // calendar and not only at the pattern.
    window->edDateDelete->setText("31.02.2024");
    window->btLogDelete->click();
    EXPECT_EQ(prompts->errors, QStringList{"Wrong DATE !"});
    EXPECT_TRUE(prompts->questions.isEmpty());

    // The activation has already read the list; clearing leaves only the read that follows the
    // delete to be counted.
    server().clearCalls();
    window->edDateDelete->setText("1.3.2024");
    window->btLogDelete->click();
    settle(window);
    EXPECT_EQ(prompts->questions, QStringList{"POTRDI BRISANJE DATOTEKE LOGOV !"});
    const QList<Call> deletes = executedMatching("delete mivo_util.mivo_lock");
    ASSERT_EQ(deletes.size(), 1);
    // One-digit day and month are accepted, and the bind is midnight at the start of that day.
    // With the strict comparison, rows of 1 March itself stay.
    EXPECT_EQ(deletes.at(0).binds.value("DATUM").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(executedMatching("from mivo_util.mivo_lock where").size(), 1) << "the list is read again";

    prompts->answer = false;
    window->btTruncateTable->click();
    settle(window);
    EXPECT_TRUE(executedMatching("truncate table").isEmpty());
}

// Checks the filters of the semaphore list, then switches to alarms, where the same connection
// field is bound differently and the erase button works on the row shown.
TEST_F(LockWindow, CurrentActionsBindTheFiltersAndEraseTheConnectionShown)
{
    scriptHeader("SCOTT", false);
    TfmLock* window = open<TfmLock>();
    EXPECT_EQ(window->pcList->currentWidget(), window->tabList);
    EXPECT_EQ(executedMatching("from vesk.mivosemaphor where").size(), 1) << "the activation lists the semaphores";

    server().clearCalls();
    // The space after the comma is trimmed, so the second connection is bound as 15. The
    // apostrophe in the user name needs no doubling because it travels as a bind, and the type
    // becomes a prefix search, LO%.
    window->edConn->setText("12, 15");
    window->edUpor->setText("a'b");
    window->edTip->setText("LO");
    window->btRefresh->click();
    settle(window);
    const QList<Call> lists = executedMatching("from vesk.mivosemaphor where");
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists.at(0).sql.contains(" user_sem in (:upor0) and\n conn_sem in (:conn0,:conn1) and"));
    EXPECT_EQ(lists.at(0).binds.value("UPOR0"), "a'b");
    EXPECT_EQ(lists.at(0).binds.value("CONN1"), "15");
    EXPECT_EQ(lists.at(0).binds.value("TIP"), "LO%");

    // Alarms: the connection's pipe, and Erase takes the connection of the alarm shown.
    server().onPattern("from vesk\\.mivo_alm where").returns({{"CONN"}, {"TIP__ALM"}, {"VRED_ALM"}}, {{"7", "STOP", "night run"}});
    // The block itself succeeds, but its output value is BUSY. The window must treat that answer
    // as a failure and show it in the error text.
    server().on("begin vesk.PCKSEMAPHOR.CLOSEALLCONN(:conn,:RETVRED); end;").out("RETVRED", "BUSY").once();
    window->rbAlarm->click();
    EXPECT_TRUE(window->edUpor->isHidden());
    window->edConn->setText("7");
    window->btRefresh->click();
    settle(window);
    ASSERT_EQ(executedMatching("from vesk.mivo_alm where").size(), 1);
    // For alarms the typed 7 is bound with the prefix, as ALARM7, while the erase below uses the
    // plain 7 from the CONN column of the row.
    EXPECT_EQ(executedMatching("from vesk.mivo_alm where").at(0).binds.value("CONN"), "ALARM7");
    window->btCloseConn->click();
    settle(window);
    EXPECT_EQ(prompts->questions, QStringList{"POTRDI BRISANJE POVEZAVE 7 !"});
    ASSERT_EQ(executedMatching("CLOSEALLCONN").size(), 1);
    EXPECT_EQ(executedMatching("CLOSEALLCONN").at(0).binds.value("CONN"), "7");
    EXPECT_EQ(prompts->errors, QStringList{QString::fromUtf8("Brisanje zaklepanja ni uspešno: BUSY")});
}

// The counts are written to the memo page, but the window stays on the list until the results
// button is pressed.
TEST_F(LockWindow, ListCountsPerConnectionAfterTheServerPreparesThem)
{
    scriptHeader("SCOTT", false);
    TfmLock* window = open<TfmLock>();
    // This block returns nothing and only has to succeed before the counts are asked for.
    server().on("begin vesk.pcksemaphor.showAllSemaphor; end;");
    server().onPattern("select conn_sem conn,count").returns({{"CONN"}, {"STEVILO", FieldType::Integer}}, {{"101", 2}, {"102", 1}});
    // The overall count is scripted separately and agrees with the two connections, 2 + 1.
    server().on("select count(*) stevilo from vesk.mivosemaphor").returns({{"STEVILO", FieldType::Integer}}, {{3}});
    window->btList->click();
    settle(window);
    EXPECT_EQ(window->meTmp->text(), "conn:101 : 2\nconn:102 : 1");
    EXPECT_EQ(window->laVseh->text(), "3");
    EXPECT_EQ(window->pcList->currentWidget(), window->tabList);
    window->btCheckResults->click();
    EXPECT_EQ(window->pcList->currentWidget(), window->tabMemo);
    window->btNazaj->click();
    EXPECT_EQ(window->pcList->currentWidget(), window->tabList);
}

// Holds the start block open on the server to look at the window while a statement is running,
// then breaks it.
TEST_F(LockWindow, ASlowStartBlockLeavesTheWindowAnsweringAndBreakStopsIt)
{
    scriptHeader("SCOTT", false);
    scriptLog();
    // VESK needs no privilege query, so the first statement after the confirmation is the start
    // block that is made to hang.
    main->connUser = "VESK";
    TfmLock* window = open<TfmLock>();
    server().onPattern("dbms_job.submit").blocksUntilBreak().once();
    confirmNext("Novak Ana", "");
    window->Panel1->btStart->click();
    // The break has something to stop only once the call has reached the server, so the test waits
    // for that point before it looks at the buttons.
    ASSERT_TRUE(server().waitForBlockedCall());
    EXPECT_TRUE(window->paWait->running());
    EXPECT_FALSE(window->Panel1->btStop->isEnabled()) << "the session's buttons wait for the answer";
    EXPECT_TRUE(window->edLConn->isEnabled()) << "typing goes on";

    window->paWait->breakRun();
    settle(window);
    EXPECT_EQ(server().breaks(), 1);
    EXPECT_TRUE(logRows().isEmpty()) << "a broken start is not logged";
    EXPECT_TRUE(window->Panel1->btStop->isEnabled());
}

// The language has to be set before the window is built, since the texts are checked straight
// after construction, with no activation.
TEST_F(LockWindow, SlovenianTexts)
{
    main->currLanguage = "SLO";
    scriptHeader("SCOTT", false);
    TfmLock window(*main);
    EXPECT_EQ(window.windowTitle(), "ZAKLEPANJE");
    EXPECT_EQ(window.Panel1->btStart->text(), "Start Semaforjev");
    EXPECT_EQ(window.Panel1->btStopJob->text(), "Nasilno ustavi");
    EXPECT_EQ(window.nizKillJobNo, "PROCES NI USTAVLJEN !");
    EXPECT_EQ(window.nizStopError, QString::fromUtf8("Ustavljanje semaforjev NEUSPEŠNO !"));
    EXPECT_EQ(window.btLRefresh->text(), QString::fromUtf8("Osveži"));
    EXPECT_EQ(window.cbUnlockI->text(), "Odkleni nasilno (D#)");
}

// The session is dropped after the window exists. Both activations must stop before the header
// query, and the second one must not repeat the error.
TEST_F(LockWindow, ActivatedWhileDisconnectedSaysSoOnce)
{
    TfmLock window(*main);
    main->osOracle->logOff();
    window.FormActivate();
    window.FormActivate();
    EXPECT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(executedMatching(kLockHeader).isEmpty());
}

// The locking parameters page on the host's parameter rows of the shared fixture.
class LockParamsPage : public LockWindow {
protected:
    // Answers the page's reads from the shared table rows, so that the single parameters and the
    // grid show values from one source.
    LockParamsPage()
    {
        scriptHeader("SCOTT");
        const fixtures::SchemaTable& table = fixtures::schemaTable("VESK.PR107PAR");
        // The lambda holds its own copy of the table, because the rule is used long after this
        // constructor has returned.
        server().onPattern("^select val1_107 from vesk\\.pr107par where attr_007=:attr").answers([table](const Call& call) {
            oracle::scripted::Response response;
            response.columns = {{"VAL1_107"}};
            for (const Row& row : table.rows) {
                // Gives the value of the first row with this attribute whose third column is "1".
                // An attribute without such a row gets an empty result, not an error.
                if (row.at(0) == call.binds.value("ATTR") && row.at(2) == "1") {
                    response.rows.append(Row{row.at(1)});
                    break;
                }
            }
            return response;
        });
        server().onPattern("from v\\$parameter where upper\\(name\\)='JOB_QUEUE_PROCESSES'").returns({{"VALUE"}}, {{"4"}});
        QList<Row> modes;
        for (const Row& row : table.rows) {
            // Picks the grid's rows and reorders their columns to fit the select list below. The
            // row id is made from the key, so key 17 gives AAAR17 and each key has its own.
            if (row.at(0) == "aiLockingMode")
                modes.append(Row{QString("AAAR%1").arg(row.at(3).toInt()), row.at(4), row.at(5), row.at(6), row.at(7),
                                 row.at(8), row.at(1), row.at(3)});
        }
        server().onPattern("^select rowid, sifra007, app__007, userdef1, wksid107, sifrax31, val1_107, sifra107 from VESK\\.PR107PAR")
            .returns({{"ROWID", FieldType::RowId}, {"SIFRA007", FieldType::Integer}, {"APP__007"}, {"USERDEF1"},
                      {"WKSID107"}, {"SIFRAX31", FieldType::Integer}, {"VAL1_107"}, {"SIFRA107", FieldType::Integer}},
                     modes);
    }

    // Choosing the page starts reads of its own, so the test settles a second time; only then do
    // the fields and the grid hold their values.
    TfmLock* openOnParams()
    {
        TfmLock* window = open<TfmLock>();
        window->pcList->setCurrentWidget(window->tabParam);
        settle(window);
        return window;
    }

    // Chooses `mode` for the grid row of host user `user`, as the pick list would, and leaves the row.
    static void chooseMode(TfmLock* window, const QString& user, const QString& mode)
    {
        // Goes through the grid's model, so the change takes the same path as an edit in the grid.
        // The field positions in the query serve as the model's column numbers.
        QAbstractItemModel* model = window->ThemedDBGrid1->model();
        const int userColumn = window->quLocking->fieldByName("USERDEF1")->index();
        const int modeColumn = window->quLocking->fieldByName("VAL1_107")->index();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, userColumn).data().toString() == user) {
                ASSERT_TRUE(model->setData(model->index(row, modeColumn), mode));
                // Completes the edit of this row, which is what leaving it would do; until then
                // the change is not among the pending updates.
                window->quLocking->post();
                return;
            }
        }
        ADD_FAILURE() << "no row of " << user.toStdString();
    }

    // A null user still gives one row, with nothing in it: the query works, but no host user is
    // logged in.
    void scriptHostUser(const QVariant& user)
    {
        server().onPattern("select vesk\\.pckLogParam\\.getUser from dual").returns({{"GETUSER"}}, {{user}});
    }

    // Matches both kinds of update: the user rows addressed by key and the parameters addressed by
    // attribute.
    QList<Call> parameterUpdates() const { return executedMatching("update vesk.pr107par"); }
};

// The whole path of a save: changed rows are remembered by key, open work is asked about, the rows
// and then the attributes are written, one commit closes the save, and the page is read again.
TEST_F(LockParamsPage, ShowsTheParametersAndSavesChangedModesByKeyThenFiveAttributesWithOneCommit)
{
    TfmLock* window = openOnParams();
    EXPECT_EQ(window->cbLockEnabled->currentText(), "TRUE");
    EXPECT_EQ(window->cbAlarmEnabled->currentText(), "FALSE");
    EXPECT_EQ(window->cbLockingMode->currentText(), "LockingModeNew");
    EXPECT_EQ(window->edDurationTime->text(), "30");
    EXPECT_EQ(window->edCleaningPeriod->text(), "60");
    EXPECT_EQ(window->edPreserveLocks->text(), "120");
    EXPECT_EQ(window->edJob->text(), "4");
    EXPECT_EQ(window->ThemedDBGrid1->model()->rowCount(), 4);
    const int keyColumn = window->quLocking->fieldByName("SIFRA107")->index();
    // The key column is hidden from the user but must stay in the query, since the save addresses
    // the rows by it.
    EXPECT_TRUE(window->ThemedDBGrid1->isColumnHidden(keyColumn));
    EXPECT_FALSE(window->paramsChanged());

    // CLERK is changed twice. Its key 17 is noted once, in the place of the first change, and only
    // the last mode is sent.
    chooseMode(window, "CLERK", "LockingModeGuid");
    chooseMode(window, "HR", "LockingModeNone");
    chooseMode(window, "CLERK", "LockingModeNew");
    window->cbAlarmEnabled->setCurrentText("TRUE");
    EXPECT_EQ(window->FLockingModeParams, (QStringList{"17", "18"}));
    EXPECT_TRUE(window->paramsChanged());

    // Another window's work is pending: the guard asks before the save's commit.
    server().on("update emp set sal = sal").rowsProcessed(1).inTransaction(true);
    oracle::Query other(main->osOracle);
    other.setSQL("update emp set sal = sal");
    other.execute();
    scriptHostUser("SCOTT");
    server().onPattern("^update vesk\\.pr107par set val1_107=:val where").answers([](const Call& call) {
        oracle::scripted::Response response;
        // The preserve-locks attribute is missing from this server's rows.
        response.rowsProcessed = call.binds.value("ATTR") == "aiLockingPreserveLocks" ? 0 : 1;
        response.transaction = true;
        return response;
    });
    server().clearCalls();
    QString question;
    answerNextMessage("Yes", &question);
    window->btSaveParam->click();
    settle(window);
    EXPECT_FALSE(question.isEmpty()) << "the open-work guard asks first";

    const QList<Call> updates = parameterUpdates();
    // Two changed rows and five attributes. The attributes are written even when unchanged; of the
    // five, only AlarmEnabled was touched here.
    ASSERT_EQ(updates.size(), 7);
    EXPECT_EQ(updates.at(0).binds.value("SIFRA107").toLongLong(), 17);
    EXPECT_EQ(updates.at(0).binds.value("VAL"), "LockingModeNew");
    EXPECT_EQ(updates.at(1).binds.value("SIFRA107").toLongLong(), 18);
    EXPECT_EQ(updates.at(1).binds.value("VAL"), "LockingModeNone");
    const QStringList order = {"LockEnabled", "AlarmEnabled", "aiLockingDurationTime", "aiLockingCleaningPeriod",
                               "aiLockingPreserveLocks"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(updates.at(2 + i).binds.value("ATTR"), order.at(i));
    EXPECT_EQ(updates.at(3).binds.value("VAL"), "TRUE");
    for (const Call& update : updates)
        EXPECT_NE(update.binds.value("ATTR"), "aiLockingMode") << "the hidden locking mode is not written";
    EXPECT_TRUE(executedMatching("where rowid").isEmpty()) << "the user rows go by key, not by the cached rows";
    EXPECT_EQ(server().commits(), 2) << "the other work's, answered Yes, then the save's one";
    EXPECT_FALSE(main->osOracle->inTransaction());
    EXPECT_EQ(prompts->errors, QStringList{"Not in VESK.PR107PAR, not saved: aiLockingPreserveLocks"});
    EXPECT_TRUE(window->FLockingModeParams.isEmpty());
    EXPECT_FALSE(window->quLocking->updatesPending());
    EXPECT_FALSE(window->paramsChanged()) << "the page is read again after the save";
}

// A save counts as a whole: when one update fails, those before it are rolled back, and the typed
// values and noted keys stay so that the save can be repeated.
TEST_F(LockParamsPage, AFailingUpdateRollsTheSaveBackAndKeepsWhatWasTyped)
{
    TfmLock* window = openOnParams();
    chooseMode(window, "CLERK", "LockingModeGuid");
    window->edCleaningPeriod->setText("90");
    scriptHostUser("SCOTT");
    // This rule takes the updates by key and the next one those by attribute, so the failure can
    // be placed in the middle of the second group.
    server().onPattern("^update vesk\\.pr107par set val1_107=:val where stat_107='1' and sifra107").rowsProcessed(1).inTransaction(true);
    server().onPattern("^update vesk\\.pr107par set val1_107=:val where attr_007=:attr").answers([](const Call& call) {
        oracle::scripted::Response response;
        if (call.binds.value("ATTR") == "aiLockingCleaningPeriod")
            response.error = oracle::OracleError(1031, "ORA-01031: insufficient privileges");
        response.rowsProcessed = 1;
        response.transaction = true;
        return response;
    });
    server().on("rollback");
    server().clearCalls();
    window->btSaveParam->click();
    settle(window);
    // One user row, then LockEnabled, AlarmEnabled, the duration and the failing cleaning period:
    // 1 + 4. The fifth attribute is not sent.
    EXPECT_EQ(executedMatching("update vesk.pr107par").size(), 5) << "the row, then the attributes up to the failing one";
    EXPECT_EQ(server().commits(), 0);
    EXPECT_FALSE(main->osOracle->inTransaction()) << "nothing of the save stays";
    EXPECT_EQ(prompts->errors, QStringList{"ORA-01031: insufficient privileges"});
    EXPECT_EQ(window->edCleaningPeriod->text(), "90");
    EXPECT_EQ(window->FLockingModeParams, QStringList{"17"});
    EXPECT_TRUE(window->paramsChanged());
}

// Unsaved changes survive an activation without a question, while the refresh button asks and
// drops them only after a Yes.
TEST_F(LockParamsPage, ActivationKeepsUnsavedChangesAndRefreshAsksBeforeDroppingThem)
{
    TfmLock* window = openOnParams();
    window->edDurationTime->setText("45");
    chooseMode(window, "SCOTT", "LockingModeGuid");
    server().clearCalls();

    window->FormActivate();
    settle(window);
    EXPECT_TRUE(executedMatching("where attr_007=:attr").isEmpty()) << "an activation leaves changed parameters";
    EXPECT_EQ(window->edDurationTime->text(), "45");
    EXPECT_EQ(window->FLockingModeParams, QStringList{"16"});

    prompts->answer = false;
    window->Panel1->btJobRefresh->click();
    settle(window);
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(window->edDurationTime->text(), "45");
    // After a No the parameters are not even read, so nothing typed can be overwritten.
    EXPECT_TRUE(executedMatching("where attr_007=:attr").isEmpty());

    prompts->answer = true;
    window->Panel1->btJobRefresh->click();
    settle(window);
    EXPECT_EQ(prompts->questions.size(), 2);
    EXPECT_EQ(window->edDurationTime->text(), "30");
    EXPECT_TRUE(window->FLockingModeParams.isEmpty());
    EXPECT_FALSE(window->quLocking->updatesPending());
    // One read for each of the six parameters on the page: the five that a save writes and the
    // locking mode.
    EXPECT_EQ(executedMatching("where attr_007=:attr").size(), 6);

    // Unchanged, the page is read again on each activation.
    server().clearCalls();
    window->FormActivate();
    settle(window);
    EXPECT_EQ(executedMatching("where attr_007=:attr").size(), 6);
}

// A save needs a host user. If there is none, the window can log one in from the ISEC_USERS table,
// and without that table it refuses.
TEST_F(LockParamsPage, SaveNeedsAHostUserOrAnIsecUsersRow)
{
    struct Case {
        QVariant hostUser;
        bool isecTable;
        bool saved;
    };
    // SCOTT is already known, so no login is made. With no user and no table, nothing is written.
    // With no user but a table, SCOTT is looked up there and the value SCOTT_H goes to initParam
    // before the save.
    const QList<Case> cases = {{"SCOTT", false, true}, {QVariant(), false, false}, {QVariant(), true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostUser.toString().toStdString() + (c.isecTable ? " with table" : " without table"));
        TfmLock* window = openOnParams();
        // The rules are not cleared between rounds. A newer rule for the same statement takes the
        // place of the older one, and that is what makes the user of each round count.
        scriptHostUser(c.hostUser);
        server().on("SELECT * FROM all_tables where table_name = 'ISEC_USERS'")
            .returns({{"OWNER"}, {"TABLE_NAME"}}, c.isecTable ? QList<Row>{{"VESK", "ISEC_USERS"}} : QList<Row>{});
        server().onPattern("^select USER__ID, USERNAME, USERDEF1 from VESK\\.ISEC_USERS")
            .returns({{"USER__ID", FieldType::Integer}, {"USERNAME"}, {"USERDEF1"}}, {{1, "SCOTT", "SCOTT_H"}});
        server().onPattern("vesk\\.pckLogParam\\.initParam");
        server().onPattern("^update vesk\\.pr107par").rowsProcessed(1).inTransaction(true);
        server().clearCalls();
        prompts->errors.clear();
        const int commits = server().commits();

        window->btSaveParam->click();
        settle(window);
        // No mode was changed in the grid, so only the five attributes are written.
        EXPECT_EQ(parameterUpdates().size(), c.saved ? 5 : 0);
        EXPECT_EQ(server().commits() - commits, c.saved ? 1 : 0);
        EXPECT_EQ(prompts->errors.isEmpty(), c.saved) << prompts->errors.join('|').toStdString();
        const QList<Call> logins = executedMatching("initParam");
        ASSERT_EQ(logins.size(), c.isecTable ? 1 : 0);
        if (c.isecTable) {
            EXPECT_EQ(executedMatching("from VESK.ISEC_USERS where").last().binds.value("USERNAME"), "SCOTT");
            EXPECT_EQ(logins.at(0).binds.value("USERDEF1"), "SCOTT_H");
        } else if (!c.saved) {
            EXPECT_EQ(prompts->errors, QStringList{"Za shranjevanje parametrov je potrebna prijava."});
        }
        owned.reset();
    }
}

// Values are checked before a statement goes out, first the lock duration and then the number of
// job processes.
TEST_F(LockParamsPage, TypedDurationAndJobQueueAreCheckedBeforeAnythingIsSent)
{
    TfmLock* window = openOnParams();
    scriptHostUser("SCOTT");
    window->edDurationTime->setText("9");
    window->edJob->setText("8 scope=memory");
    server().clearCalls();

    window->btSaveParam->click();
    settle(window);
    EXPECT_EQ(prompts->errors, QStringList{QString::fromUtf8("Minimalni čas zaklepanja je 10 minut")});
    EXPECT_TRUE(parameterUpdates().isEmpty());
    // The duration is checked even before the host user is asked for.
    EXPECT_TRUE(executedMatching("getUser").isEmpty());

    window->btChangeJob->click();
    settle(window);
    // The number becomes part of the statement text, not a bind, so a number followed by other
    // words has to be refused as a whole.
    EXPECT_EQ(prompts->errors.last(), "Job_queue_processes : a whole number from 0 to 4000, please.");
    EXPECT_TRUE(executedMatching("alter system").isEmpty());

    server().on("alter system set job_queue_processes=8");
    // The view is read again after the change, and the field then shows the server's 8 in place of
    // the typed text with its leading space.
    server().onPattern("from v\\$parameter").returns({{"VALUE"}}, {{"8"}});
    window->edJob->setText(" 8");
    window->btChangeJob->click();
    settle(window);
    EXPECT_EQ(executedMatching("alter system set job_queue_processes=8").size(), 1);
    EXPECT_EQ(window->edJob->text(), "8");
}

// A failure on this one view must stay local: the error goes into the empty field's placeholder,
// no message is shown, and the grid is loaded as usual.
TEST_F(LockParamsPage, NoRightOnTheParameterViewLeavesTheRestOfThePageWorking)
{
    server().onPattern("from v\\$parameter").fails(942, "table or view does not exist");
    TfmLock* window = openOnParams();
    EXPECT_TRUE(window->edJob->text().isEmpty());
    EXPECT_EQ(window->edJob->placeholderText(), "ORA-00942: table or view does not exist");
    EXPECT_EQ(window->ThemedDBGrid1->model()->rowCount(), 4);
    EXPECT_TRUE(prompts->errors.isEmpty());
}

} // namespace
