/*
 * Starts the editor's main window and logs it on against a scripted Oracle server, then compares
 * its fields, menus and caption with what server and user got to see. Settings and command files
 * must be written before start(), because the window has taken them over when start() returns.
 * Logon tests queue the user's actions before opening the dialog, since a modal dialog blocks its
 * caller until it closes. Afterwards the server's call record shows which statements ran on which
 * connection, and the recording prompts hold the texts that would have appeared in message boxes.
 */
#include "tests/sqleditor/editorfixture.h"

#include "common/kript.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "sqleditor/core/shell/connect.h"
#include "sqleditor/core/shell/editorsettings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTextStream>

namespace {

// Gives each test a fresh EditorFixture. The fixture is a member and the windows are locals of the
// test body, so a window is destroyed before the settings folder and scripted server it was
// started with.
class EditorStartup : public ::testing::Test {
protected:
    EditorFixture fixture;

    // The constructor does the work under test: it reads the settings and interprets the
    // arguments. The recording prompts are installed after it, so texts shown during construction
    // would not be recorded. Calling start() again points prompts_ at the newest window's prompts.
    std::unique_ptr<TfmMain> start(const QStringList& arguments)
    {
        auto window = std::make_unique<TfmMain>(arguments);
        auto prompts = std::make_unique<RecordingPrompts>();
        prompts_ = prompts.get();
        window->setPrompts(std::move(prompts));
        return window;
    }

