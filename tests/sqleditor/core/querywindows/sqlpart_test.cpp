#include "sqleditor/core/querywindows/sqlpart.h"

#include "tests/sqleditor/editorfixture.h"

#include "common/windowwait.h"
#include "tests/fixtures/windowwaiting.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace oracle::scripted;

class SqlPartTest : public EditorWindowTest {
protected:
    SqlPartTest()
    {
        main->currDescriptor = ";";
        server().on("select deptno, dname from dept")
            .returns({{"DEPTNO", oracle::FieldType::Integer}, {"DNAME"}}, {{10, "ACCOUNTING"}, {20, "RAZVOJ Čšž"}});
        server().on("update dept set loc = 'LJ' where deptno = 10").rowsProcessed(1);
        server().on("begin dbms_output.put_line('a'); end;").serverOutput({"a", "b", "c"});
        server().on("select * from nothing").fails(942, "table or view does not exist", 14);
        server().onPattern("from vesk\\.pr107par").answers([](const Call& call) {
            const QMap<QString, QString> values{{"aiOrganization", "Mivo d.o.o."}, {"aiAddress", "Cesta 1"},
                                                {"aiCity", "Ljubljana"}, {"aiPhone", "01 123"}};
            Response response;
            response.columns = {{"VALUE"}};
            const QString name = call.binds.value("IME").toString();
            if (values.contains(name))
                response.rows = {{values.value(name)}};
            return response;
        });
    }
    ~SqlPartTest() override
    {
        if (window)
            window->close();
    }

    TfmSQLPart* open(const QString& text)
    {
        window = new TfmSQLPart(*main);
        window->show();
        window->mePart->setPlainText(text);
        return window;
    }

    // Processes events until the window's run has ended (or the window is gone).
    bool ran()
    {
        return fixtures::processEventsUntil([this] { return !window || !window->running(); });
    }

    void putCaret(int position)
    {
        QTextCursor cursor = window->mePart->textCursor();
        cursor.setPosition(position);
        window->mePart->setTextCursor(cursor);
    }

    QStringList executed() const
    {
        QStringList statements;
        for (const QString& sql : fixture.server->statements()) {
            if (!sql.contains("dbms_output.enable") && !sql.contains("dbms_output.get_line") && !sql.contains("pr107par"))
                statements.append(sql);
        }
        return statements;
    }

    QString report(const QString& path) const
    {
        return TextFile::load(path).lines.join('\n');
    }

    QPointer<TfmSQLPart> window;
};

TEST_F(SqlPartTest, TheUserStepsThroughTheStatementsAndRunsThem)
{
    open("select deptno, dname from dept\n/\nupdate dept set loc = 'LJ' where deptno = 10\n/\n"
         "begin dbms_output.put_line('a'); end;");
    EXPECT_TRUE(window->spEdit->isChecked()) << "a new window is in edit mode";
    EXPECT_FALSE(window->btCommit->isEnabled());
    window->spEdit->click();
    ASSERT_TRUE(window->mePart->isReadOnly());

    putCaret(3);
    QTest::keyClick(window->mePart, Qt::Key_F9);
    ASSERT_TRUE(ran());
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabResult);
    EXPECT_EQ(window->dgResult->model()->rowCount(), 2);
    EXPECT_EQ(window->quDyn->readBuffer(), 50);

    QTest::keyClick(window->mePart, Qt::Key_Down);
    EXPECT_EQ(window->mePart->textCursor().selectedText(), "\u2029update dept set loc = 'LJ' where deptno = 10");
    QTest::keyClick(window->mePart, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(ran());
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabMemo);
    EXPECT_EQ(window->MeResult->toPlainText(), "Done");
    EXPECT_TRUE(window->btCommit->isEnabled() && window->btRollback->isEnabled()) << "the update opened a transaction";

    QTest::keyClick(window->mePart, Qt::Key_Down);
    QTest::keyClick(window->mePart, Qt::Key_F9);
    ASSERT_TRUE(ran());
    EXPECT_EQ(window->MeResult->toPlainText(), "a\nb\nc") << "server output instead of \"Done\"";
    EXPECT_EQ(executed(), (QStringList{"select deptno, dname from dept", "update dept set loc = 'LJ' where deptno = 10",
                                       "begin dbms_output.put_line('a'); end;"}));

    QTest::keyClick(window->mePart, Qt::Key_Up);
    QTest::keyClick(window->mePart, Qt::Key_Up);
    EXPECT_EQ(window->mePart->textCursor().selectedText(), "select deptno, dname from dept");

    window->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*window->wait));
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(window->btCommit->isEnabled());
}

