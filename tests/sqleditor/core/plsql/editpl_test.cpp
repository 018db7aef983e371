/*
 * Drives the PL/SQL editor window against a scripted server, from text typed or loaded, through
 * the compile, to the errors shown. A test registers the server's answers first, then clicks or
 * presses a key, and waits with compiled() or a similar helper, because the work goes on while
 * events are processed. Checks then read the window's controls, the statements the server received
 * and the prompts recorded. The later tests turn to closing, files and their history, undo, and
 * the template tools.
 */
#include "tests/sqleditor/editorfixture.h"

#include "common/windowwait.h"
#include "tests/fixtures/windowwaiting.h"

#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/editpltools.h"
#include "sqleditor/core/plsql/filedialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// File dialogs answered by the test; every dialog shown is counted.
class ScriptedDialogs : public FileDialogs {
public:
    // The test keeps a shared pointer to this object, so it can set the answers after the window
    // has received it. Left unset, saveAnswer plays a user who cancels Save As.
    QString openAnswer;
    QString saveAnswer;
    int opened = 0;
    int saved = 0;
    QString openFileName(QWidget*, const QString&, const QString&) override
    {
        ++opened;
        return openAnswer;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++saved;
        return saveAnswer;
    }
};

// The order is a contract with the rows given to answerErrors: object, line, position, text, DDL
// time.
QList<oracle::scripted::Column> errorColumns()
{
    return {{"OBJECT"}, {"LINE", FieldType::Integer}, {"POSITION", FieldType::Integer}, {"TEXT"},
            {"LAST_DDL_TIME", FieldType::Date}};
}

// Puts a shown editor window on the scripted server. The window can close and delete itself within
// a test, so it is held by a QPointer, and the destructor and compiled() check that pointer before
// using it.
class EditPLTest : public EditorWindowTest {
protected:
    EditPLTest()
    {
        // This fixed time comes back as the bind TRENCAS of the error query, so a test can compare
        // it exactly.
        server().on("select  sysdate cas from dual").returns({{"CAS", FieldType::Date}}, {{serverTime}});
        window = new TfmEditPL(*main);
        // With these two replaced, no real file dialog opens and the history stays in the test's
        // own folder.
        dialogs = std::make_shared<ScriptedDialogs>();
        window->setFileDialogs(dialogs);
        window->setHistoryPath(fixture.folder.filePath("config/PL_SQL.INI"));
        window->show();
    }
    ~EditPLTest() override
    {
        if (window) {
            // A changed text makes close() ask. No discards it, whereas a Cancel left over from
            // the test would keep the window open.
            prompts->threeWayAnswer = Prompts::Answer::No;
            window->close();
        }
    }

    // Processes events until a statement is held on the server (the steps before it have been answered).
    bool blockedOnServer()
    {
        // A wait of zero merely polls; blocking here would hold up the events that carry the
        // compile to the held statement.
        return fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); });
    }

    // Processes events until the compile has ended (or the window is gone).
    bool compiled()
    {
        // The pointer is tested first, since a successful compile with AutoCompile set closes the
        // window and may delete it.
        return fixtures::processEventsUntil([this] { return !window || !window->compiling(); });
    }

    // The error query answers each block in turn with the given rows.
    void answerErrors(const QList<QList<oracle::scripted::Row>>& perBlock)
    {
        // The lambda is const and may be copied, so its counter sits behind a shared pointer. Past
        // the last entry value() gives an empty list, and a further read reports no errors.
        server().onPattern("from all_errors e,all_objects o").answers([perBlock, n = std::make_shared<int>(0)](const Call&) {
            Response response;
            response.columns = errorColumns();
            response.rows = perBlock.value((*n)++);
            return response;
        });
    }

    // ddlTime lies one second after serverTime, as for an object created by a compile that has
    // just read the server's time.
    const QDateTime serverTime{QDate(2026, 12, 12), QTime(10, 0)};
    const QDateTime ddlTime{QDate(2026, 12, 12), QTime(10, 0, 1)};
    QPointer<TfmEditPL> window;
    std::shared_ptr<ScriptedDialogs> dialogs;
};