    // ASSERT_TRUE returns from this helper alone, so after a failed open the calling test still
    // runs on with the failure recorded. The temporary QTextStream flushes when the statement
    // ends, before the file closes. The last line also gets a line feed.
    void writeFile(const QString& name, const QStringList& lines)
    {
        QFile file(fixture.folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream(&file) << lines.join("\n") << "\n";
    }

    // Not owned: the window holds the prompts, so this pointer is valid only while the window from
    // the latest start() lives.
    RecordingPrompts* prompts_ = nullptr;
};

// No settings are written and no arguments given, so every expected value is a default. Changing a
// default in the window's code means changing it here too.
TEST_F(EditorStartup, ReadsTheSettingsWithTheirDefaults)
{
    auto window = start({});
    EXPECT_EQ(window->currentDateFormat, "DD.MM.YYYY");
    EXPECT_EQ(window->CurrStructureSelected, "D");
    EXPECT_EQ(window->currVerType, "PROCEDURE,FUNCTION,PACKAGE,PACKAGE BODY,TRIGGER");
    EXPECT_EQ(window->currForceOCI, "No");
    EXPECT_EQ(window->currLargeRBName, "LARGERB");
    EXPECT_EQ(window->currShrani, "N");
    EXPECT_EQ(window->currDescriptor, ",");
    EXPECT_EQ(window->currMacroFile, "MIVO_SQL.MCR");
    EXPECT_EQ(window->currEditPLFont, "Ms Sans Serif");
    EXPECT_EQ(window->currShowLogType, "LONG");
    EXPECT_EQ(window->currLoader, "IMP80");
    EXPECT_EQ(window->currLanguage, "ANG");
    EXPECT_EQ(window->currCharset, "EASTEUROPE_CHARSET");
    EXPECT_FALSE(window->currUnicode);
    EXPECT_EQ(window->currLargeRB, "0");
    EXPECT_TRUE(window->currTARVELODir.endsWith('/'));
    EXPECT_TRUE(window->currCommentsFile.endsWith('/'));
    // No arguments means an empty command list, and with it pAutoG stays off, so the logon is left
    // to the dialog.
    EXPECT_TRUE(window->meVhodParam.isEmpty());
    EXPECT_FALSE(window->pAutoG);
    EXPECT_EQ(window->p_newLine, "\r");
    EXPECT_EQ(window->nizDone, "Done");
    EXPECT_TRUE(window->windowTitle().startsWith("PL/SQL Editor    "));
    EXPECT_TRUE(window->windowTitle().contains(" Ver."));
}

// The left limit is the screen width minus the window width minus 35: 1920 - 1000 - 35 = 885. A
// stored 300 is below that and stays, 2000 is cut to 885, and 0 counts as not set and also gives
// 885. On an 800 wide screen the limit is negative (-235), so the result is 0 whatever was stored.
TEST(ReducedPosition, StaysOnTheScreen)
{
    struct Case {
        int stored, screen, window, left;
    };
    for (const Case& c : {Case{0, 1920, 1000, 885}, Case{300, 1920, 1000, 300}, Case{2000, 1920, 1000, 885},
                          Case{0, 800, 1000, 0}, Case{300, 800, 1000, 0}})
        EXPECT_EQ(clampMinLeft(c.stored, c.screen, c.window), c.left) << c.stored << " " << c.screen;
    // The top limit is the screen height minus 110: 1080 - 110 = 970. A screen 80 high would give
    // -30, which is raised to 0.
    EXPECT_EQ(clampMinTop(5000, 1080), 970);
    EXPECT_EQ(clampMinTop(0, 80), 0);
}

// Shows which stored values are normalised on reading. User and rollback segment name become upper
// case, the server name keeps its case, and the version owner follows the stored user.
TEST_F(EditorStartup, TakesStoredValuesAndClampsTheReducedPosition)
{
    IniFile ini = fixture.settings();
    ini.writeString("PL/SQL", "CURR_USER", "scott");
    ini.writeString("PL/SQL", "CURR_SERVER", "Prod");
    ini.writeString("PL/SQL", "CURR_LARGERB", "rbs_big");
    ini.writeString("PL/SQL", "CURR_UNICODE", "D");
    ini.writeString("PL/SQL", "CURR_MIN_TOP", "5000");
    // Text that is no number is read like a missing position, so the left edge falls back to the
    // limit that a stored 0 would give.
    ini.writeString("PL/SQL", "CURR_MIN_LEFT", "left");
    ini.writeString("PL/SQL", "CURR_EDIT_WIDTH", "640");
    // A folder without a closing slash gets one, while the next value already ends in a slash and
    // must not get a second.
    ini.writeString("PL/SQL", "CURR_COMMENT_DIR", "/srv/comments");
    ini.writeString("ALIAS", "CURR_TARVELO_DIR", "/etc/tarvelo/");
    auto window = start({});
    // The expected positions are computed from the real screen and window size, so the test holds
    // on a display of any resolution.
    const QSize screen = window->screen()->geometry().size();
    EXPECT_EQ(window->connUser, "SCOTT");
    EXPECT_EQ(window->connServer, "Prod");
    EXPECT_EQ(window->currVerOwner, "SCOTT");
    EXPECT_EQ(window->currLargeRBName, "RBS_BIG");
    EXPECT_TRUE(window->currUnicode);
    EXPECT_EQ(window->currMinTop, screen.height() - 110);
    EXPECT_EQ(window->currMinLeft, std::max(0, screen.width() - window->width() - 35));
    EXPECT_EQ(window->currEditWidth, 640);
    EXPECT_EQ(window->currCommentsFile, "/srv/comments/");
    EXPECT_EQ(window->currTARVELODir, "/etc/tarvelo/");
}

// Three bare arguments are joined into a single CONNECT command, and the digit in the middle is a
// code that selects the password rather than the password itself. A password saved for that server
// and user wins over the built-in one for the code.
TEST_F(EditorStartup, OneCommandFormWithAPasswordCode)
{
    TKript::shraniGeslo("PROD", "SCOTT", "", "tiger");
    // Set together with the saved password, before the window starts, so that the first window
    // finds both.
    fixture.settings().writeString("MONITOR", "CURR_SHRANI", "ECM1");
    auto stored = start({"SCOTT", "1", "PROD"});
    EXPECT_EQ(stored->meVhodParam, QStringList{"CONNECT SCOTT 1 PROD"});
    EXPECT_EQ(stored->connUser, "SCOTT");
    EXPECT_EQ(stored->connServer, "PROD");
    // The saved password comes back in upper case although it was stored in lower case.
    EXPECT_EQ(stored->connPassword, "TIGER");
    EXPECT_TRUE(stored->pAutoG);

    // Nothing was saved for this user, so the same code 1 falls back to the built-in password.
    auto builtIn = start({"BLAKE", "1", "PROD"});
    EXPECT_EQ(builtIn->connPassword, "PELIK71");
}

// A text file named with a leading @ supplies the command list, one command per line. Its LANGUAGE
// line switches texts, menus and tool tips, and its CONNECT line fills the logon fields just as
// command line arguments do.
TEST_F(EditorStartup, CommandFileSetsTheLanguageAndTheLogon)
{
    fixture.settings().writeString("PL/SQL", "CURR_LANGUAGE", "slo");
    // The control case: the settings file already says "slo", yet without a command file the texts
    // stay English. The Slovenian texts further down therefore come from the LANGUAGE line.
    auto english = start({});
    EXPECT_EQ(english->nizDone, "Done");
    EXPECT_EQ(english->mmConnectSetup->title(), "&Connect/Setup");

    const QString file = fixture.folder.filePath("batch.txt");
    writeFile("batch.txt", {"LANGUAGE slo", "CONNECT VESK 2 PROD", "SCRIPT V701 C:\\SKRIPTE"});
    auto window = start({"@" + file});
    // The lines are kept as written, including the lower case "slo", while currLanguage holds the
    // upper case form. The line feed at the end of the file adds no empty entry.
    EXPECT_EQ(window->meVhodParam,
              (QStringList{"LANGUAGE slo", "CONNECT VESK 2 PROD", "SCRIPT V701 C:\\SKRIPTE"}));
    EXPECT_EQ(window->currLanguage, "SLO");
    EXPECT_EQ(window->nizDone, "Narejeno.");
    EXPECT_EQ(window->nizCommit, "POTRDI");
    EXPECT_EQ(window->mmConnectSetup->title(), "&Prijava/Odjava");
    EXPECT_EQ(window->mmNormal->text(), "Klasične");
    EXPECT_EQ(window->tbExit->toolTip(), "Izhod iz programa");
    EXPECT_FALSE(window->mmRefreshTables->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith("PL/SQL urejevalnik"));
    EXPECT_EQ(window->connUser, "VESK");
    EXPECT_EQ(window->connPassword, "SOBRA64");
    EXPECT_TRUE(window->pAutoG);
}

// A command file that does not exist is no startup error: the list stays empty and pAutoG off, as
// if the editor had been started without arguments.
TEST_F(EditorStartup, MissingCommandFileLeavesTheListEmpty)
{
    auto window = start({"@" + fixture.folder.filePath("none.txt")});
    EXPECT_TRUE(window->meVhodParam.isEmpty());
    EXPECT_FALSE(window->pAutoG);
}

// Adds nothing to its base; it gives the logon tests a suite name of their own, so they can be
// filtered separately from the startup tests.
class EditorLogon : public EditorStartup {};

TEST_F(EditorLogon, GrantedUserIsLoggedOnAndTheToolsAreEnabled)
{
    fixture.scriptLogon();
    fixture.existingTables = {"MIVO_UTIL.SISTEMSKI_PARAMETRI"};
    auto window = start({});
    // The tools start disabled, which makes the enabled checks after the logon meaningful.
    EXPECT_FALSE(window->mmWorkSheet->isEnabled());
    logOnThroughDialog(*window, "scott", "tiger", "PROD");
    ASSERT_TRUE(window->osOracle->connected());
    // The typed name is kept in two forms: connUser in upper case and currOwner as typed. The
    // password field also keeps the typed case.
    EXPECT_EQ(window->connUser, "SCOTT");
    EXPECT_EQ(window->connServer, "PROD");
    EXPECT_EQ(window->connPassword, "tiger");
    EXPECT_EQ(window->currOwner, "scott");
    // The full version is split at the dots: "19.0.0.0.0" gives the main number "19" and the next
    // part "0".
    EXPECT_EQ(window->ORACLEVersion, "19");
    EXPECT_EQ(window->ORACLEVersionDod, "0");
    EXPECT_EQ(window->ORACLEVersionAll, "19.0.0.0.0");
    EXPECT_EQ(window->p_hostAudit, "N");
    EXPECT_TRUE(window->windowTitle().startsWith("PL/SQL Editor  SCOTT@PROD  Oracle:19.0.0.0.0"));
    EXPECT_EQ(window->miVersion->text(), "Version : 19.0.0.0.0(0)");
    EXPECT_EQ(window->miServer->text(), "Server  : PROD");
    EXPECT_EQ(window->miUser->text(), "User    : SCOTT");
    EXPECT_TRUE(window->mmWorkSheet->isEnabled());
    EXPECT_TRUE(window->mmStructures->isEnabled());
    EXPECT_TRUE(window->mmCompare->isEnabled());
    EXPECT_TRUE(window->mmSistemskiParametri->isVisible());
    EXPECT_FALSE(window->tbConnect->isChecked());
    EXPECT_EQ(fixture.sent("ISEC_USERS").size(), 1);
    // The rights query must be the first statement executed, ahead of those that set up the
    // session, and it binds the name as typed.
    EXPECT_EQ(fixture.server->executed().first().binds.value("USERNAME"), "scott");
    EXPECT_EQ(fixture.sent("alter session set nls_date_format=\"DD.MM.YYYY\"").size(), 1);
    // The Oracle format is translated into Qt's notation, where the month must stay in capitals
    // because "mm" means minutes.
    EXPECT_EQ(window->shortDateFormat, "dd.MM.yyyy");
    EXPECT_TRUE(prompts_->errors.isEmpty()) << prompts_->errors.join("|").toStdString();
    EXPECT_TRUE(fixture.unmatched.isEmpty()) << fixture.unmatched.join("|").toStdString();
}

// Two ways to lack the right: BLAKE has a row with 0, ADAMS has no row at all. Both must end in
// the same message and a closed session.
TEST_F(EditorLogon, RefusedUsersAreDisconnectedAndTheDialogStays)
{
    struct Case {
        const char* user;
        QMap<QString, int> administrators;
    };
    const Case cases[] = {{"BLAKE", {{"BLAKE", 0}}}, {"ADAMS", {}}};
    for (const Case& c : cases) {
        // Each round has its own fixture, declared before the window so that it outlives it. Calls
        // recorded in the first round cannot leak into the checks of the second.
        EditorFixture local;
        local.scriptLogon(c.administrators);
        auto window = start({});
        bool stayedOpen = false;
        // Runs once the refusal is known. It records whether the dialog is still open and then
        // clicks Exit, because otherwise the modal dialog would keep the call from returning.
        logOnThroughDialog(*window, c.user, "pw", "PROD", [&](QWidget* dialog) {
            stayedOpen = dialog->isVisible();
            dialog->findChild<QPushButton*>("btExit")->click();
        });
        EXPECT_TRUE(stayedOpen) << c.user;
        EXPECT_FALSE(window->osOracle->connected()) << c.user;
        ASSERT_EQ(prompts_->errors.size(), 1) << c.user;
        EXPECT_EQ(prompts_->errors.first(),
                  QString("ACCESS DENIED \r\n\r\nUporabnik %1 nima pravice za dostop.").arg(c.user));
        EXPECT_FALSE(window->mmWorkSheet->isEnabled());
        // The dictionary is queried only for users who passed the rights check, so a refused user
        // must leave no all_tables statement behind.
        EXPECT_TRUE(local.sent("all_tables").isEmpty()) << "the program ended without a rights message";
    }
}

// The logon waits in the background: Break leaves the dialog for another try without a box, and Exit while a
// logon runs ends the program at once with no connection left behind.
TEST_F(EditorLogon, TheLogonWaitsInTheBackgroundAndExitWhileItRunsLeavesNoConnection)
{
    fixture.scriptLogon();
    auto window = start({});
    // The window has to be visible first, otherwise the later check that it is hidden would prove
    // nothing.
    window->show();
    fixture.server->holdLogonsUntilBreak(true);
    // Queued before FormActivate(), which opens the dialog and does not return until it closes. An
    // ASSERT that fails in here leaves the lambda, not the test.
    onNextModal([this](QWidget* dialog) {
        auto* logon = qobject_cast<TfmConnect*>(dialog);
        ASSERT_NE(logon, nullptr);
        logon->edUser->setText("SCOTT");
        logon->edPassword->setText("pw");
        logon->cbDatabases->setEditText("PROD");
        logon->btConnect->click();
        // Waits until the logon has really reached the server. Without this the Break could be
        // pressed before there was anything to break.
        ASSERT_TRUE(fixture.server->waitForHeldLogon());
        EXPECT_TRUE(logon->paWait->running());
        EXPECT_FALSE(logon->btConnect->isEnabled());
        logon->paWait->breakRun();
        ASSERT_TRUE(fixtures::answered(*logon->paWait));
        EXPECT_TRUE(logon->isVisible());
        EXPECT_TRUE(logon->btConnect->isEnabled());
        logon->btConnect->click();
        // The broken logon was call one, so a count of two means the second attempt has arrived
        // and Exit is clicked while it is still waiting.
        ASSERT_TRUE(fixtures::processEventsUntil([this] { return fixture.server->calls().size() == 2; }));
        logon->btExit->click();
    });
    window->FormActivate();
    EXPECT_FALSE(window->isVisible()) << "leaving the logon dialog ends the program";
    EXPECT_FALSE(window->osOracle->connected());
    // Lifts the hold again so that nothing later in the test waits for a break.
    fixture.server->holdLogonsUntilBreak(false);
    const auto calls = fixture.server->calls();
    ASSERT_EQ(calls.size(), 2);
    // Both attempts are checked by connection number: the one stopped by Break and the one cut off
    // by Exit. A successful ping would mean a session had been left open.
    for (const oracle::scripted::Call& call : calls) {
        EXPECT_EQ(call.kind, oracle::scripted::Call::Kind::LogOn);
        EXPECT_FALSE(fixture.server->ping(call.connection));
    }
    EXPECT_TRUE(prompts_->errors.isEmpty()) << prompts_->errors.join('\n').toStdString();
}

// The map of administrators is empty, so any user who is checked would be refused. The lower case
// "sys" gets in, and no ISEC_USERS query is sent: the exemption is tested before the query and
// without regard to case.
TEST_F(EditorLogon, ExemptUsersSkipTheRightsCheckInAnyCase)
{
    fixture.scriptLogon({});
    auto window = start({});
    logOnThroughDialog(*window, "sys", "pw", "PROD");
    EXPECT_TRUE(window->osOracle->connected());
    EXPECT_TRUE(fixture.sent("ISEC_USERS").isEmpty());
    EXPECT_EQ(window->connUser, "SYS");
}

// When the rights table cannot be read, the user is refused rather than let in, and the server's
// error takes the place of the usual reason. Error 942 is shown with five digits, as ORA-00942.
TEST_F(EditorLogon, WithoutTheHostSchemaOnlyExemptUsersGetIn)
{
    fixture.server->onPattern("from VESK\\.ISEC_USERS").fails(942, "table or view does not exist");
    auto window = start({});
    logOnThroughDialog(*window, "SCOTT", "pw", "PROD", [](QWidget* dialog) {
        dialog->findChild<QPushButton*>("btExit")->click();
    });
    EXPECT_FALSE(window->osOracle->connected());
    ASSERT_EQ(prompts_->errors.size(), 1);
    EXPECT_EQ(prompts_->errors.first(), "ACCESS DENIED \r\n\r\nORA-00942: table or view does not exist");
}

TEST_F(EditorLogon, MissingDictionaryRightsEndTheProgram)
{
    fixture.scriptLogon();
    // Drops the standard answers so that the two rules below decide the outcome: the rights check
    // succeeds with 1, and reading all_tables fails with 1031.
    fixture.server->clearRules();
    fixture.server->onPattern("from VESK\\.ISEC_USERS").returns({{"USERADMI"}}, {{"1"}});
    fixture.server->on("select * from all_tables").fails(1031, "insufficient privileges");
    auto window = start({});
    window->show();
    logOnThroughDialog(*window, "SCOTT", "pw", "PROD");
    // Exactly one message is expected, and after it the program ends by closing its window, even
    // though the logon itself succeeded.
    EXPECT_EQ(prompts_->errors, QStringList{window->nizMissingRights});
    EXPECT_FALSE(window->isVisible());
}

// With a command on the command line, FormActivate() logs on without opening the dialog and then
// passes control to the batch interpreter. The interpreter receives the window itself and reads
// the command list from it.
TEST_F(EditorLogon, CommandLineLogonIsUnattendedAndHandsTheListToTheInterpreter)
{
    fixture.scriptLogon();
    // The alias file is looked up in the folder named by CURR_TARVELO_DIR, so both must exist
    // before the window starts.
    IniFile(fixture.folder.filePath("TNSNAMES.INI")).writeString("ALIAS", "PROD", "PROD");
    fixture.settings().writeString("ALIAS", "CURR_TARVELO_DIR", fixture.folder.path());
    auto window = start({"SCOTT", "1", "PROD"});
    QStringList received;
    int runs = 0;
    window->setBatchInterpreter([&](TfmMain& context, bool hosting) {
        received = context.meVhodParam;
        EXPECT_FALSE(hosting);
        ++runs;
    });
    window->FormActivate();
    ASSERT_TRUE(window->osOracle->connected());
    const auto logon = fixture.server->calls().first();
    EXPECT_EQ(logon.binds.value("USER"), "SCOTT");
    EXPECT_EQ(logon.binds.value("DATABASE"), "PROD");
    EXPECT_EQ(window->osOracle->logonPassword(), "PELIK71");
    EXPECT_EQ(received, QStringList{"CONNECT SCOTT 1 PROD"});
    EXPECT_EQ(window->currUserIndex, -1);
    // Clearing pAutoG is what makes the run happen once: the second FormActivate(), as when the
    // window regains focus, must not start the interpreter again.
    EXPECT_FALSE(window->pAutoG);
    window->FormActivate();
    EXPECT_EQ(runs, 1);
}

// Separates the two names of a database: the dialog and the settings keep the short alias, while
// the server receives the string the alias file gives for it.
TEST_F(EditorLogon, SavedLogonWritesTheShownNameAndConnectsThroughTheAlias)
{
    fixture.scriptLogon();
    IniFile aliases(fixture.folder.filePath("TNSNAMES.INI"));
    aliases.writeString("ALIAS", "PROD", "prod.example.com:1521/prod");
    fixture.settings().writeString("ALIAS", "CURR_TARVELO_DIR", fixture.folder.path());
    auto window = start({});
    logOnThroughDialog(*window, "SCOTT", "tiger", "PROD", {});
    ASSERT_TRUE(window->osOracle->connected());
    EXPECT_EQ(fixture.server->calls().first().binds.value("DATABASE"), "prod.example.com:1521/prod");

    // Ends the first session so that the second logon starts unconnected. The dialog is then
    // expected to offer the last server and user again.
    window->osOracle->logOff();
    onNextModal([](QWidget* dialog) {
        auto* databases = dialog->findChild<QComboBox*>("cbDatabases");
        EXPECT_EQ(databases->currentText(), "PROD");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edUser")->text(), "SCOTT");
        auto* password = dialog->findChild<QLineEdit*>("edPassword");
        EXPECT_EQ(password->text(), ""); // Connect forgets the password of the last logon
        password->setText("tiger");
        // This box asks for the logon to be saved; the checks of the settings and of the stored
        // password below depend on it.
        dialog->findChild<QCheckBox*>("cbConnect")->setChecked(true);
        dialog->findChild<QPushButton*>("btConnect")->click();
    });
    window->mmConnectClick();
    EXPECT_TRUE(window->osOracle->connected());
    EXPECT_EQ(fixture.settings().readString("PL/SQL", "CURR_USER"), "SCOTT");
    EXPECT_EQ(fixture.settings().readString("PL/SQL", "CURR_SERVER"), "PROD");
    EXPECT_EQ(TKript::vzemiGeslo("PROD", "SCOTT"), "TIGER");
}

TEST_F(EditorLogon, ASavedLogonStandsWhenTheSettingsFileCannotBeWritten)
{
    fixture.scriptLogon();
    // The window starts while the settings path is still usable; the path is blocked afterwards,
    // so only the saving is disturbed.
    auto window = start({});
    // A folder in the place of the settings file: every write of it fails.
    ASSERT_TRUE(QDir().mkpath(SettingsFile::path()));
    // The caption after this logon is built from mainString followed by the user as typed and the
    // server.
    window->mainString = "PL/SQL Editor";
    onNextModal([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>("edUser")->setText("scott");
        dialog->findChild<QLineEdit*>("edPassword")->setText("tiger");
        dialog->findChild<QComboBox*>("cbDatabases")->setEditText("PROD");
        dialog->findChild<QCheckBox*>("cbConnect")->setChecked(true);
        dialog->findChild<QPushButton*>("btConnect")->click();
    });
    window->mmConnectClick();
    ASSERT_TRUE(window->osOracle->connected());
    EXPECT_EQ(window->connUser, "SCOTT");
    EXPECT_EQ(window->connServer, "PROD");
    EXPECT_EQ(window->connPassword, "tiger");
    EXPECT_EQ(window->windowTitle(), "PL/SQL Editor  (scott@PROD)");
    // The failed save is reported once and must not undo the logon: session, user, server and
    // password are already in place.
    ASSERT_EQ(prompts_->errors.size(), 1);
    EXPECT_TRUE(prompts_->errors.first().startsWith("Logged on, but the settings were not saved:"))
        << prompts_->errors.first().toStdString();
}

// SaveLoginData() writes the three values to one file. The server name can be found in it as plain
// text, the typed password cannot.
TEST_F(EditorLogon, StoredLoginDataRoundTripsEnciphered)
{
    auto window = start({});
    window->SaveLoginData("scott", "tiger", "PROD");
    QFile file(TfmMain::loginDataPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("tiger"));
    EXPECT_TRUE(stored.contains("PROD"));
    // Closed before the window works with the file again, since on Windows an open handle can stop
    // a file from being removed or replaced.
    file.close();

    window->connUser.clear();
    window->ReadLoginData();
    EXPECT_EQ(window->connUser, "scott");
    EXPECT_EQ(window->connPassword, "tiger");
    EXPECT_EQ(window->connServer, "PROD");

    // With this flag set, closing the window clears the stored logon. ReadLoginData() then finds
    // nothing and leaves the fields alone, so the marker "X" survives.
    window->bClearLoginData = true;
    window->close();
    window->connUser = "X";
    window->ReadLoginData();
    EXPECT_EQ(window->connUser, "X");
}

// A dialog can log on a session other than the main one when doaOracle and connForm are set.
// Rights check, caption and a refusal's disconnect must then apply to that session and form.
TEST_F(EditorLogon, AnotherWindowsSessionIsCheckedOnItselfAndLeavesTheMainLogonAlone)
{
    fixture.scriptLogon({{"SCOTT", 1}});
    auto window = start({});
    logOnThroughDialog(*window, "SYS", "pw", "PROD");
    ASSERT_TRUE(window->osOracle->connected());
    const QString mainCaption = window->windowTitle();
    // From here on the first recorded call belongs to the second session's logon.
    fixture.server->clearCalls();

    oracle::Session other;
    // The logon runs in the background, so the session is used from more than one thread.
    other.setThreadSafe(true);
    QWidget sheet;
    sheet.setProperty("sCaption", "WorkSheet 1");
    auto logOn = [&](const QString& user) {
        TfmConnect dialog(*window);
        dialog.doaOracle = &other;
        dialog.connForm = &sheet;
        dialog.edUser->setText(user);
        dialog.edPassword->setText("pw");
        dialog.cbDatabases->setEditText("TEST");
        dialog.btConnectClick();
        // The dialog is local to the lambda, so the answer must arrive before it goes out of
        // scope.
        EXPECT_TRUE(fixtures::answered(*dialog.paWait));
    };
    logOn("SCOTT");
    ASSERT_TRUE(other.connected());
    const auto calls = fixture.server->calls();
    ASSERT_EQ(calls.first().kind, oracle::scripted::Call::Kind::LogOn);
    const int otherConnection = calls.first().connection;
    const auto rights = fixture.server->executed();
    ASSERT_EQ(rights.size(), 1);
    EXPECT_TRUE(rights.first().sql.contains("ISEC_USERS"));
    EXPECT_EQ(rights.first().connection, otherConnection) << "the rights of the user logging on are read on his session";
    EXPECT_EQ(sheet.windowTitle(), "WorkSheet 1  (SCOTT@TEST)");
    EXPECT_EQ(window->windowTitle(), mainCaption);
    EXPECT_EQ(window->connUser, "SYS");
    EXPECT_EQ(window->connServer, "PROD");

    // Reuses the session that SCOTT had connected. After the refusal it is disconnected, while the
    // main window's session stays up.
    logOn("BLAKE");
    EXPECT_FALSE(other.connected());
    EXPECT_TRUE(window->osOracle->connected());
    EXPECT_EQ(prompts_->errors, QStringList{"ACCESS DENIED \r\n\r\nUporabnik BLAKE nima pravice za dostop."});
}

// Oracle reports 28002 although the logon succeeds. It therefore belongs among the messages, not
// the errors, and must be shown a single time.
TEST_F(EditorLogon, APasswordAboutToExpireLogsOnAndTellsItOnce)
{
    fixture.scriptLogon({{"SCOTT", 1}});
    auto window = start({});
    fixture.server->setLogonWarning(oracle::OracleError::server(28002, "the password will expire within 7 days"));
    logOnThroughDialog(*window, "SCOTT", "pw", "TEST");
    EXPECT_TRUE(window->osOracle->connected());
    EXPECT_EQ(window->connUser, "SCOTT");
    EXPECT_TRUE(prompts_->errors.isEmpty());
    EXPECT_EQ(prompts_->messages.count("ORA-28002: the password will expire within 7 days"), 1);
}

TEST_F(EditorLogon, DisconnectDisablesTheConnectionTools)
{
    fixture.scriptLogon();
    auto window = start({});
    logOnThroughDialog(*window, "SCOTT", "tiger", "PROD");
    ASSERT_TRUE(window->mmWorkSheet->isEnabled());
    window->mmDisconnect->trigger();
    EXPECT_FALSE(window->osOracle->connected());
    EXPECT_FALSE(window->mmWorkSheet->isEnabled());
    EXPECT_FALSE(window->mmStructures->isEnabled());
}

// The server drops the connection without telling the window. checkConnection() discovers it, and
// the tools must follow within that same call, without an error box.
TEST_F(EditorLogon, ALostConnectionDisablesTheConnectionToolsAtOnce)
{
    fixture.scriptLogon();
    auto window = start({});
    logOnThroughDialog(*window, "SCOTT", "tiger", "PROD");
    ASSERT_TRUE(window->mmWorkSheet->isEnabled());
    ASSERT_FALSE(window->tbConnect->isChecked());
    fixture.server->dropConnections();
    EXPECT_FALSE(window->osOracle->checkConnection());
    EXPECT_FALSE(window->mmWorkSheet->isEnabled());
    EXPECT_FALSE(window->mmStructures->isEnabled());
    // The button is checked while there is no connection and unchecked after a logon.
    EXPECT_TRUE(window->tbConnect->isChecked());
    EXPECT_TRUE(prompts_->errors.isEmpty());
}

} // namespace