// A result of `count` rows with every kind of cell the rows as text show: integers, dates with and without a
// time, exact numbers short and long, texts with trailing blanks, and NULLs.
Rule& serveMixedRows(ScriptedServer& server, const QString& sql, qint64 count)
{
    using oracle::FieldType;
    return server.on(sql).generates({{"ID", FieldType::Integer}, {"WHEN", FieldType::Date}, {"AMOUNT", FieldType::Number},
                              {"NOTE"}},
                             count, [](qint64 row, oracle::RowStore& into) {
                                 into.appendInteger(row + 1);
                                 if (row % 2 == 0)
                                     into.appendDateParts(2024, int(row % 12) + 1, int(row % 28) + 1, 0, 0, 0);
                                 else
                                     into.appendDateParts(2024, int(row % 12) + 1, int(row % 28) + 1, int(row % 24),
                                                          int(row % 60), 7);
                                 if (row % 5 == 0)
                                     into.appendNull();
                                 else if (row % 5 == 1)
                                     into.appendNumber(*oracle::Decimal::fromText(QStringLiteral("-1.0000000000000000000000000000000000003")));
                                 else
                                     into.appendNumber(row * 25, -2);
                                 into.appendText(row % 3 == 0 ? u"" : row % 3 == 1 ? u"note  " : u"čšž");
                             });
}

// The rows of an open data set as its fields show them, walking its record cursor.
QStringList fieldTexts(oracle::DataSet& dataSet, const QString& separator)
{
    QStringList lines;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        QStringList cells;
        for (const oracle::Field* field : dataSet.fields())
            cells.append(field->displayText());
        lines.append(cells.join(separator));
    }
    return lines;
}

TEST_F(SqlPartTest, RowsAsTextShowEveryRowAsItsFieldsShowIt)
{
    serveMixedRows(server(), "select * from mixed", 120);
    open("select * from mixed");
    window->spEdit->click();
    QTest::keyClick(window->mePart, Qt::Key_F9);
    ASSERT_TRUE(ran());
    ASSERT_EQ(window->dgResult->model()->rowCount(), 50) << "the first read buffer";

    window->spShraniVText->click();
    ASSERT_TRUE(fixtures::answered(*window->wait));
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabMemo);
    EXPECT_EQ(window->dgResult->model()->rowCount(), 120) << "every row was fetched for the text";
    EXPECT_EQ(window->quDyn->recNo(), 119) << "the record cursor ends on the last row";
    const QStringList shown = window->MeResult->toPlainText().split('\n');
    const QStringList rows = fieldTexts(*window->quDyn, ";");
    ASSERT_EQ(rows.size(), 120);
    EXPECT_EQ(shown, QStringList({"ID   WHEN   AMOUNT   NOTE   ", QString(80, '-')}) + rows);
    EXPECT_EQ(rows.at(1), "2;02.02.2024 01:01:07;-1.0000000000000000000000000000000000003;note");
    EXPECT_EQ(rows.at(2), "3;03.03.2024;0.5;čšž");
}

// The rows still on the server are fetched in the background: the window shows it waits, Break keeps the
// rows written so far, closing the window drops the rest.
TEST_F(SqlPartTest, RowsAsTextWaitForTheServerInTheBackground)
{
    serveMixedRows(server(), "select * from mixed", 120).fetchBlocksUntilBreakAt(80);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "broken");
        open("select * from mixed");
        window->spEdit->click();
        QTest::keyClick(window->mePart, Qt::Key_F9);
        ASSERT_TRUE(ran());
        window->spShraniVText->click();
        ASSERT_TRUE(server().waitForBlockedCall());
        EXPECT_TRUE(window->wait->running());
        EXPECT_TRUE(window->wait->strip()->isVisible());
        EXPECT_FALSE(window->spExe->isEnabled());
        const int breaks = server().breaks();
        if (close) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window) << "the window closes at once";
            EXPECT_TRUE(QTest::qWaitFor([&] { return server().breaks() == breaks + 1; }));
            continue;
        }
        window->wait->breakButton()->click();
        ASSERT_TRUE(fixtures::answered(*window->wait));
        const QStringList shown = window->MeResult->toPlainText().split('\n');
        ASSERT_EQ(shown.size(), 2 + 80) << "the header and the rows that came before the break";
        EXPECT_EQ(shown.last(), fieldTexts(*window->quDyn, ";").at(79));
        EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join("|").toStdString();
        EXPECT_TRUE(window->spExe->isEnabled());
        window->close();
    }
}