TEST_F(EditPLTest, ErrorsOfTwoBlocksLandOnTheirLinesAndF9IsConsumed)
{
    server().onPattern("^create or replace procedure vesk\\.a").compilesWithErrors().once();
    server().onPattern("^create or replace trigger").compilesWithErrors().once();
    answerErrors({{{"A", 3, 5, "PLS-00201: identifier 'X' must be declared", ddlTime},
                   {"A", 3, 1, "PL/SQL: Statement ignored", ddlTime}},
                  {{"TRG_B", 2, 3, "PLS-00103: Encountered the symbol", ddlTime}}});
    const QString text = "create or replace procedure vesk.a is\n"   // 0
                         "\n"                                        // 1
                         "begin\n"                                   // 2
                         "\n"                                        // 3
                         "  y := x;\n"                               // 4
                         "end;\n"                                    // 5
                         "/\n"                                       // 6
                         "create or replace trigger trg_b\n"         // 7
                         "before insert on t for each row\n"         // 8
                         "begin\n"                                   // 9
                         "\n"                                        // 10
                         "  z;\n"                                    // 11
                         "end;\n";                                   // 12
    window->mePLSQL->setText(text);
    QTest::keyClick(window->mePLSQL, Qt::Key_F9);
    ASSERT_TRUE(compiled());

    // The unchanged text shows that F9 went to the compile and left nothing behind in the editor.
    EXPECT_EQ(window->mePLSQL->text(), text);
    EXPECT_EQ(window->edStatus->text(), "NOK");
    EXPECT_TRUE(window->paPLSQLError->isVisible());
    EXPECT_EQ(window->laAllErr->text(), "3");
    const QList<Call> reads = executedMatching("from all_errors e,all_objects o");
    ASSERT_EQ(reads.size(), 2);
    // The owner is taken from the vesk. in the procedure's first line and upper-cased.
    EXPECT_EQ(reads[0].binds.value("UPOR"), "VESK");
    EXPECT_EQ(reads[0].binds.value("TRENCAS").toDateTime(), serverTime);
    // The first error: "  y := x;" is editor line 5, column 5.
    EXPECT_EQ(window->meError->toPlainText(), "5/5   PLS-00201: identifier 'X' must be declared");
    EXPECT_EQ(window->laError->text(), "A");
    int line = 0;
    int index = 0;
    window->mePLSQL->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(window->spbNazaj->isEnabled());
    // Two steps from error 1 reach error 3, the last one, which belongs to the second block: one
    // list runs across both blocks.
    window->spbNaprej->click();
    window->spbNaprej->click();
    EXPECT_EQ(window->btErrCodeNr->text(), "3");
    EXPECT_EQ(window->laError->text(), "TRG_B");
    EXPECT_FALSE(window->spbNaprej->isEnabled());
    window->mePLSQL->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 11);  // the trigger body's second line
    EXPECT_EQ(index, 2);
    window->spbNazaj->click();
    EXPECT_EQ(window->btErrCodeNr->text(), "2");
}

TEST_F(EditPLTest, ARejectedBlockEndsNokAndKeepsTheWindowOpen)
{
    server().onPattern("^create or replace view v1").fails(900, "invalid SQL statement");
    server().onPattern("^create or replace view v2");
    // This empty answer serves the second block, which has no errors; the compile as a whole is
    // still NOK because of the first.
    answerErrors({{}});
    window->mePLSQL->setText("create or replace view v1 as selec 1 x from dual;\n/\n"
                             "create or replace view v2 as select 1 x from dual;\n");
    // With AutoCompile set, a compile without errors closes the window, so the window still
    // visible below shows that one rejected block prevents it.
    window->AutoCompile = true;
    window->spCompile->click();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(window->edStatus->text(), "NOK");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompts->errors, QStringList{"ORA-00900: invalid SQL statement"});
    // The second block was compiled all the same, without its final ";".
    const QList<Call> views = executedMatching("create or replace view v2");
    ASSERT_EQ(views.size(), 1);
    EXPECT_FALSE(views[0].sql.trimmed().endsWith(';'));
}

