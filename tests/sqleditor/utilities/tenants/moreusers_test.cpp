/*
 * Drives the tenant window through its buttons, edits and pages and checks three things after an
 * action: the statements and logons the scripted server received, the rows and users its model
 * then holds, and the text shown to the user. The server works on the model in state, so a test
 * prepares a case by changing that model or naming statements that fail. Calls are usually cleared
 * just before the action under test, since later checks take statements by position or count.
 * Tests on TenantUsersPage start on the users page and choose a tenant first.
 */
#include "sqleditor/utilities/tenants/moreusers.h"

#include "sqleditor/utilities/tenants/tenantddl.h"
#include "sqleditor/utilities/tenants/tenantwindows.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"
#include "tests/sqleditor/utilities/tenants/moreusersfixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace tenanttest;
using oracle::FieldType;
using oracle::OracleError;
using oracle::scripted::Call;
using oracle::scripted::Response;

// Follows one new tenant from the proposed values to the rights. The order is the rule kept here:
// the row is inserted first, then the Oracle user is created and granted, and only then does a
// second session log on as the tenant's users.
TEST_F(MoreUsersWindow, ANewTenantIsNumberedNamedAndItsUsersCreated)
{
    EXPECT_EQ(window->trenStateUser(), "NONE");
    EXPECT_EQ(window->edUserName->text(), "IKOR2");
    EXPECT_TRUE(window->edPassVesk->text().isEmpty());
    EXPECT_EQ(window->edPassVesk->echoMode(), QLineEdit::Password);

    // The proposals come from two separate maxima over the tenants. The highest index is 4, so the
    // new number is 5 and the names become IKOR5 and FKOR5. The highest instance name is PROD2,
    // although it belongs to tenant 2 and not to tenant 4.
    click(window->btNov);
    EXPECT_EQ(window->trenStateUser(), "INSERT");
    EXPECT_EQ(window->edUserIndex->text(), "5");
    EXPECT_EQ(window->edInstance->text(), "PROD2");
    EXPECT_EQ(window->edUserName->text(), "IKOR5");
    EXPECT_EQ(window->edUserVesk->text(), "IKOR5");
    EXPECT_EQ(window->edUserRuzivi->text(), "FKOR5");
    type(window->edPassVesk, "Skriv1");  // no RUZIVI password: only the VESK user is created
    // Clearing here drops the query for the maxima, which makes the insert statement number 0
    // below.
    server().clearCalls();
    click(window->btShrani);

    const QStringList sent = server().statements();
    // An ASSERT, because the fixed positions read below would lie outside a shorter list.
    ASSERT_GE(sent.size(), 5);
    EXPECT_TRUE(sent[0].startsWith("insert into mivo_util.mivo_instalations"));
    EXPECT_EQ(server().executed().first().binds.value("PASSVESK"), "Skriv1");
    // The row's password travels as a bind, but CREATE USER takes it only as part of the statement
    // text. That is why the record shown in the window has to mask it.
    EXPECT_EQ(sent[1], "CREATE USER IKOR5 IDENTIFIED BY \"Skriv1\" default tablespace vesk_pr  temporary tablespace temp");
    EXPECT_EQ(sent[2], "GRANT CONNECT,PLV,DBA TO IKOR5");
    EXPECT_TRUE(sent[3].startsWith("GRANT EXECUTE ANY PROCEDURE"));
    // This looks at statement text and not at binds: FKOR5 does occur below as the bind of a
    // rights block, yet no CREATE USER or GRANT may name it.
    EXPECT_TRUE(executedMatching("FKOR5").isEmpty());
    EXPECT_EQ(server().commits(), 1);
    EXPECT_TRUE(state.oracleUsers.contains("IKOR5"));
    EXPECT_EQ(state.tenants.last().passVesk, "Skriv1");
    EXPECT_EQ(window->trenStateUser(), "NONE");
    EXPECT_TRUE(window->meKoraki->toPlainText().contains("OK: CREATE USER IKOR5 IDENTIFIED BY \"********\""));
    EXPECT_EQ(window->edUserName->text(), "IKOR5");  // the new row is the current one
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    expectNoPasswordShown({"Skriv1"});

    // The group pass of the rights: the block as the VESK user with "GX", then as the RUZIVI user with "X", each
    // on the tenant session logged on to the tenant's database.
    QList<Call> logons;
    // Logons are told from statements by the kind of the call, and their user and database stand
    // in the binds.
    for (const Call& call : server().calls())
        if (call.kind == Call::Kind::LogOn)
            logons.append(call);
    ASSERT_EQ(logons.size(), 2);
    EXPECT_EQ(logons[0].binds.value("USER"), "IKOR5");
    EXPECT_EQ(logons[0].binds.value("DATABASE"), "PROD2");
    EXPECT_EQ(logons[1].binds.value("USER"), "FKOR5");
    const auto blocks = executedMatching("declare uporabnik varchar2");
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].binds.value("VUPORABNIK"), "IKOR5");
    EXPECT_EQ(blocks[0].binds.value("NAREDIGRUPE"), "GX");
    EXPECT_EQ(blocks[1].binds.value("VUPORABNIK"), "FKOR5");
    EXPECT_EQ(blocks[1].binds.value("NAREDIGRUPE"), "X");
    // The insert ran on the main session, so a different connection number shows that the block
    // ran on the tenant session.
    EXPECT_NE(blocks[0].connection, server().executed().first().connection);
    EXPECT_TRUE(window->meKoraki->toPlainText().contains("OK: Pravice (GX): IKOR5"));
    // The tenant session must be closed again once the rights are done.
    EXPECT_FALSE(window->osOracleTMP->connected());
}

