#include "tests/monitor/monitorfixture.h"

#include "common/kript.h"
#include "common/windowwait.h"
#include "monitor/shell/active.h"
#include "monitor/shell/connecton.h"
#include "monitor/shell/gesla.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "tests/fixtures/windowwaiting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

using oracle::scripted::Call;

QStringList rightsQueries(const oracle::scripted::ScriptedServer& server)
{
    QStringList found;
    for (const QString& sql : server.statements())
        if (sql.contains("ISEC_USERS", Qt::CaseInsensitive))
            found.append(sql);
    return found;
}

TEST(MonitorFrame, StartsWithTheMenusOfTheProgramAndNothingThatNeedsAConnectionEnabled)
{
    MonitorFixture f;
    TfmMonitor& w = *f.window;
    EXPECT_TRUE(w.windowTitle().startsWith("SQL MONITOR/ADMINISTRATOR"));
    EXPECT_TRUE(w.currFormCaption.startsWith("SQL MONITOR/ADMINISTRATOR     Ver."));
    EXPECT_EQ(w.mnSistem->text(), "Sistem");
    EXPECT_EQ(w.mnStoragemanager1->text(), "&Upravljalec uskladiščenja");
    EXPECT_EQ(w.tbConnect->text(), "Connect ");
    for (QAction* hidden : {w.mnMonitoring, w.Getblocksunused1, w.mmGesla, w.BackupCold1})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // The system analysis has no other way in.
    EXPECT_TRUE(w.Sistem1->isVisible());
    for (QAction* off : {w.mnDisconnect, w.mnSistem, w.mnUserGroup, w.mnPravice->menuAction(), w.tbSistem,
                         w.tbStorage, w.tbUsers, w.mnAnalize->menuAction(), w.mnSplosno->menuAction()})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    for (QAction* on : {w.mnConnect, w.tbConnect, w.mmActive, w.mmdebug, w.About1, w.mnEnd, w.tbExit})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    // Windows nobody provides yet stay disabled, also when connected.
    EXPECT_FALSE(w.mmPerformance->isEnabled());
    EXPECT_FALSE(w.Install1->isEnabled());
}

TEST(MonitorFrame, DebugItemTogglesTheFlag)
{
    MonitorFixture f;
    f.window->mmdebug->trigger();
    EXPECT_TRUE(f.window->debugFlag);
    EXPECT_TRUE(f.window->mmdebug->isChecked());
    f.window->mmdebug->trigger();
    EXPECT_FALSE(f.window->debugFlag);
}

TEST(MonitorFrame, BackupRunIsRecognisedInAnyCase)
{
    for (const auto& [arguments, forced] : {std::pair{QStringList{"-b"}, true}, std::pair{QStringList{"-B", "x"}, true},
                                           std::pair{QStringList{"x", "-B"}, false}, std::pair{QStringList{}, false}}) {
        MonitorFixture f(arguments);
        EXPECT_EQ(f.window->lBackupForce, forced) << arguments.join(' ').toStdString();
    }
}

TEST(MonitorLogon, AcceptedAdministratorGetsTheFrameReady)
{
    MonitorFixture f;
    f.scriptLogon();
    bool opened = false;
    f.window->setWindowOpener(f.window->mnSistem, [&opened] { opened = true; });
    f.logOnAtStart("scott", "tiger", "TEST");

    TfmMonitor& w = *f.window;
    ASSERT_TRUE(w.osOracle->connected());
    EXPECT_EQ(w.currUser, "scott");
    EXPECT_EQ(w.logUser, "scott");
    EXPECT_EQ(w.currServer, "TEST");
    EXPECT_EQ(w.currPassword, "tiger");
    EXPECT_EQ(w.OracleVersion, "19");
    EXPECT_EQ(w.oracleVersionDod, "0");
    EXPECT_TRUE(w.windowTitle().endsWith("    (scott@TEST)"));
    EXPECT_TRUE(w.mnSistem->isEnabled());
    EXPECT_TRUE(w.tbSistem->isEnabled());
    EXPECT_FALSE(w.tbStorage->isEnabled()); // nobody provides the storage manager yet
    EXPECT_FALSE(w.mmGesla->isVisible());
    EXPECT_EQ(rightsQueries(*f.server).size(), 1);
    EXPECT_EQ(f.server->executed().first().binds.value("USERNAME"), "scott");
    w.tbSistem->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    EXPECT_TRUE(f.unmatched.isEmpty()) << f.unmatched.join('\n').toStdString();
}

