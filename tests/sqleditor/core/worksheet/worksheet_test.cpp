/*
 * Drives worksheet windows against a scripted server and checks three things: what the user sees,
 * which statements reach the server, and how transactions end. A test scripts the server's answers
 * before the statements that meet them, opens a window, starts a run and then reads the window's
 * widgets, the recorded calls and the recorded prompts. Runs, commits, logons and fetches go on in
 * the background, so the tests wait on conditions that keep the event loop turning instead of
 * reading results straight after a click. The fixtures share one server script and one main
 * session per test, and those that slow the server down steer its worker thread through atomics.
 * Tests that look for the deletion of a closed window deliver the deferred deletes themselves.
 */
#include "worksheet_testsupport.h"

#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/lastrecordfetch.h"
#include "sqleditor/core/worksheet/wsprocpage.h"
#include "sqleditor/core/worksheet/wstablepage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>

#include <atomic>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;

class WorksheetRoad : public WorksheetTest {};

TEST_F(WorksheetRoad, AQueryShowsItsRowsAndFetchesMoreOnScrolling)
{
    // The generator gets a row number counted from zero. Row 0 therefore gives EMPNO 1 and "E1",
    // and row 249, the last of 250, gives "E250"; the checks on the first and the last row below
    // rest on this shift.
    server().on("select empno, ename from emp").generates({{"EMPNO", FieldType::Integer}, {"ENAME"}}, 250,
                                                          [](qint64 row, oracle::RowStore& into) {
                                                              into.appendInteger(row + 1);
                                                              into.appendText(QString("E%1").arg(row + 1));
                                                          });
    open();
    runAndWait("select empno, ename from emp");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
    QAbstractItemModel* model = sheet->dbgSelect->model();
    // The run itself brings a first part of the rows: at least 100, but fewer than 250, so that
    // something is left for the scrolling below to fetch. If everything came at once, the
    // scrolling part of the test would prove nothing.
    EXPECT_GE(model->rowCount(), 100);
    EXPECT_LT(model->rowCount(), 250);
    EXPECT_EQ(model->index(0, 1).data().toString(), "E1");
    EXPECT_EQ(sheet->zadnjiEkran, "GRID");
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");

    // The grid is shown before its scroll bar is used, because a view works out its scroll range
    // when it is laid out. On a hidden grid the maximum could still be 0, and moving the bar there
    // would be no scrolling.
    sheet->show();
    QScrollBar* bar = sheet->dbgSelect->verticalScrollBar();
    // Each read buffer comes in the background: the user scrolls to the end again as the rows arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        bar->setValue(bar->maximum());
        return model->rowCount() == 250;
    }, 10000));
    EXPECT_EQ(model->rowCount(), 250);
    EXPECT_EQ(model->index(249, 1).data().toString(), "E250");
    // One execution for all 250 rows shows that scrolling goes on reading the open query and does
    // not send it a second time.
    EXPECT_EQ(executedMatching("select empno, ename from emp").size(), 1);
}

TEST_F(WorksheetRoad, TheColumnsFitTheWidestValueOfTheFirstRows)
{
    server().on("select job, sal, hiredate from emp")
        .returns({{"JOB"}, {"SAL", FieldType::Float}, {"HIREDATE", FieldType::Date}},
                 {{"CLERK", 800.0, QDateTime(QDate(1980, 12, 17), QTime())},
                  {"PRESIDENT OF THE BOARD", 1234567.5, QDateTime(QDate(1981, 2, 20), QTime())}});
    open();
    runAndWait("select job, sal, hiredate from emp");
    // The widths are measured with the grid's own font; another font would make the comparison
    // with columnWidth meaningless.
    const QFontMetrics metrics(sheet->dbgSelect->font());
    const QAbstractItemModel* model = sheet->dbgSelect->model();
    for (int column = 0; column < 3; ++column) {
        // Row 1 has the longer text in the first two columns: "PRESIDENT OF THE BOARD" against
        // "CLERK", and 1234567.5 against 800. The text is taken from the model, so it is measured
        // as it is displayed, number and date format included.
        const QString widest = model->index(1, column).data().toString();
        EXPECT_GE(sheet->dbgSelect->columnWidth(column), metrics.horizontalAdvance(widest)) << widest.toStdString();
    }
}

TEST_F(WorksheetRoad, AnUpdateShowsDoneAndTheRowsProcessedWithoutACompileErrorLookup)
{
    server().on("update emp set sal=sal+1;").rowsProcessed(3);
    open();
    runAndWait("update emp set sal=sal+1;");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespSQL);
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Done", "3 rows processed"}));
    // An update creates no unit that could have compile errors, so the run leaves the lookup out.
    // The block in the next test does cause one.
    EXPECT_TRUE(executedMatching("sys.error$").isEmpty());
    // The editor's text goes out with a line feed added at its end and its semicolon kept. The
    // rule above was given without that line feed and still matches.
    EXPECT_EQ(executedMatching("update emp").first().sql, "update emp set sal=sal+1;\n");
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    // The change is on the server but not committed, which openWork() reports as Sent. Edits that
    // still sit in the grid are a different kind of open work; the rowid test below covers them.
    EXPECT_EQ(sheet->openWork(), OpenWork::Sent);

    sheet->btCommit->click();
    // Commit is carried out in the background. The button and the number of commits mean something
    // only after commitWait has been answered.
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    EXPECT_FALSE(sheet->btCommit->isEnabled());
    EXPECT_EQ(server().commits(), 1);
}

TEST_F(WorksheetRoad, ABlockShowsTheServerOutputAfterDone)
{
    server().on("begin dbms_output.put_line('hello'); end;").serverOutput({"hello", "world"});
    open();
    runAndWait("begin dbms_output.put_line('hello'); end;");
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Done", "hello", "world"}));
    const auto lookups = executedMatching("sys.error$");
    ASSERT_EQ(lookups.size(), 1);
    // TRENCAS carries the server time that the run read before it sent the block, not the clock of
    // the machine running the test. That is why it can be compared with a constant from the server
    // script.
    EXPECT_EQ(lookups.first().binds.value("TRENCAS").toDateTime(), QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
}

TEST_F(WorksheetRoad, CompileErrorsOfTheFirstChangedObjectReplaceTheOutput)
{
    server().onPattern("create or replace procedure p").compilesWithErrors();
    // The lookup answers with rows of two objects. Only those of P, the object of the first row,
    // are listed, and each takes two lines: "3/5" and its message, then "4/1" and its message. The
    // row of Q is dropped.
    server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e")
        .returns(compileErrorColumns(), {{"P", 3, 5, "PLS-00201: identifier 'X' must be declared"},
                                         {"P", 4, 1, "PL/SQL: Statement ignored"},
                                         {"Q", 1, 1, "other object"}});
    open();
    runAndWait("create or replace procedure p is begin x; end;");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    EXPECT_EQ(lines(sheet->meRespError), QStringList({"3/5", "PLS-00201: identifier 'X' must be declared", "4/1",
                                                      "PL/SQL: Statement ignored"}));
    // When errors are listed, the output memo says "Statement processed" instead of "Done". The
    // errors stand in their own memo, so no error box comes up as well.
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Statement processed"}));
    EXPECT_TRUE(prompts->errors.isEmpty());
}

// Each kind of unit as the server answers it: with errors a success with the warning ORA-24344, whose errors
// are listed; without errors a plain success and "Done". A warning whose errors the lookup does not find
// (another schema's unit) still shows under "Done".
TEST_F(WorksheetRoad, EachKindOfUnitListsItsErrorsOrIsDone)
{
    // One unit and what is expected of it. With warns set the server answers the create with the
    // compile warning, and errors holds the rows that the lookup returns afterwards. An empty
    // errorLines means that the output tab has to be in front, otherwise the error tab.
    struct Case {
        QString sql;
        bool warns;
        QList<oracle::scripted::Row> errors;
        QStringList output;
        QStringList errorLines;
    };
    const oracle::scripted::Row error{"X", 2, 3, "PLS-00201: identifier 'NOPE' must be declared"};
    const QStringList listed{"2/3", "PLS-00201: identifier 'NOPE' must be declared"};
    const Case cases[] = {
        {"create or replace procedure x is begin nope; end;", true, {error}, {"Statement processed"}, listed},
        {"create or replace procedure x is begin null; end;", false, {}, {"Done"}, {}},
        {"create or replace package x is procedure q(a nope); end;", true, {error}, {"Statement processed"}, listed},
        {"create or replace package body x is procedure q is begin nope; end; end;", true, {error}, {"Statement processed"}, listed},
        {"create or replace view x as select nope from dual", true, {error}, {"Statement processed"}, listed},
        {"create or replace trigger x before insert on emp begin nope; end;", true, {error}, {"Statement processed"}, listed},
        {"create or replace type x as object (a nope)", true, {error}, {"Statement processed"}, listed},
        {"create or replace type x as object (a number)", false, {}, {"Done"}, {}},
        {"create or replace procedure vesk.x is begin nope; end;", true, {}, {"Done", "ORA-24344: success with compilation error"}, {}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Both rules of a case serve a single call. The lookup has the same text in all cases, so
        // an answer that stayed in force could carry the errors of one unit over to the next.
        oracle::scripted::Rule& create = server().on(c.sql).once();
        if (c.warns)
            create.compilesWithErrors();
        server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e").once().returns(compileErrorColumns(), c.errors);
        runAndWait(c.sql);
        EXPECT_EQ(lines(sheet->meRespSQL), c.output);
        if (!c.errorLines.isEmpty()) {
            EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
            EXPECT_EQ(lines(sheet->meRespError), c.errorLines);
        } else {
            EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespSQL);
        }
    }
    // Checked once after all cases: neither the listed errors nor the warning without listed
    // errors raises a box.
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(WorksheetRoad, AnErrorIsMarkedUnderTheFailingTokenOfTheEditorLine)
{
    // The comment line and the blank line are not sent; the server counts from the first line sent.
    server().onPattern("^select abc").fails(904, "\"ABC\": invalid identifier", 7);
    open();
    runAndWait("-- salaries\r\n\r\nselect abc\r\n  from emp");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    // The memo repeats the editor's text in full, with the two lines that were not sent. The
    // server's position refers to its first line, "select abc", which is the third line of the
    // editor, so the mark has to move down by two lines to stand under the right text.
    EXPECT_EQ(lines(sheet->meRespError), QStringList({"-- salaries", "", "select abc", "       ***", "  from emp", "",
                                                      "", "ORA-00904: \"ABC\": invalid identifier"}));
    EXPECT_TRUE(sheet->lError);
    // What goes out starts at the first line of real text, has line feeds in place of the editor's
    // carriage return and line feed pairs, and ends with one line feed.
    EXPECT_EQ(executedMatching("select abc").first().sql, "select abc\n  from emp\n");
}

TEST_F(WorksheetRoad, DescribeRunsTheColumnQueryWithBoundNames)
{
    // The two rules tell the two forms of the command apart: without an owner the query reads the
    // user's own tables, with "hr." in front it binds :owner. The different column names, EMPNO
    // and ENAME, show which rule answered.
    server().onPattern("from all_tab_columns where owner=user and table_name=:tabela")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"EMPNO", "NUMBER"}});
    server().onPattern("from all_tab_columns where owner=:owner and table_name=:tabela")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}}, {{"ENAME", "VARCHAR2"}});
    open();
    runAndWait("desc emp");
    EXPECT_EQ(sheet->dbgSelect->model()->index(0, 0).data().toString(), "EMPNO");
    runAndWait("DESC hr.emp");
    EXPECT_EQ(sheet->dbgSelect->model()->index(0, 0).data().toString(), "ENAME");
    const auto calls = executedMatching("from all_tab_columns");
    ASSERT_EQ(calls.size(), 2);
    // The names are typed in small letters but bound in capitals, "emp" as EMP and "hr" as HR,
    // because the dictionary keeps unquoted names in capitals. Bound as typed they would find no
    // rows.
    EXPECT_EQ(calls.at(0).binds.value("TABELA"), "EMP");
    EXPECT_EQ(calls.at(1).binds.value("OWNER"), "HR");
    EXPECT_TRUE(calls.at(1).sql.endsWith("order by column_id"));
}

