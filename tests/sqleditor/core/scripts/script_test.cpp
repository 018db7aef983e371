/*
 * Drives the script window, TfmScript, against a scripted Oracle server and checks both what the
 * user sees and what the server received. A test first sets rules for how the server answers,
 * fails or holds a statement, then opens the window, clicks, and lets the event loop turn until
 * the window's wait, paWait, has its answer. Outcomes are read from the script store, whose rows
 * hold one state letter and error text per statement, from the recorded calls, and from the
 * prompts, which collect messages, errors and questions. Statements that block until a break stand
 * for long-running work, so that Esc, closing and disabled controls can be checked halfway.
 */
#include "sqleditor/core/scripts/script.h"

#include "common/themeddbgrid.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/scripts/statementrunner.h"
#include "sqleditor/core/shell/lastversion.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "tests/sqleditor/core/scripts/scriptstore.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using oracle::scripted::Call;
using oracle::scripted::Response;

// Common ground for the tests below: a temporary folder for script files, a store that answers on
// the test's server, and the window under test. The base class supplies the main window, the
// server and the recorded prompts.
class ScriptWindowTest : public EditorWindowTest {
protected:
    ScriptWindowTest() : store(server())
    {
        // The window looks for script files in this folder, so a test decides which files exist by
        // writing them there.
        main->currentScriptDir = scripts.path();
        main->p_hostAudit = "N";
    }
    ~ScriptWindowTest() override
    {
        // The window was built on the main window, so it goes before the base class is torn down.
        // If the test has already deleted it the pointer is null and this does nothing.
        delete window.data();
        // The switch is static and would otherwise carry over from an unattended test to the next
        // one.
        NoDisplay::setActive(false);
    }

    // Returns while the opening's reads may still be running. A test that holds one of them must
    // use this, since opened() would wait for an answer that does not come before the break.
    TfmScript* open()
    {
        window = new TfmScript(*main);
        return window;
    }

    // A runner whose opening's reads have answered.
    TfmScript* opened()
    {
        TfmScript* w = open();
        // An EXPECT, because a gtest ASSERT returns without a value and cannot stand in a function
        // that returns the window.
        EXPECT_TRUE(fixtures::answered(*w->paWait));
        return w;
    }

    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on with its
    // next line.
    static void settle(TfmScript* w) { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    void writeScript(const QString& name, const QByteArray& bytes)
    {
        QFile file(scripts.filePath(name));
        // Opened without text mode, so the bytes reach the disk unchanged, CR LF and single-byte
        // letters included. The file is closed when it goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir scripts;
    ScriptStore store;
    // Becomes null when the window is deleted, whether by the test or by itself. Tests use that to
    // see that closing has really freed it, and the destructor to avoid deleting it twice.
    QPointer<TfmScript> window;
};

TEST_F(ScriptWindowTest, PutIntoTableStoresTheFileFoundIgnoringCase)
{
    writeScript("v701.sql", "create table a (x number)\r\n/\r\n-- dropped\r\ninsert into a values ('\xE8')\r\n/\r\nselect 1\r\n");
    TfmScript* w = opened();
    w->tbOpenFClick();
    w->edSkripta->setText("V701");
    w->btOpenFile->click();
    // click() on a disabled button does nothing, so the test stops here instead of failing later
    // on an empty store.
    ASSERT_TRUE(w->btScriptPut->isEnabled());
    w->btScriptPut->click();
    settle(w);

    const QList<ScriptStore::Row> rows = store.rows("V701");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).cont, "create table a (x number)");
    EXPECT_EQ(rows.at(1).cont, QString::fromUtf8("insert into a values ('č')"));
    EXPECT_EQ(rows.at(1).counter, 2);
    EXPECT_EQ(rows.at(1).owner, "SCOTT");
    EXPECT_EQ(server().commits() >= 2, true);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).contains("after the last \"/\" line (from line 6)")) << prompts->messages.at(0).toStdString();
    EXPECT_EQ(w->cbAllScripts->currentText(), "V701");
    // The stored script also becomes the last version that the main window reports.
    EXPECT_EQ(GetLastVer(*main), "V701");
}

TEST_F(ScriptWindowTest, OpenedOnABusySessionItLooksForTheOwnerAndDateColumnsBeforeStoring)
{
    // The later rule answers first: the session is busy when the window opens.
    server().onPattern("from all_tab_columns where owner='MIVO_UTIL'").once().fails(oracle::OracleError::SessionBusy, "busy");
    writeScript("V704.sql", "create table a (x number)\n/\n");
    TfmScript* w = opened();
    EXPECT_TRUE(prompts->errors.isEmpty());
    w->tbOpenFClick();
    w->edSkripta->setText("V704");
    w->btOpenFile->click();
    w->btScriptPut->click();
    settle(w);

    EXPECT_EQ(executedMatching("from all_tab_columns where owner='MIVO_UTIL'").size(), 2);
    const QList<ScriptStore::Row> rows = store.rows("V704");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).owner, "SCOTT");
}