TEST(MonitorLogon, TheVersionIsReadInTheBackgroundAndWhatNeedsTheSessionWaitsForIt)
{
    MonitorFixture f;
    f.scriptLogon();
    f.window->setWindowOpener(f.window->mnSistem, [] {});
    f.server->on("select value from v$parameter where name='compatible'").blocksUntilBreak().once();
    onNextModal([](QWidget* dialog) { MonitorFixture::fillAndConnect(dialog, "scott", "tiger", "TEST"); });
    f.window->FormActivate();
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_TRUE(f.window->paWait->running());
    EXPECT_TRUE(f.window->osOracle->connected());
    EXPECT_FALSE(f.window->mnSistem->isEnabled());
    f.window->paWait->breakRun();
    ASSERT_TRUE(fixtures::answered(*f.window->paWait));
    EXPECT_EQ(f.window->OracleVersion, "8");
    EXPECT_TRUE(f.window->mnSistem->isEnabled());
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
}

TEST(MonitorLogon, RefusedAttemptsLeaveTheContextAndTheDialogAsTheyWere)
{
    const struct {
        const char* name;
        std::function<void(oracle::scripted::ScriptedServer&)> script;
        const char* message;
    } cases[] = {
        {"wrong password",
         [](oracle::scripted::ScriptedServer& s) {
             s.setLogonError(oracle::OracleError(1017, "ORA-01017: invalid username/password; logon denied"));
         },
         "NEDOVOLJEN DOSTOP\n\nORA-01017: invalid username/password; logon denied"},
        {"no administrator", [](oracle::scripted::ScriptedServer&) {},
         "NEDOVOLJEN DOSTOP\n\nUporabnik blake nima pravice za dostop."},
        {"no rights table",
         [](oracle::scripted::ScriptedServer& s) {
             s.onPattern("from VESK\\.ISEC_USERS").fails(942, "table or view does not exist");
         },
         "NEDOVOLJEN DOSTOP\n\nORA-00942: table or view does not exist"},
    };
    for (const auto& c : cases) {
        MonitorFixture f;
        f.scriptLogon({{"BLAKE", 0}});
        c.script(*f.server);
        f.window->currUser = "SCOTT";
        f.window->currServer = "PROD";
        f.window->currPassword = "old";
        TfmConnectOn dialog(*f.window);
        dialog.show();
        MonitorFixture::fillAndConnect(&dialog, "blake", "secret", "TEST");
        EXPECT_FALSE(dialog.lConnect) << c.name;
        EXPECT_FALSE(f.window->osOracle->connected()) << c.name;
        EXPECT_EQ(f.prompts->errors, QStringList{c.message}) << c.name;
        EXPECT_EQ(f.window->currUser, "SCOTT") << c.name;
        EXPECT_EQ(f.window->currServer, "PROD") << c.name;
        EXPECT_EQ(f.window->currPassword, "old") << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.edUser->text(), "blake") << c.name; // the box did not refill the dialog
    }
}

