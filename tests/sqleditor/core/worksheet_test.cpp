#include "worksheet_testsupport.h"

#include "platform/widgets/datasetmodel.h"

#include <QApplication>
#include <QScrollBar>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;

class WorksheetRoad : public WorksheetTest {};

TEST_F(WorksheetRoad, AQueryShowsItsRowsAndFetchesMoreOnScrolling)
{
    server().on("select empno, ename from emp").generates({{"EMPNO", FieldType::Integer}, {"ENAME"}}, 250,
                                                          [](qint64 row, oracle::RowStore& into) {
                                                              into.appendInteger(row + 1);
                                                              into.appendText(QString("E%1").arg(row + 1));
                                                          });
    open();
    runAndWait("select empno, ename from emp");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
    QAbstractItemModel* model = sheet->dbgSelect->model();
    EXPECT_GE(model->rowCount(), 100);
    EXPECT_LT(model->rowCount(), 250);
    EXPECT_EQ(model->index(0, 1).data().toString(), "E1");
    EXPECT_EQ(sheet->zadnjiEkran, "GRID");
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");

    sheet->show();
    QScrollBar* bar = sheet->dbgSelect->verticalScrollBar();
    for (int step = 0; step < 10 && model->rowCount() < 250; ++step) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(model->rowCount(), 250);
    EXPECT_EQ(model->index(249, 1).data().toString(), "E250");
    EXPECT_EQ(executedMatching("select empno, ename from emp").size(), 1);
}

TEST_F(WorksheetRoad, AnUpdateShowsDoneAndTheRowsProcessedWithoutACompileErrorLookup)
{
    server().on("update emp set sal=sal+1;").rowsProcessed(3);
    open();
    runAndWait("update emp set sal=sal+1;");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespSQL);
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Done", "3 rows processed"}));
    EXPECT_TRUE(executedMatching("sys.error$").isEmpty());
    EXPECT_EQ(executedMatching("update emp").first().sql, "update emp set sal=sal+1;\n");
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    EXPECT_TRUE(main->SessionInTransaction());

    sheet->btCommit->click();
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
    EXPECT_EQ(lookups.first().binds.value("TRENCAS").toDateTime(), QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
}

TEST_F(WorksheetRoad, CompileErrorsOfTheFirstChangedObjectReplaceTheOutput)
{
    server().onPattern("create or replace procedure p").rowsProcessed(0);
    server().onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e")
        .returns(compileErrorColumns(), {{"P", 3, 5, "PLS-00201: identifier 'X' must be declared"},
                                         {"P", 4, 1, "PL/SQL: Statement ignored"},
                                         {"Q", 1, 1, "other object"}});
    open();
    runAndWait("create or replace procedure p is begin x; end;");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    EXPECT_EQ(lines(sheet->meRespError), QStringList({"3/5", "PLS-00201: identifier 'X' must be declared", "4/1",
                                                      "PL/SQL: Statement ignored"}));
    EXPECT_EQ(lines(sheet->meRespSQL), QStringList({"Statement processed"}));
}

TEST_F(WorksheetRoad, AnErrorIsMarkedUnderTheFailingTokenOfTheEditorLine)
{
    // The comment line and the blank line are not sent; the server counts from the first line sent.
    server().onPattern("^select abc").fails(904, "\"ABC\": invalid identifier", 7);
    open();
    runAndWait("-- salaries\r\n\r\nselect abc\r\n  from emp");
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespError);
    EXPECT_EQ(lines(sheet->meRespError), QStringList({"-- salaries", "", "select abc", "       ***", "  from emp", "",
                                                      "", "ORA-00904: \"ABC\": invalid identifier"}));
    EXPECT_TRUE(sheet->lError);
    EXPECT_EQ(executedMatching("select abc").first().sql, "select abc\n  from emp\n");
}

TEST_F(WorksheetRoad, DescribeRunsTheColumnQueryWithBoundNames)
{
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
    EXPECT_EQ(calls.at(0).binds.value("TABELA"), "EMP");
    EXPECT_EQ(calls.at(1).binds.value("OWNER"), "HR");
    EXPECT_TRUE(calls.at(1).sql.endsWith("order by column_id"));
}

TEST_F(WorksheetRoad, OnlyCommentsStartNothing)
{
    open();
    server().clearCalls();
    run("-- nothing here\r\n\r\n   \r\n-- nor here");
    EXPECT_FALSE(sheet->running());
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    for (const QString& sql : server().statements())
        EXPECT_TRUE(sql.contains("dbms_output.enable", Qt::CaseInsensitive)) << sql.toStdString();
}