TEST_F(WorksheetRoad, OnlyCommentsStartNothing)
{
    open();
    // The opening has sent statements of its own. Without clearing them here the loop at the end
    // would check those too and not just what the run caused.
    server().clearCalls();
    run("-- nothing here\r\n\r\n   \r\n-- nor here");
    EXPECT_FALSE(sheet->running());
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    // Switching on the server output is the one statement tolerated here. Anything else would mean
    // that a text made of comments and blank lines had been treated as a statement.
    for (const QString& sql : server().statements())
        EXPECT_TRUE(sql.contains("dbms_output.enable", Qt::CaseInsensitive)) << sql.toStdString();
}

TEST_F(WorksheetRoad, TheButtonBreaksARunningStatementAndTheWindowIsUsableAtOnce)
{
    server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    run("begin dbms_lock.sleep(600); end;");
    // The run has started but nothing has been waited for yet: the button, its hint and the wait
    // cursor have to show the run at once, not first when the server answers.
    ASSERT_TRUE(sheet->running());
    EXPECT_TRUE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Break");
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    // Waits until the block has reached the server. Before that the count would be 0, and the
    // second F9 and the break would meet the steps before the statement instead of the statement
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));

    // F9 during the run starts nothing.
    QTest::keyClick(sheet->meWork, Qt::Key_F9);
    // A second run would not show at once, since it would be sent from the background. The events
    // get 50 ms before the count is taken again.
    QTest::qWait(50);
    EXPECT_EQ(executedMatching("dbms_lock.sleep").size(), 1);

    breakRun();
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_GE(server().breaks(), 1);
    EXPECT_TRUE(sheet->meRespError->toPlainText().contains("ORA-01013"));
    // An override cursor applies to the whole application and is kept on a stack, so each one set
    // needs its restore. One left over after the break would leave every window with the wait
    // cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // After a break the same session has to serve the next run; a query that returns its row shows
    // that it was left usable.
    runAndWait("select 1 x from dual");
    EXPECT_EQ(sheet->dbgSelect->model()->index(0, 0).data().toInt(), 1);
}

TEST_F(WorksheetRoad, ASecondPressOfBreakNeverRunsTheStatementAgain)
{
    server().on("delete from audit_log").blocksUntilBreak().once();
    open();
    run("delete from audit_log");
    // The break is pressed only once the delete is on the server. This makes the numbers at the
    // end exact: one delete and one break.
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("delete from audit_log").size() == 1; }));
    sheet->spExe->click(); // Break
    ASSERT_TRUE(waitIdle());
    // The button stands for Execute again by now, so a late second press could send the delete
    // once more. It has to be swallowed: the window stays idle, no second delete goes out and the
    // server gets no second break.
    sheet->spExe->click(); // the same Break pressed twice, after the broken run has ended
    EXPECT_FALSE(sheet->running());
    EXPECT_FALSE(sheet->spExe->isChecked());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(executedMatching("delete from audit_log").size(), 1);
    EXPECT_EQ(server().breaks(), 1);
}

TEST_F(WorksheetRoad, ClosingDuringARunBreaksItAndDropsTheResult)
{
    server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
    open();
    run("begin dbms_lock.sleep(600); end;");
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));
    sheet->close();
    // A window deleted with deleteLater goes away only when its DeferredDelete event is delivered,
    // and processEvents alone does not do that here. Sending these events makes the guarded
    // pointer null, and that is what the test looks at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_GE(server().breaks(), 1);
}