// Put into Table sends each condition and insert in the background: the window shows the wait, and Esc ends
// the storing at the step under way, keeping the statements stored before it and telling where it stopped.
TEST_F(ScriptWindowTest, PutIntoTableWaitsInTheBackgroundAndEscEndsTheStoringThere)
{
    // held is the statement the server keeps waiting, stored the number of rows that must remain,
    // and stoppedAt the part of the message that names the place. Holding the condition of
    // statement 2 leaves statement 1 stored; holding the first insert leaves nothing.
    struct Case {
        const char* held;
        int stored;
        const char* stoppedAt;
    };
    const Case cases[] = {{"^select 1 from dual$", 1, "Number:2\r\nselect 1 from dual"},
                          {"^insert into mivo_util\\.mivo_exs", 0, "Number:1\r\ncreate table a (x number)"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // Each case gets its own name, V710 and then V711, because a name that already has rows in
        // the store is refused.
        const QString name = QStringLiteral("V71%1").arg(n++);
        prompts->messages.clear();
        writeScript(name + ".sql", "create table a (x number)\n/\n#IF select 1 from dual #ENDIF drop table x\n/\n"
                                   "create table c (x number)\n/\n");
        // The patterns are anchored with "^" so that the reads of the opening, which runs after
        // this line, do not use up the one-time rule.
        server().onPattern(c.held).blocksUntilBreak().once();
        TfmScript* w = opened();
        w->show();
        w->tbOpenFClick();
        w->edSkripta->setText(name);
        w->btOpenFile->click();
        w->btScriptPut->click();
        // The held statement is sent only after the steps before it have been answered, and those
        // answers need the event loop. Hence short waits of 1 ms between turns of the loop instead
        // of one long wait.
        ASSERT_TRUE(fixtures::processEventsUntil(
            [this] { return server().waitForBlockedCall(std::chrono::milliseconds(1)); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->paWait->strip()->isVisible());
        EXPECT_FALSE(w->btScriptPut->isEnabled());
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_Escape);
        settle(w);
        EXPECT_EQ(store.rows(name).size(), c.stored);
        ASSERT_FALSE(prompts->messages.isEmpty());
        EXPECT_TRUE(prompts->messages.last().contains(c.stoppedAt)) << prompts->messages.last().toStdString();
        // ORA-01013 is Oracle's error for a cancelled call. It reaches the user inside the message
        // about where the storing stopped, and no separate error box appears.
        EXPECT_TRUE(prompts->messages.last().contains("ORA-01013")) << prompts->messages.last().toStdString();
        EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
        delete w;
    }
}

TEST_F(ScriptWindowTest, PutIntoTableRefusesAStoredNameAndALongOne)
{
    // The store already holds two rows under this name while the file has one statement. The count
    // of 2 afterwards shows that nothing was added or replaced.
    store.add("V700", {"drop table x", "drop table y"});
    writeScript("V700.sql", "drop table z\n/\n");
    TfmScript* w = opened();
    w->edSkripta->setText("V700");
    w->btOpenFileClick();
    w->btScriptPutClick();
    settle(w);
    EXPECT_EQ(prompts->messages, QStringList{"SCRIPT IS NOT EMPTY :2 RECORDS"});
    EXPECT_EQ(store.rows("V700").size(), 2);

    // One character over the limit of 30. The message is checked without waiting for an answer, so
    // the refusal comes before anything is sent in the background.
    w->edSkripta->setText(QString(31, 'V'));
    w->btScriptPutClick();
    EXPECT_TRUE(prompts->messages.last().startsWith("The script name is longer than 30 characters"));
}

// The opening's reads run in the background one after another: the large rollback segment, the optional
// columns, the script list. While one is held the window shows the wait with the controls that need the
// session off; a failure is shown (the rollback statistics' silently), Esc ends the opening, closing drops it.
TEST_F(ScriptWindowTest, TheOpeningReadsOneAfterAnotherInTheBackground)
{
    const char* reads[] = {"from v\\$rollstat", "from all_tab_columns where owner='MIVO_UTIL'",
                           "script_name,count\\(\\*\\) from mivo_util\\.mivo_exs"};
    // Every read is tried with each ending, nine rounds in all. A round has its own window and a
    // cleared list of calls, so the number of executed statements tells how far the opening got.
    enum class Ending { Error, Escape, Close };
    for (int held = 0; held < 3; ++held) {
        for (const Ending ending : {Ending::Error, Ending::Escape, Ending::Close}) {
            SCOPED_TRACE(std::string(reads[held]) + " " + std::to_string(int(ending)));
            prompts->errors.clear();
            server().clearCalls();
            const int breaksBefore = server().breaks();
            if (ending == Ending::Error)
                server().onPattern(reads[held]).fails(942, "table or view does not exist").once();
            else
                server().onPattern(reads[held]).blocksUntilBreak().once();
            TfmScript* w = open();
            w->show();
            if (ending == Ending::Error) {
                ASSERT_TRUE(fixtures::answered(*w->paWait));
                // Only the failure of the rollback statistics, the read with index 0, goes without
                // an error box.
                EXPECT_EQ(prompts->errors.size(), held == 0 ? 0 : 1) << prompts->errors.join('|').toStdString();
                EXPECT_EQ(server().executed().size(), 3) << "a failed read does not keep the list from being read";
                EXPECT_TRUE(w->tbRun->isEnabled());
                delete w;
                continue;
            }
            // The held read starts on the answer of the one before.
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
            QCoreApplication::processEvents();
            // With the second read held, held is 1 and two statements have been sent; the third
            // must not have started.
            EXPECT_EQ(server().executed().size(), held + 1) << "the reads run one after another";
            EXPECT_TRUE(w->paWait->strip()->isVisible());
            EXPECT_FALSE(w->tbRun->isEnabled());
            EXPECT_FALSE(w->spExecAllScript->isEnabled());
            EXPECT_TRUE(w->tbExit->isEnabled());
            if (ending == Ending::Close) {
                EXPECT_TRUE(w->close()) << "closing is not refused while the opening reads";
                // The deletion that follows the close is a posted event. Sending it by hand
                // carries it out at once, so the null pointer on the next line shows that the
                // window is gone while its read is still held.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(window.isNull());
                // The window no longer exists, so the server's count is what tells that the
                // abandoned read was broken and not left running.
                ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() == breaksBefore + 1; }));
            } else {
                QApplication::setActiveWindow(w);
                QTest::keyClick(w, Qt::Key_Escape);
                ASSERT_TRUE(fixtures::answered(*w->paWait));
                EXPECT_EQ(server().breaks(), breaksBefore + 1);
                // Unlike after a failed read, the remaining reads are not sent after Esc, yet the
                // controls come back.
                EXPECT_EQ(server().executed().size(), held + 1) << "Esc ends the opening";
                EXPECT_TRUE(w->tbRun->isEnabled());
                delete w;
            }
            EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
        }
    }
}