// The logon error is tied to the database and not to a user. It applies because a new tenant is
// proposed on PROD2, and it strikes only after the row and both users exist.
TEST_F(MoreUsersWindow, AFailingTenantLogonIsShownAndSetsNoRights)
{
    server().setLogonErrorFor("PROD2", OracleError(1017, "ORA-01017: invalid username/password; logon denied"));
    click(window->btNov);
    type(window->edPassVesk, "v5");
    type(window->edPassRuzivi, "r5");
    click(window->btShrani);
    // One message is expected although the tenant has two users: after the refused logon of the
    // first, the second adds no message of its own.
    EXPECT_EQ(prompts->errors, QStringList{"Neuspešna prijava na instanco:PROD2  uporabnik:IKOR5"});
    EXPECT_TRUE(executedMatching("declare uporabnik varchar2").isEmpty());
    EXPECT_TRUE(state.oracleUsers.contains("FKOR5"));  // the users were created before
    expectNoPasswordShown({"v5", "r5"});
}

// The two users of a tenant are created independently. IKOR5 is refused because the name exists,
// so its grants are skipped, while FKOR5 is still created and granted.
TEST_F(MoreUsersWindow, AFailedCreateGrantsNothingAndIsRecorded)
{
    state.oracleUsers.append("IKOR5");  // an existing user must not get DBA
    click(window->btNov);
    type(window->edPassVesk, "Vg-1");
    type(window->edPassRuzivi, "Rg-1");
    click(window->btShrani);

    // Granting after a failed CREATE would give DBA to somebody else's user of the same name, so
    // each grant depends on its own CREATE.
    EXPECT_TRUE(executedMatching("GRANT CONNECT,PLV,DBA TO IKOR5").isEmpty());
    EXPECT_EQ(executedMatching("GRANT CONNECT,PLV,DBA TO FKOR5").size(), 1);
    const QString record = window->meKoraki->toPlainText();
    EXPECT_TRUE(record.contains("NAPAKA: CREATE USER IKOR5 IDENTIFIED BY \"********\""));
    EXPECT_TRUE(record.contains("ORA-01920"));
    // The failure reaches the user twice, in the record and as a single prompt, and both texts
    // must carry the masked statement.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().startsWith("NAPAKA: CREATE USER IKOR5"));
    expectNoPasswordShown({"Vg-1", "Rg-1"});
}

// The number is proposed when the new row is begun but checked by the server only at the insert.
// Adding tenant 5 between the two steps makes the insert hit the unique key.
TEST_F(MoreUsersWindow, ATenantNumberTakenMeanwhileKeepsTheRowAndCreatesNoUser)
{
    click(window->btNov);
    state.tenants.append({5, "OTHER", "PROD1", "X5", "x", "Y5", "y"});
    type(window->edPassVesk, "p5");
    click(window->btShrani);
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("ORA-00001"));
    // Since the row is inserted before any user is created, a refused row leaves no Oracle users
    // behind. The entry stays open with its values, so it can be saved again.
    EXPECT_TRUE(executedMatching("CREATE USER").isEmpty());
    EXPECT_EQ(window->trenStateUser(), "INSERT");
    EXPECT_EQ(window->edUserVesk->text(), "IKOR5");
}