TEST_F(SqlPartTest, AnErrorShowsItsBlockAndExecuteAllGoesOn)
{
    open("select * from nothing\n/\nselect deptno, dname from dept");
    window->spEdit->click();
    putCaret(0);
    QString end;
    answerNextMessage("OK", &end);
    window->spAll->click();
    ASSERT_TRUE(ran());
    EXPECT_EQ(end, "END");
    EXPECT_EQ(executed(), (QStringList{"select * from nothing", "select deptno, dname from dept"}));

    putCaret(0);
    window->spExe->click();
    ASSERT_TRUE(ran());
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabMemo);
    EXPECT_EQ(window->MeResult->toPlainText().split('\n'),
              (QStringList{"ERROR:", QString(53, '-'), "ORA-00942: table or view does not exist", "", "STATEMENT:",
                           QString(53, '-'), "select * from nothing"}));
}

// Execute all runs in the background: the window shows its wait, keeps the statements' text fixed and its
// session's buttons off; Break stops the statement on the server and the run with it, without the END box.
TEST_F(SqlPartTest, BreakStopsExecuteAllWithinAStatement)
{
    server().on("update dept set loc = 'X'").blocksUntilBreak().once();
    open("begin dbms_output.put_line('a'); end;\n/\nupdate dept set loc = 'X'\n/\nselect deptno, dname from dept");
    window->spEdit->click();
    putCaret(0);
    window->spAll->click();
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    EXPECT_TRUE(window->running());
    EXPECT_TRUE(window->wait->strip()->isVisible());
    EXPECT_TRUE(window->spExe->isChecked());
    EXPECT_FALSE(window->spAll->isEnabled());
    EXPECT_FALSE(window->spShraniVText->isEnabled());
    EXPECT_TRUE(window->mePart->isReadOnly());
    EXPECT_EQ(window->MeResult->toPlainText(), "a\nb\nc") << "the first statement's output, read before the next";
    window->spAll->click(); // nothing starts meanwhile
    window->spExeClick();

    window->wait->breakButton()->click();
    ASSERT_TRUE(ran());
    EXPECT_TRUE(window->MeResult->toPlainText().startsWith("ERROR:\n" + QString(53, '-') + "\nORA-01013"))
        << window->MeResult->toPlainText().toStdString();
    EXPECT_EQ(executed(), (QStringList{"begin dbms_output.put_line('a'); end;", "update dept set loc = 'X'"}));
    EXPECT_FALSE(window->wait->strip()->isVisible());
    EXPECT_FALSE(window->spExe->isChecked());
    EXPECT_TRUE(window->spAll->isEnabled());
    EXPECT_TRUE(window->mePart->isReadOnly()) << "running left edit mode";

    // The next statement runs as usual.
    window->spNext->click();
    window->spExe->click();
    ASSERT_TRUE(ran());
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabResult);
    EXPECT_EQ(window->dgResult->model()->rowCount(), 2);
}

TEST_F(SqlPartTest, ClosingDuringAStatementClosesAtOnceAndRunsNothingMore)
{
    server().on("update dept set loc = 'X'").blocksUntilBreak().once();
    open("update dept set loc = 'X'\n/\nselect deptno, dname from dept");
    window->mePart->document()->setModified(false);
    window->spEdit->click();
    putCaret(0);
    window->spAll->click();
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().breaks() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(executed(), QStringList{"update dept set loc = 'X'"});
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(SqlPartTest, CommitPostsTheEditedRowInTheBackgroundAndBreakCommitsNothing)
{
    server().on("select d.rowid, d.dname from dept d")
        .returns({{"ROWID", oracle::FieldType::RowId}, {"DNAME"}}, {{"AAA1", "ACCOUNTING"}, {"AAA2", "SALES"}});
    server().onPattern("^update dept set DNAME").blocksUntilBreak();
    open("select d.rowid, d.dname from dept d");
    window->spExe->click();
    ASSERT_TRUE(ran());
    QAbstractItemModel* model = window->dgResult->model();
    ASSERT_TRUE(model->setData(model->index(0, 1), "FINANCE"));
    ASSERT_TRUE(window->btCommit->isEnabled());
    server().clearCalls();

    window->btCommit->click();
    ASSERT_TRUE(server().waitForBlockedCall());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->wait->strip()->isVisible());
    EXPECT_FALSE(window->btCommit->isEnabled());
    window->wait->breakButton()->click();
    ASSERT_TRUE(fixtures::answered(*window->wait));
    EXPECT_EQ(server().commits(), 0);
    EXPECT_EQ(server().statements().last(), "rollback to savepoint mivo_apply_updates");
    EXPECT_EQ(window->quDyn->state(), oracle::DataSet::State::Edit);
    EXPECT_EQ(model->index(0, 1).data().toString(), "FINANCE");
    EXPECT_TRUE(window->btCommit->isEnabled());

    server().onPattern("^update dept set DNAME").rowsProcessed(1);
    server().onPattern("^select \\* from \\( ?select d\\.rowid, d\\.dname from dept d")
        .returns({{"ROWID", oracle::FieldType::RowId}, {"DNAME"}}, {{"AAA1", "FINANCE"}});
    window->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*window->wait));
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(window->quDyn->state(), oracle::DataSet::State::Browse);
    EXPECT_FALSE(window->btCommit->isEnabled());
}