// The run page's list is read whole in the background; a row's text follows on its answer. A held list
// can be broken with Esc, and a failing one is shown with the controls back.
TEST_F(ScriptWindowTest, TheRunPageListsInTheBackground)
{
    QStringList statements;
    // The statements are numbered like their rows, so the text shown tells which row the window
    // stands on.
    for (int counter = 1; counter <= 150; ++counter)
        statements.append(QStringLiteral("drop table t%1").arg(counter));
    store.add("V708", statements);
    TfmScript* w = opened();
    w->show();
    w->cbAllScripts->setEditText("V708");
    w->cbAllScriptsClick();
    // Checked before the event loop turns again: the wait and the disabled controls must be in
    // place as soon as the click returns.
    EXPECT_TRUE(w->paWait->running());
    EXPECT_FALSE(w->spExecAllScript->isEnabled());
    settle(w);
    EXPECT_EQ(w->quSkripte->recordCount(), 150) << "read whole: walking the list fetches nothing";
    EXPECT_EQ(w->meLong->toPlainText(), "drop table t1");
    EXPECT_TRUE(w->spExecAllScript->isEnabled());

    const int breaksBefore = server().breaks();
    // The pattern matches the statement that lists a script's rows. The rule applies once, so the
    // failing rule further down meets a fresh request.
    server().onPattern("from mivo_util\\.mivo_exs exs where").blocksUntilBreak().once();
    w->tbRun->click();
    ASSERT_TRUE(server().waitForBlockedCall());
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_Escape);
    settle(w);
    EXPECT_EQ(server().breaks(), breaksBefore + 1);
    // A broken list leaves the dataset closed, not open with the rows of the earlier listing or a
    // part of the new ones.
    EXPECT_FALSE(w->quSkripte->active());
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();

    server().onPattern("from mivo_util\\.mivo_exs exs where").fails(942, "table or view does not exist").once();
    w->tbRun->click();
    settle(w);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).contains("ORA-00942"));
    EXPECT_TRUE(w->tbRun->isEnabled());
}

// Runs a stored script row by row. In the state strings below there is one letter per row in
// counter order: X after a statement that ran, E after one that failed, N for one that has not
// been executed. "XEN" therefore means that row 2 failed and row 3 was not reached.
class ExecuteAll : public ScriptWindowTest {
protected:
    TfmScript* runner(const QStringList& statements)
    {
        // The rows must be in the store before the script is listed, because the run works on that
        // list. Rules for the statements themselves may still be set after this returns, as long
        // as that is before runAll.
        store.add("V702", statements);
        TfmScript* w = opened();
        w->cbAllScripts->setEditText("V702");
        w->cbAllScriptsClick();
        EXPECT_TRUE(fixtures::answered(*w->paWait));
        return w;
    }

    // Returns when the whole run has ended, so whatever has to happen during the run must be
    // arranged beforehand.
    static void runAll(TfmScript* w)
    {
        w->spExecAllScript->click();
        settle(w);
    }
};

// With the stop on errors left at its default, the failure of row 2 ends the run. Its error text
// is written to its own row, both error flags are set, and the message ends with the statement
// that failed. Row 3 needs no rule on the server because it is not sent.
TEST_F(ExecuteAll, BreaksOnAnErrorWithEveryOutcomeWritten)
{
    server().on("create table a (x number)");
    server().on("drop table work").fails(942, "table or view does not exist");
    TfmScript* w = runner({"create table a (x number)", "drop table work", "create table b (x number)"});
    runAll(w);

    EXPECT_EQ(store.states("V702"), "XEN");
    EXPECT_EQ(store.rows("V702").at(1).err, "ORA-00942: table or view does not exist");
    EXPECT_TRUE(w->p_napaka);
    EXPECT_TRUE(main->pExecuteScriptNapaka);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).endsWith("drop table work"));
}

TEST_F(ExecuteAll, AUnitCompiledWithErrorsIsExecutedCountedAndShownOnBothVariants)
{
    server().onPattern("^create or replace procedure p").compilesWithErrors();
    server().on("create table b (x number)");
    // The script is added once for both rounds, so the loop puts its rows back to N; otherwise the
    // second round would find them already executed.
    store.add("V702", {"create or replace procedure p is begin x; end;", "create table b (x number)"});
    for (const bool thread : {false, true}) {
        SCOPED_TRACE(thread ? "thread" : "window");
        store.setState("V702", 1, "N");
        store.setState("V702", 2, "N");
        prompts->messages.clear();
        TfmScript* w = opened();
        w->cbAllScripts->setEditText("V702");
        w->cbAllScriptsClick();
        settle(w);
        w->cbThread->setChecked(thread);
        runAll(w);

        // ORA-24344 means that the unit was created but has errors. It counts as executed: the
        // state is X, the error text is kept in the row, the run is not failed, and the summary
        // counts it separately.
        EXPECT_EQ(store.states("V702"), "XX");
        EXPECT_EQ(store.rows("V702").at(0).err, "ORA-24344: success with compilation error");
        EXPECT_EQ(store.rows("V702").at(1).err, "NO ERRORS");
        EXPECT_FALSE(main->pExecuteScriptNapaka);
        EXPECT_EQ(w->outcomeText, "rows run: 2, failed: 0, compiled with errors: 1");
        EXPECT_EQ(prompts->messages.last(),
                  "SCRIPTS EXECUTED OK\nCompiled with errors: 1 (the statements' errors tell which)");
        w->close();
    }
}