// Names and passwords become part of DDL text, where binds are not possible, so the window checks
// them before it sends even the insert.
TEST_F(MoreUsersWindow, BadNamesAndPasswordsAreRefusedBeforeAnythingIsSent)
{
    const struct {
        const char* user;
        // A blank or a semicolon would end the user name early, and a double quote would end the
        // quoted password. Each case has one bad part and one good part, so the refusal can be
        // traced to it.
        const char* password;
    } cases[] = {{"IKOR5 X", "p"}, {"IKOR5", "p\"q"}, {"IKOR5;DROP", "p"}};
    for (const auto& c : cases) {
        click(window->btNov);
        type(window->edUserVesk, c.user);
        type(window->edPassVesk, c.password);
        server().clearCalls();
        // Cleared after the typing, so the single error counted below belongs to this save.
        prompts->errors.clear();
        click(window->btShrani);
        EXPECT_TRUE(server().statements().isEmpty()) << c.user;
        EXPECT_EQ(prompts->errors.size(), 1) << c.user;
        // Only the longer password is looked for. The check searches for substrings, and a
        // one-letter password could turn up in ordinary text.
        expectNoPasswordShown({"p\"q"});
        click(window->btPreklici);
    }
}

// A password is changed in Oracle first and in the tenant's row second. The row is what later
// logons take the password from, so it must not hold one that the server refused.
TEST_F(MoreUsersWindow, APasswordChangeAltersOnlyItsUserAndIsStoredOnlyWhenTaken)
{
    ASSERT_TRUE(window->quInstal->locate("USERINDEX", 4));
    // Typing in a password field is enough to turn the chosen row into an edited one.
    type(window->edPassRuzivi, "NewR4");
    EXPECT_EQ(window->trenStateUser(), "EDIT");
    server().clearCalls();
    click(window->btShrani);
    // The ALTER has to be the very first statement; an update of the row before it could store a
    // password that Oracle then rejects.
    EXPECT_EQ(server().statements().first(), "ALTER USER FKOR4 IDENTIFIED BY \"NewR4\"");
    EXPECT_TRUE(executedMatching("ALTER USER IKOR4").isEmpty());
    EXPECT_EQ(state.tenants[1].passRuzivi, "NewR4");
    // The password field left empty means no change: no ALTER is sent for IKOR4 and its stored
    // password stays.
    EXPECT_EQ(state.tenants[1].passVesk, "v4");
    EXPECT_EQ(window->trenStateUser(), "EDIT");
    // The field is emptied after the save, so a second save does not send the same password again.
    EXPECT_TRUE(window->edPassRuzivi->text().isEmpty());

    state.failing = {"ALTER USER IKOR4"};
    // Tenant 4 is located again so that this half does not depend on which row the save left
    // current.
    ASSERT_TRUE(window->quInstal->locate("USERINDEX", 4));
    type(window->edPassVesk, "NewV4");
    click(window->btShrani);
    EXPECT_EQ(state.tenants[1].passVesk, "v4");  // the server refused it: the row keeps the user's password
    EXPECT_TRUE(window->meKoraki->toPlainText().contains("NAPAKA: ALTER USER IKOR4 IDENTIFIED BY \"********\""));
    expectNoPasswordShown({"NewR4", "NewV4"});
}

// Deleting works from the inside out: each Oracle user is dropped and its row removed, and the
// scripts and the tenant follow only when no user is left. A failed drop therefore leaves a state
// from which the deletion can be repeated.
TEST_F(MoreUsersWindow, DeletingATenantKeepsTheRowsOfUsersNotDroppedAndTheTenantWithThem)
{
    state.failing = {"DROP USER I4BOSS"};
    ASSERT_TRUE(window->quInstal->locate("USERINDEX", 4));
    click(window->brBrisanje);
    EXPECT_EQ(prompts->questions, QStringList{"BRISANJE UPORABNIKA - PAZITE !!!"});
    // I4ANA was dropped and its row is gone; I4BOSS could not be dropped and keeps its row, which
    // in turn keeps tenant 4.
    EXPECT_EQ(state.tenantUsers.value(4), QStringList{"I4BOSS"});
    EXPECT_EQ(state.tenants.size(), 2);
    EXPECT_TRUE(executedMatching("delete mivo_util.mivo_exs").isEmpty());
    // What did succeed is still committed, because DROP USER cannot be taken back and the removed
    // row has to match it.
    EXPECT_EQ(server().commits(), 1);
    EXPECT_TRUE(prompts->errors.last().contains("I4BOSS"));

    state.failing.clear();
    prompts->questions.clear();
    ASSERT_TRUE(window->quInstal->locate("USERINDEX", 4));
    click(window->brBrisanje);
    EXPECT_TRUE(state.tenantUsers.value(4).isEmpty());
    EXPECT_EQ(state.tenants.size(), 1);
    const auto scripts = executedMatching("delete mivo_util.mivo_exs");
    // The calls were not cleared between the two attempts, so one match in total means that the
    // first attempt deleted no scripts.
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts.first().binds.value("UPOR"), "IKOR4");
    EXPECT_EQ(window->trenStateUser(), "NONE");
}

