#include "sqleditor/core/querywindows/sqlpart.h"

#include "tests/sqleditor/editorfixture.h"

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

// Presses the button of the next message box whose object name is `button` and records its text.
void answerNextBox(const QString& button, QString* text = nullptr)
{
    onNextModal([button, text](QWidget* box) {
        if (text) {
            if (auto* message = box->findChild<QLabel*>("Message"))
                *text = message->text();
        }
        box->findChild<QAbstractButton*>(button)->click();
    });
}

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
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabResult);
    EXPECT_EQ(window->dgResult->model()->rowCount(), 2);
    EXPECT_EQ(window->quDyn->readBuffer(), 50);

    QTest::keyClick(window->mePart, Qt::Key_Down);
    EXPECT_EQ(window->mePart->textCursor().selectedText(), "\u2029update dept set loc = 'LJ' where deptno = 10");
    QTest::keyClick(window->mePart, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabMemo);
    EXPECT_EQ(window->MeResult->toPlainText(), "Done");
    EXPECT_TRUE(window->btCommit->isEnabled() && window->btRollback->isEnabled()) << "the update opened a transaction";

    QTest::keyClick(window->mePart, Qt::Key_Down);
    QTest::keyClick(window->mePart, Qt::Key_F9);
    EXPECT_EQ(window->MeResult->toPlainText(), "a\nb\nc") << "server output instead of \"Done\"";
    EXPECT_EQ(executed(), (QStringList{"select deptno, dname from dept", "update dept set loc = 'LJ' where deptno = 10",
                                       "begin dbms_output.put_line('a'); end;"}));

    QTest::keyClick(window->mePart, Qt::Key_Up);
    QTest::keyClick(window->mePart, Qt::Key_Up);
    EXPECT_EQ(window->mePart->textCursor().selectedText(), "select deptno, dname from dept");

    window->btCommit->click();
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(window->btCommit->isEnabled());
}

TEST_F(SqlPartTest, AnErrorShowsItsBlockAndExecuteAllGoesOn)
{
    open("select * from nothing\n/\nselect deptno, dname from dept");
    window->spEdit->click();
    putCaret(0);
    QString end;
    answerNextBox("OK", &end);
    window->spAll->click();
    EXPECT_EQ(end, "END");
    EXPECT_EQ(executed(), (QStringList{"select * from nothing", "select deptno, dname from dept"}));

    putCaret(0);
    window->spExe->click();
    EXPECT_EQ(window->pcPart->currentWidget(), window->tabMemo);
    EXPECT_EQ(window->MeResult->toPlainText().split('\n'),
              (QStringList{"ERROR:", QString(53, '-'), "ORA-00942: table or view does not exist", "", "STATEMENT:",
                           QString(53, '-'), "select * from nothing"}));
}

TEST_F(SqlPartTest, ClosingWithAnOpenTransactionAsksAndCancelKeepsTheWindow)
{
    open("update dept set loc = 'LJ' where deptno = 10");
    window->spExe->click();
    ASSERT_TRUE(main->osOracle->inTransaction());

    QString question;
    answerNextBox("Cancel", &question);
    window->close();
    EXPECT_EQ(question, "Commit current transaction?");
    ASSERT_TRUE(window) << "Cancel leaves the window open";
    EXPECT_TRUE(main->osOracle->inTransaction());

    answerNextBox("No");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(server().rollbacks(), 1);
    EXPECT_EQ(server().commits(), 0);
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