// The logon and the rights check wait in the background: Break stops either and leaves no logon and no box,
// and the dialog is there for another try.
TEST(MonitorLogon, TheLogonAndItsRightsCheckRunInTheBackgroundAndBreakLeavesNoLogon)
{
    MonitorFixture f;
    f.scriptLogon();
    TfmConnectOn dialog(*f.window);
    dialog.show();
    MonitorFixture::fill(&dialog, "scott", "tiger", "TEST");
    f.server->holdLogonsUntilBreak(true);
    dialog.btConnect->click();
    ASSERT_TRUE(f.server->waitForHeldLogon());
    EXPECT_TRUE(dialog.paWait->running());
    EXPECT_FALSE(dialog.btConnect->isEnabled());
    EXPECT_FALSE(dialog.edPassword->isEnabled());
    dialog.paWait->breakButton()->click();
    ASSERT_TRUE(fixtures::answered(*dialog.paWait));
    EXPECT_FALSE(f.window->osOracle->connected());
    EXPECT_TRUE(dialog.btConnect->isEnabled());

    f.server->holdLogonsUntilBreak(false);
    f.server->onPattern("from VESK\\.ISEC_USERS").blocksUntilBreak().once();
    dialog.btConnect->click();
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return f.server->waitForBlockedCall(std::chrono::milliseconds(0)); }));
    dialog.paWait->breakRun();
    ASSERT_TRUE(fixtures::answered(*dialog.paWait));
    EXPECT_FALSE(f.window->osOracle->connected()) << "a logon whose rights were not checked is no logon";
    EXPECT_FALSE(dialog.lConnect);

    dialog.btConnect->click();
    ASSERT_TRUE(fixtures::answered(*dialog.paWait));
    EXPECT_TRUE(dialog.lConnect);
    EXPECT_TRUE(f.window->osOracle->connected());
    EXPECT_EQ(f.window->currUser, "scott");
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
}

TEST(MonitorStart, ExitWhileTheLogonIsHeldEndsTheProgramAtOnceAndLeavesNoConnection)
{
    MonitorFixture f;
    f.window->show();
    f.server->holdLogonsUntilBreak(true);
    onNextModal([&f](QWidget* dialog) {
        MonitorFixture::fill(dialog, "scott", "tiger", "TEST");
        dialog->findChild<QPushButton*>("btConnect")->click();
        ASSERT_TRUE(f.server->waitForHeldLogon());
        dialog->findChild<QPushButton*>("btExit")->click();
    });
    f.window->FormActivate();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(f.window->osOracle->connected());
    f.server->holdLogonsUntilBreak(false);
    const QList<Call> calls = f.server->calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().kind, Call::Kind::LogOn);
    EXPECT_FALSE(f.server->ping(calls.first().connection));
    EXPECT_TRUE(f.server->statements().isEmpty());
}

TEST(MonitorLogon, SystemAccountsAreAdmittedWithoutTheRightsQuery)
{
    for (const char* user : {"system", "SYS", "Mivo_Servis"}) {
        MonitorFixture f;
        f.server->on("select value from v$parameter where name='compatible'").returns({{"VALUE"}}, {{"9.2.0"}});
        f.logOnAtStart(user, "manager", "PROD");
        EXPECT_TRUE(f.window->osOracle->connected()) << user;
        EXPECT_TRUE(rightsQueries(*f.server).isEmpty()) << user;
        EXPECT_EQ(f.window->OracleVersion, "9");
        EXPECT_EQ(f.window->oracleVersionDod, "2");
    }
}

TEST(MonitorLogon, APasswordAboutToExpireLogsOnAndTellsItOnce)
{
    MonitorFixture f;
    f.server->on("select value from v$parameter where name='compatible'").returns({{"VALUE"}}, {{"19.0.0"}});
    f.server->setLogonWarning(oracle::OracleError::server(28002, "the password will expire within 7 days"));
    f.logOnAtStart("system", "manager", "PROD");
    EXPECT_TRUE(f.window->osOracle->connected());
    EXPECT_EQ(f.window->currUser, "system");
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    EXPECT_EQ(f.prompts->messages, QStringList{"ORA-28002: the password will expire within 7 days"});
}

TEST(MonitorLogon, ConnectsAsSysdbaOnlyWhenTicked)
{
    MonitorFixture f;
    f.scriptLogon();
    onNextModal([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>("cbSysdba")->setChecked(true);
        MonitorFixture::fillAndConnect(dialog, "scott", "tiger", "TEST");
    });
    f.window->FormActivate();
    EXPECT_EQ(f.server->calls().first().binds.value("SYSDBA").toBool(), true);
}

TEST(MonitorLogon, WithoutAnAliasFileTheConnectStringIsTyped)
{
    MonitorFixture f({}, {});
    f.scriptLogon();
    f.logOnAtStart("scott", "tiger", "dbhost:1521/orcl");
    ASSERT_TRUE(f.window->osOracle->connected());
    EXPECT_EQ(f.server->calls().first().binds.value("DATABASE"), "dbhost:1521/orcl");
    EXPECT_EQ(f.window->currServer, "dbhost:1521/orcl");
}