TEST_F(WorksheetRoad, AFailingServerTimeFailsTheRunBeforeTheStatementIsSent)
{
    // The server time is read before the statement because the lookup of compile errors needs it
    // later. If that read fails, the run has to end there and take back what it had set up: the
    // pressed button, its hint, the wait cursor and tiCas.
    server().on("select  sysdate cas from dual").fails(1031, "insufficient privileges");
    open();
    run("begin null; end;");
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(sheet->tiCas->isActive());
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    EXPECT_TRUE(sheet->meRespError->toPlainText().contains("ORA-01031"));
    // The block was not sent after the failed read. The error stands in the error memo, and no box
    // comes on top of it.
    EXPECT_TRUE(executedMatching("begin null").isEmpty());
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(WorksheetRoad, TheRingKeepsEachRunOnceAndRecallsWithCtrlP)
{
    // One rule answers both "select 1" and "select 2". The value it returns does not matter here,
    // since the test looks at the recalled texts.
    server().onPattern("^select \\d x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    EXPECT_FALSE(sheet->spBack->isEnabled()); // no stored history
    runAndWait("select 1 x from dual");
    EXPECT_TRUE(sheet->spBack->isEnabled());
    runAndWait("select 1 x from dual");
    runAndWait("select 2 x from dual");
    // Three runs leave two entries: the repeated "select 1" is not stored a second time, so
    // newest() stands at 2 and not at 3.
    EXPECT_EQ(sheet->ring.newest(), 2);
    // The editor still shows the newest entry, "select 2", so Ctrl+P has to step to the one before
    // it. Ctrl+N then goes forward again to where the ring stood.
    QTest::keyClick(sheet->meWork, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 1 x from dual");
    QTest::keyClick(sheet->meWork, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 2 x from dual");
}

TEST_F(WorksheetRoad, ARowidQueryEditsRowsUntilCommitOrRollback)
{
    // Selecting the rowid is what makes the result editable: it tells for each row which one an
    // update has to hit. The edits are then kept in the window as cached updates.
    server().on("select e.rowid, e.ename from emp e")
        .returns({{"ROWID", FieldType::RowId}, {"ENAME"}}, {{"AAA1", "KING"}, {"AAA2", "FORD"}});
    server().onPattern("^update emp set").rowsProcessed(1);
    open();
    runAndWait("select e.rowid, e.ename from emp e");
    EXPECT_TRUE(sheet->quDynWork->cachedUpdates());
    QAbstractItemModel* model = sheet->dbgSelect->model();
    ASSERT_TRUE(model->setData(model->index(0, 1), "QUEEN"));
    // post() ends the edit of the row but sends nothing. Commit becomes available although the
    // server has not seen an update yet, so the button has to follow the cached edits as well as
    // the open transaction.
    sheet->quDynWork->post();
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    EXPECT_TRUE(executedMatching("update emp set").isEmpty());

    sheet->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    const auto updates = executedMatching("update emp set");
    ASSERT_EQ(updates.size(), 1);
    // The update finds its row by the rowid of the edited line, "AAA1" for KING, and not by the
    // old value of the name.
    EXPECT_EQ(updates.first().binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(server().commits(), 1);

    // The grid stays open and editable after the commit, so the second edit needs no new query.
    ASSERT_TRUE(model->setData(model->index(1, 1), "JACK"));
    sheet->quDynWork->post();
    // Another run would close the grid and drop the edit: refused until Commit or Rollback.
    run("select 1 x from dual");
    EXPECT_FALSE(sheet->running());
    EXPECT_EQ(prompts->messages, QStringList({"FIRST CLOSE CURRENT TRANSACTION!"}));
    EXPECT_TRUE(executedMatching("select 1 x from dual").isEmpty());
    EXPECT_TRUE(sheet->quDynWork->updatesPending());
    EXPECT_EQ(model->index(1, 1).data().toString(), "JACK");
    sheet->btRollback->click();
    EXPECT_EQ(model->index(1, 1).data().toString(), "FORD");
    // The edit to JACK was not sent, so Rollback only has to put FORD back into the grid. The one
    // update counted is that of QUEEN, which was committed before.
    EXPECT_EQ(executedMatching("update emp set").size(), 1);
}

TEST_F(WorksheetRoad, AfterABreakTheButtonStartsNothingUntilTheWorkerHasCompleted)
{
    // The statement keeps its server call until the test lets it go; a break does not reach it.
    std::atomic<bool> release = false;
    // This runs in the worker's thread while the test goes on, hence the atomic flag. It looks at
    // nothing but release, so it plays a statement that a break cannot stop; the worker stays in
    // the call until the test sets the flag.
    server().on("begin slow; end;").answers([&release](const Call&) {
        while (!release)
            QThread::msleep(2);
        return Response{};
    });
    open();
    run("begin slow; end;");
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("begin slow").size() == 1; }));

    sheet->spExe->click(); // the break
    // Button and run come apart here. The button is released as soon as the break is asked for,
    // but running() stays true as long as the worker is still in its server call.
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    EXPECT_TRUE(sheet->running());
    // What uses the session or the result follows the run, not the released button.
    const QList<QWidget*> waiting = {sheet->tabProcFunc, sheet->tabTabela, sheet->spConvertToAscii,
                                     sheet->spSaveHist, sheet->spUpdateHist, sheet->spDeleteHist};
    for (QWidget* widget : waiting)
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();

    sheet->spExe->click(); // pressed again while the worker still waits: one more break, no run
    QTest::keyClick(sheet->meWork, Qt::Key_F9);
    QTest::qWait(30);
    EXPECT_EQ(executedMatching("begin slow").size(), 1);
    EXPECT_FALSE(sheet->spExe->isChecked());

    release = true;
    ASSERT_TRUE(waitIdle());
    // The break did not reach the statement, which ended normally. The outcome is shown as it was,
    // "Done", and not as a broken run.
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Done"}));
    EXPECT_EQ(executedMatching("begin slow").size(), 1);
    for (QWidget* widget : waiting)
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
}

TEST_F(WorksheetRoad, ANoticeShownByTheCompletionDoesNotLoseTheOutcome)
{
    // The box runs an event loop in which the finished thread is freed.
    struct LoopingPrompts : RecordingPrompts {
        void information(QWidget* parent, const QString& text) override
        {
            // The text is recorded first and then the pending deletions and events are handled, as
            // they would be while a real box is open. Whatever the completion still needs from the
            // finished thread has to be in its own hands before it shows the notice.
            RecordingPrompts::information(parent, text);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    auto looping = std::make_unique<LoopingPrompts>();
    // The main window takes over the prompts object, so a plain pointer is kept to read its
    // messages. In this test they are found in notices and not in the fixture's prompts.
    LoopingPrompts* notices = looping.get();
    main->setPrompts(std::move(looping));
    server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e").fails(1031, "insufficient privileges");
    server().on("insert into t values (1)").rowsProcessed(3);
    open();
    runAndWait("insert into t values (1)");
    EXPECT_TRUE(notices->messages.contains("SELECT ANY DICTIONARY privileg is missing"));
    EXPECT_EQ(lines(sheet->meRespSQL).mid(0, 2), (QStringList{"Done", "3 rows processed"}));
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    EXPECT_TRUE(sheet->tabProcFunc->isEnabled());
    // The insert is still uncommitted, so closing asks about it. The answer is prepared before
    // close(), because close() does not come back until the question has been answered.
    answerNextBox("&No");
    sheet->close();
}

TEST_F(WorksheetRoad, TheKeysWorkAnywhereInTheWindow)
{
    server().onPattern("^select \\d x from dual").returns({{"X", FieldType::Integer}}, {{3}});
    open();
    sheet->meWork->setText("select 3 x from dual");
    sheet->show();
    sheet->activateWindow();
    // Focus and window-wide keys depend on the window being the active one, so the test waits for
    // that before it sends keys to the memo and the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->pcResp->setCurrentWidget(sheet->TabRespSQL);
    sheet->meRespSQL->setFocus();
    // Ctrl+Return is pressed in the output memo, where it could just as well insert a line. It has
    // to start the text of the editor instead, and the memo has to stay empty.
    QTest::keyClick(sheet->meRespSQL, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(executedMatching("select 3 x from dual").size(), 1);
    EXPECT_TRUE(sheet->meRespSQL->toPlainText().isEmpty()); // the key did not reach the memo

    sheet->meWork->setText("select 4 x from dual");
    sheet->dbgSelect->setFocus();
    QTest::keyClick(sheet->dbgSelect, Qt::Key_F9);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(executedMatching("select 4 x from dual").size(), 1);
    sheet->meRespSQL->setFocus();
    QTest::keyClick(sheet->meRespSQL, Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P works from the memo too. "select 4" was run last and is still in the editor, so the
    // entry before it, "select 3", comes back.
    EXPECT_EQ(sheet->meWork->text(), "select 3 x from dual");
}

TEST_F(WorksheetRoad, APopupMacroIsInsertedAtTheCaret)
{
    // The list is flat: a heading followed by its text. Of the two headings only "/Emp columns"
    // becomes an entry of the popup menu, named without its slash, and the lines after it are the
    // text it inserts; "#1" does not appear there.
    main->currMacros = {"#1", "select * from dual", "/Emp columns", "select a.:?", "from :?"};
    QApplication::clipboard()->setText("emp");
    open();
    ASSERT_EQ(sheet->pmWorkMacros->actions().size(), 1);
    EXPECT_EQ(sheet->pmWorkMacros->actions().first()->text(), "Emp columns");
    sheet->meWork->setText("-- x");
    // Column 4 is the end of "-- x". The macro does not continue that line but starts on a new
    // one, and its own last line is closed as well.
    sheet->meWork->setCursorPosition(0, 4);
    sheet->pmWorkMacros->actions().first()->trigger();
    // Each ":?" is replaced by the clipboard's "emp": it comes out as "Emp" after "a." and stays
    // "emp" after "from ".
    EXPECT_EQ(sheet->meWork->text(), "-- x\r\nselect a.Emp\r\nfrom emp\r\n");
    int line = 0;
    int index = 0;
    sheet->meWork->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(index, 0);
}

TEST_F(WorksheetRoad, SlovenianTexts)
{
    // The language is set before the window opens, since the title and the button's hint are
    // already checked in it right after the opening.
    main->currLanguage = "SLO";
    server().on("update t set a=1").rowsProcessed(1);
    open();
    EXPECT_TRUE(sheet->windowTitle().startsWith("SQL Poizvedbe  (SCOTT@TEST)"));
    EXPECT_EQ(sheet->spExe->toolTip(), "izvedi");
    runAndWait("update t set a=1");
    EXPECT_EQ(lines(sheet->meRespSQL).first(), "Narejeno.");
    sheet->btRollback->click(); // nothing left to ask about on close
}

// ---- the own session ----

class WorksheetSession : public WorksheetTest {
protected:
    // Logs the worksheet on through its logon dialog as a user would; an empty user cancels the dialog.
    void ownLogon(const QString& user, const QString& database)
    {
        // The answer is registered before the menu entry is triggered, because the logon dialog is
        // modal: the trigger does not return while it is open, and the callback is the way in.
        onNextModal([user, database](QWidget* dialog) {
            if (user.isEmpty()) {
                dialog->findChild<QPushButton*>("btExit")->click();
                return;
            }
            dialog->findChild<QLineEdit*>("edUser")->setText(user);
            dialog->findChild<QLineEdit*>("edPassword")->setText("SECRET");
            // The name is typed into the box rather than picked, so it need not be in the list of
            // known databases.
            dialog->findChild<QComboBox*>("cbDatabases")->setEditText(database);
            dialog->findChild<QPushButton*>("btConnect")->click();
        });
        sheet->mmConnect->trigger();
        // The logon is finished in the background. The window's session, title and history can be
        // judged after wait has been answered, and a cancelled dialog has to count as answered
        // too.
        EXPECT_TRUE(fixtures::answered(*sheet->wait));
    }
    QList<int> connectionsOf(const QString& part) const
    {
        // Gives the connection number of each matching call in the order of the calls. The main
        // session is 1 and the first own session 2 in these tests, so comparing with a list of
        // just {2} checks both where a statement ran and that it ran once.
        QList<int> found;
        for (const Call& call : executedMatching(part))
            found.append(call.connection);
        return found;
    }
};

TEST_F(WorksheetSession, AnOwnLogonMovesEveryStatementHistoryAndStatisticsToTheOwnSession)
{
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    // The history of HR has to be known to the server before the logon, which loads it. Its text
    // differs from anything run in this test, so finding it in the editor proves whose history was
    // loaded.
    histories["HR"] = historyOf("HR", "1", {{1, "select * from hr_table"}});
    open();
    ownLogon("HR", "OTHER");
    ASSERT_TRUE(sheet->tmpDataBase->connected());
    // The window now works on its own session, while the main one stays connected for the rest of
    // the program. Statements run in worker threads, which is why the own session has to be opened
    // for use from several threads.
    EXPECT_EQ(sheet->currDataBase, sheet->tmpDataBase);
    EXPECT_EQ(sheet->tmpDataBase->objectName(), "ORA_TMP1");
    EXPECT_TRUE(sheet->tmpDataBase->threadSafe());
    EXPECT_EQ(sheet->windowTitle(), "WorkSheet  (HR@OTHER)");
    EXPECT_TRUE(main->osOracle->connected());

    // The history of the own user is loaded from the own session into the ring.
    const auto loads = executedMatching("from mivo_util.mivo_hist where hist_user=:lastnik");
    // The first load belongs to the opening on the main session, the second to the logon. The last
    // one is looked at, and it has to go to connection 2 with the name of the new user.
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads.last().connection, 2);
    EXPECT_EQ(loads.last().binds.value("LASTNIK"), "HR");
    EXPECT_EQ(sheet->edOwner->text(), "HR");
    sheet->spBack->click();
    EXPECT_EQ(sheet->meWork->text(), "select * from hr_table");

    // The session number is read again, on the own session, and the statistics ask for it.
    EXPECT_EQ(sheet->ORACLESid, 42);
    server().clearCalls();
    runAndWait("select 1 x from dual");
    EXPECT_EQ(connectionsOf("select 1 x from dual"), QList<int>({2}));
    const auto statistics = executedMatching("v$sess_io");
    // One read before the statement and one after it; the values shown are the difference of the
    // two.
    ASSERT_EQ(statistics.size(), 2);
    for (const Call& call : statistics) {
        EXPECT_EQ(call.connection, 2);
        EXPECT_EQ(call.binds.value("SID"), 42);
    }

    // Disconnect ends the own session and does not fall back to the main one: the main session
    // stays connected, but the window is disabled and its title names no session until the user
    // connects again.
    sheet->mmDisconnect->trigger();
    EXPECT_FALSE(sheet->tmpDataBase->connected());
    EXPECT_TRUE(main->osOracle->connected());
    EXPECT_FALSE(sheet->paLeft->isEnabled());
    EXPECT_EQ(sheet->windowTitle(), "WorkSheet");
}

TEST_F(WorksheetSession, ACancelledLogonLeavesTheWindowOnTheMainSession)
{
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    ownLogon(QString(), QString());
    EXPECT_TRUE(main->osOracle->connected());
    EXPECT_EQ(sheet->currDataBase, main->osOracle);
    EXPECT_TRUE(sheet->paLeft->isEnabled());
    EXPECT_EQ(sheet->windowTitle(), "WorkSheet  (SCOTT@TEST)");
    runAndWait("select 1 x from dual");
    EXPECT_EQ(connectionsOf("select 1 x from dual"), QList<int>({1}));

    // With an own session, cancelling a new logon keeps it as it was.
    ownLogon("HR", "OTHER");
    ASSERT_EQ(sheet->currDataBase, sheet->tmpDataBase);
    // The number of loads is noted before the cancelled logon. The same number afterwards shows
    // that cancelling does not read the history again, just as it leaves session and title alone.
    const qsizetype loads = executedMatching("from mivo_util.mivo_hist where hist_user=:lastnik").size();
    ownLogon(QString(), QString());
    EXPECT_TRUE(sheet->tmpDataBase->connected());
    EXPECT_EQ(sheet->currDataBase, sheet->tmpDataBase);
    EXPECT_TRUE(sheet->paLeft->isEnabled());
    EXPECT_EQ(sheet->windowTitle(), "WorkSheet  (HR@OTHER)");
    EXPECT_EQ(executedMatching("from mivo_util.mivo_hist where hist_user=:lastnik").size(), loads);
    EXPECT_TRUE(main->osOracle->connected());
}

TEST_F(WorksheetSession, DisconnectWithoutAnOwnSessionKeepsTheMainSessionAndStopsTheKeys)
{
    open();
    // There is no own session to end here. The main session belongs to the whole program and has
    // to stay, yet this window stops working with it: a run sends nothing at all, not even the
    // statement that switches on the server output.
    sheet->mmDisconnect->trigger();
    EXPECT_TRUE(main->osOracle->connected());
    EXPECT_FALSE(sheet->paLeft->isEnabled());
    server().clearCalls();
    run("select 1 x from dual");
    EXPECT_FALSE(sheet->running());
    EXPECT_TRUE(server().statements().isEmpty());
}

TEST_F(WorksheetRoad, CommitOnALockedRowWaitsInTheBackgroundAndBreakCommitsNothing)
{
    server().on("select e.rowid, e.ename from emp e")
        .returns({{"ROWID", FieldType::RowId}, {"ENAME"}}, {{"AAA1", "KING"}, {"AAA2", "FORD"}});
    // The update hangs in the server as it would on a row locked by another session, until it is
    // broken.
    server().onPattern("^update emp set").blocksUntilBreak();
    open();
    runAndWait("select e.rowid, e.ename from emp e");
    QAbstractItemModel* model = sheet->dbgSelect->model();
    ASSERT_TRUE(model->setData(model->index(0, 1), "QUEEN"));
    sheet->quDynWork->post();
    ASSERT_TRUE(sheet->btCommit->isEnabled());
    // Clearing the calls here lets the comparison further down list exactly what this one press of
    // Commit sends.
    server().clearCalls();

    sheet->btCommit->click();
    // Waits until the update really hangs, then lets the window handle its events. After that the
    // waiting strip has to be visible and both transaction buttons locked.
    ASSERT_TRUE(server().waitForBlockedCall());
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->commitWait->running());
    EXPECT_TRUE(sheet->commitWait->strip()->isVisible());
    EXPECT_EQ(sheet->commitWait->label()->text(), "Committing ... 0 s (Esc breaks)");
    EXPECT_FALSE(sheet->btCommit->isEnabled());
    EXPECT_FALSE(sheet->btRollback->isEnabled());
    EXPECT_FALSE(model->flags(model->index(1, 1)).testFlag(Qt::ItemIsEditable)) << "no edit while the rows go in";

    sheet->commitWait->breakButton()->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    // The cached rows go in behind a savepoint. A break goes back to it, so that rows sent before
    // the locked one are undone too, while earlier work of the transaction would be kept. The grid
    // still holds the edit, so Commit can be pressed again.
    EXPECT_EQ(server().statements(), QStringList({"savepoint mivo_apply_updates",
                                                  "update emp set ENAME = :V2 where rowid = :ROWID_",
                                                  "rollback to savepoint mivo_apply_updates"}));
    EXPECT_EQ(server().commits(), 0);
    EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error";
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    EXPECT_TRUE(sheet->btRollback->isEnabled());
    EXPECT_TRUE(sheet->quDynWork->updatesPending());
    EXPECT_EQ(model->index(0, 1).data().toString(), "QUEEN");

    // A refused row is shown and keeps the work; once the lock has gone Commit sends and commits it.
    server().onPattern("^update emp set").fails(54, "resource busy and acquire with NOWAIT specified");
    sheet->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    // A refusal is shown in a box, unlike the break before it. In both cases the edit stays
    // pending and nothing is committed.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().startsWith("ORA-00054"));
    EXPECT_TRUE(sheet->quDynWork->updatesPending());
    EXPECT_EQ(server().commits(), 0);

    server().onPattern("^update emp set").rowsProcessed(1);
    sheet->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(sheet->quDynWork->updatesPending());
    EXPECT_FALSE(sheet->btCommit->isEnabled());
}

TEST_F(WorksheetSession, ClosingWithAnOpenTransactionAsksAndNoRollsBack)
{
    server().on("update t set a=1").rowsProcessed(1);
    open();
    runAndWait("update t set a=1");
    ASSERT_TRUE(sheet->btCommit->isEnabled());
    // The answer is named by the text of the button with its shortcut mark. It has to be in place
    // before close(), which waits for it.
    answerNextBox("&No");
    sheet->close();
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_EQ(server().commits(), 0);
    // The window was only a guest on the main session, so closing it ends the transaction but not
    // the connection.
    EXPECT_TRUE(main->osOracle->connected());
}

TEST_F(WorksheetSession, ClosingWithAnOpenTransactionCancelledKeepsTheWindowAndTheWork)
{
    server().on("update t set a=1").rowsProcessed(1);
    open();
    runAndWait("update t set a=1");
    answerNextBox("&Cancel");
    // close() returns false when the question is cancelled. The window, its Commit button and the
    // transaction on the server have to be as before, which the second attempt with "&Yes" then
    // uses.
    EXPECT_FALSE(sheet->close());
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    EXPECT_EQ(server().rollbacks() + server().commits(), 0);
    EXPECT_TRUE(server().inTransaction());
    answerNextBox("&Yes");
    EXPECT_TRUE(sheet->close());
    EXPECT_EQ(server().commits(), 1);
}

TEST_F(WorksheetSession, ClosingTheProgramGivesEachWorksheetWithUncommittedWorkItsQuestion)
{
    server().on("update t set a=1").rowsProcessed(1);
    // Opening a second window makes the fixture's own pointer follow the newer one, so both are
    // kept here. The run after the logon goes to the first window, the run after the second open
    // to the shared one. The guarded pointers later tell which windows have gone.
    QPointer<TfmWorkSheet> own = open();
    ownLogon("HR", "OTHER");
    runAndWait("update t set a=1");
    QPointer<TfmWorkSheet> shared = open();
    runAndWait("update t set a=1");
    ASSERT_TRUE(own->btCommit->isEnabled());
    ASSERT_TRUE(shared->btCommit->isEnabled());

    // Cancel at the first question keeps the program, both windows and both transactions.
    answerBoxes({"&Cancel"});
    // One answer is prepared for two windows with open work. A Cancel at the first question stops
    // the closing there, so the second window is not asked at all.
    EXPECT_FALSE(main->close());
    ASSERT_FALSE(own.isNull());
    ASSERT_FALSE(shared.isNull());
    EXPECT_TRUE(own->isVisible());
    EXPECT_TRUE(shared->isVisible());
    EXPECT_EQ(server().commits() + server().rollbacks(), 0);
    // The shared window works on connection 1 and the window with its own logon on connection 2.
    // Neither transaction may have ended.
    EXPECT_TRUE(server().inTransaction(1));
    EXPECT_TRUE(server().inTransaction(2));

    // Each window answers for its own work, in the order of the windows' names, then all of them close.
    answerBoxes({"&Yes", "&No"});
    EXPECT_TRUE(main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());
    EXPECT_TRUE(shared.isNull());
    // The calls that end a transaction are collected with their connection, in order. This tells
    // whose work was committed and whose was rolled back, which the bare totals of commits and
    // rollbacks could not.
    QList<std::pair<Call::Kind, int>> ends;
    for (const Call& call : server().calls()) {
        if (call.kind == Call::Kind::Commit || call.kind == Call::Kind::Rollback)
            ends.append({call.kind, call.connection});
    }
    // "&Yes" came first and committed connection 2; "&No" came second and rolled back connection
    // 1. Had the answers been mixed up between the windows, the totals would still be one each.
    EXPECT_EQ(ends, (QList<std::pair<Call::Kind, int>>{{Call::Kind::Commit, 2}, {Call::Kind::Rollback, 1}}));
}

TEST_F(WorksheetSession, ReconnectingOrDisconnectingTheMainSessionAsksTheWorksheetsOnItFirst)
{
    server().on("update t set a=1").rowsProcessed(1);
    open();
    runAndWait("update t set a=1");

    // The worksheet has open work on the main session, so the main window has to ask about it
    // before it lets the session go. Cancel keeps the connection and the transaction.
    answerBoxes({"&Cancel"});
    main->mmDisconnect->trigger();
    EXPECT_TRUE(main->osOracle->connected());
    EXPECT_TRUE(server().inTransaction(1));
    EXPECT_EQ(server().commits() + server().rollbacks(), 0);

    // Connecting anew would end the current session as well, so the same question comes first. No
    // answer for a logon dialog is prepared, because the Cancel stops everything before it.
    answerBoxes({"&Cancel"});
    main->mmConnect->trigger();
    EXPECT_TRUE(main->osOracle->connected());
    EXPECT_TRUE(server().inTransaction(1));

    answerBoxes({"&Yes"});
    main->mmDisconnect->trigger();
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(main->osOracle->connected());
    EXPECT_FALSE(sheet->btCommit->isEnabled());
}

TEST_F(WorksheetSession, ClosingAWindowWithAnOwnSessionLogsItOffOnly)
{
    open();
    ownLogon("HR", "OTHER");
    ASSERT_TRUE(sheet->tmpDataBase->connected());
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->osOracle->connected());
    bool loggedOff = false;
    // Looks through all calls for a logoff of connection 2, the own session. The main session has
    // to be still connected after the window has gone.
    for (const Call& call : server().calls())
        loggedOff = loggedOff || (call.kind == Call::Kind::LogOff && call.connection == 2);
    EXPECT_TRUE(loggedOff);
}

// ---- the stored history ----

class WorksheetStoredHistory : public WorksheetTest {};

TEST_F(WorksheetStoredHistory, TheRingStartsWithTheStoredHistoryNewestFirst)
{
    // The second argument is the slot written last. With "2" the first recall gives slot 2 and the
    // next slot 1. The ring then stops at the oldest entry and does not go round to the newest
    // again.
    histories["SCOTT"] = historyOf("SCOTT", "2", {{1, "select 1 x from dual"}, {2, "select 2 x from dual"}});
    open();
    EXPECT_TRUE(sheet->spBack->isEnabled());
    QTest::keyClick(sheet->meWork, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 2 x from dual");
    QTest::keyClick(sheet->meWork, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 1 x from dual");
    QTest::keyClick(sheet->meWork, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 1 x from dual"); // nothing older
}

TEST_F(WorksheetStoredHistory, TextWithLoneCarriageReturnsIsSentWholeAndMarkedOnItsLine)
{
    histories["SCOTT"] = historyOf("SCOTT", "1", {{1, "\rselect abc\r  from emp"}});
    server().onPattern("^select abc").fails(904, "\"ABC\": invalid identifier", 7);
    const QStringList shown{"", "select abc", "       ***", "  from emp", "", "", "ORA-00904: \"ABC\": invalid identifier"};
    open();
    // A carriage return on its own counts as a line end here. The empty first line is not sent,
    // and the two lines after it go out whole with line feeds, so the failing token is on the
    // first line sent but on the second of the editor.
    runAndWait("\rselect abc\r  from emp"); // as it stands in the editor
    EXPECT_EQ(executedMatching("select abc").value(0).sql, "select abc\n  from emp\n");
    EXPECT_EQ(lines(sheet->meRespError), shown);

    sheet->meWork->clear();
    QTest::keyClick(sheet->meWork, Qt::Key_P, Qt::ControlModifier); // recalled from the stored history
    // The stored text comes back into the editor with full carriage return and line feed pairs.
    // Sent again it gives the same statement and the same marked lines as the first run.
    EXPECT_EQ(sheet->meWork->text(), "\r\nselect abc\r\n  from emp");
    QTest::keyClick(sheet->meWork, Qt::Key_F9);
    ASSERT_TRUE(waitIdle());
    // value(1) is the second run. Unlike at(), it gives an empty entry when there is no such call,
    // so a missing run fails the comparison instead of reading past the list.
    EXPECT_EQ(executedMatching("select abc").value(1).sql, "select abc\n  from emp\n");
    EXPECT_EQ(lines(sheet->meRespError), shown);
}

// The opening statements run in the background: the window is usable while the history is read, its history
// buttons wait for the answer, and Esc ends the opening without a box.
TEST_F(WorksheetStoredHistory, TheWindowIsUsableWhileItsHistoryIsReadAndEscEndsTheOpening)
{
    histories["SCOTT"] = historyOf("SCOTT", "1", {{1, "select 1 x from dual"}});
    server().onPattern("from mivo_util\\.mivo_hist where hist_user=:lastnik").blocksUntilBreak().once();
    sheet = openWorkSheet(*main);
    // With a timeout of zero the server is only asked whether a call hangs yet. The waiting is
    // done by the event loop around it, so the window goes on working, which is what the test is
    // about.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    EXPECT_TRUE(sheet->opening());
    EXPECT_TRUE(sheet->wait->strip()->isVisible());
    EXPECT_FALSE(sheet->spBack->isEnabled()) << "the ring waits for the stored history";
    sheet->meWork->setFocus();
    QTest::keyClicks(sheet->meWork, "select");
    EXPECT_EQ(sheet->meWork->text(), "select") << "the editor takes the user's typing meanwhile";

    QTest::keyClick(sheet->meWork, Qt::Key_Escape);
    ASSERT_TRUE(fixtures::answered(*sheet->wait));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('|').toStdString();
    // Esc ends the whole opening and not just the statement it broke. The session number is read
    // after the history, so that query does not go out and ORACLESid stays at -1.
    EXPECT_TRUE(executedMatching("select sid from gv").isEmpty()) << "nothing after the broken statement";
    EXPECT_EQ(sheet->ORACLESid, -1);
    EXPECT_FALSE(sheet->wait->strip()->isVisible());

    // A run reads the session's number it needs.
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    runAndWait("select 1 x from dual");
    // The run makes up for the broken opening: its statistics need the session number, so it reads
    // it first and gets 41.
    EXPECT_EQ(sheet->ORACLESid, 41);
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
}

TEST_F(WorksheetStoredHistory, ClosingWhileTheHistoryIsReadClosesAtOnce)
{
    server().onPattern("from mivo_util\\.mivo_hist where hist_user=:lastnik").blocksUntilBreak().once();
    sheet = openWorkSheet(*main);
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    EXPECT_TRUE(sheet->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
    // The window is gone at once and does not wait for its worker. The break may reach the server
    // a little later, so it is waited for before the calls are looked at.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().breaks() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(executedMatching("select sid from gv").isEmpty());
    EXPECT_TRUE(prompts->messages.isEmpty());
}

TEST_F(WorksheetStoredHistory, ABrokenLastSlotIsRepairedOnceAndTheWindowOpens)
{
    // The repair is written but the rows still read broken: the second reading takes them as they are.
    histories["SCOTT"] = historyOf("SCOTT", "x!", {{1, "select 1 x from dual"}, {2, "select 2 x from dual"}});
    server().onPattern("^update mivo_util\\.mivo_hist set hist_ukaz=:zadnji").rowsProcessed(1);
    open();
    const auto repairs = executedMatching("set hist_ukaz=:zadnji");
    ASSERT_EQ(repairs.size(), 1);
    EXPECT_EQ(repairs.first().binds.value("ZADNJI"), "2");
    EXPECT_EQ(repairs.first().binds.value("LASTNIK"), "SCOTT");
    EXPECT_EQ(server().commits(), 1);
    // Two reads: the one that found the broken slot and the one after the repair.
    EXPECT_EQ(executedMatching("from mivo_util.mivo_hist where hist_user=:lastnik").size(), 2);
    sheet->spNext->click();
    EXPECT_EQ(sheet->meWork->text(), "select 1 x from dual");
}

TEST_F(WorksheetStoredHistory, NoHistoryTableIsReportedAndTheWindowWorks)
{
    // The usual answers are dropped so that the history can fail. The session number and the
    // statistics are then scripted again, because the run further down still needs them.
    server().clearRules();
    server().onPattern("from mivo_util\\.mivo_hist").fails(942, "table or view does not exist");
    server().onPattern("select sid from gv\\$session").returns({{"SID", FieldType::Integer}}, {{41}});
    server().on("select * from v$sess_io where sid=:sid")
        .returns({{"BLOCK_GETS", FieldType::Integer}, {"CONSISTENT_GETS", FieldType::Integer},
                  {"PHYSICAL_READS", FieldType::Integer}, {"BLOCK_CHANGES", FieldType::Integer},
                  {"CONSISTENT_CHANGES", FieldType::Integer}},
                 {{1, 1, 1, 1, 1}});
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    // One message for the missing table, and the window opens all the same. The ring is empty, so
    // there is nothing to go back to until something has been run.
    EXPECT_EQ(prompts->messages, QStringList({"NO HISTORY TABLE (MIVO_UTIL.MIVO_HIST) DEFINED"}));
    EXPECT_FALSE(sheet->spBack->isEnabled());
    runAndWait("select 1 x from dual");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
}

TEST_F(WorksheetStoredHistory, SavingBindsTheTextAndCommitsButNotInsideATransaction)
{
    server().onPattern("^declare cursor c_zadnji is select hist_ukaz from mivo_util\\.mivo_hist").rowsProcessed(1);
    server().on("update t set a=1").rowsProcessed(1);
    open();
    sheet->meWork->setText("select 'it''s' from dual");
    sheet->spSaveHist->click();
    const auto saves = executedMatching("c_zadnji");
    ASSERT_EQ(saves.size(), 1);
    // The text travels as a bind value and is not written into the statement. Its doubled quotes
    // therefore arrive as they stand in the editor and need no escaping.
    EXPECT_EQ(saves.first().binds.value("NIZ"), "select 'it''s' from dual");
    EXPECT_EQ(server().commits(), 1);

    // Saving commits on its own. Inside a transaction that commit would also make the user's
    // update permanent, so the save is refused and the number of saves stays at one.
    runAndWait("update t set a=1");
    sheet->spSaveHist->click();
    EXPECT_EQ(executedMatching("c_zadnji").size(), 1);
    EXPECT_EQ(prompts->messages, QStringList({"FIRST CLOSE CURRENT TRANSACTION!"}));
    sheet->btRollback->click();
}

TEST_F(WorksheetStoredHistory, TheListedRowsOfAnotherUserAreShownUpdatedAndDeleted)
{
    // The list shows a short form of each text, "select a  ..." for the one with several lines,
    // while the full text and the slot number come along in the other two columns. Update and
    // delete need both.
    server().onPattern("^select decode\\(instr\\(hist_ukaz,chr\\(10\\)\\),0,hist_ukaz")
        .returns({{"SQL"}, {"HIST_UKAZ"}, {"HIST_ZPST", FieldType::Integer}},
                 {{"select a  ...", "select a\nfrom t", 3}, {"select b from t", "select b from t", 5}});
    server().onPattern("^update mivo_util\\.mivo_hist set hist_ukaz=:ukaz").rowsProcessed(1);
    server().onPattern("^declare v_t integer := :zapUkaz").rowsProcessed(1);
    open();
    sheet->edOwner->setText("HR");
    sheet->mmHistory->trigger();
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->tabHist);
    const auto lists = executedMatching("length(hist_ukaz)>5");
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists.first().binds.value("LASTNIK"), "HR");
    EXPECT_EQ(sheet->dbgHist->model()->index(0, 0).data().toString(), "select a  ...");

    // Moving to the second row brings its full text into the editor. From here on slot 5 is the
    // one in use.
    sheet->quHistory->next();
    EXPECT_EQ(sheet->meWork->text(), "select b from t");
    sheet->meWork->setText("select c from t");
    sheet->spUpdateHist->click();
    const auto updates = executedMatching("set hist_ukaz=:ukaz");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().binds.value("ZAPST"), 5);
    // The owner is that of the listed rows, HR, and not the logged-on SCOTT.
    EXPECT_EQ(updates.first().binds.value("LASTNIK"), "HR");
    EXPECT_EQ(updates.first().binds.value("UKAZ"), "select c from t");
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    // Changing a stored text does not commit, unlike saving a new one: it becomes open work that
    // Commit or Rollback has to end.
    EXPECT_EQ(server().commits(), 0);

    sheet->edOwner->setText("SCOTT"); // typed but not listed: the listed rows stay HR's
    // Slot 5 is already the last of the two rows, so next() stays on it and the delete gets
    // ZAPUKAZ 5.
    sheet->quHistory->next();
    sheet->spDeleteHist->click();
    const auto deletes = executedMatching(":zapUkaz");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first().binds.value("ZAPUKAZ"), 5);
    EXPECT_EQ(deletes.first().binds.value("LASTNIK"), "HR");
    EXPECT_EQ(executedMatching("length(hist_ukaz)>5").size(), 2); // listed again
    sheet->btRollback->click();
}

// ---- execution plan and statistics ----

class WorksheetPlanAndStatistics : public WorksheetTest {};

TEST_F(WorksheetPlanAndStatistics, ExplainTruncatesExplainsAndShowsThePlan)
{
    server().on("TRUNCATE TABLE MIVO_UTIL.MIVO_PLAN_TABLE");
    server().onPattern("^EXPLAIN PLAN INTO MIVO_UTIL\\.MIVO_PLAN_TABLE FOR").rowsProcessed(0);
    server().onPattern("zaporedje from mivo_util\\.mivo_plan_table connect by prior id=parent_id start with id=0")
        .returns({{"ZAPOREDJE"}}, {{"      SELECT STATEMENT  Cost=3 "}, {"            TABLE ACCESS FULL EMP"}});
    open();
    sheet->meWork->setText("-- all of them\r\nselect * from emp");
    // Explain does its work within the click; the statements are read straight after it without
    // waiting.
    sheet->spExplain->click();
    const QStringList sent = server().statements();
    // The three statements have to follow one another directly. The table is emptied first, since
    // rows of an earlier plan would otherwise be shown together with the new one.
    const int truncate = int(sent.indexOf("TRUNCATE TABLE MIVO_UTIL.MIVO_PLAN_TABLE"));
    ASSERT_GE(truncate, 0);
    // Two blanks follow FOR, and the editor's line break becomes a line feed and a blank. The line
    // feed has to stay: without it the leading comment would swallow the query behind it.
    EXPECT_EQ(sent.at(truncate + 1), "EXPLAIN PLAN INTO MIVO_UTIL.MIVO_PLAN_TABLE FOR  -- all of them\n select * from emp");
    EXPECT_TRUE(sent.at(truncate + 2).startsWith("select substr( rtrim(lpad('  ',6*level)||operation||"));
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->tabExplain);
    // The leading blanks show how deep a step is in the plan and have to be kept. The blank at the
    // end of the first row is not.
    EXPECT_EQ(lines(sheet->meExplain), QStringList({"      SELECT STATEMENT  Cost=3", "            TABLE ACCESS FULL EMP"}));
    EXPECT_EQ(server().commits(), 1);
}

TEST_F(WorksheetPlanAndStatistics, ExplainIsRefusedInATransactionAndReportsAFailingStatement)
{
    server().on("update t set a=1").rowsProcessed(1);
    server().on("TRUNCATE TABLE MIVO_UTIL.MIVO_PLAN_TABLE");
    server().onPattern("^EXPLAIN PLAN").fails(900, "invalid SQL statement");
    open();
    runAndWait("update t set a=1");
    // TRUNCATE commits implicitly, so explaining inside a transaction would make the user's update
    // permanent. The refusal has to come before the first statement.
    sheet->spExplain->click();
    EXPECT_EQ(prompts->messages, QStringList({"FIRST CLOSE CURRENT TRANSACTION!"}));
    EXPECT_TRUE(executedMatching("TRUNCATE").isEmpty());
    sheet->btRollback->click();

    sheet->meWork->setText("selec 1");
    sheet->spExplain->click();
    ASSERT_EQ(prompts->messages.size(), 2);
    // The message quotes the statement in full as it was sent. The plan is not read afterwards, as
    // there is none for a statement that could not be explained.
    EXPECT_EQ(prompts->messages.last(), "ERROR ON:EXPLAIN PLAN INTO MIVO_UTIL.MIVO_PLAN_TABLE FOR  selec 1");
    EXPECT_TRUE(executedMatching("mivo_plan_table connect by").isEmpty());
}

TEST_F(WorksheetPlanAndStatistics, ARunShowsTheDifferencesOfItsSessionStatistics)
{
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    sheet->mmStatistics->trigger();
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->tabSesStat);
    runAndWait("select 1 x from dual");
    const auto reads = executedMatching("v$sess_io");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads.first().binds.value("SID"), 41);
    // Before: 10, 20, 30, 40, 50; after: twice that.
    EXPECT_EQ(sheet->laBlocks->text(), "10");
    EXPECT_EQ(sheet->laConsGets->text(), "20");
    EXPECT_EQ(sheet->laPhReads->text(), "30");
    EXPECT_EQ(sheet->laBlockChanges->text(), "40");
    EXPECT_EQ(sheet->laConsChanges->text(), "50");
    // With the statistics switched to the front, a query does not bring its grid forward as it
    // otherwise would.
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->tabSesStat);

    sheet->mmStatistics->trigger(); // off: back to the grid of the query
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
}

