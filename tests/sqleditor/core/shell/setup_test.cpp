/*
 * Drives the setup dialog with keystrokes and mouse clicks, and tests its helper functions
 * directly. A real TfmMain supplies the settings, a temporary folder takes the settings and macro
 * files, and a scripted server answers the SQL. Edits travel from the dialog's fields into the
 * main window's fields and, when saved, on to the files or the parameter table. The tests check
 * those places and also the recorded messages, whether the dialog stays open, and how many commits
 * were made.
 */
#include "sqleditor/core/shell/setup.h"

#include "common/kript.h"
#include "common/prompts.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/query.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/macrofile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "tests/sqleditor/editorfixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using oracle::FieldType;
using oracle::scripted::ScriptedServer;

// The three statements the parameter code is expected to send. The tests use them both to script
// the server's answers and to compare what was sent, so a change of table, column or bind name has
// to be made here as well.
const QString countSql = " select count(*) stevilo from mivo_util.tarveloSys \n   where sysSprem=:sprem";
const QString updateSql =
    " update mivo_util.tarveloSys \n   set sysVred=:vred, sysOpis=:opis\n where sysSprem=:sprem";
const QString insertSql = " insert into mivo_util.tarveloSys \n   values(:sprem,:vred,:opis)";

// Calls writeTarveloSysParam() on a bare session, without window or dialog. The server is declared
// before the session, so the session is destroyed first.
class TarveloSysParam : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.setDriver(server->driver());
        session.logOn("MIVO_UTIL", "x", "PROD");
        // Forgets the logon, so that executed() and commits() count just what the function under
        // test does.
        server->clearCalls();
    }
    std::shared_ptr<ScriptedServer> server = ScriptedServer::create();
    oracle::Session session;
};

// A count of 1 selects the update. Two statements are expected, the count and then the write,
// followed by one commit. The quotes in the values would break the SQL text if they were pasted
// into it; they must arrive unchanged as binds.
TEST_F(TarveloSysParam, ExistingRowIsUpdatedWithBoundValuesAndCommitted)
{
    server->on(countSql).returns({{"STEVILO", FieldType::Integer}}, {{1}});
    server->on(updateSql).rowsProcessed(1);
    ASSERT_TRUE(writeTarveloSysParam(session, "OracleVersion", "19'c", "it's"));
    const auto calls = server->executed();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).binds.value("SPREM"), "OracleVersion");
    EXPECT_EQ(ScriptedServer::normalised(calls.at(1).sql), ScriptedServer::normalised(updateSql));
    EXPECT_EQ(calls.at(1).binds.value("VRED"), "19'c");
    EXPECT_EQ(calls.at(1).binds.value("OPIS"), "it's");
    EXPECT_EQ(calls.at(1).binds.value("SPREM"), "OracleVersion");
    EXPECT_EQ(server->commits(), 1);
}

// A count of 0 selects the insert, again as the second of two statements and with one commit.
TEST_F(TarveloSysParam, MissingRowIsInsertedAndCommitted)
{
    server->on(countSql).returns({{"STEVILO", FieldType::Integer}}, {{0}});
    server->on(insertSql).rowsProcessed(1);
    ASSERT_TRUE(writeTarveloSysParam(session, "OracleVersion", "12.2", ""));
    const auto calls = server->executed();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(1).binds.value("VRED"), "12.2");
    EXPECT_EQ(server->commits(), 1);
}

// A missing table is an expected state: the function returns false after the count, without trying
// to write and without a commit. The dialog turns this false into a message.
TEST_F(TarveloSysParam, MissingTableSendsNothingMore)
{
    server->on(countSql).fails(942, "table or view does not exist");
    EXPECT_FALSE(writeTarveloSysParam(session, "OracleVersion", "12", ""));
    EXPECT_EQ(server->executed().size(), 1);
    EXPECT_EQ(server->commits(), 0);
}

// Unlike the missing table, a failing write is thrown to the caller. No commit may follow it.
TEST_F(TarveloSysParam, RefusedWriteRaisesAndCommitsNothing)
{
    server->on(countSql).returns({{"STEVILO", FieldType::Integer}}, {{1}});
    server->on(updateSql).fails(1031, "insufficient privileges");
    EXPECT_THROW(writeTarveloSysParam(session, "OracleVersion", "12", ""), oracle::OracleError);
    EXPECT_EQ(server->commits(), 0);
}