TEST(MonitorLogon, ASavedServerMissingFromTheAliasesSelectsNothing)
{
    MonitorFixture f;
    f.window->currServer = "OLD";
    TfmConnectOn dialog(*f.window);
    dialog.show();
    EXPECT_EQ(dialog.cbDatabases->count(), 2);
    EXPECT_EQ(dialog.cbDatabases->currentIndex(), -1);
}

TEST(MonitorStart, NoConnectionAtTheFirstActivationEndsTheProgram)
{
    MonitorFixture f;
    f.window->show();
    onNextModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("btExit")->click(); });
    f.window->FormActivate();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_TRUE(f.server->statements().isEmpty());
}

TEST(MonitorStart, FromTheMenuANoConnectionLeavesTheProgramRunningWithTheAssumedVersion)
{
    MonitorFixture f;
    f.scriptLogon();
    f.window->show();
    f.logOnAtStart();
    onNextModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("btExit")->click(); });
    f.window->mnConnect->trigger();
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_TRUE(f.window->currPassword.isEmpty());
    // The dialog logged nothing off: the earlier session stays, and its version is read again.
    EXPECT_TRUE(f.window->osOracle->connected());
    ASSERT_TRUE(fixtures::answered(*f.window->paWait));
    f.window->mnDisconnect->trigger();
    EXPECT_FALSE(f.window->osOracle->connected());
    EXPECT_FALSE(f.window->mnSistem->isEnabled());
    EXPECT_FALSE(f.window->mnDisconnect->isEnabled());
}

TEST(MonitorStart, BackupRunOpensTheBackupWindowAndEnds)
{
    MonitorFixture f({"-b"});
    f.scriptLogon();
    int backups = 0;
    f.window->setBackupOpener([&backups] { ++backups; });
    f.window->show();
    f.logOnAtStart();
    EXPECT_EQ(backups, 1);
    EXPECT_FALSE(f.window->isVisible());
}

TEST(MonitorStart, ToolOwnersSeeThePasswordsItemOthersDoNot)
{
    MonitorFixture f;
    f.scriptLogon({{"MIVO_UTIL", 1}, {"UTIL", 1}});
    f.logOnAtStart("mivo_util", "x", "TEST");
    EXPECT_TRUE(f.window->mmGesla->isVisible());
    onNextModal([](QWidget* dialog) { MonitorFixture::fillAndConnect(dialog, "util", "x", "TEST"); });
    f.window->mnConnect->trigger();
    EXPECT_FALSE(f.window->mmGesla->isVisible());
}

TEST(MonitorStart, ALostConnectionDisablesWhatNeedsOne)
{
    MonitorFixture f;
    f.scriptLogon();
    f.window->setWindowOpener(f.window->mnSistem, [] {});
    f.logOnAtStart();
    ASSERT_TRUE(f.window->mnSistem->isEnabled());
    f.server->dropConnections();
    EXPECT_FALSE(f.window->osOracle->checkConnection());
    EXPECT_FALSE(f.window->mnSistem->isEnabled());
    EXPECT_FALSE(f.window->tbSistem->isEnabled());
}

class MonitorSettingsWindow : public ::testing::Test {
protected:
    MonitorSettingsWindow()
    {
        f.scriptLogon();
        f.server->on("select username from dba_users order by username")
            .returns({{"USERNAME"}}, {{"SCOTT"}, {"VESK"}});
        f.server->on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"DBA"}});
        f.logOnAtStart("scott", "tiger", "TEST");
        active = new TfmActive(*f.window);
        active->show();
        active->FormActivate();
        settle();
    }

    void settle() { ASSERT_TRUE(fixtures::answered(*active->paWait)); }

    MonitorFixture f;
    TfmActive* active = nullptr;
};