TEST_F(WorksheetPlanAndStatistics, UnreadableStatisticsAreReportedOnceAndSwitchedOff)
{
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    statisticsFail = true;
    open();
    runAndWait("select 1 x from dual");
    runAndWait("select 1 x from dual");
    EXPECT_EQ(prompts->messages, QStringList({"Error on statistic!"}));
    EXPECT_FALSE(sheet->mmStatisticsView->isEnabled());
    EXPECT_FALSE(sheet->mmStatistics->isEnabled());
    // One read for two runs. The first failure switches the statistics off, so the read after the
    // first statement and both reads of the second run are left out, and the message does not come
    // again.
    EXPECT_EQ(executedMatching("v$sess_io").size(), 1);
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
}

// ---- The steps around a run, in the background ----

class WorksheetRunSteps : public WorksheetTest {
protected:
    // Where each statement of the run stands among the calls since `from`, by a part of its text.
    static QStringList order(const QList<Call>& calls, const QStringList& parts)
    {
        QStringList seen;
        for (const Call& call : calls) {
            for (const QString& part : parts) {
                // The parts are tried in their order and the first one found counts, so a call
                // adds at most one entry. Calls that contain none of the parts are left out and do
                // not disturb the comparison.
                if (call.sql.contains(part, Qt::CaseInsensitive)) {
                    seen.append(part);
                    break;
                }
            }
        }
        return seen;
    }
    static const QStringList& stepTexts()
    {
        static const QStringList texts{"dbms_output.enable", "gv$session", "v$sess_io", "sysdate cas",
                                       "begin greet; end;", "sys.error$", "dbms_output.get_line"};
        return texts;
    }
};