// The separator is copied from the style of the folder: a path with backslashes gets a backslash,
// while others, including plain "kom", get a slash. An existing separator is not doubled, and an
// empty folder is replaced by the default, which gets its slash too.
TEST(SetupHelpers, FolderGetsOneSeparatorOfItsOwnStyle)
{
    const struct {
        QString folder, expected;
    } cases[] = {
        {"C:\\KOM", "C:\\KOM\\"},
        {"C:\\KOM\\", "C:\\KOM\\"},
        {"/home/ana/kom", "/home/ana/kom/"},
        {"/home/ana/kom/", "/home/ana/kom/"},
        {"kom", "kom/"},
        {"", "/opt/mivo/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withFolderSeparator(c.folder, "/opt/mivo"), c.expected) << c.folder.toStdString();
}

// Text without a leading # is accepted as it is, even when empty. After # there must be at least
// one digit and nothing but digits. The eleven digits of the last case do not fit a 32-bit
// integer, yet they are valid, so the check must not rely on such a conversion.
TEST(SetupHelpers, DescriptorAfterHashMustBeANumber)
{
    const struct {
        QString descriptor;
        bool valid;
    } cases[] = {
        {",", true}, {";", true}, {"", true}, {"#9", true}, {"#59", true},
        {"#x", false}, {"#", false}, {"#9a", false}, {"#12345678901", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidDescriptor(c.descriptor), c.valid) << c.descriptor.toStdString();
}

// ---------------------------------------------------------------- the dialog driven as a user would

class RecordedPrompts : public Prompts {
public:
    // Keeps references to the test's list and answer. Changing the answer in the middle of a test
    // affects the next question, and both objects must outlive the window that owns these prompts.
    RecordedPrompts(QStringList& texts, const bool& answer) : texts_(texts), answer_(answer) {}
    void information(QWidget*, const QString& text) override { texts_.append(text); }
    void error(QWidget*, const QString& text) override { texts_.append(text); }
    bool question(QWidget*, const QString& text) override
    {
        texts_.append(text);
        return answer_;
    }

private:
    QStringList& texts_;
    const bool& answer_;
};

// A pattern, for use with onPattern(): it matches the statement whatever date format follows.
const char* const alterDateFormat = "alter session set nls_date_format=.*";

// Holds a main window that is already logged on, plus one dialog at a time. The tests set fields
// of main before open(), because the dialog shows the values it finds there when it is created.
class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Must come before the window is created, as its constructor reads the settings. Otherwise
        // it would use the folder that was set before.
        SettingsFile::setFolder(dir.path());
        main = std::make_unique<TfmMain>();
        main->setPrompts(std::make_unique<RecordedPrompts>(messages, answer));
        main->osOracle->setDriver(server->driver());
        main->osOracle->logOn("SCOTT", "tiger", "PROD");
        main->connUser = "SCOTT";
        main->connPassword = "tiger";
        main->connServer = "PROD";
        main->currLanguage = "ANG";
        main->currentDateFormat = "DD.MM.YYYY";
        main->currDescriptor = ",";
        main->currShrani = "N";
        // A list of entries of the form #server/user/version#. The connected pair PROD/SCOTT has
        // the lower case v7, so tests can see the change to upper case.
        main->currLastVer = "#TEST/HR/V1##PROD/SCOTT/v7#";
        main->currMacroFile = dir.filePath("MIVO_SQL.MCR");
        main->currCommentsFile = "/home/ana/kom/";
        // Logon traffic and any messages from the preparation are dropped, so a test sees only its
        // own.
        server->clearCalls();
        messages.clear();
    }
    void TearDown() override
    {
        // The dialog refers to main and has to go first. If it has already freed itself, the
        // QPointer is null and the delete does nothing. Resetting main here also ends its prompts
        // while the message list they refer to still exists. The settings folder is shared state,
        // so it is put back for later tests.
        delete dialog.data();
        main.reset();
        SettingsFile::setFolder({});
    }
    TFmSetup& open()
    {
        // Created without an owner here: the dialog either frees itself when it closes or is
        // deleted in TearDown(). A second call replaces the pointer, so the earlier dialog must be
        // gone by then.
        dialog = new TFmSetup(*main);
        dialog->show();
        return *dialog;
    }
    QString ini(const QString& section, const QString& key)
    {
        return SettingsFile::open().readString(section, key, "<none>");
    }
    // Sends single key presses instead of setText(), so that validators and edit signals act as
    // they do for a user.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Looks at the titles in the menu bar and at the entries one level below; deeper submenus are
    // not searched. Returns null when nothing matches, and callers that trigger the result
    // directly rely on a match. Needs an open dialog.
    QAction* menuItem(const QString& text)
    {
        for (QAction* top : dialog->mmSetup->actions()) {
            if (top->text() == text)
                return top;
            if (top->menu() != nullptr)
                for (QAction* item : top->menu()->actions())
                    if (item->text() == text)
                        return item;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedServer> server = ScriptedServer::create();
    std::unique_ptr<TfmMain> main;
    QStringList messages;
    bool answer = true; // of every question
    QPointer<TFmSetup> dialog;
};

// Each field is filled from main. The version shown is the entry for the connected server and
// user: PROD/SCOTT gives V7, while the TEST/HR entry is passed over.
TEST_F(SetupDialog, ShowsTheContextsSettings)
{
    main->currShrani = "ECM1";
    main->currMinimizedMain = "D";
    main->currMinTop = 300;
    main->currCharset = "EASTEUROPE_CHARSET";
    TFmSetup& setup = open();
    EXPECT_EQ(setup.edUser->text(), "SCOTT");
    EXPECT_EQ(setup.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(setup.cbSavePassword->isChecked());
    EXPECT_TRUE(setup.cbSmall->isChecked());
    EXPECT_EQ(setup.edTop->text(), "300");
    EXPECT_EQ(setup.edLastVer->text(), "V7");
    EXPECT_EQ(setup.cbCharSet->currentText(), "EASTEUROPE_CHARSET");
    EXPECT_EQ(setup.edShortFile->text(), main->currMacroFile);
    EXPECT_EQ(setup.pcSetup->currentWidget(), setup.TabParam);
}

// Save carries each edit to two places, the main window's fields and the settings file, and then
// closes the dialog. The typed values are chosen to show the conversions on the way.
TEST_F(SetupDialog, SaveAppliesTheEditsAndWritesTheSettingsFile)
{
    server->onPattern(alterDateFormat);
    TFmSetup& setup = open();
    type(setup.edUser, "HR");
    type(setup.edPassword, "SECRET");
    type(setup.edServer, "TEST");
    type(setup.edDateFormat, "YYYY-MM-DD");
    type(setup.edComment, "C:\\KOM");
    type(setup.edLastVer, "V9");
    // The edit does not accept the letter, so "12x0" arrives as 120 in the settings file.
    type(setup.edTop, "12x0");
    type(setup.edLanguage, "SLO");
    type(setup.edTarveloDir, "/etc/tns");
    setup.cbEditPLFont->setCurrentText("Courier New");
    // The typed font comes after the one chosen in the list and replaces it.
    type(setup.edPLFont, "Consolas");
    setup.cbSavePassword->setChecked(true);
    setup.cbUnicode->setChecked(true);
    QTest::mouseClick(setup.cbSmall, Qt::LeftButton);
    QTest::mouseClick(setup.btSaveToDisk, Qt::LeftButton);

    EXPECT_EQ(main->connUser, "HR");
    EXPECT_EQ(main->connServer, "TEST");
    EXPECT_EQ(main->currentDateFormat, "YYYY-MM-DD");
    EXPECT_EQ(main->currCommentsFile, "C:\\KOM\\");
    EXPECT_EQ(main->currEditPLFont, "Consolas");
    EXPECT_EQ(main->currShrani, "ECM1");
    EXPECT_EQ(main->currMinimizedMain, "D");
    EXPECT_TRUE(main->currUnicode);
    // The edits changed server and user to TEST and HR, so that pair's old entry V1 is removed and
    // the new one appended at the end. The other entry stays and is put in upper case.
    EXPECT_EQ(main->currLastVer, "#PROD/SCOTT/V7##TEST/HR/V9#");

    const struct {
        const char* section;
        const char* key;
        QString value;
    } written[] = {
        {"PL/SQL", "CURR_USER", "HR"},
        {"PL/SQL", "CURR_SERVER", "TEST"},
        {"PL/SQL", "CURR_DATE_FORMAT", "YYYY-MM-DD"},
        {"PL/SQL", "CURR_COMMENT_DIR", "C:\\KOM\\"},
        {"PL/SQL", "CURR_EDITPL_FONT", "Consolas"},
        {"PL/SQL", "CURR_MIN_TOP", "120"},
        {"PL/SQL", "CURR_LANGUAGE", "SLO"},
        {"PL/SQL", "CURR_MINIMIZED", "D"},
        {"PL/SQL", "CURR_UNICODE", "Y"},
        {"PL/SQL", "CURR_PASSWORD", "xxxxx"},
        {"PL/SQL", "CURR_PASSWORDUTIL", "xxxxx"},
        {"PL/SQL", "VER_LAST", main->currLastVer},
        {"ALIAS", "CURR_TARVELO_DIR", "/etc/tns"},
        {"MONITOR", "CURR_SHRANI", "ECM1"},
    };
    // Read back from the file. The two password keys hold just a filler text; the password itself
    // is fetched through TKript below.
    for (const auto& w : written)
        EXPECT_EQ(ini(w.section, w.key), w.value) << w.section << " " << w.key;
    EXPECT_EQ(TKript::vzemiGeslo("TEST", "HR"), "SECRET");
    EXPECT_TRUE(server->statements().join("\n").contains("YYYY-MM-DD"));
    // The dialog asks to be deleted later, which normally happens in the event loop. The test runs
    // no loop at this point, so the pending deletion is delivered by hand before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog closes and frees itself";
}

// The server decides whether a date format is valid. On refusal the old format stays, but the
// other edits are still applied and the dialog remains open for a correction. The settings file
// has no such key, since Change got no further than the refusal.
TEST_F(SetupDialog, RefusedDateFormatKeepsTheOldOneAndTheDialogOpen)
{
    server->onPattern(alterDateFormat).fails(1821, "date format not recognized");
    TFmSetup& setup = open();
    type(setup.edDateFormat, "QQQ");
    type(setup.edVerFile, "ver.txt");
    QTest::mouseClick(setup.btChangeParam, Qt::LeftButton);
    EXPECT_EQ(main->currentDateFormat, "DD.MM.YYYY");
    EXPECT_EQ(main->currVerFile, "ver.txt");
    EXPECT_TRUE(messages.contains("Wrong DATE FORMAT")) << messages.join("|").toStdString();
    EXPECT_TRUE(setup.isVisible());
    EXPECT_EQ(ini("PL/SQL", "CURR_DATE_FORMAT"), "<none>");
}

TEST_F(SetupDialog, AnUnwritableSettingsFileIsReportedAfterEveryFieldIsApplied)
{
    server->onPattern(alterDateFormat);
    // A folder in the place of the settings file: every write of it fails.
    ASSERT_TRUE(QDir().mkpath(SettingsFile::path()));
    const QString notSaved = "The settings were applied but not saved to MONITOR.INI:";
    const struct {
        const char* name;
        bool save; // Save, else Change
    } cases[] = {{"change", false}, {"save", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The first round turned the entry into V9, so it is set back; otherwise the second round
        // would pass without doing anything.
        main->currLastVer = "#PROD/SCOTT/v7#";
        TFmSetup& setup = open();
        type(setup.edLastVer, "V9");
        type(setup.edVerFile, "ver.txt");
        type(setup.edCubeCompany, "07");
        type(setup.edDateFormat, "YYYY-MM-DD");
        QTest::mouseClick(c.save ? setup.btSaveToDisk : setup.btChangeParam, Qt::LeftButton);
        EXPECT_EQ(main->currLastVer, "#PROD/SCOTT/V9#");
        EXPECT_EQ(main->currVerFile, "ver.txt");
        EXPECT_EQ(main->currCubeCompany, "07");
        EXPECT_EQ(main->currentDateFormat, "YYYY-MM-DD");
        // One message for the whole save, not one for each value that failed to be written.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(notSaved)) << messages.first().toStdString();
        // Save stays open to be tried again; Change closes as the date format was taken.
        EXPECT_EQ(setup.isVisible(), c.save);
        delete dialog.data();
    }
}

// The check runs when the edit loses focus. Invalid text is replaced by the last valid separator,
// here the comma, and reported once.
TEST_F(SetupDialog, SeparatorWithoutNumberAfterHashIsRefused)
{
    TFmSetup& setup = open();
    // Focus events are delivered only in an active window, and without them the check would not
    // run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setup));
    type(setup.edDesc, "#x");
    setup.edUser->setFocus(); // leaving the edit checks it
    EXPECT_EQ(setup.edDesc->text(), ",");
    EXPECT_EQ(messages, QStringList{"After # there must be a valid number"});
    messages.clear();
    type(setup.edDesc, "#9");
    setup.edUser->setFocus();
    EXPECT_EQ(setup.edDesc->text(), "#9");
    EXPECT_TRUE(messages.isEmpty());
}

// In the macro file a line starting with # opens a shortcut and one starting with / a popup macro;
// the lines after it, up to the next such line, are its text. The sample therefore holds two
// shortcuts, 1 and 2, and two popup macros, Header and Loop.
TEST_F(SetupDialog, MacroGridsReadEditAndSaveTheMacroFile)
{
    TextFile::save(main->currMacroFile, {"#1", "select * from dual", "/Header", ":?.id", "/Loop", "for r in c loop",
                                         "end loop;", "#2", "commit;"});
    TFmSetup& setup = open();
    ASSERT_EQ(setup.sgMacro->rowCount(), 2);
    EXPECT_EQ(setup.sgMacro->item(1, 0)->text(), "2");
    EXPECT_EQ(setup.sgMacro->item(1, 1)->text(), "commit;");

    menuItem("Macros-PopUp")->trigger();
    EXPECT_EQ(setup.laStat->text(), "Macro");
    // Row 1 is Loop. Its two text lines appear in the editor below the grid, and what is typed
    // there belongs to the current row.
    setup.sgMC->setCurrentCell(1, 0);
    EXPECT_EQ(setup.meMacro->toPlainText(), "for r in c loop\nend loop;");
    setup.meMacro->setPlainText("for r in c loop\n  null;\nend loop;");

    QTest::mouseClick(setup.spNew, Qt::LeftButton);
    EXPECT_EQ(setup.sgMC->currentRow(), 2);
    setup.sgMC->item(2, 0)->setText("New");
    setup.meMacro->setPlainText("x");
    // Moving a section changes the visual order only: the new macro keeps logical row 2, so row 0
    // is still Header when it is selected and deleted next.
    setup.sgMC->verticalHeader()->moveSection(2, 0); // the user drags the new row to the top
    setup.sgMC->setCurrentCell(0, 0);                 // selects the first row: "Header"
    QTest::mouseClick(setup.spDelete, Qt::LeftButton);

    menuItem("ShortCuts")->trigger();
    setup.sgMacro->item(0, 1)->setText("select sysdate from dual");
    type(setup.edShortFile, dir.filePath("NEW.MCR"));
    QTest::mouseClick(setup.spSave, Qt::LeftButton);

    EXPECT_EQ(messages, QStringList{"ShortCuts/Macros successfuly saved"});
    // After a successful save under another name, the main window uses the new file from then on.
    EXPECT_EQ(main->currMacroFile, dir.filePath("NEW.MCR"));
    // Shortcuts are written first, then the popup macros in the order the user sees them: New,
    // dragged to the top, before Loop. Header is gone.
    EXPECT_EQ(TextFile::load(dir.filePath("NEW.MCR")).lines,
              (QStringList{"#1", "select sysdate from dual", "#2", "commit;", "/New", "x", "/Loop", "for r in c loop",
                           "  null;", "end loop;"}));
}

// The file has no escape: a text line beginning with "#" or "/" (the "/" that ends a PL/SQL block) would read
// back as another macro. Such a macro is refused with its name and line, the dialog stays open, and every
// macro that is saved reloads as it was.
TEST_F(SetupDialog, MacrosThatWouldReadBackDifferentlyAreRefusedOthersReloadAsTheyWere)
{
    const struct {
        const char* name;
        bool popup;
        QString head;
        QString text; // as typed: line feeds
        QString refusal;
    } cases[] = {
        {"block_end", true, "Block", "begin\n  null;\nend;\n/",
         "Macro \"Block\" not saved: line 4 of its text (\"/\") begins with # or /, so it would start a new macro "
         "when the file is read. Indent the line or change its first character."},
        {"hash_line", false, "k", "select 1\r\n#2 from dual",
         "Macro \"k\" not saved: line 2 of its text (\"#2 from dual\") begins with # or /, so it would start a new "
         "macro when the file is read. Indent the line or change its first character."},
        {"line_break_in_caption", true, "Two\nlines", "x",
         "Macro \"Two\nlines\" not saved: its key or caption holds a line break."},
        {"indented_block_end", true, "Block", "begin\n  null;\nend;\n /\n", ""},
        {"slash_and_hash_inside", false, "d", "select a/b from t -- #1\r\n  /", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFmSetup& setup = open();
        if (c.popup) {
            menuItem("Macros-PopUp")->trigger();
            // Makes row 0 current, so that the text set below goes to this macro.
            setup.sgMC->setCurrentCell(0, 0);
            setup.sgMC->item(0, 0)->setText(c.head);
            setup.meMacro->setPlainText(c.text);
        } else {
            menuItem("ShortCuts")->trigger();
            setup.sgMacro->item(0, 0)->setText(c.head);
            setup.sgMacro->item(0, 1)->setText(c.text);
        }
        // Each case writes to its own file, so the check that no file exists cannot be misled by
        // an earlier case.
        const QString file = dir.filePath(QString::fromUtf8(c.name) + ".MCR");
        type(setup.edShortFile, file);
        messages.clear();
        QTest::mouseClick(setup.spSave, Qt::LeftButton);

        EXPECT_TRUE(setup.isVisible());
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(messages, QStringList{c.refusal});
            // The texts are checked before the file is opened for writing, so a refusal leaves
            // nothing on disk.
            EXPECT_FALSE(QFile::exists(file));
        } else {
            EXPECT_EQ(messages, QStringList{"ShortCuts/Macros successfuly saved"});
            // The real round trip: loading the saved file must give the same macros as the grids
            // hold.
            EXPECT_EQ(MacroFile::load(file), setup.gridMacros());
        }
        delete dialog.data();
    }
}

// The file lies in a folder that does not exist, so it cannot be created. The main window must
// then keep its old macro file name, since the new one holds nothing.
TEST_F(SetupDialog, MacroFileThatCannotBeWrittenIsReported)
{
    TFmSetup& setup = open();
    // No macro file exists in this test, yet the grid offers an empty first row that can be
    // filled.
    setup.sgMacro->item(0, 0)->setText("1");
    const QString name = dir.filePath("missing/folder/M.MCR");
    type(setup.edShortFile, name);
    QTest::mouseClick(setup.spSave, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Error on Writing to file " + name + " !"});
    EXPECT_EQ(main->currMacroFile, dir.filePath("MIVO_SQL.MCR"));
}

// Takes the insert path, as the count is 0. The session has no open work, so its commit affects
// nobody else and the dialog saves without a question.
TEST_F(SetupDialog, SpecialPageSavesTheOracleVersionBound)
{
    server->on(countSql).returns({{"STEVILO", FieldType::Integer}}, {{0}});
    server->on(insertSql).rowsProcessed(1);
    TFmSetup& setup = open();
    setup.pcSetup->setCurrentWidget(setup.tabMivoSys);
    type(setup.edSysVersion, "19.3");
    QTest::mouseClick(setup.sysSysSave, Qt::LeftButton);
    const auto calls = server->executed();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().binds.value("VRED"), "19.3");
    EXPECT_EQ(server->commits(), 1);
    EXPECT_TRUE(messages.isEmpty()) << "nothing else to commit, nothing to ask";
    EXPECT_FALSE(setup.isVisible());
}

// The parameter is written on the main session, and a commit there would include whatever else is
// uncommitted on it. The dialog therefore asks first: Cancel sends nothing and leaves the
// transaction open, Yes commits the other work and then saves.
TEST_F(SetupDialog, SpecialPageAsksBeforeItsCommitTakesOtherWindowsChangesAlong)
{
    server->on(countSql).returns({{"STEVILO", FieldType::Integer}}, {{1}});
    server->on(updateSql).rowsProcessed(1);
    server->on("update emp set sal=sal+1").rowsProcessed(14);
    oracle::Query pending(main->osOracle);
    pending.setSQL("update emp set sal=sal+1");
    pending.execute();
    // The pending update stays open on the server; only the record of it is dropped, so the check
    // for no statements after Cancel covers the dialog alone.
    server->clearCalls();

    TFmSetup& setup = open();
    setup.pcSetup->setCurrentWidget(setup.tabMivoSys);
    type(setup.edSysVersion, "19.3");
    QString question;
    // Must be prepared before the click, because the question box blocks until it is answered.
    answerNextMessage("Cancel", &question);
    QTest::mouseClick(setup.sysSysSave, Qt::LeftButton);
    EXPECT_TRUE(question.startsWith("Saving the settings would commit or roll back the open work on "))
        << question.toStdString();
    // The update was run by a query of the test itself, so the dialog has no window to name for
    // it.
    EXPECT_TRUE(question.contains("\n - a statement of no open window\n")) << question.toStdString();
    EXPECT_TRUE(server->statements().isEmpty());
    EXPECT_EQ(server->commits(), 0);
    EXPECT_TRUE(server->inTransaction(1));
    EXPECT_TRUE(setup.isVisible());

    answerNextMessage("Yes");
    QTest::mouseClick(setup.sysSysSave, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(server->commits(), 2) << "the other work's, then the parameter's";
    EXPECT_FALSE(server->inTransaction(1));
    EXPECT_FALSE(setup.isVisible());
}

// With error 942 on the count nothing is written. The dialog names the missing table and stays
// open.
TEST_F(SetupDialog, SpecialPageReportsAMissingParameterTable)
{
    server->on(countSql).fails(942, "table or view does not exist");
    TFmSetup& setup = open();
    setup.pcSetup->setCurrentWidget(setup.tabMivoSys);
    QTest::mouseClick(setup.sysSysSave, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Parameter table MIVO_UTIL.TARVELOSYS doesn't exists"});
    EXPECT_TRUE(setup.isVisible());
}

TEST_F(SetupDialog, AutoSaveWritesAtOnceAndCloses)
{
    server->onPattern(alterDateFormat);
    // Created by hand instead of through open(), which shows the dialog immediately: autoSave has
    // to be set before it is shown.
    dialog = new TFmSetup(*main);
    dialog->autoSave = true;
    dialog->show();
    // Nobody clicks here, so the test runs the event loop until the file holds the user and the
    // dialog has freed itself, with a limit of three seconds for each.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ini("PL/SQL", "CURR_USER") == "SCOTT"; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 3000));
}

TEST_F(SetupDialog, SlovenianTexts)
{
    // The language is changed on the finished main window, whose own texts stay as they are. The
    // two captions the dialog takes over from it are therefore set by hand; its other texts follow
    // currLanguage when it is created.
    main->currLanguage = "SLO";
    main->nizExit = "&Izhod";
    main->nizSave = "&Shrani";
    TFmSetup& setup = open();
    EXPECT_EQ(setup.nizTabNOK, "Po znaku # mora biti število");
    EXPECT_EQ(setup.btChangeParam->text(), "S&premeni");
    EXPECT_EQ(setup.btExit->text(), "&Izhod");
    EXPECT_EQ(setup.cbSmall->text(), "Minimiziran ekran");
    EXPECT_EQ(setup.laSysOpis->text(), "Vse nastavitve so v tabeli   MIVO_UTIL.TarveloSys");
    // Finding both entries also proves that the menu itself was translated, since menuItem()
    // compares the exact text.
    EXPECT_NE(menuItem("&Okrajšave/makroji"), nullptr);
    EXPECT_NE(menuItem("Makroji"), nullptr);
    EXPECT_EQ(setup.spNew->toolTip(), "Nov makro");
}

} // namespace