TEST_F(ExecuteAll, WithoutBreakRunsOnAndTheRunCountsAsFailed)
{
    server().on("drop table work").fails(942, "table or view does not exist");
    server().on("alter table t drop constraint c1").fails(2443, "cannot drop constraint");
    server().on("create table b (x number)");
    TfmScript* w = runner({"drop table work", "alter table t drop constraint c1", "create table b (x number)"});
    w->cbStopOnError->setChecked(false);
    // Cleared beforehand so that the true value checked below can only come from this run.
    main->pExecuteScriptNapaka = false;
    runAll(w);

    EXPECT_EQ(store.states("V702"), "EEX");
    // The two flags differ here. The window's p_napaka stays false because the run was not broken
    // off, while the main window's flag records that statements failed on the way.
    EXPECT_FALSE(w->p_napaka);
    EXPECT_TRUE(main->pExecuteScriptNapaka);
    EXPECT_EQ(prompts->messages.last(), "SCRIPTS EXECUTED NOK");
}

TEST_F(ExecuteAll, ToleratedFailuresAndStopBetweenRows)
{
    // The window comes first because the rule for the second statement captures it.
    TfmScript* w = runner({"drop index i1", "create table c (x number)", "create table d (x number)"});
    server().on("drop index i1").fails(1418, "specified index does not exist");
    // Stop is pressed while the server is answering row 2. That row still gets its outcome, and
    // the run ends before row 3.
    server().on("create table c (x number)").answers([w](const Call&) {
        w->btStop->click();
        return Response{};
    });
    runAll(w);
    // ORA-01418 on a drop index is tolerated: row 1 is marked E, yet the run goes on with the stop
    // on errors unchanged and does not count as failed. Stopping by hand is no failure either.
    EXPECT_EQ(store.states("V702"), "EXN");
    EXPECT_FALSE(main->pExecuteScriptNapaka);
}

// ORA-03113 leaves open whether the statement took effect. Row 2 therefore stays N instead of E,
// the message says that its outcome is unknown, and the run ends although the stop on errors is
// switched off.
TEST_F(ExecuteAll, LostConnectionStopsWithTheStatementInFlightNotExecuted)
{
    server().on("create table a (x number)");
    server().on("create table b (x number)").fails(3113, "end-of-file on communication channel");
    TfmScript* w = runner({"create table a (x number)", "create table b (x number)", "create table c (x number)"});
    w->cbStopOnError->setChecked(false);
    runAll(w);

    EXPECT_EQ(store.states("V702"), "XNN");
    EXPECT_TRUE(main->pExecuteScriptNapaka);
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_TRUE(prompts->messages.last().contains("Statement 2 has an unknown outcome")) << prompts->messages.last().toStdString();
}

TEST_F(ExecuteAll, AHeldRowStopsTheRunAndExecuteAllResumesThere)
{
    server().on("create table a (x number)");
    server().on("create table b (x number)");
    TfmScript* w = runner({"create table a (x number)", "create table b (x number)"});
    w->cbStopOnError->setChecked(false);
    // With heldCounter at 2 the run cannot get past the second row and ends there as failed, even
    // with the stop on errors switched off.
    store.heldCounter = 2;
    runAll(w);
    EXPECT_EQ(store.states("V702"), "XN");
    EXPECT_TRUE(main->pExecuteScriptNapaka);

    store.heldCounter = 0;
    // Clearing the calls makes the last check cover the second run alone: row 1 is already X, so
    // its statement is not sent again.
    server().clearCalls();
    runAll(w);
    EXPECT_EQ(store.states("V702"), "XX");
    EXPECT_EQ(fixture.sent("create table a").size(), 0);
}

TEST_F(ExecuteAll, ThreadVariantKeepsTheWindowsOpenAndTheUserInterfaceFreeUntilTheStatementEnds)
{
    server().on("begin long_job; end;").blocksUntilBreak();
    TfmScript* w = runner({"begin long_job; end;"});
    w->cbThread->setChecked(true);
    w->show();
    // While the statement runs on its thread: both windows refuse to close, the run controls are off, and
    // a user's action that needs the session is told at once what runs instead of waiting for it.
    bool refusedWhileRunning = false;
    // runAll does not return before the run has ended, so the checks during the run hang on a
    // timer that fires inside its event loop. The timer is started before the run.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // threadNadaljuj is false while the thread works and true again after it has ended, so the
        // timer passes until the run has really begun.
        if (w->threadNadaljuj)
            return;
        // Stopped before the checks, so that they are made once even if one of them lets the event
        // loop turn.
        watch.stop();
        // The thread has started; its statement has not necessarily reached the server yet.
        EXPECT_TRUE(server().waitForBlockedCall());
        refusedWhileRunning = !w->close() && !main->close() && !w->spExecAllScript->isEnabled();
        // The statistics page needs the busy session, which produces the one error expected below.
        w->tbStat->click();
        // The statement blocks until it is broken, so without this line the run would not end.
        w->runner->quDyn->breakExecution();
    });
    watch.start();
    runAll(w);

    EXPECT_TRUE(refusedWhileRunning);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.at(0).startsWith("A statement is running in EXECUTE SCRIPT  (SCOTT@TEST)"))
        << prompts->errors.at(0).toStdString();
    // A break in the thread variant is recorded as a failure of the row, with ORA-01013 as its
    // text. A break without the thread leaves the row at N.
    EXPECT_EQ(store.states("V702"), "E");
    EXPECT_TRUE(store.rows("V702").at(0).err.startsWith("ORA-01013"));
    EXPECT_TRUE(w->threadNadaljuj);
    EXPECT_TRUE(w->close());
}