// An edit holding % counts as no filter, while other values become a condition with a bind. The
// list and the deletion build their conditions from the same edits, and deletion needs at least
// one of them.
TEST_F(MoreUsersWindow, StoredScriptsAreListedAndDeletedByBoundFilters)
{
    // The date edit is read in this format, so the dates below are typed as day, month and year.
    main->currentDateFormat = "DD.MM.YYYY";
    server().onPattern("^select script_name from mivo_util\\.mivo_exs").returns({{"SCRIPT_NAME"}}, {{"B170"}, {"B171"}});
    server().onPattern("^delete mivo_util\\.mivo_exs").rowsProcessed(2);
    server().clearCalls();
    window->pcMain->setCurrentWidget(window->tsBrisiSkripte);
    // The page is switched without click(), so the test waits for the window itself here.
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    ASSERT_EQ(server().statements().size(), 1);
    // The normalised form is compared, which makes the letter case of the SQL irrelevant.
    EXPECT_EQ(oracle::scripted::ScriptedServer::normalised(server().statements().first()),
              "SELECT SCRIPT_NAME FROM MIVO_UTIL.MIVO_EXS GROUP BY SCRIPT_NAME");

    // The quote in the value would break the statement if it were pasted into the text; as a bind
    // it arrives unchanged.
    type(window->edBrisiSkripteManjse, "B17'");
    // type() signals only the edited text, so the end of the editing is signalled by hand. It is
    // what fills the second filter: B17' gives B%.
    emit window->edBrisiSkripteManjse->editingFinished();
    EXPECT_EQ(window->edBrisiSkripteLike->text(), "B%");
    // With % the name pattern drops out, and the condition checked below starts with the upper
    // bound alone.
    type(window->edBrisiSkripteLike, "%");
    server().clearCalls();
    click(window->btPrikaziSkripte);
    ASSERT_EQ(server().executed().size(), 1);
    EXPECT_TRUE(server().executed().first().sql.contains(" where script_name <= :manjse"));
    EXPECT_EQ(server().executed().first().binds.value("MANJSE"), "B17'");

    // An invalid date sends nothing.
    type(window->edBrisiSkripteOd, "31.02.2024");
    server().clearCalls();
    click(window->btBrisanjeSkript);
    EXPECT_TRUE(server().statements().isEmpty());
    // The date is checked before the question is asked, so the user never confirms a deletion that
    // cannot be carried out.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->questions.isEmpty());

    type(window->edBrisiSkripteOd, "01.02.2024");
    click(window->btBrisanjeSkript);
    EXPECT_EQ(prompts->questions, QStringList{"ALI ZARES HOČETE BRISATI IZBRANE SKRIPTE?  PAZLJIVO !!!"});
    const auto deletes = executedMatching("delete mivo_util.mivo_exs");
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(oracle::scripted::ScriptedServer::normalised(deletes.first().sql),
              "DELETE MIVO_UTIL.MIVO_EXS WHERE SCRIPT_NAME <= :MANJSE AND SCRIPT_DATE <= :OD");
    // The date is bound as a date at midnight and not as text, so the comparison does not depend
    // on the session's date format.
    EXPECT_EQ(deletes.first().binds.value("OD").toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(server().commits(), 1);
    EXPECT_EQ(prompts->messages, QStringList{"Skripte so brisane"});
    // After a deletion the filters return to %, which is also what makes the next click one
    // without a filter.
    EXPECT_EQ(window->edBrisiSkripteManjse->text(), "%");
    EXPECT_EQ(window->edBrisiSkripteOd->text(), "%");

    // Without a filter nothing is deleted and nothing asked.
    prompts->questions.clear();
    server().clearCalls();
    click(window->btBrisanjeSkript);
    EXPECT_TRUE(prompts->questions.isEmpty());
    EXPECT_TRUE(executedMatching("delete").isEmpty());
}

// Each of the tenant's two users has a log in the chosen folder. Triggers are put together from
// the log lines, run one after another, and listed by their first line when they fail or are
// incomplete.
TEST_F(MoreUsersWindow, TheImportLogRepairRunsEachRebuiltTriggerAndListsTheFailures)
{
    QTemporaryDir logs;
    // T1 is complete and names the VESK schema, T2 is complete but will fail, and T3 has a BEGIN
    // without an END. The quotes around the log lines have to be removed before a trigger can run.
    TextFile::save(logs.filePath("IKOR4.log"),
                   {"IMP-00017: following statement failed with ORACLE error 4098:",
                    " \"CREATE TRIGGER \"VESK\".T1 BEFORE INSERT ON \"VESK\".X FOR EACH ROW\"", " \"BEGIN NULL; END;\"",
                    " \"CREATE TRIGGER T2 BEFORE INSERT ON X BEGIN\"", " \"END;\"",
                    " \"CREATE TRIGGER T3 BEFORE INSERT ON X\"", " \"BEGIN\""});
    // The second log differs in the letter case of its name and has no quotes around its lines; it
    // must still be found and read.
    TextFile::save(logs.filePath("fkor4.LOG"), {"CREATE TRIGGER T4 BEFORE INSERT ON Y BEGIN", "END;"});
    server().onPattern("^CREATE TRIGGER");
    // Registered after the general pattern, because the later registration has to win for T2.
    server().onPattern("^CREATE TRIGGER T2").fails(4098, "trigger 'T2' is invalid and failed re-validation");

    window->pcMain->setCurrentWidget(window->tsLog);
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    ASSERT_TRUE(window->quInst->locate("USERINDEX", 4));
    EXPECT_EQ(window->laUpor->text(), "IKOR4");
    // The edit takes the folder; the file is then found by the user's name.
    window->edLogFile->setText(logs.path());
    click(window->btPreberi);
    EXPECT_TRUE(window->meLogFile->toPlainText().startsWith("IMP-00017"));
    server().clearCalls();
    click(window->btIzvedi);
    // The run announces its end with a message, so the test waits for that and not only for the
    // wait panel.
    EXPECT_TRUE(fixtures::processEventsUntil([&] { return !prompts->messages.isEmpty(); }));

    const auto triggers = executedMatching("CREATE TRIGGER");
    // Three of the four triggers are sent: T1, T2 and T4. T3 has no END, so it is listed as failed
    // without being run.
    ASSERT_EQ(triggers.size(), 3);
    // The schema in the log is replaced by the tenant's own user, so that VESK.T1 is created as
    // IKOR4.T1.
    EXPECT_TRUE(triggers[0].sql.contains("IKOR4.T1")) << triggers[0].sql.toStdString();
    EXPECT_TRUE(triggers[2].sql.startsWith("CREATE TRIGGER T4"));
    EXPECT_EQ(triggers[0].connection, server().executed().first().connection);  // the main session
    EXPECT_EQ(window->meTrigg->toPlainText(),
              "NOK:   CREATE TRIGGER T2 BEFORE INSERT ON X BEGIN\nNOK:   CREATE TRIGGER T3 BEFORE INSERT ON X");
    QStringList users;
    for (const Call& call : server().calls())
        if (call.kind == Call::Kind::LogOn)
            users.append(call.binds.value("USER").toString());
    EXPECT_EQ(users, (QStringList{"IKOR4", "FKOR4"}));
    EXPECT_EQ(prompts->messages, QStringList{"KONEC PREVAJANJA NAPAK IZ LOG DATOTEKE!"});
    EXPECT_EQ(main->currUserAsVesk, "IKOR4");
    expectNoPasswordShown({"v4", "r4"});
}

// A script replaces an object that is dropped first. If a file were missing halfway, the tenant
// would be left without its trigger, so the list and all its scripts are read before the first
// DROP.
TEST_F(MoreUsersWindow, SpecialScriptsAreAllReadBeforeTheTriggerIsDroppedAndRunOnTheTenantSession)
{
    QTemporaryDir folder;
    window->specialScriptsFolder = folder.path() + "/";
    window->pcMain->setCurrentWidget(window->tsLog);
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    ASSERT_TRUE(window->quInst->locate("USERINDEX", 4));

    // No list, then a list naming a script that is not there: nothing is dropped or run.
    TextFile::save(folder.filePath("MU_proc.lst"), {"btpr107par.sql", "pckaudit.sql"});
    TextFile::save(folder.filePath("btpr107par.sql"), {"create or replace trigger VESK.BTPR107PAR", "begin null; end;"});
    // The first round hides the list. The second brings it back, but pckaudit.sql does not exist
    // yet. Each round must end in one error with nothing sent.
    for (bool withList : {false, true}) {
        if (!withList)
            QFile::rename(folder.filePath("MU_proc.lst"), folder.filePath("list.bak"));
        else
            QFile::rename(folder.filePath("list.bak"), folder.filePath("MU_proc.lst"));
        prompts->errors.clear();
        server().clearCalls();
        click(window->btPrevediSpecialneBloke);
        EXPECT_EQ(prompts->errors.size(), 1) << withList;
        EXPECT_TRUE(server().statements().isEmpty()) << withList;
    }

    // The list has this name in lower case, so finding the file must not depend on letter case.
    TextFile::save(folder.filePath("PCKAUDIT.SQL"), {"create or replace package VESK.PCKAUDITSERVER is end;"});
    server().onPattern("^DROP TRIGGER IKOR4\\.BTPR107PAR").fails(4080, "trigger 'BTPR107PAR' does not exist");
    server().onPattern("^drop package IKOR4\\.PCKAUDITSERVER");
    server().onPattern("^create or replace trigger");
    server().onPattern("^create or replace package").fails(6550, "line 1, column 7: PLS-00103");
    prompts->errors.clear();
    server().clearCalls();
    click(window->btPrevediSpecialneBloke);
    const QList<Call> executed = server().executed();
    // The first statement reads the tenant's passwords on the main session, which gives the number
    // the others are compared with.
    const int mainConnection = executed.first().connection;
    QStringList order;
    for (const Call& call : executed)
        order.append(call.sql.section(' ', 0, 1) + (call.connection == mainConnection ? " main" : " tenant"));
    // The failed drop is passed over; the failed package counts; the tenant list is read again.
    EXPECT_EQ(order, (QStringList{"select pass_Vesk, main", "DROP TRIGGER main", "create or tenant", "drop package main",
                                  "create or tenant", "select userIndex, main"}));
    EXPECT_TRUE(executed[2].sql.contains("IKOR4.BTPR107PAR")) << executed[2].sql.toStdString();
    // Two statements failed but one is counted: a DROP may fail because the object was never
    // there, whereas the package that did not compile is a real failure.
    EXPECT_EQ(prompts->messages, QStringList{"Prevedene procedure in triggerji za Audit   z 1 napak"});
    EXPECT_TRUE(prompts->errors.isEmpty());
    EXPECT_FALSE(window->osOracleTMP->connected());
}

// Starts on the users page. The window already exists when this constructor runs, because the base
// class has opened it.
class TenantUsersPage : public MoreUsersWindow {
protected:
    TenantUsersPage()
    {
        window->pcMain->setCurrentWidget(window->tsUporabniki);
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }

    // Refreshing reads the tenants again and may move the current row, so the tenant is located
    // before and after it. The click carries an empty index, which means the choice is taken from
    // the dataset's current row.
    void chooseTenant(int index)
    {
        EXPECT_TRUE(window->quInst->locate("USERINDEX", index));
        window->btOsveziInst->click();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
        EXPECT_TRUE(window->quInst->locate("USERINDEX", index));
        window->dbgInst->clicked({});
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }

    // Reads the names from the grid's first column, so it reports what the user sees and not what
    // the model in state holds.
    QStringList listedUsers() const
    {
        QStringList users;
        for (int row = 0; row < window->dbgUpor->model()->rowCount(); ++row)
            users.append(window->dbgUpor->model()->index(row, 0).data().toString());
        return users;
    }
};

// The Oracle user comes before the row, so a failing CREATE USER leaves no row for a user who does
// not exist.
TEST_F(TenantUsersPage, ANewUserGetsAnExpiredOracleUserBeforeItsRow)
{
    chooseTenant(4);
    EXPECT_EQ(listedUsers(), (QStringList{"I4ANA", "I4BOSS"}));
    EXPECT_EQ(main->currUserAsVesk, "IKOR4");  // the chosen tenant is the program's tenant
    EXPECT_EQ(main->currPassAsRuzivi, "r4");
    // Typed in lower case on purpose: the user, its grant and its row are all expected in upper
    // case.
    type(window->edNovUpor, "i4ciril");
    server().clearCalls();
    click(window->btDodajUpor);
    const QStringList sent = server().statements();
    ASSERT_GE(sent.size(), 5);
    const QString password = tenants::initialPassword("I4CIRIL", 4);
    // Two statements precede the CREATE. PASSWORD EXPIRE makes Oracle demand a new password at the
    // first logon, so the computed one serves only once.
    EXPECT_EQ(sent[2], "CREATE USER I4CIRIL IDENTIFIED BY \"" + password
                           + "\" default tablespace vesk_pr  temporary tablespace temp PASSWORD EXPIRE");
    EXPECT_EQ(sent[3], "GRANT CONNECT TO I4CIRIL");
    const auto rows = executedMatching("insert into mivo_util.mivo_inst_users");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().binds.value("IDX"), 4);
    EXPECT_EQ(listedUsers(), (QStringList{"I4ANA", "I4BOSS", "I4CIRIL"}));
    EXPECT_EQ(server().commits(), 1);
    expectNoPasswordShown({password});

    // A name of another tenant is refused and emptied; a failing CREATE USER posts no row.
    chooseTenant(2);
    // I4ANA already belongs to tenant 4, while the index in the message is that of the chosen
    // tenant 2.
    type(window->edNovUpor, "I4ANA");
    click(window->btDodajUpor);
    EXPECT_EQ(prompts->errors.last(), "Izbrani uporabnik že obstaja ! Index: 2  I4ANA");
    EXPECT_TRUE(window->edNovUpor->text().isEmpty());
    state.failing = {"CREATE USER I2DORA"};
    type(window->edNovUpor, "I2DORA");
    click(window->btDodajUpor);
    EXPECT_TRUE(state.tenantUsers.value(2).isEmpty());
    EXPECT_TRUE(prompts->errors.last().startsWith("NAPAKA: CREATE USER I2DORA IDENTIFIED BY \"********\""));
    EXPECT_TRUE(executedMatching("GRANT CONNECT TO I2DORA").isEmpty());
}