TEST_F(WorksheetRunSteps, TheStepsAroundAStatementRunOneAfterAnotherInTheirOrder)
{
    // The opening could not read the session's number: the run reads it before its statistics.
    server().onPattern("select sid from gv\\$session").once().fails(942, "table or view does not exist");
    server().on("begin greet; end;").serverOutput({"hello", "world"});
    open();
    EXPECT_EQ(sheet->ORACLESid, -1);
    server().clearCalls();
    runAndWait("begin greet; end;");
    // The session number comes before the statistics because they bind it, and the server time
    // before the statement because the lookup compares with it. Two lines of output take three
    // reads: the third finds the buffer empty and ends the loop. The second statistics come last.
    EXPECT_EQ(order(server().executed(), stepTexts()),
              QStringList({"dbms_output.enable", "gv$session", "v$sess_io", "sysdate cas", "begin greet; end;",
                           "sys.error$", "dbms_output.get_line", "dbms_output.get_line", "dbms_output.get_line",
                           "v$sess_io"}));
    EXPECT_EQ(sheet->ORACLESid, 41);
    EXPECT_EQ(executedMatching("v$sess_io").first().binds.value("SID"), 41);
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Done", "hello", "world"}));
    EXPECT_EQ(sheet->laBlocks->text(), "10");
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_TRUE(prompts->messages.isEmpty());
}