// A row run alone: its outcome is written and committed, the row shows it, the user is told, and the Commit
// that follows runs in the background too; a refused commit is shown and keeps Commit offered.
TEST_F(ExecuteAll, ARowRunAloneIsWrittenCommittedAndShown)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        // Both rounds use the script V702, so the rows of the round before have to go first.
        store.clear();
        prompts->messages.clear();
        prompts->errors.clear();
        server().on("create table a (x number)");
        TfmScript* w = runner({"create table a (x number)", "create table b (x number)"});
        // Offered by hand, so that the end of the test can tell whether the Commit was carried out
        // (switched off) or not (still on).
        w->btCommit->setEnabled(true);
        server().clearCalls();
        if (refused)
            server().refuseNextCommit(oracle::OracleError::server(2091, "transaction rolled back"));
        w->spExecOne->click();
        settle(w);
        // Collects the ends of transactions in the order in which they reached the server. Calls
        // from the preparation are not among them, because the list was cleared just before.
        QList<Call::Kind> ends;
        for (const Call& call : server().calls()) {
            if (call.kind == Call::Kind::Commit || call.kind == Call::Kind::Rollback)
                ends.append(call.kind);
        }
        if (refused) {
            // The outcome's own commit is refused: the write is rolled back, the run says so and nothing
            // else is committed.
            EXPECT_EQ(ends, (QList<Call::Kind>{Call::Kind::Commit, Call::Kind::Rollback}));
            ASSERT_FALSE(prompts->messages.isEmpty());
            EXPECT_TRUE(prompts->messages.last().contains("ORA-02091")) << prompts->messages.last().toStdString();
            EXPECT_TRUE(w->btCommit->isEnabled());
        } else {
            EXPECT_EQ(store.states("V702"), "XN");
            EXPECT_EQ(w->quSkripte->fieldByName("SCRIPT_STAT")->asString(), "X");
            EXPECT_EQ(prompts->messages, QStringList{"SCRIPT EXECUTED OK"});
            EXPECT_EQ(ends, (QList<Call::Kind>{Call::Kind::Commit, Call::Kind::Commit}))
                << "the outcome's commit, then the Commit";
            EXPECT_FALSE(w->btCommit->isEnabled());
        }
        EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
        delete w;
    }
}

// Without "Thread" every step of a row (its text, the statement, the outcome and its commit) runs in the
// background: the window shows the wait, Esc or closing breaks the statement under way, that row stays not
// executed, the rows before keep their outcomes and the rest is left out.
TEST_F(ExecuteAll, WithoutThreadARunWaitsInTheBackgroundAndABreakEndsItAtThatRow)
{
    enum class Ending { Escape, Close };
    for (const Ending ending : {Ending::Escape, Ending::Close}) {
        SCOPED_TRACE(int(ending));
        store.clear();
        server().clearCalls();
        prompts->messages.clear();
        server().on("create table a (x number)");
        // The rule holds the statement a single time, and each round sets it anew.
        server().on("begin long_job; end;").blocksUntilBreak().once();
        server().on("create table c (x number)");
        TfmScript* w = runner({"create table a (x number)", "begin long_job; end;", "create table c (x number)"});
        w->cbThread->setChecked(false);
        w->show();
        w->spExecAllScript->click();
        // The second statement's text appears only after row 1 has been answered, written and
        // committed, and that takes turns of the event loop. After that it is enough to wait for
        // the server to block.
        ASSERT_TRUE(fixtures::processEventsUntil(
            [w] { return w->meTekocaSkripta->toPlainText() == "begin long_job; end;"; }));
        ASSERT_TRUE(server().waitForBlockedCall());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->paWait->strip()->isVisible());
        EXPECT_EQ(w->laCurrent->text(), "2");
        EXPECT_FALSE(w->spExecAllScript->isEnabled());
        EXPECT_EQ(store.states("V702"), "XNN") << "the first row's outcome is committed before the second runs";
        if (ending == Ending::Close) {
            EXPECT_TRUE(w->close()) << "closing is not refused while a row's statement runs";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() > 0; }));
        } else {
            QApplication::setActiveWindow(w);
            QTest::keyClick(w, Qt::Key_Escape);
            settle(w);
            EXPECT_TRUE(main->pExecuteScriptNapaka);
            // The first 24 characters reach up to and including the blank after "failed: 0,". They
            // show that the broken row counts neither as run nor as failed.
            EXPECT_EQ(w->outcomeText.left(24), "rows run: 1, failed: 0, ");
            ASSERT_FALSE(prompts->messages.isEmpty());
            EXPECT_TRUE(prompts->messages.last().contains("Statement 2 has an unknown outcome"))
                << prompts->messages.last().toStdString();
            EXPECT_TRUE(w->spExecAllScript->isEnabled());
            delete w;
        }
        // The same for both endings: the outcome of row 1 survives, and the broken row can be run
        // again because it is still N.
        EXPECT_EQ(store.states("V702"), "XNN");
        EXPECT_TRUE(fixture.sent("create table c").isEmpty());
        EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error: " << prompts->errors.join('|').toStdString();
    }
}

// The search and statistics pages read the whole store in the background on the window's session.
class StorePages : public ScriptWindowTest {
protected:
    // The list of the run page matches this pattern too. A test that counts searches must
    // therefore not list a script in between, or must clear the calls first.
    static constexpr const char* kSearch = "from mivo_util\\.mivo_exs exs where";
    static constexpr const char* kStatistics = "script_stat,count\\(\\*\\) stevec from mivo_util\\.mivo_exs";

    // The members are pointers to TfmScript's buttons, not the buttons themselves, because each
    // round opens a new window and applies them to it.
    struct Page {
        const char* name;
        const char* statement;
        QToolButton* TfmScript::*opener;
        QPushButton* TfmScript::*refresh;
    };