// The row is removed only after the drop succeeds. Otherwise the Oracle user would live on with
// nothing in the window to delete it by.
TEST_F(TenantUsersPage, AUserThatCannotBeDroppedKeepsItsRow)
{
    chooseTenant(4);
    state.failing = {"DROP USER I4ANA"};
    click(window->btBrisiUpor);  // the first listed: I4ANA
    EXPECT_EQ(state.tenantUsers.value(4), (QStringList{"I4ANA", "I4BOSS"}));
    EXPECT_TRUE(prompts->errors.last().contains("ORA-01031"));
    state.failing.clear();
    click(window->btBrisiUpor);
    EXPECT_EQ(state.tenantUsers.value(4), QStringList{"I4BOSS"});
    EXPECT_EQ(listedUsers(), QStringList{"I4BOSS"});
}

// Three names are offered and each meets a different end: CENE becomes I4CENE, X Y is no usable
// user name, and BOR fails at CREATE USER. One failure must not stop the names after it.
TEST_F(TenantUsersPage, IsecUsersAreCopiedOneByOneAndTheFailuresListed)
{
    chooseTenant(4);
    state.failing = {"CREATE USER I4BOR"};
    server().clearCalls();
    click(window->btPrepisi);
    EXPECT_EQ(state.tenantUsers.value(4), (QStringList{"I4ANA", "I4BOSS", "I4CENE"}));
    const auto renames = executedMatching("update isec_users");
    // Only the user that was really created is renamed in the tenant's own table, since the others
    // must keep the name they still use.
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(renames.first().binds.value("UPORNEW"), "I4CENE");
    EXPECT_EQ(renames.first().binds.value("UPOROLD"), "CENE");
    EXPECT_NE(renames.first().connection, server().executed().first().connection);  // the tenant session
    ASSERT_FALSE(prompts->errors.isEmpty());
    EXPECT_TRUE(prompts->errors.last().contains("X Y"));
    EXPECT_TRUE(prompts->errors.last().contains("BOR: ORA-01031"));
    EXPECT_FALSE(window->osOracleTMP->connected());
    expectNoPasswordShown({tenants::initialPassword("I4CENE", 4), tenants::initialPassword("I4BOR", 4), "v4"});
}