// A step held on the server until Break: before the statement the run ends with the break and the statement
// is never sent; after it the statement's result stays and the remaining steps are left out.
TEST_F(WorksheetRunSteps, BreakOrAFailureInAStepEndsTheRunThere)
{
    struct Case {
        const char* step;
        QString pattern; // the step's statement
        QString part;    // a part of its text
        bool sent;      // the user's statement reached the server
        QString shown;  // in the error memo (before) or the output (after)
    };
    const Case cases[] = {
        {"statistics before", "from v\\$sess_io", "v$sess_io", false, "ORA-01013"},
        {"compile errors", "from sys\\.obj\\$ o, sys\\.error\\$ e", "sys.error$", true, "Done"},
        {"output line", "dbms_output\\.get_line", "dbms_output.get_line", true, "Done"},
    };
    server().on("begin greet; end;").serverOutput({"hello"});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        server().clearCalls();
        // The rule holds a single call, the next one of this step. For the statistics that is the
        // read before the statement, since the read after it comes later in the same run. Clearing
        // the calls first keeps the counts below to this one run.
        server().onPattern(c.pattern).once().blocksUntilBreak();
        run("begin greet; end;");
        // The break is pressed once the step itself is on the server; pressed earlier it could end
        // the run in an earlier step and the case would test something else.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !executedMatching(c.part).isEmpty(); }));
        EXPECT_TRUE(sheet->running());
        EXPECT_TRUE(sheet->spExe->isChecked());
        sheet->spExe->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(sheet->spExe->isChecked());
        EXPECT_EQ(executedMatching("begin greet").size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(lines(sheet->meRespSQL).first(), c.shown);
            // The one read is that from before the statement. A run that went on after the break
            // would have made it two.
            EXPECT_EQ(executedMatching("v$sess_io").size(), 1); // no statistics after a broken run
        } else {
            EXPECT_TRUE(sheet->meRespError->toPlainText().contains(c.shown));
            EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
        }
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(" | ").toStdString();
    }
    // The window runs on as before (with the output lines the broken runs left in the buffer).
    runAndWait("begin greet; end;");
    EXPECT_EQ(lines(sheet->meRespSQL).first(), "Done");
    EXPECT_EQ(lines(sheet->meRespSQL).last(), "hello");
}

TEST_F(WorksheetRunSteps, ClosingWhileAStepRunsClosesAtOnceAndSendsNothingMore)
{
    open();
    // Registered after the window has opened, so it is the first statistics read of the run that
    // hangs.
    server().on("select * from v$sess_io where sid=:sid").once().blocksUntilBreak();
    run("begin greet; end;");
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("v$sess_io").size() == 1; }));
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_GE(server().breaks(), 1);
    // A worker that outlived its window would need a moment to send its next step. The pause gives
    // it that chance, so that the empty lists afterwards mean something.
    QTest::qWait(50);
    EXPECT_TRUE(executedMatching("begin greet").isEmpty());
    EXPECT_TRUE(executedMatching("sysdate cas").isEmpty());
}