    // The tests that loop over these pages treat them alike: opener shows the page and sends its
    // statement, and refresh is the button that must be off until the answer has come.
    static QList<Page> pages()
    {
        return {{"search", kSearch, &TfmScript::tbSearch, &TfmScript::btFind},
                {"statistics", kStatistics, &TfmScript::tbStat, &TfmScript::btStatRefresh}};
    }

    QList<Call> executedMatching(const QString& pattern)
    {
        const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
        QList<Call> found;
        for (const Call& call : server().executed()) {
            // The comparison uses the server's normalised form of the SQL and ignores case. A
            // pattern may match anywhere in the statement unless it starts with "^".
            if (expression.match(oracle::scripted::ScriptedServer::normalised(call.sql)).hasMatch())
                found.append(call);
        }
        return found;
    }
};

TEST_F(StorePages, StatisticsArriveWithTheScriptFilterBoundAndTheControlsBackAfterTheAnswer)
{
    // V701 comes in three rows, on two dates and with two states, so that the window has to add
    // them up into one line.
    server().onPattern(kStatistics)
        .returns({{"SCRIPT_NAME"}, {"SCRIPT_DATE"}, {"SCRIPT_STAT"}, {"STEVEC", oracle::FieldType::Integer}},
                 {{"V702", "13.12.2026", "X", 3}, {"V701", "12.12.2026", "X", 2}, {"V701", "12.12.2026", "E", 1},
                  {"V701", "01.12.2026", "X", 4}});
    TfmScript* w = opened();
    w->show();
    w->edStatScript->setText("V70");
    w->tbStat->click();
    // Checked right after the click, before the event loop can deliver the answer.
    EXPECT_FALSE(w->btStatRefresh->isEnabled()) << "the refresh waits for its answer";
    EXPECT_FALSE(w->tbRun->isEnabled()) << "the run page needs the session";
    ASSERT_TRUE(fixtures::answered(*w->paWait));

    ASSERT_EQ(executedMatching(kStatistics).size(), 1);
    // The text typed is a prefix: "V70" is bound as "V70%".
    EXPECT_EQ(executedMatching(kStatistics).at(0).binds.value("SKRIPTA"), "V70%");
    EXPECT_TRUE(w->btStatRefresh->isEnabled());
    EXPECT_TRUE(w->tbRun->isEnabled());
    const auto row = [w](int index) {
        QStringList cells;
        // A cell that was not filled has no item in a QTableWidget, so it is read as an empty text
        // here.
        for (int column = 0; column < 7; ++column)
            cells.append(w->sgStat->item(index, column) ? w->sgStat->item(index, column)->text() : QString());
        return cells;
    };
    EXPECT_EQ(row(0), (QStringList{"V702", "", "13.12.2026", "3", "", "", ""}));
    // For V701 the X rows add up to 2 + 4 = 6, the single E row gives 1, and the date is the one
    // that came first, 12.12.2026.
    EXPECT_EQ(row(1), (QStringList{"V701", "", "12.12.2026", "6", "", "1", ""}));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();

    // Only the scripts with errors: filtered on the rows read again.
    w->cbE->setChecked(true);
    w->btStatRefresh->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));
    // V702 has no errors and drops out, so V701 moves up to the first line and the line below it
    // must be empty again.
    EXPECT_EQ(row(0).at(0), "V701");
    EXPECT_EQ(row(1).at(0), "");
}

TEST_F(StorePages, SearchFillsTheGridWithEveryFilterAsABind)
{
    store.add("V701", {"create table a (x number)", "drop table b"});
    store.add("V801", {"select 1 from dual"});
    store.setState("V701", 2, "E");
    TfmScript* w = opened();
    w->show();
    w->edFindScript->setText("V7");
    // A quote and a second statement in the filter: if the text were put into the SQL, the
    // statement would change. It must arrive unchanged as the value of a bind.
    w->edFindFlt->setText("x'; drop table t --");
    w->cbFIndStat->setCurrentIndex(3); // E - errors
    w->tbSearch->click();
    ASSERT_TRUE(fixtures::answered(*w->paWait));

    ASSERT_EQ(executedMatching(kSearch).size(), 1);
    const Call call = executedMatching(kSearch).at(0);
    EXPECT_EQ(call.binds.value("SKRIPTE"), "V7%");
    EXPECT_EQ(call.binds.value("STAT"), "E");
    EXPECT_EQ(call.binds.value("NAPAKA"), "A");
    EXPECT_EQ(call.binds.value("FILTER"), "x'; drop table t --");
    // Name and state together leave one row: V801 does not match the prefix, and the first
    // statement of V701 is not in state E. For the text filter it is the bind that is checked, as
    // the row found does not contain that text.
    EXPECT_EQ(w->quFind->recordCount(), 1);
    EXPECT_EQ(w->quFind->fieldByName("SCRIPT_CONT")->asString(), "drop table b");
    EXPECT_TRUE(w->btFind->isEnabled());
}