// The group pass covers both tenant users, and the user pass then runs as IKOR4 alone. Each block
// gets its own logon, so IKOR4 logs on twice.
TEST_F(TenantUsersPage, RightsRunTheGroupAndTheUserPass)
{
    chooseTenant(4);
    server().clearCalls();
    click(window->BtPravice);
    QStringList passes;
    for (const Call& call : executedMatching("declare uporabnik varchar2"))
        passes.append(call.binds.value("VUPORABNIK").toString() + " " + call.binds.value("NAREDIGRUPE").toString());
    EXPECT_EQ(passes, (QStringList{"IKOR4 GX", "FKOR4 X", "IKOR4 U"}));
    QStringList logons;
    for (const Call& call : server().calls())
        if (call.kind == Call::Kind::LogOn)
            logons.append(call.binds.value("USER").toString() + "@" + call.binds.value("DATABASE").toString());
    EXPECT_EQ(logons, (QStringList{"IKOR4@PROD1", "FKOR4@PROD1", "IKOR4@PROD1"}));
    EXPECT_EQ(prompts->messages, QStringList{"PRAVICE nastavljene"});
    EXPECT_FALSE(window->osOracleTMP->connected());
}

// Opening the page fills three lists, each from the first row of the one before: the owner IKOR4,
// its invalid objects, and the errors of the first object.
TEST_F(MoreUsersWindow, InvalidObjectsOfTheTenantsAreListedAndCompiledInOrder)
{
    server().onPattern("^select owner, count\\(\\*\\) stevilo from all_objects")
        .returns({{"OWNER"}, {"STEVILO", FieldType::Integer}}, {{"IKOR4", 3}});
    server().onPattern("^select object_name, object_type,")
        .returns({{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"SPREMENJENO"}, {"KLJUC"}},
                 {{"PCK_A_VERY_LONG_PACKAGE_NAME_OVER_FORTY_CHARACTERS", "PACKAGE BODY", "01.02.2024  10:16", "B"},
                  {"GETSEQUENCE", "FUNCTION", "01.02.2024  10:15", "@"},
                  {"PCK_A_VERY_LONG_PACKAGE_NAME_OVER_FORTY_CHARACTERS", "PACKAGE", "01.02.2024  10:15", "A"}});
    server().onPattern("^select line,position,text,message_number")
        .returns({{"LINE", FieldType::Integer}, {"POSITION", FieldType::Integer}, {"TEXT"}, {"MESSAGE_NUMBER", FieldType::Integer}},
                 {{3, 5, "PLS-00201: identifier 'X' must be declared", 201}});
    server().onPattern("^ALTER ");
    // The ALTER itself goes through and only the package has errors. This must neither stop the
    // body that follows nor raise an error prompt.
    server().onPattern("^ALTER PACKAGE IKOR4\\.PCK_A_VERY_LONG_PACKAGE_NAME_OVER_FORTY_CHARACTERS COMPILE PACKAGE")
        .compilesWithErrors();

    window->pcMain->setCurrentWidget(window->tsNapake);
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->DBGrid2->model()->rowCount(), 3);
    EXPECT_EQ(window->DBGrid3->model()->rowCount(), 1);
    EXPECT_EQ(executedMatching("from all_objects where owner = :lastnik").first().binds.value("LASTNIK"), "IKOR4");
    EXPECT_EQ(executedMatching("from all_errors").first().binds.value("IMEPROCEDURE"),
              "PCK_A_VERY_LONG_PACKAGE_NAME_OVER_FORTY_CHARACTERS");

    server().clearCalls();
    click(window->btPrevediUpor);
    QStringList compiled;
    for (const Call& call : executedMatching("ALTER "))
        compiled.append(call.sql);
    // The rows arrive as body, function and package, but are compiled as function, package and
    // body, the ascending order of KLJUC: @, A, B. A body needs its package first.
    EXPECT_EQ(compiled, (QStringList{"ALTER FUNCTION IKOR4.GETSEQUENCE COMPILE ",
                                     "ALTER PACKAGE IKOR4.PCK_A_VERY_LONG_PACKAGE_NAME_OVER_FORTY_CHARACTERS COMPILE PACKAGE",
                                     "ALTER PACKAGE IKOR4.PCK_A_VERY_LONG_PACKAGE_NAME_OVER_FORTY_CHARACTERS COMPILE BODY"}));
    // Calls were cleared before the compiling, so this one query is the list being read again.
    EXPECT_EQ(executedMatching("from all_objects where owner = :lastnik").size(), 1);  // listed again
    EXPECT_TRUE(prompts->errors.isEmpty());
}