// A unit created with errors shows them however busy the session is when the statement ends: the lookup
// waits for the session like the statement did.
TEST_F(WorksheetRunSteps, AUnitCompiledWithErrorsShowsThemWhileAnotherWindowHoldsTheSession)
{
    std::atomic<bool> onServer = false;
    std::atomic<bool> release = false;
    // The answer is built by hand, because the call has to stay on the server until the other
    // window is waiting for the session. It then returns as a success that carries the compile
    // warning.
    server().on("create or replace procedure p is begin x; end;").answers([&](const Call&) {
        onServer = true;
        while (!release)
            QThread::yieldCurrentThread();
        Response response;
        response.warning = oracle::OracleError::server(24344, "success with compilation error");
        return response;
    });
    server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
    server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e")
        .returns(compileErrorColumns(), {{"P", 1, 20, "PLS-00201: identifier 'X' must be declared"}});
    TfmWorkSheet* other = openWorkSheet(*main);
    ASSERT_TRUE(fixtures::answered(*other->wait));
    open();
    run("create or replace procedure p is begin x; end;");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(onServer); }));
    // The other window's statement queues for the session and takes it as the unit is created.
    other->meWork->setText("begin dbms_lock.sleep(600); end;");
    // The key is sent while the create still holds the session, and only then is the create let
    // go. This order puts the other window's statement between the create and its error lookup.
    QTest::keyClick(other->meWork, Qt::Key_F9);
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));
    // A single break may not be enough, so it is repeated for up to 50 tries of 100 ms, about five
    // seconds. running() is asked before each press, because a press on an idle window would stand
    // for Execute.
    for (int attempt = 0; attempt < 50 && other->running(); ++attempt) {
        other->spExe->click();
        if (QTest::qWaitFor([other] { return !other->running(); }, 100))
            break;
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    EXPECT_EQ(lines(sheet->meRespError), QStringList({"1/20", "PLS-00201: identifier 'X' must be declared"}));
    EXPECT_EQ(executedMatching("sys.error$").size(), 1);
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(" | ").toStdString();
    other->close();
}

TEST_F(WorksheetRunSteps, AUnitCompiledWithErrorsRightAfterOpeningShowsThem)
{
    // Another window holds the session: the new window's opening reads and its run queue behind it.
    server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
    server().onPattern("create or replace procedure p").compilesWithErrors();
    server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e")
        .returns(compileErrorColumns(), {{"P", 1, 20, "PLS-00201: identifier 'X' must be declared"}});
    TfmWorkSheet* other = openWorkSheet(*main);
    ASSERT_TRUE(fixtures::answered(*other->wait));
    other->meWork->setText("begin dbms_lock.sleep(600); end;");
    QTest::keyClick(other->meWork, Qt::Key_F9);
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));
    open();
    // The other window holds the session, so the opening has not finished. The run is accepted
    // nevertheless and queues too.
    ASSERT_TRUE(sheet->opening());
    run("create or replace procedure p is begin x; end;");
    EXPECT_TRUE(sheet->running());
    for (int attempt = 0; attempt < 50 && other->running(); ++attempt) {
        other->spExe->click();
        if (QTest::qWaitFor([other] { return !other->running(); }, 100))
            break;
    }
    ASSERT_TRUE(waitIdle());
    // The opening and the run end separately, so both are waited for before the messages are
    // checked.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sheet->opening(); }));
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    EXPECT_EQ(lines(sheet->meRespError), QStringList({"1/20", "PLS-00201: identifier 'X' must be declared"}));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(" | ").toStdString();
    other->close();
}

// ---- Ctrl+End in the result grid ----

// 10,000 numbered rows; every slice of the fetch to the last row takes five read buffers, so that the test
// sees the fetch between its slices.
class WorksheetLastRow : public WorksheetTest {
protected:
    WorksheetLastRow()
    {
        server().on("select n from big").generates({{"N", FieldType::Integer}}, 10000,
                                                   [this](qint64 row, oracle::RowStore& into) {
                                                       // Runs in whichever thread fetches the rows. An
                                                       // error thrown here comes out of the fetch as the
                                                       // server's own error, after the rows before it have
                                                       // been delivered.
                                                       if (row == failAtRow)
                                                           throw oracle::OracleError::server(1555, "snapshot too old");
                                                       into.appendInteger(row + 1);
                                                   });
        open();
        sheet->show();
        // The limits are set before the query runs and apply to every test of this fixture.
        sheet->fetchToLast->setSliceLimits(10000, 5);
        runAndWait("select n from big");
    }

    void pressCtrlEnd() { QTest::keyClick(sheet->dbgSelect, Qt::Key_End, Qt::ControlModifier); }
    int rows() const { return sheet->dbgSelect->model()->rowCount(); }
    bool fetchEnded(int ms = 10000) const
    {
        return QTest::qWaitFor([this] { return !sheet->fetchToLast->running(); }, ms);
    }
    void expectIdleButton() const
    {
        EXPECT_FALSE(sheet->spExe->isChecked());
        EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    }

    // Counted from zero, like the row numbers of the generator. -1 matches no row, so by default
    // nothing fails; it is atomic because the test sets it while the fetching may read it in
    // another thread.
    std::atomic<qint64> failAtRow = -1;
};

TEST_F(WorksheetLastRow, OnePressFetchesInSlicesAndMakesTheLastRowCurrentAndVisible)
{
    const int shown = rows();
    QList<std::pair<int, int>> slices;
    // Notes where each arriving part begins and how many rows it has, so that the test can see the
    // parts and not just the final number.
    QObject::connect(sheet->quDynWork, &oracle::DataSet::rowsFetched, sheet,
                     [&slices](int first, int count) { slices.append({first, count}); });
    pressCtrlEnd();
    // The slices are fetched in the background and join the grid one by one, Break at hand.
    EXPECT_EQ(rows(), shown) << "the press did not wait for the server";
    EXPECT_TRUE(sheet->fetchToLast->running());
    EXPECT_TRUE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Break");
    EXPECT_TRUE(sheet->dbgSelect->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&slices] { return !slices.isEmpty(); }));
    // The first part begins right after the rows already shown and brings 500 rows: five read
    // buffers of 100.
    EXPECT_EQ(slices.first(), std::make_pair(shown, 500));

    ASSERT_TRUE(fetchEnded());
    EXPECT_EQ(rows(), 10000);
    EXPECT_EQ(sheet->quDynWork->recNo(), 9999);
    const QModelIndex current = sheet->dbgSelect->currentIndex();
    EXPECT_EQ(current.row(), 9999);
    EXPECT_EQ(current.data().toInt(), 10000);
    // Being current is not enough; the last row also has to be scrolled into view, so its
    // rectangle must meet the visible area.
    EXPECT_TRUE(sheet->dbgSelect->viewport()->rect().intersects(sheet->dbgSelect->visualRect(current)));
    expectIdleButton();
    EXPECT_EQ(executedMatching("select n from big").size(), 1);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();

    // Once every row is there the press only moves.
    sheet->quDynWork->first();
    pressCtrlEnd();
    EXPECT_FALSE(sheet->fetchToLast->running());
    EXPECT_EQ(sheet->quDynWork->recNo(), 9999);
}

TEST_F(WorksheetLastRow, BreakStopsTheFetchAndKeepsTheRowsUsable)
{
    pressCtrlEnd();
    // Pressed before any events are handled, so the first slice is still on its way when the fetch
    // is stopped.
    sheet->spExe->click();
    EXPECT_FALSE(sheet->fetchToLast->running());
    expectIdleButton();
    // The slice under way ends on its own; no further one is fetched.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sheet->quDynWork->fetchingInBackground(); }));
    // Counted when the slice under way has ended. The events handled next would deliver a further
    // slice if one had been asked for.
    const int fetched = rows();
    QApplication::processEvents();
    EXPECT_EQ(rows(), fetched);
    EXPECT_LT(fetched, 10000);
    // The current row moves only when the last row is reached. After a break the user stays where
    // he was.
    EXPECT_EQ(sheet->quDynWork->recNo(), 0);
    // The user's break is no error, and nothing was broken on the server: scrolling fetches on.
    EXPECT_EQ(server().breaks(), 0);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    EXPECT_TRUE(sheet->meRespError->toPlainText().isEmpty());
    // Fetches the rest within the call, which shows that the query is still open and loses or
    // repeats no row after the break.
    sheet->quDynWork->last();
    EXPECT_EQ(rows(), 10000);
    EXPECT_EQ(sheet->dbgSelect->model()->index(9999, 0).data().toInt(), 10000);
}

TEST_F(WorksheetLastRow, ANewRunDuringTheFetchEndsItAndShowsItsOwnResult)
{
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    pressCtrlEnd();
    ASSERT_TRUE(sheet->fetchToLast->running());
    runAndWait("select 1 x from dual");
    EXPECT_FALSE(sheet->fetchToLast->running());
    // Gives a late slice of the old query the chance to arrive. It must not join the new result,
    // which has one row.
    QApplication::processEvents();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(sheet->dbgSelect->model()->index(0, 0).data().toInt(), 1);
    expectIdleButton();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

TEST_F(WorksheetLastRow, ClosingDuringTheFetchEndsIt)
{
    pressCtrlEnd();
    ASSERT_TRUE(sheet->fetchToLast->running());
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

TEST_F(WorksheetLastRow, AFetchThatFailsIsReportedAndKeepsTheRowsBeforeIt)
{
    // The constructor has already run the query, so this meets the fetch to the end. Rows 0 to
    // 2999 arrive and row 3000 fails, which leaves 3000 rows in the grid although the failure
    // falls in the middle of the fetch.
    failAtRow = 3000;
    pressCtrlEnd();
    ASSERT_TRUE(fetchEnded());
    EXPECT_EQ(rows(), 3000);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("ORA-01555"));
    expectIdleButton();
}

} // namespace

// ---- windows sharing the main session ----

namespace {

class WorksheetSharedSession : public WorksheetTest {
protected:
    WorksheetSharedSession()
    {
        server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
        server().on("select empno from emp").generates({{"EMPNO", FieldType::Integer}}, 1000,
                                                       [this](qint64 row, oracle::RowStore& into) {
                                                           // Plays a slow server: from row holdFrom on the
                                                           // fetch waits until release is set, and holding
                                                           // tells the test that it has got there. The query
                                                           // has rows 0 to 999, so the preset of 1000 holds
                                                           // none of them. The fetch runs in a worker thread,
                                                           // hence the atomics.
                                                           while (row >= holdFrom && !release) {
                                                               holding = true;
                                                               QThread::yieldCurrentThread();
                                                           }
                                                           into.appendInteger(row + 1);
                                                       });
    }
    ~WorksheetSharedSession() override
    {
        // The pointers are guarded, so a window that a test has already closed is skipped.
        for (const QPointer<TfmWorkSheet>& window : others) {
            if (window)
                window->close();
        }
    }