// Each page's statement held on the server: the window shows the wait and stays usable; Esc breaks only
// it without an error box, closing drops it at once, and a server error is shown with the controls back.
TEST_F(StorePages, ARunningStatementCanBeBrokenOrLeftAndAnErrorIsShown)
{
    enum class Ending { Escape, Close, Error };
    for (const Page& page : pages()) {
        for (const Ending ending : {Ending::Escape, Ending::Close, Ending::Error}) {
            SCOPED_TRACE(std::string(page.name) + " " + std::to_string(int(ending)));
            prompts->errors.clear();
            const int breaksBefore = server().breaks();
            if (ending == Ending::Error)
                server().onPattern(page.statement).fails(942, "table or view does not exist").once();
            else
                server().onPattern(page.statement).blocksUntilBreak().once();
            // The rule is set before the window opens and is still unused afterwards, since
            // neither page's pattern matches a read of the opening.
            TfmScript* w = opened();
            w->show();
            (w->*page.opener)->click();
            if (ending == Ending::Error) {
                ASSERT_TRUE(fixtures::answered(*w->paWait));
                ASSERT_EQ(prompts->errors.size(), 1);
                EXPECT_TRUE(prompts->errors.at(0).contains("ORA-00942")) << prompts->errors.at(0).toStdString();
                EXPECT_TRUE((w->*page.refresh)->isEnabled());
                delete w;
                continue;
            }
            ASSERT_TRUE(server().waitForBlockedCall());
            QCoreApplication::processEvents();
            EXPECT_TRUE(w->paWait->strip()->isVisible());
            // The label shows how long the wait has lasted, in seconds.
            EXPECT_TRUE(w->paWait->label()->text().contains(" s")) << w->paWait->label()->text().toStdString();
            EXPECT_FALSE((w->*page.refresh)->isEnabled());
            EXPECT_TRUE(w->edStatScript->isEnabled()) << "typing a filter needs no session";
            if (ending == Ending::Close) {
                EXPECT_TRUE(w->close()) << "closing is not refused while the page's statement runs";
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(window.isNull());
                ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() == breaksBefore + 1; }));
            } else {
                QApplication::setActiveWindow(w);
                QTest::keyClick(w, Qt::Key_Escape);
                ASSERT_TRUE(fixtures::answered(*w->paWait));
                EXPECT_TRUE(w->isVisible()) << "Esc breaks the statement, it does not close the window";
                EXPECT_EQ(server().breaks(), breaksBefore + 1);
                EXPECT_TRUE((w->*page.refresh)->isEnabled());
                delete w;
            }
            EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error: " << prompts->errors.join('|').toStdString();
        }
    }
}

// A double click on a search row lists the row's script in the background and finds the row in the answer,
// also beyond the first hundred rows.
TEST_F(StorePages, ADoubleClickOnASearchRowShowsItsScriptAtThatRow)
{
    QStringList statements;
    for (int counter = 1; counter <= 150; ++counter)
        statements.append(QStringLiteral("drop table t%1").arg(counter));
    store.add("V701", statements);
    // Only row 130 is in state E, so the search gives a single row and the double click has one
    // possible target, far from the start of the list.
    store.setState("V701", 130, "E");
    TfmScript* w = opened();
    w->show();
    w->cbFIndStat->setCurrentIndex(3); // E - errors
    w->tbSearch->click();
    settle(w);
    ASSERT_EQ(w->quFind->recordCount(), 1);

    server().clearCalls();
    // The signal is emitted directly, which spares the test a real double click at the cell's
    // position.
    emit w->dbgSearch->doubleClicked(w->dbgSearch->model()->index(0, 0));
    EXPECT_TRUE(w->paWait->running()) << "the list is read in the background";
    EXPECT_EQ(w->pcExec->currentWidget(), w->tabExec);
    settle(w);
    const QList<Call> listed = executedMatching("from mivo_util\\.mivo_exs exs where");
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.at(0).binds.value("SKRIPTA"), "V701");
    // The script is listed in all states although the search was limited to E, so the row appears
    // among its neighbours.
    EXPECT_EQ(listed.at(0).binds.value("STAT"), "A");
    EXPECT_EQ(w->quSkripte->fieldByName("SCRIPT_COUNTER")->asInteger(), 130);
    EXPECT_EQ(w->meLong->toPlainText(), "drop table t130");
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
}

// The bulk delete removes the chosen scripts one after another, each delete committed before the next one
// runs; Esc on a held delete ends it with nothing committed.
TEST_F(StorePages, TheBulkDeleteRemovesTheChosenScriptsInTurnAndBreakEndsIt)
{
    static constexpr const char* kDelete = "^delete mivo_util\\.mivo_exs where script_name";
    store.add("V700", {"drop table x"});
    store.add("V701", {"drop table y"});
    store.add("V702", {"drop table z"});
    // This rule is newer than the store's own and answers the deletes without removing rows. That
    // is why the list still has three scripts when it is read again.
    server().onPattern(kDelete);
    TfmScript* w = opened();
    w->show();
    w->tbDeleteMore->click();
    settle(w);
    ASSERT_EQ(w->lbSkripte->count(), 3);
    w->lbSkripte->item(0)->setSelected(true);
    w->lbSkripte->item(2)->setSelected(true);
    server().clearCalls();
    const int commitsBefore = server().commits();
    w->btDelete->click();
    // The question is already recorded when the click returns, and it names the number of scripts
    // chosen, 2 out of 3.
    EXPECT_EQ(prompts->questions.last(), "DELETE CHOOSEN SCRIPTS : 2 ?");
    settle(w);
    QStringList deleted;
    for (const Call& call : executedMatching(kDelete))
        deleted.append(call.binds.value("SKRIPTA").toString());
    // The name between the two chosen ones, V701, must not appear.
    EXPECT_EQ(deleted, (QStringList{"V702", "V700"}));
    EXPECT_EQ(server().commits(), commitsBefore + 2);
    EXPECT_EQ(w->lbSkripte->count(), 3) << "the list is read again";

    server().onPattern(kDelete).blocksUntilBreak().once();
    // The list has been read again since the first delete, so scripts are chosen anew, two of them
    // to show that the second is not sent after the break.
    w->lbSkripte->item(0)->setSelected(true);
    w->lbSkripte->item(1)->setSelected(true);
    server().clearCalls();
    w->btDelete->click();
    ASSERT_TRUE(server().waitForBlockedCall());
    EXPECT_FALSE(w->btDelete->isEnabled());
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_Escape);
    settle(w);
    EXPECT_EQ(executedMatching(kDelete).size(), 1) << "Break ends the deletes";
    EXPECT_EQ(server().commits(), 0) << "a broken delete is not committed";
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
}