TEST_F(EditPLTest, ALostSessionStopsTheCompileWithOneMessage)
{
    // ORA-00900 costs one block and the compile goes on; this error ends it, as without a session
    // the next block would just bring up a second box.
    server().onPattern("^create or replace view v1").fails(3113, "end-of-file on communication channel");
    const QString text = "create or replace view v1 as select 1 x from dual;\n/\n"
                         "create or replace view v2 as select 1 x from dual;\n";
    window->mePLSQL->setText(text);
    window->spCompileClick();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(window->edStatus->text(), "NOK");
    EXPECT_EQ(prompts->errors, QStringList{"ORA-03113: end-of-file on communication channel"});
    EXPECT_TRUE(executedMatching("view v2").isEmpty());
    // Ending early must still release the button and leave the text alone, so that the user can
    // compile again.
    EXPECT_TRUE(window->spCompile->isEnabled());
    EXPECT_EQ(window->mePLSQL->text(), text);
}

// The compile runs in the background: the window shows it waits and stays usable, Esc in the editor breaks
// the block on the server, and the compile ends there without a box and without the later blocks.
TEST_F(EditPLTest, EscBreaksTheCompileWhileTheWindowStaysUsable)
{
    // once() uses this rule up, so the compile of v1 at the end of the test meets the rule added
    // there and does not block again.
    server().onPattern("^create or replace view v1").blocksUntilBreak().once();
    const QString text = "create or replace view v1 as select 1 x from dual;\n/\n"
                         "create or replace view v2 as select 1 x from dual;\n";
    window->mePLSQL->setText(text);
    window->AutoCompile = true;
    window->spCompileClick();
    ASSERT_TRUE(blockedOnServer());
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->compiling());
    EXPECT_EQ(window->edStatus->text(), "COMP");
    EXPECT_TRUE(window->wait->strip()->isVisible());
    EXPECT_TRUE(window->wait->label()->text().startsWith("Compiling ... 0 s")) << window->wait->label()->text().toStdString();
    EXPECT_FALSE(window->spCompile->isEnabled());
    EXPECT_FALSE(window->spDataBase->isEnabled()) << "the tools read from the session";
    QTest::keyClick(window->mePLSQL, Qt::Key_F9);  // a second compile is not started meanwhile
    window->mePLSQL->setCursorPosition(2, 0);
    QTest::keyClicks(window->mePLSQL, "-- ");
    EXPECT_TRUE(window->mePLSQL->text().contains("\n-- create or replace view v2")) << "the text can be edited";

    QTest::keyClick(window->mePLSQL, Qt::Key_Escape);
    ASSERT_TRUE(compiled());
    EXPECT_EQ(window->edStatus->text(), "NOK");
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_TRUE(window->isVisible()) << "a broken compile does not close the window";
    // A single statement also proves that the F9 pressed during the wait started nothing.
    EXPECT_EQ(executedMatching("create or replace view").size(), 1) << "nothing after the broken block";
    EXPECT_TRUE(executedMatching("from all_errors").isEmpty());
    EXPECT_FALSE(window->wait->strip()->isVisible());
    EXPECT_TRUE(window->spCompile->isEnabled());
    EXPECT_TRUE(window->spDataBase->isEnabled());

    // The next compile runs as usual.
    server().onPattern("^create or replace view v1");
    answerErrors({{}});
    window->mePLSQL->setText("create or replace view v1 as select 1 x from dual;");
    // Left set, it would let the successful compile close the window before its status is read.
    window->AutoCompile = false;
    window->spCompile->click();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(window->edStatus->text(), "OK");
}