TEST_F(MonitorSettingsWindow, ShowsTheContextAgainOnActivation)
{
    EXPECT_EQ(active->cbUsers->count(), 2);
    EXPECT_EQ(active->cbRoles->itemText(0), "DBA");
    EXPECT_EQ(active->cbUsers->currentText(), "scott");
    EXPECT_EQ(active->edOrder->text(), "SID");
    active->edOrder->setText("USERNAME");
    active->cbUsers->setEditText("VESK");
    active->FormActivate();
    settle();
    EXPECT_EQ(active->edOrder->text(), "SID");
    EXPECT_EQ(active->cbUsers->currentText(), "scott") << "the lists read again keep the context's names";
    EXPECT_EQ(active->cbUsers->count(), 2);
    EXPECT_FALSE(active->spSort->isEnabled()); // no sort dialog in this program yet
}

TEST_F(MonitorSettingsWindow, SavesTheFileAndThePasswordOfTheLogonOnly)
{
    active->cbUsers->setEditText("VESK");
    active->edServer->setText("PROD");
    active->cbShraniGeslo->setChecked(true);
    active->btShrani->click();
    const IniFile file = f.settings();
    EXPECT_EQ(file.readString("MONITOR", "CURR_USER"), "VESK");
    EXPECT_EQ(file.readString("MONITOR", "CURR_SHRANI"), "ECM1");
    EXPECT_EQ(file.readString("MONITOR", "CURR_PASSWORD"), "xxxxx");
    EXPECT_EQ(TKript::vzemiGeslo("TEST", "scott").toUpper(), "TIGER");
    EXPECT_TRUE(TKript::vzemiGeslo("PROD", "VESK").isEmpty());
    EXPECT_EQ(f.window->currUser, "VESK");
}

TEST_F(MonitorSettingsWindow, AnEmptyPasswordIsNeverStored)
{
    TKript::shraniGeslo("TEST", "scott", "scott", "tiger");
    f.window->currPassword.clear();
    active->cbShraniGeslo->setChecked(true);
    active->btShrani->click();
    EXPECT_EQ(TKript::vzemiGeslo("TEST", "scott").toUpper(), "TIGER");
}

TEST(MonitorPasswords, ShowsOnlyWhetherAPasswordIsStoredAndSavesTheEdits)
{
    MonitorFixture f;
    f.window->currServer = "PROD";
    TKript::shraniGesla("PROD", "", "", "ruzi");
    TKript::shraniGeslo("PROD", "VESK", "VESK", "");
    TfmGesla gesla(*f.window);
    EXPECT_EQ(gesla.edVesk->text(), "");
    EXPECT_EQ(gesla.edMivoutil->text(), "");
    EXPECT_EQ(gesla.edRuzivi->text(), "*");
    gesla.edVesk->setText("vesk1");
    gesla.btShrani->click();
    EXPECT_EQ(TKript::vzemiGeslo("PROD", "VESK").toUpper(), "VESK1");
    EXPECT_EQ(TKript::vzemiGeslo("PROD", "RUZIVI").toUpper(), "RUZI");
}

// Answers the next message box with the button named `button` and keeps its text.
void answerNextBox(const QString& button, QString* text)
{
    onNextModal([button, text](QWidget* box) {
        *text = box->findChild<QLabel*>("Message")->text();
        box->findChild<QAbstractButton*>(button)->click();
    });
}

class MonitorOpenWork : public MonitorWindowTest {};

TEST_F(MonitorOpenWork, DisconnectAndCloseAskFirstAboutATransactionLeftOnTheSession)
{
    server->on("update t set a=1").rowsProcessed(1);
    oracle::Query update(monitor.osOracle);
    update.setSQL("update t set a=1");
    update.execute();

    QString question;
    answerNextBox("Cancel", &question);
    monitor.mnDisconnectClick();
    EXPECT_TRUE(question.startsWith("Odjava would commit or roll back the open work on SCOTT@TEST")) << question.toStdString();
    EXPECT_TRUE(monitor.osOracle->connected());
    EXPECT_TRUE(server->inTransaction());

    question.clear();
    answerNextBox("Cancel", &question);
    EXPECT_FALSE(monitor.close());
    EXPECT_FALSE(question.isEmpty());
    EXPECT_TRUE(server->inTransaction());
    EXPECT_EQ(server->commits() + server->rollbacks(), 0);

    answerNextBox("No", &question);
    monitor.mnDisconnectClick();
    EXPECT_EQ(server->rollbacks(), 1);
    EXPECT_FALSE(monitor.osOracle->connected());
}

} // namespace