TEST_F(WorksheetRoad, TheButtonBreaksARunningStatementAndTheWindowIsUsableAtOnce)
{
    server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
    server().on("select 1 x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    run("begin dbms_lock.sleep(600); end;");
    ASSERT_TRUE(sheet->running());
    EXPECT_TRUE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Break");
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));

    // F9 during the run starts nothing.
    QTest::keyClick(sheet->meWork, Qt::Key_F9);
    QTest::qWait(50);
    EXPECT_EQ(executedMatching("dbms_lock.sleep").size(), 1);

    breakRun();
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_GE(server().breaks(), 1);
    EXPECT_TRUE(sheet->meRespError->toPlainText().contains("ORA-01013"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    runAndWait("select 1 x from dual");
    EXPECT_EQ(sheet->dbgSelect->model()->index(0, 0).data().toInt(), 1);
}

TEST_F(WorksheetRoad, ClosingDuringARunBreaksItAndDropsTheResult)
{
    server().on("begin dbms_lock.sleep(600); end;").blocksUntilBreak();
    open();
    run("begin dbms_lock.sleep(600); end;");
    ASSERT_TRUE(QTest::qWaitFor([this] { return executedMatching("dbms_lock.sleep").size() == 1; }));
    sheet->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_GE(server().breaks(), 1);
}

TEST_F(WorksheetRoad, AFailingServerTimeLeavesTheWindowIdle)
{
    server().on("select  sysdate cas from dual").fails(3114, "not connected to ORACLE");
    open();
    run("begin null; end;");
    EXPECT_FALSE(sheet->running());
    EXPECT_FALSE(sheet->spExe->isChecked());
    EXPECT_EQ(sheet->spExe->toolTip(), "Execute");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(sheet->tiCas->isActive());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("ORA-03114"));
}

TEST_F(WorksheetRoad, TheRingKeepsEachRunOnceAndRecallsWithCtrlP)
{
    server().onPattern("^select \\d x from dual").returns({{"X", FieldType::Integer}}, {{1}});
    open();
    runAndWait("select 1 x from dual");
    runAndWait("select 1 x from dual");
    runAndWait("select 2 x from dual");
    EXPECT_EQ(sheet->ring.newest(), 2);
    QTest::keyClick(sheet->meWork, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 1 x from dual");
    QTest::keyClick(sheet->meWork, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(sheet->meWork->text(), "select 2 x from dual");
}

TEST_F(WorksheetRoad, ARowidQueryEditsRowsUntilCommitOrRollback)
{
    server().on("select e.rowid, e.ename from emp e")
        .returns({{"ROWID", FieldType::RowId}, {"ENAME"}}, {{"AAA1", "KING"}, {"AAA2", "FORD"}});
    server().onPattern("^update emp set").rowsProcessed(1);
    open();
    runAndWait("select e.rowid, e.ename from emp e");
    EXPECT_TRUE(sheet->quDynWork->cachedUpdates());
    QAbstractItemModel* model = sheet->dbgSelect->model();
    ASSERT_TRUE(model->setData(model->index(0, 1), "QUEEN"));
    sheet->quDynWork->post();
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    EXPECT_TRUE(executedMatching("update emp set").isEmpty());

    sheet->btCommit->click();
    const auto updates = executedMatching("update emp set");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(server().commits(), 1);

    ASSERT_TRUE(model->setData(model->index(1, 1), "JACK"));
    sheet->quDynWork->post();
    sheet->btRollback->click();
    EXPECT_EQ(model->index(1, 1).data().toString(), "FORD");
    EXPECT_EQ(executedMatching("update emp set").size(), 1);
}

TEST_F(WorksheetRoad, SlovenianTexts)
{
    main->currLanguage = "SLO";
    server().on("update t set a=1").rowsProcessed(1);
    open();
    EXPECT_TRUE(sheet->windowTitle().startsWith("SQL Poizvedbe  (SCOTT@TEST)"));
    EXPECT_EQ(sheet->spExe->toolTip(), "izvedi");
    runAndWait("update t set a=1");
    EXPECT_EQ(lines(sheet->meRespSQL).first(), "Narejeno.");
    sheet->btRollback->click(); // nothing left to ask about on close
}

} // namespace