// Covers runs that nobody attends: the window stores the file, runs it and reports by itself. Some
// tests call runUnattended, which returns the outcome; the others prepare the window with start()
// and wait for what it does.
class Unattended : public ScriptWindowTest {
protected:
    TfmScript* start(const QString& name)
    {
        // The name, the folder and p_auto are all set before show() and before control goes back
        // to the event loop, so the automatic run finds them in place. Nothing is clicked
        // afterwards.
        TfmScript* w = open();
        w->tbOpenFClick();
        w->edSkripta->setText(name);
        w->cbAllScripts->setEditText(name);
        main->currentScript = name;
        w->edDir->setText(scripts.path());
        w->p_auto = true;
        w->show();
        return w;
    }
};

TEST_F(Unattended, WithoutADisplayStoresRunsAndClosesItself)
{
    NoDisplay::setActive(true);
    writeScript("V703.sql", "create table a (x number)\n/\ndrop index work_i\n/\ndrop table work\n/\n");
    server().on("create table a (x number)");
    server().on("drop index work_i").fails(1418, "specified index does not exist");
    server().on("drop table work").fails(942, "table or view does not exist");
    const ScriptRunOutcome outcome = TfmScript::runUnattended(*main, "V703", scripts.path());

    EXPECT_EQ(fmScript, nullptr);
    // Both drops are marked E, but ORA-01418 for the missing index is tolerated. That gives three
    // rows run, one failure, and statement 3 as the first failure.
    EXPECT_EQ(store.states("V703"), "XEE");
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(main->pExecuteScriptNapaka);
    EXPECT_EQ(outcome.text, "rows run: 3, failed: 1, first failure: statement 3");
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_TRUE(prompts->messages.last().endsWith("drop table work")) << prompts->messages.join('|').toStdString();
}

TEST_F(Unattended, AScriptAlreadyStoredIsNotRunAgain)
{
    NoDisplay::setActive(true);
    store.add("V706", {"create table a (x number)"});
    // Set beforehand to show that an unattended run clears the flag of an earlier one. No file is
    // written for V706: the rows already in the store are enough to skip the run.
    main->pExecuteScriptNapaka = true;
    const ScriptRunOutcome outcome = TfmScript::runUnattended(*main, "V706", scripts.path());
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(main->pExecuteScriptNapaka);
    EXPECT_EQ(store.states("V706"), "N");
    EXPECT_TRUE(fixture.sent("create table a").isEmpty());
}

TEST_F(Unattended, AMissingFileFailsTheRunWithoutADialog)
{
    NoDisplay::setActive(true);
    start("V799");
    // Turns the event loop for up to 5 seconds until the window has closed and deleted itself,
    // which nobody does for it here.
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    EXPECT_TRUE(main->pExecuteScriptNapaka);
    EXPECT_TRUE(store.rows("V799").isEmpty());
}

TEST_F(Unattended, AScriptStoredInPartIsNotRun)
{
    writeScript("V704.sql", "create table a (x number)\n/\ncreate table b (x number)\n/\n");
    server().onPattern("^insert into mivo_util\\.mivo_exs").answers([](const Call& call) {
        Response response;
        // Only the insert of row 2 fails. The other inserts get an empty response, which counts as
        // success, so the script would be left with its first statement alone.
        if (call.binds.value("SCRIPT_COUNTER").toInt() == 2)
            response.error = oracle::OracleError::server(1653, "unable to extend table");
        return response;
    });
    TfmScript* w = start("V704");
    QTRY_VERIFY_WITH_TIMEOUT(w->p_napaka, 5000);
    EXPECT_TRUE(main->pExecuteScriptNapaka);
    // The first statement was stored without an error, and still it must not be sent: a script
    // with a gap is not started.
    EXPECT_TRUE(fixture.sent("create table a").isEmpty());
    EXPECT_TRUE(prompts->messages.first().startsWith("ERROR ON ADDING SCRIPT   Number:2"));
}

TEST_F(ScriptWindowTest, ResetAndDeleteBindTheNameAndOwner)
{
    // This server hosts several installations: the store is kept per owner.
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scripts.path()));
    // The current folder belongs to the whole process. The guard puts it back also when a failed
    // ASSERT leaves the test early, so later tests do not run in a temporary folder that has been
    // removed.
    const auto restore = qScopeGuard([&previousFolder] { QDir::setCurrent(previousFolder); });
    // The file is read from the current folder and marks TEST, the database of this session, as
    // TRUE. It is written before the window opens.
    writeScript("vecInstalacij", "PROD FALSE\nTEST TRUE\n");
    store.add("V705", {"drop table x"});
    server().onPattern("^update mivo_util\\.mivo_exs set script_stat='N'");
    server().onPattern("^delete mivo_util\\.mivo_exs where script_name");
    TfmScript* w = opened();
    // A name that would widen the condition if it were put into the SQL as text. It must come back
    // whole as the value of the bind, next to the owner.
    w->cbAllScripts->setEditText("V705' or 'a'='a");
    w->sbNeizvedenoClick();
    settle(w);
    const QList<Call> reset = executedMatching("set script_stat='N'");
    ASSERT_EQ(reset.size(), 1);
    EXPECT_EQ(reset.at(0).binds.value("SKRIPTA"), "V705' or 'a'='a");
    EXPECT_EQ(reset.at(0).binds.value("UPOR"), "SCOTT");

    w->cbAllScripts->setEditText("V705");
    w->cbShowType->setEditText("A - ALL");
    main->currentScript = "V705";
    w->spDeleteAllClick();
    settle(w);
    const QList<Call> deleted = executedMatching("delete mivo_util.mivo_exs where script_name");
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted.at(0).binds.value("SKRIPTA"), "V705");
    EXPECT_EQ(deleted.at(0).binds.value("UPOR"), "SCOTT");
}

} // namespace