TEST_F(EditPLTest, ClosingDuringACompileClosesAtOnceAndSendsNothingMore)
{
    server().onPattern("^create or replace view v1").blocksUntilBreak().once();
    window->mePLSQL->setText("create or replace view v1 as select 1 x from dual;\n/\n"
                             "create or replace view v2 as select 1 x from dual;\n");
    // Both spies are read right after close(), while the window still exists; its deletion is
    // deferred and is delivered further down.
    QSignalSpy ended(window.data(), &TfmEditPL::compileEnded);
    QSignalSpy closed(window.data(), &TfmEditPL::closed);
    window->spCompileClick();
    ASSERT_TRUE(blockedOnServer());
    // The text has been changed, so close() asks; No lets it go on without saving.
    prompts->threeWayAnswer = Prompts::Answer::No;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(ended.count(), 1) << "whoever waits for the compile goes on";
    // Without a running event loop, processEvents leaves deferred deletions pending, so they are
    // delivered by hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The break reaches the server in its own time, here after the window is gone. The checks
    // below have to wait for it, as a later block would be sent only once the held one has ended.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().breaks() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(executedMatching("create or replace view").size(), 1);
    EXPECT_TRUE(executedMatching("from all_errors").isEmpty());
    EXPECT_TRUE(prompts->errors.isEmpty());
}