    // A first worksheet whose statement holds the main session until it is broken.
    TfmWorkSheet* startBlocking()
    {
        // A later open() makes the fixture's sheet follow the new window. The first one is
        // therefore returned and noted, so that the test can break it and the destructor can close
        // it.
        TfmWorkSheet* first = open();
        others.append(first);
        run("begin dbms_lock.sleep(600); end;");
        EXPECT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));
        return first;
    }
    static void runIn(TfmWorkSheet* window, const QString& text)
    {
        // Works on the window it is given, while the fixture's run goes to the window opened last.
        // With several windows on one session the test has to say which one is meant.
        window->meWork->setText(text);
        QTest::keyClick(window->meWork, Qt::Key_F9);
    }
    static bool waitIdle(TfmWorkSheet* window)
    {
        return QTest::qWaitFor([window] { return !window->running(); }, 5000);
    }
    static void breakIn(TfmWorkSheet* window)
    {
        // Presses Break for up to 50 tries of 100 ms and asks running() before each press, since a
        // press on an idle window would mean Execute. A failed assertion leaves this helper only,
        // not the test that called it.
        for (int attempt = 0; attempt < 50 && window->running(); ++attempt) {
            window->spExe->click();
            if (QTest::qWaitFor([window] { return !window->running(); }, 100))
                break;
        }
        ASSERT_FALSE(window->running());
    }

    QList<QPointer<TfmWorkSheet>> others;
    // Rows of "select empno from emp" from holdFrom on wait until release is set (the server is slow).
    std::atomic<qint64> holdFrom = 1000;
    std::atomic<bool> release = false;
    std::atomic<bool> holding = false;
    const QString busy = "A statement is running in WorkSheet  (SCOTT@TEST); wait for it or break it.";
};

TEST_F(WorksheetSharedSession, ANewWorksheetOpensQuietlyAndASecondRunWaitsItsTurn)
{
    TfmWorkSheet* first = startBlocking();
    // The session is held by the first window, so the opening statements of the second have to
    // wait. That must not show as an error or a message, nor switch off its server output or
    // statistics.
    TfmWorkSheet* second = open();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(" | ").toStdString();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    EXPECT_TRUE(second->mmDBMS_Output->isChecked());
    EXPECT_TRUE(second->mmStatisticsView->isEnabled());

    // A query waits for the session in its thread; the window stays usable meanwhile.
    runIn(second, "select empno from emp");
    EXPECT_TRUE(second->running());
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(second->spExe->isChecked());
    // The broken statement frees the session, and the waiting query goes ahead by itself without
    // another key.
    breakIn(first);
    ASSERT_TRUE(waitIdle(second));
    EXPECT_EQ(second->dbgSelect->model()->index(0, 0).data().toInt(), 1);
    EXPECT_TRUE(second->mmStatisticsView->isEnabled());
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

TEST_F(WorksheetSharedSession, AnotherStatementWaitsInItsThreadAndReadsTheServerTimeThere)
{
    server().on("begin compile_all; end;").inTransaction(false);
    server().on("delete from emp").rowsProcessed(14);
    // Both have read their opening statements before the session is held: the runs are what waits here.
    TfmWorkSheet* second = open();
    TfmWorkSheet* third = open();
    TfmWorkSheet* first = startBlocking();
    // The earlier runs have read the server time too, so the number is noted here. It must not
    // grow while both windows wait, because each run reads the time in its own thread after it has
    // got the session.
    const int timeReads = executedMatching("sysdate cas").size();

    runIn(second, "begin compile_all; end;");
    runIn(third, "delete from emp");
    for (TfmWorkSheet* window : {second, third}) {
        EXPECT_TRUE(window->running());
        EXPECT_TRUE(window->spExe->isChecked());
    }
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    EXPECT_EQ(executedMatching("sysdate cas").size(), timeReads);

    // A break while it waits ends the third before anything of it reaches the server.
    breakIn(third);
    EXPECT_TRUE(third->meRespError->toPlainText().contains("ORA-01013"));
    // Completed while the session is still busy: the buttons show what they showed before the run.
    EXPECT_FALSE(third->btCommit->isEnabled());

    breakIn(first);
    ASSERT_TRUE(waitIdle(second));
    EXPECT_EQ(lines(second->meRespSQL).first(), "Done");
    const QList<Call> calls = server().executed();
    // Searches from the end and so finds the last call with the text. The server time was also
    // read for the first window's run, and the earlier read would say nothing about the second
    // window.
    const auto at = [&calls](const QString& part) {
        for (int i = int(calls.size()) - 1; i >= 0; --i)
            if (calls[i].sql.contains(part, Qt::CaseInsensitive))
                return i;
        return -1;
    };
    EXPECT_LT(at("dbms_lock.sleep"), at("sysdate cas"));
    // The time is read before the statement; otherwise a unit changed by the statement could seem
    // older than the run, and its errors would not be found.
    EXPECT_LT(at("sysdate cas"), at("compile_all"));
    // The compile errors are looked up from the server time the thread read, once the run has handed over.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !executedMatching("from sys.obj$ o, sys.error$ e").isEmpty(); }, 5000));
    const QList<Call> lookups = executedMatching("from sys.obj$ o, sys.error$ e");
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.first().binds.value("TRENCAS").toDateTime(), QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    // The delete was broken while it waited and must not be sent later, when the session has
    // become free.
    EXPECT_TRUE(executedMatching("delete from emp").isEmpty());
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
}

TEST_F(WorksheetSharedSession, ABreakBeforeTheStatementReachesTheServerStopsOnlyThatWindow)
{
    TfmWorkSheet* first = startBlocking();
    TfmWorkSheet* second = open();
    TfmWorkSheet* third = open();
    for (TfmWorkSheet* window : {second, third}) {
        // Switches the window to fetching all rows with the run, so the third window has all 1000
        // as soon as it is idle and not just a first part.
        window->mmQueryAllRecords->trigger();
        runIn(window, "select empno from emp");
        EXPECT_TRUE(window->running());
    }
    // The second waits behind the first: its break ends it at once, before the server sees it.
    breakIn(second);
    EXPECT_TRUE(second->meRespError->toPlainText().contains("ORA-01013"));
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(third->running());
    EXPECT_TRUE(executedMatching("select empno from emp").isEmpty());

    breakIn(first);
    ASSERT_TRUE(waitIdle(third));
    // A single execution, though two windows had asked for the same query: it is the third's, as
    // the second was broken before its turn.
    EXPECT_EQ(executedMatching("select empno from emp").size(), 1);
    EXPECT_EQ(third->dbgSelect->model()->rowCount(), 1000);
    EXPECT_EQ(third->dbgSelect->model()->index(999, 0).data().toInt(), 1000);
    EXPECT_TRUE(first->meRespError->toPlainText().contains("ORA-01013"));
}

TEST_F(WorksheetSharedSession, CtrlEndNeverWaitsForAnotherWindowsStatement)
{
    TfmWorkSheet* grid = open();
    others.append(grid);
    grid->show();
    // Two read buffers, so 200 rows, make up one slice here. The row numbers further down are
    // worked out from this.
    grid->fetchToLast->setSliceLimits(10000, 2);
    runAndWait("select empno from emp");
    const auto pressCtrlEnd = [grid] { QTest::keyClick(grid->dbgSelect, Qt::Key_End, Qt::ControlModifier); };
    const auto rows = [grid] { return grid->dbgSelect->model()->rowCount(); };

    // Pressed while the session is busy: the user is told what runs, and nothing is fetched.
    TfmWorkSheet* first = startBlocking();
    int shown = rows();
    pressCtrlEnd();
    ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->fetchToLast->running(); }, 10000));
    // The one message names the window whose statement holds the session. The fetch ends at once,
    // the button is free again and the grid keeps its rows.
    EXPECT_EQ(prompts->errors, QStringList{busy});
    EXPECT_FALSE(grid->spExe->isChecked());
    EXPECT_EQ(rows(), shown);
    breakIn(first);

    // Busy between two slices: the fetch waits for the next chance without a word. The server is slow
    // in the second slice; meanwhile the other window's statement queues for the session.
    shown = rows();
    // The first slice of 200 rows comes through and the second stops at its first row. If 100 rows
    // were shown, holdFrom is 300: rows 0 to 299 are delivered, and the grid has 300 while the
    // server holds the next one.
    holdFrom = shown + 200;
    pressCtrlEnd();
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(holding); }, 10000));
    EXPECT_EQ(rows(), shown + 200);
    ASSERT_TRUE(grid->fetchToLast->running());
    // Started while the held slice still uses the session, so it queues and gets the session when
    // that slice ends. This puts the other statement between two slices.
    runIn(first, "begin dbms_lock.sleep(600); end;");
    release = true;
    // The steps before the statement come with the window's events.
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 2; }, 10000));
    ASSERT_TRUE(server().waitForBlockedCall());
    // Waits for the slice that was under way to end before the rows are counted; until then the
    // number could still change.
    ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->quDynWork->fetchingInBackground(); }, 10000));
    const int before = rows();
    QTest::qWait(200);
    EXPECT_EQ(rows(), before);
    // The held slice adds at least one buffer of 100 rows to the 200 of the first. Fewer than 1000
    // shows that the fetch is really stopped halfway, and the 200 ms before have brought nothing
    // new.
    EXPECT_GE(before, shown + 300);
    EXPECT_LT(before, 1000);
    EXPECT_TRUE(grid->fetchToLast->running());
    // Still the one message from the first part of the test. A fetch that is already going waits
    // in silence, unlike one that finds the session busy when the key is pressed.
    EXPECT_EQ(prompts->errors, QStringList{busy});
    breakIn(first);
    ASSERT_TRUE(QTest::qWaitFor([grid] { return !grid->fetchToLast->running(); }, 10000));
    // The fetch takes itself up again once the session is free and ends on the last row, without
    // another press.
    EXPECT_EQ(rows(), 1000);
    EXPECT_EQ(grid->dbgSelect->currentIndex().row(), 999);
    EXPECT_EQ(prompts->errors, QStringList{busy});
}

TEST_F(WorksheetSharedSession, TheMainWindowsActivationSkipsQuietlyAndTriesAgainNextTime)
{
    server().onPattern("from MIVO_UTIL\\.MIVO_INSTALATIONS where userIndex in").returns(
        {{"INSTANCE"}, {"USERINDEX", FieldType::Integer}, {"USER_VESK"}, {"USER_RUZIVI"}, {"PASS_VESK"}, {"PASS_RUZIVI"}},
        {{"TEST", 3, "VESK3", "RUZIVI3", "a", "b"}});
    main->currMoreInstall = true;
    main->currUserIndex = -1;
    startBlocking();
    // Called directly, as if the window had been activated. The lookup of the user index needs the
    // session, which is held, so it is skipped without a word and the index stays at -1.
    main->FormActivate();
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_EQ(main->currUserIndex, -1);

    breakRun();
    // The index is still -1, so the next activation tries again. The session is free now, and the
    // scripted row gives index 3 and its user name.
    main->FormActivate();
    EXPECT_EQ(main->currUserIndex, 3);
    EXPECT_EQ(main->currUserAsVesk, "VESK3");
    EXPECT_TRUE(prompts->errors.isEmpty());
}

} // namespace