TEST_F(SqlPartTest, ClosingWithAnOpenTransactionAsksAndCancelKeepsTheWindow)
{
    open("update dept set loc = 'LJ' where deptno = 10");
    window->spExe->click();
    ASSERT_TRUE(ran());
    ASSERT_TRUE(main->osOracle->inTransaction());

    QString question;
    answerNextMessage("Cancel", &question);
    window->close();
    EXPECT_TRUE(question.contains("\n - " + window->windowTitle() + "\n")) << question.toStdString();
    ASSERT_TRUE(window) << "Cancel leaves the window open";
    EXPECT_TRUE(main->osOracle->inTransaction());

    answerNextMessage("No");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_EQ(server().commits(), 0);
}

TEST_F(SqlPartTest, AChangedTextIsNotLostByNewOrCloseWithoutAQuestion)
{
    open("select deptno, dname from dept");
    window->mePart->moveCursor(QTextCursor::End);
    window->mePart->insertPlainText("\n/\nselect * from nothing");
    const QString edited = window->mePart->toPlainText();

    prompts->threeWayAnswer = Prompts::Answer::Cancel;
    window->mmNew->trigger();
    window->close();
    EXPECT_EQ(prompts->questions, QStringList(2, "The statements were changed. Save them?"));
    ASSERT_TRUE(window) << "Cancel keeps the window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->mePart->toPlainText(), edited);

    prompts->questions.clear();
    prompts->threeWayAnswer = Prompts::Answer::No;
    window->mmNew->trigger();
    EXPECT_EQ(window->mePart->toPlainText(), "");
    window->close();  // nothing left to lose: no question
    EXPECT_EQ(prompts->questions, QStringList{"The statements were changed. Save them?"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(SqlPartTest, FilesRememberTheirFolderAndName)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("dan.sql");
    open("select 1 from dual\n/\nselect 'ž' from dual");
    window->saveFile(path);
    EXPECT_EQ(main->CurrentPartFile, "dan.sql");
    EXPECT_EQ(QDir(main->CurrentPartInitDir), QDir(folder.path()));
    window->close();

    window = new TfmSQLPart(*main);
    EXPECT_EQ(window->mePart->toPlainText(), "select 1 from dual\n/\nselect 'ž' from dual")
        << "a new window loads the last file";
    window->mmNewClick();
    EXPECT_TRUE(window->mePart->toPlainText().isEmpty());
    EXPECT_TRUE(main->CurrentPartFile.isEmpty());
}

class SqlPartUnattendedTest : public SqlPartTest {
protected:
    // Runs the window as the batch does: presets between creation and showing, then activation.
    bool runUnattended(const QString& file, const QString& reportPath)
    {
        window = new TfmSQLPart(*main);
        window->pAuto = true;
        window->pFile = file;
        window->pShraniFile = reportPath;
        QSignalSpy completed(window.data(), &TfmSQLPart::runCompleted);
        window->show();
        window->FormActivate();
        EXPECT_TRUE(completed.wait(5000));
        return completed.value(0).value(0).toBool();
    }

    QString writeStatements(const QString& text)
    {
        const QString path = folder.filePath("DAN.SQL");
        TextFile::save(path, text.split('\n'));
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(SqlPartUnattendedTest, AQueryAndAnUpdateGiveTheReport)
{
    const QString statements = writeStatements("select deptno, dname from dept\n/\n"
                                               "update dept set loc = 'LJ' where deptno = 10\n/\ncommit\n/\n");
    const QString reportPath = folder.filePath("QU7.txt");
    EXPECT_FALSE(runUnattended(statements, reportPath));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "a run that went well closes the window";
    QFile golden(QStringLiteral(MIVO_QUERYWINDOWS_DATA) + "/sqlpart_report.txt");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(report(reportPath).toStdString(), QString::fromUtf8(golden.readAll()).chopped(1).toStdString());
}

TEST_F(SqlPartUnattendedTest, TheReportHoldsEveryRowAndTheMemoItsLastLines)
{
    serveMixedRows(server(), "select * from mixed", 1205);
    const QString statements = writeStatements("select * from mixed");
    const QString reportPath = folder.filePath("QU7.txt");
    window = new TfmSQLPart(*main);
    QStringList shown;
    QObject::connect(window.data(), &TfmSQLPart::runCompleted, window.data(),
            [this, &shown] { shown = window->MeResult->toPlainText().split('\n'); });
    window->pAuto = true;
    window->pFile = statements;
    window->pShraniFile = reportPath;
    window->tiStartTimer();
    ASSERT_TRUE(ran());
    ASSERT_EQ(shown.size(), 1000) << "the memo keeps the report's last lines";

    const QStringList lines = report(reportPath).split('\n');
    const qsizetype header = lines.indexOf("ID   WHEN   AMOUNT   NOTE   ");
    ASSERT_GE(header, 0);
    const QStringList rows = lines.mid(header + 2, 1205);
    EXPECT_EQ(rows.constFirst(), "1;01.01.2024;;");
    EXPECT_EQ(rows.constLast(), "1205;01.05.2024;301;note");
    EXPECT_EQ(lines.mid(header + 2 + 1205), QStringList({"", ""})) << "two empty lines end the statement";
    EXPECT_EQ(shown, lines.mid(lines.size() - 1000));
}

TEST_F(SqlPartUnattendedTest, AFailingStatementEndsTheRunWithItsErrorInTheReport)
{
    const QString statements = writeStatements("select deptno, dname from dept\n/\nselect * from nothing\n/\n"
                                                "update dept set loc = 'LJ' where deptno = 10");
    const QString reportPath = folder.filePath("QU7.txt");
    EXPECT_TRUE(runUnattended(statements, reportPath));
    ASSERT_TRUE(window) << "the window stays open on a failed run";
    EXPECT_TRUE(window->runFailed);
    const QString text = report(reportPath);
    EXPECT_TRUE(text.contains("20;RAZVOJ Čšž")) << "what ran before the error is in the report";
    EXPECT_TRUE(text.endsWith("STATEMENT:\n" + QString(53, '-') + "\nselect * from nothing"));
    EXPECT_FALSE(executed().contains("update dept set loc = 'LJ' where deptno = 10")) << "nothing runs after the error";
}

TEST_F(SqlPartUnattendedTest, AFetchFailingAfterTheFirstRowsEndsTheRunWithItsError)
{
    server().on("select n from big").generates({{"N", oracle::FieldType::Integer}}, 3000,
                                               [](qint64 row, oracle::RowStore& into) {
                                                   if (row == 2500)
                                                       throw oracle::OracleError::server(1555, "snapshot too old");
                                                   into.appendInteger(row + 1);
                                               });
    const QString statements = writeStatements("select n from big\n/\nupdate dept set loc = 'LJ' where deptno = 10");
    const QString reportPath = folder.filePath("QU7.txt");
    EXPECT_TRUE(runUnattended(statements, reportPath));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->runFailed);
    const QString text = report(reportPath);
    EXPECT_TRUE(text.contains("\n2500\n")) << "the rows before the failure are in the report";
    EXPECT_FALSE(text.contains("\n2501\n"));
    EXPECT_TRUE(text.contains("ORA-01555: snapshot too old"));
    EXPECT_FALSE(executed().contains("update dept set loc = 'LJ' where deptno = 10")) << "nothing runs after the error";
}

TEST_F(SqlPartUnattendedTest, AMissingFileOrAnUnwritableFolderFailsTheRun)
{
    const QString reportPath = folder.filePath("QU7.txt");
    EXPECT_TRUE(runUnattended(folder.filePath("MISSING.SQL"), reportPath));
    EXPECT_TRUE(report(reportPath).contains("MISSING.SQL")) << "the report says which file was missing";
    window->close();

    const QString statements = writeStatements("select deptno, dname from dept");
    EXPECT_TRUE(runUnattended(statements, folder.filePath("no folder/QU7.txt")));
    EXPECT_TRUE(window->MeResult->toPlainText().contains("no folder")) << window->MeResult->toPlainText().toStdString();
    EXPECT_FALSE(executed().contains("select deptno, dname from dept")) << "nothing runs without a report to write";
}

} // namespace