TEST_F(EditPLTest, AutoCompileWithoutErrorsClosesTheWindow)
{
    server().onPattern("^create or replace procedure p");
    answerErrors({{}});
    window->mePLSQL->setText("create or replace procedure p is begin null; end;");
    window->AutoCompile = true;
    QString statusAtClose;
    // The window may be gone by the time compiled() returns, so its status is copied while closed
    // is being emitted.
    QObject::connect(window, &TfmEditPL::closed, [this, &statusAtClose] { statusAtClose = window->edStatus->text(); });
    prompts->threeWayAnswer = Prompts::Answer::No;
    window->spCompileClick();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(statusAtClose, "OK");
    // Whether the deferred deletion has already run is left open; a hidden window and a deleted
    // one both count as closed.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

// Every kind of unit the editor compiles, as the server answers it: a unit with errors succeeds with the
// warning ORA-24344 and its errors are read; a unit without errors is a plain success.
TEST_F(EditPLTest, EachKindOfUnitShowsItsErrorsOrCompilesOk)
{
    struct Case {
        QString text;
        QString object;
        bool withErrors;
        int editorLine = 2;  // where server line 2 lands (a trigger counts its lines before BEGIN)
    };
    const Case cases[] = {
        {"create or replace procedure p is\nbegin\n  x;\nend;", "P", true},
        {"create or replace procedure p is\nbegin\n  null;\nend;", "P", false},
        {"create or replace package pck_a is\n  procedure q(x in nope);\nend;", "PCK_A", true},
        {"create or replace package body pck_a is\n  procedure q is begin null; end;\nend;", "PCK_A", true},
        {"create or replace view v as\nselect nope from dual", "V", true},
        {"create or replace trigger t before insert on emp for each row\nbegin\n  nope;\nend;", "T", true, 3},
        {"create or replace type ty as object (\n  a nope\n);", "TY", true},
        {"create or replace type ty as object (\n  a number\n);", "TY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // This rule and the one for the error query each serve once, so neither answer carries
        // over into the next round.
        oracle::scripted::Rule& create = server().onPattern("^create or replace").once();
        if (c.withErrors)
            create.compilesWithErrors();
        server().onPattern("from all_errors e,all_objects o").once().returns(
            errorColumns(), c.withErrors ? QList<oracle::scripted::Row>{{c.object, 2, 3, "PLS-00201: identifier 'NOPE' must be declared", ddlTime}}
                                         : QList<oracle::scripted::Row>{});
        // The prompts gather over the whole test; emptied here, they speak for this unit alone.
        prompts->messages.clear();
        prompts->errors.clear();
        window->mePLSQL->setText(c.text);
        window->spCompileClick();
        ASSERT_TRUE(compiled());
        EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
        // A warning whose errors could be read shows up in the error panel and not in a box as
        // well.
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join('|').toStdString();
        EXPECT_EQ(window->edStatus->text(), c.withErrors ? "NOK" : "OK");
        EXPECT_EQ(window->paPLSQLError->isVisible(), c.withErrors);
        if (c.withErrors) {
            EXPECT_EQ(window->laError->text(), c.object);
            EXPECT_EQ(window->meError->toPlainText(),
                      QString::number(c.editorLine) + "/3   PLS-00201: identifier 'NOPE' must be declared");
        }
    }
}

TEST_F(EditPLTest, AWarningWhoseErrorsCannotBeReadIsNoSuccess)
{
    // Created in a schema the first lines do not name: the errors are not found for the owner read.
    server().onPattern("^create or replace procedure p").compilesWithErrors();
    // An empty error list would by itself look like success. The warning from the create outweighs
    // it, so the status is NOK and AutoCompile must not close the window.
    answerErrors({{}});
    window->mePLSQL->setText("create or replace procedure p is begin x; end;");
    window->AutoCompile = true;
    window->spCompileClick();
    ASSERT_TRUE(compiled());
    EXPECT_EQ(window->edStatus->text(), "NOK");
    EXPECT_EQ(prompts->messages, QStringList{"ORA-24344: success with compilation error"});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditPLTest, TenantCompileIsOneUndoStepAndWritesKavro)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // KAVRO is written to the current directory, which the whole process shares, so the test moves
    // to a temporary folder and goes back once the compile is over.
    QDir::setCurrent(work.path());
    main->currUserAsVesk = "VESK_T1";
    // With the box checked, vesk. is replaced by VESK_T1. in the editor text itself, and the error
    // query then asks for that owner too.
    window->cbTranslate->setChecked(true);
    server().onPattern("^create or replace procedure vesk_t1\\.p").once();
    answerErrors({{{"P", 1, 1, "PLS-00103: wrong", ddlTime}}});
    const QString text = "create or replace procedure vesk.p is\nbegin x; end;";
    window->mePLSQL->setText(text);
    window->spCompileClick();
    ASSERT_TRUE(compiled());
    QDir::setCurrent(previous);
    EXPECT_TRUE(window->mePLSQL->text().startsWith("create or replace procedure VESK_T1.p"));
    EXPECT_EQ(executedMatching("from all_errors").value(0).binds.value("UPOR"), "VESK_T1");
    QFile kavro(work.filePath("KAVRO"));
    ASSERT_TRUE(kavro.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kavro.readAll().startsWith("create or replace procedure VESK_T1.p"));
    // One undo has to bring back the whole text as it was before the compile, so the replacement
    // must not be spread over several undo steps.
    window->mePLSQL->undo();
    EXPECT_EQ(window->mePLSQL->text(), text);
}

TEST_F(EditPLTest, ClosingAChangedTextAsksAndCancelKeepsIt)
{
    window->mePLSQL->setText("begin null; end;");
    prompts->threeWayAnswer = Prompts::Answer::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->mePLSQL->text(), "begin null; end;");
    EXPECT_EQ(prompts->questions.size(), 1);

    // Yes without a file: Save As, which the user cancels: the window stays.
    prompts->threeWayAnswer = Prompts::Answer::Yes;
    // A cancelled Save As also cancels the close; going on would lose the text the user has just
    // asked to keep.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs->saved, 1);
    EXPECT_TRUE(window->isVisible());

    // New asks too; Cancel keeps the text.
    prompts->threeWayAnswer = Prompts::Answer::Cancel;
    window->spNewClick();
    EXPECT_EQ(window->mePLSQL->text(), "begin null; end;");

    // Yes with a file name saves, then closes.
    dialogs->saveAnswer = fixture.folder.filePath("saved.sql");
    prompts->threeWayAnswer = Prompts::Answer::Yes;
    EXPECT_TRUE(window->close());
    QFile saved(fixture.folder.filePath("saved.sql"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file ends with a line break that the editor text does not have.
    EXPECT_EQ(saved.readAll(), "begin null; end;\n");
}

TEST_F(EditPLTest, LoadKeepsTheEncodingAndTheHistoryOffersTheFileAgain)
{
    const QString path = fixture.folder.filePath("pck.sql");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Byte e8 followed by an r is not valid UTF-8, so this file cannot be read as such.
        file.write("-- \xe8rka\r\nbegin null; end;\r\n");  // Windows-1250
    }
    dialogs->openAnswer = path;
    window->spLoadClick();  // an empty history: the dialog at once
    EXPECT_EQ(dialogs->opened, 1);
    EXPECT_EQ(window->mePLSQL->text(), QString::fromUtf8("-- črka\nbegin null; end;"));
    EXPECT_EQ(window->windowTitle(), "pck.sql");
    EXPECT_FALSE(window->textChanged());

    window->mePLSQL->append("\n-- ž");
    window->spSaveClick();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The editor holds LF line ends without the last one. Saving brings back CRLF and the final
    // break, and the added ž goes out as the single byte 9e, in the encoding the file was loaded
    // with.
    EXPECT_EQ(file.readAll(), "-- \xe8rka\r\nbegin null; end;\r\n-- \x9e\r\n");

    window->spNewClick();
    EXPECT_TRUE(window->mePLSQL->text().isEmpty());
    window->spLoadClick();  // the history list first
    EXPECT_EQ(dialogs->opened, 1);
    ASSERT_TRUE(window->lbHistFile->isVisible());
    // An entry shows the file name without its extension, upper-cased and padded, then the folder
    // with a closing slash.
    EXPECT_EQ(window->lbHistFile->item(0)->text(), "PCK         " + fixture.folder.path() + "/");
    window->lbHistFileDblClick(0);
    EXPECT_FALSE(window->lbHistFile->isVisible());
    // The ž at the end shows that the bytes just saved are read back in the same encoding.
    EXPECT_TRUE(window->mePLSQL->text().endsWith(QString::fromUtf8("-- ž")));
}

TEST_F(EditPLTest, ALoadedTextCannotBeUndoneAwayAndLaterEditsAreHeard)
{
    window->mePLSQL->setText("old text");
    // Typing gives the editor something to undo, so the check after the load proves that the load
    // has cleared it.
    window->mePLSQL->insert("typed ");
    const QString path = fixture.folder.filePath("big.sql");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The last character of the first line takes four bytes in UTF-8 but two units in a
        // QString, so a length counted in the wrong unit would cut or shift the text.
        file.write("-- \xc4\x8drka \xf0\x9f\x98\x80\r\nbegin null; end;\r\n\r\n/\r\n");  // UTF-8
    }
    QSignalSpy changed(window->mePLSQL, &QsciScintilla::textChanged);
    ASSERT_TRUE(window->naloziFile(path));
    const QString loaded = QString::fromUtf8("-- \xc4\x8drka \xf0\x9f\x98\x80\nbegin null; end;\n\n/");
    EXPECT_EQ(window->mePLSQL->text(), loaded);
    EXPECT_EQ(window->mePLSQL->lines(), 4);
    // A load must be heard as one change, so that whoever listens does the work once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(window->mePLSQL->isUndoAvailable());
    window->mePLSQL->undo();
    EXPECT_EQ(window->mePLSQL->text(), loaded);

    // Editing afterwards is heard and undone back to the loaded text.
    window->mePLSQL->setCursorPosition(1, 0);
    window->mePLSQL->insert("x");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(window->textChanged());
    window->mePLSQL->undo();
    EXPECT_EQ(window->mePLSQL->text(), loaded);
    // Back at the loaded text, the window no longer counts it as changed.
    EXPECT_FALSE(window->textChanged());
}