// Goes through the menu instead of the constructor, so it also covers the registration that ties
// the menu item to the window.
TEST_F(MoreUsersWindow, InstalationsForMoreUsersOpensTheWindow)
{
    registerTenantWindows(*main);
    main->mmInstalationsformoreusers->setVisible(true);  // as in hosting mode
    ASSERT_TRUE(main->mmInstalationsformoreusers->isEnabled());
    main->mmInstalationsformoreusers->trigger();
    TfmMoreUsers* opened = nullptr;
    // The fixture's own window is of the same class and also top level, so it has to be left out
    // of the search.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<TfmMoreUsers*>(widget); candidate && candidate != window)
            opened = candidate;
    ASSERT_NE(opened, nullptr);
    // click() waits only for the fixture's window; this one has a wait panel of its own.
    EXPECT_TRUE(fixtures::answered(*opened->paWait));
    EXPECT_EQ(opened->windowTitle(), "Več uporabnikov-hosting");
    EXPECT_EQ(opened->edUserName->text(), "IKOR2");
    opened->close();
}

// The question comes before everything else, so a no leaves the server without even a query.
TEST_F(MoreUsersWindow, ANoToTheWarningDeletesNothing)
{
    prompts->answer = false;
    server().clearCalls();
    click(window->brBrisanje);
    EXPECT_TRUE(server().statements().isEmpty());
}

} // namespace