TEST_F(EditPLTest, AMissingOrBinaryFileLeavesTheTextAsItWas)
{
    window->mePLSQL->setText("keep me");
    EXPECT_FALSE(window->naloziFile(fixture.folder.filePath("missing.sql")));
    const QString binary = fixture.folder.filePath("image.sql");
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is passed because the data holds zero bytes, at the first of which a plain C
    // string would end.
    file.write(QByteArray("\x89PNG\0\0\x01", 7));
    file.close();
    EXPECT_FALSE(window->naloziFile(binary));
    EXPECT_EQ(window->mePLSQL->text(), "keep me");
    // Each of the two refusals shows one box; which kind of box it is does not matter here.
    EXPECT_EQ(prompts->messages.size() + prompts->errors.size(), 2);
}

TEST_F(EditPLTest, TemplatesAreFoundCopiedAndSavedWithACommit)
{
    // Opening the tools reads the users and the tables from the server, so both answers must be in
    // place before the click.
    server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"SCOTT"}});
    server().onPattern("FROM ALL_TABLES WHERE OWNER=:UPOR").returns({{"OWNER"}, {"TABLE_NAME"}}, {{"SCOTT", "EMP"}});
    window->spDataBaseClick();
    TEditPLTools* tools = window->paPLUtil;
    ASSERT_TRUE(fixtures::answered(*tools->paWait));
    EXPECT_EQ(tools->lcbTables->currentText(), "EMP");
    EXPECT_TRUE(tools->isVisible());
    tools->spUtilTemplate->click();
    tools->edTemplate->setText("PRO");
    tools->btFindTplClick();
    ASSERT_TRUE(fixtures::answered(*tools->paWait));
    // The typed text is searched as a prefix: PRO is bound as PRO%.
    EXPECT_EQ(executedMatching("mivo_pl_tpl").value(0).binds.value("TEMPLATE"), "PRO%");
    EXPECT_EQ(tools->edTemplate->text(), "PROCEDURE");
    EXPECT_EQ(tools->edDesc->text(), "an empty procedure");
    tools->btCopyClick();
    EXPECT_TRUE(window->mePLSQL->text().contains("create or replace procedure x is"));

    server().onPattern("^insert into mivo_util\\.mivo_pl_tpl").rowsProcessed(1);
    tools->btNewClick();
    tools->edTemplate->setText("LOOP");
    tools->edDesc->setText("a loop");
    // A run of 201 characters is turned down with one message before any insert is sent; the short
    // lines set further down are accepted.
    tools->meTemplate->setPlainText(QString(201, 'x'));
    tools->btSaveTemplateClick();
    EXPECT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(executedMatching("insert into").isEmpty());
    // The text contains :? but travels as the value of the bind CONT, so it must arrive unchanged,
    // line breaks included.
    tools->meTemplate->setPlainText("for i in 1..:? loop\n  null;\nend loop;");
    // The total is taken before the save, since the check is that this save adds exactly one
    // commit.
    const int commits = server().commits();
    tools->btSaveTemplateClick();
    ASSERT_TRUE(fixtures::answered(*tools->paWait));
    const QList<Call> inserts = executedMatching("insert into mivo_util.mivo_pl_tpl");
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts[0].binds.value("SIFRA"), "LOOP");
    EXPECT_EQ(inserts[0].binds.value("CONT"), "for i in 1..:? loop\n  null;\nend loop;");
    EXPECT_EQ(server().commits(), commits + 1);
    // With the button off after a successful save, another click cannot insert the same template
    // again.
    EXPECT_FALSE(tools->btSaveTemplate->isEnabled());
}

} // namespace
