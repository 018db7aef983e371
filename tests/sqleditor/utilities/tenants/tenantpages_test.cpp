/*
 * Drives two pages of the tenant window against a scripted server: the scripts executed or missing
 * per tenant, and the invalid objects of a tenant's schemas with their recreation. The pages read
 * in the background, so a test that moves to another row or switches the side waits on paWait
 * before it looks at a grid. Each page has a fixture that opens it and waits for its first lists.
 * Recreation uses a second session, osOracleTMP, and the tests check that this session and the
 * tenant context held in main are put back after success, failure, break or close.
 */
#include "tests/sqleditor/utilities/tenants/moreusersfixture.h"

#include "common/themeddbgrid.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/scripts/script.h"
#include "tests/sqleditor/core/scripts/scriptstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace tenanttest;
using oracle::FieldType;
using oracle::scripted::Call;

// Reads the displayed texts of one column from top to bottom, so a comparison with a list checks
// the number and the order of the rows as well.
QStringList column(const TThemedDBGrid* grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values.append(grid->model()->index(row, column).data().toString());
    return values;
}

// Starts each test on the page of executed scripts with its first lists already read.
class ExecutedScriptsPage : public MoreUsersWindow {
protected:
    ExecutedScriptsPage()
    {
        // Set before the page is shown, because showing it already starts the first read. The
        // constructor uses EXPECT_TRUE, as the ASSERT macros of GoogleTest return from the
        // function and cannot stand in a constructor.
        main->currentDateFormat = "DD.MM.YYYY";
        window->pcMain->setCurrentWidget(window->tsIzvedene);
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }
};

TEST_F(ExecutedScriptsPage, ListsTheTenantsAndRowsOfTheCheckedStatusesSinceTheDay)
{
    // Shown: the day of the latest run, the scripts run since, the tenants with a row of status E or N.
    EXPECT_EQ(window->eddatumOD->text(), "03.03.2024");
    EXPECT_TRUE(window->dbgSkripte->isVisible());
    EXPECT_EQ(column(window->dbgSkripte, 0), QStringList{"V702"});
    EXPECT_EQ(column(window->dbgInstall, 1), QStringList{"IKOR4"});

    type(window->eddatumOD, "01.03.2024");
    // The earlier day takes in V700 and V701 besides V702, and with them the tenant IKOR2.
    click(window->btOsvezi);
    EXPECT_EQ(column(window->dbgSkripte, 0), (QStringList{"V700", "V701", "V702"}));
    EXPECT_EQ(column(window->dbgInstall, 1), (QStringList{"IKOR2", "IKOR4"}));
    const Call tenantsCall = executedMatching("from mivo_util.mivo_instalations i").last();
    // The checked statuses travel as one string in a single bind, here E and N. The day is bound
    // as midnight at its start.
    EXPECT_EQ(tenantsCall.binds.value("STATUS"), "EN");
    EXPECT_EQ(tenantsCall.binds.value("DATUM").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(tenantsCall.sql.endsWith("order by UserIndex")) << tenantsCall.sql.toStdString();
    // The first tenant's rows, its error and text beside them.
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V701"});
    EXPECT_EQ(window->dbmNapaka->toPlainText(), "ORA-00942: table or view does not exist");
    EXPECT_EQ(window->dbmSkripta->toPlainText(), "insert into b values (1)");
    // Moving to another tenant starts a new read of its rows, so the grid may be checked only
    // after the wait.
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR4"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V702"});
    EXPECT_EQ(executedMatching("script_counter, script_stat").last().binds.value("UPOR"), "IKOR4");

    // Each case sets the three statuses and the sort order together. In the last one no status is
    // checked: the query is still sent, with its order, but finds no tenant.
    const struct {
        bool done, withErrors, notDone;
        const char* order;
        QStringList tenants;
        const char* orderBy;
    } cases[] = {
        {false, true, false, "UPORABNIK", {"IKOR2"}, "order by userName"},
        {true, false, false, "ZADNJA SKRIPTA", {"IKOR2", "IKOR4"}, "order by LastScriptDate"},
        {false, false, false, "INSTANCA", {}, "order by Instance"},
    };
    for (const auto& c : cases) {
        window->cbIzvedeno->setChecked(c.done);
        window->cbNapake->setChecked(c.withErrors);
        window->cbNeizvedeno->setChecked(c.notDone);
        window->cbZap->setCurrentText(c.order);
        click(window->btOsvezi);
        EXPECT_EQ(column(window->dbgInstall, 1), c.tenants) << c.order;
        EXPECT_TRUE(executedMatching("from mivo_util.mivo_instalations i").last().sql.endsWith(c.orderBy)) << c.order;
        // With no tenant to belong to, the script rows of the previous case must not stay in the
        // grid.
        if (c.tenants.isEmpty()) {
            EXPECT_EQ(window->dbgNapake->model()->rowCount(), 0);
        }
    }

    // An invalid day is refused before anything is sent.
    type(window->eddatumOD, "31.02.2024");
    server().clearCalls();
    click(window->btOsvezi);
    EXPECT_TRUE(server().statements().isEmpty());
    // The one message quotes the day as it was typed.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("31.02.2024"));
}

TEST_F(ExecutedScriptsPage, MissingScriptsListTheTenantsLackingAScriptAndWhichTheyLack)
{
    type(window->eddatumOD, "01.03.2024");
    window->rbManjkajoce->setChecked(true);
    // isVisibleTo asks whether the field would show if the window did, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(window->dbmNapaka->isVisibleTo(window));
    EXPECT_FALSE(window->dbmSkripta->isVisibleTo(window));
    click(window->btOsvezi);
    EXPECT_EQ(column(window->dbgInstall, 1), (QStringList{"IKOR2", "IKOR4"}));
    // The second grid now holds what the current tenant lacks: V702 for IKOR2 and V700 for IKOR4.
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V702"});
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR4"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V700"});

    // The list keeps the kind it was read for until it is read again.
    window->rbManjkajoce->setChecked(false);
    // The two fields come back at once, although the grid still holds missing scripts. For IKOR2
    // that is V702; the executed list would have shown V701.
    EXPECT_TRUE(window->dbmNapaka->isVisibleTo(window));
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR2"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V702"});
}

TEST_F(ExecutedScriptsPage, ADoubleClickOpensTheRunnerOnTheScript)
{
    ScriptStore store(server());
    store.add("V700", {"create table a (x number)"}, "IKOR2");
    type(window->eddatumOD, "01.03.2024");
    window->rbManjkajoce->setChecked(true);
    click(window->btOsvezi);
    // V700 is the script IKOR4 lacks, so it stands in row 0, the row that is double-clicked below.
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR4"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    emit window->dbgNapake->doubleClicked(window->dbgNapake->model()->index(0, 0));
    TfmScript* runner = nullptr;
    // The runner opens as a window of its own and nothing hands it to the test, so it is looked
    // for among the visible top-level windows.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<TfmScript*>(widget); candidate && candidate->isVisible())
            runner = candidate;
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(runner->p_auto);
    EXPECT_EQ(runner->cbAllScripts->currentText(), "V700");
    EXPECT_EQ(main->currentScript, "V700");
    // The script text arrives in the background, after the runner is already visible.
    EXPECT_TRUE(fixtures::processEventsUntil([runner] { return runner->meLong->toPlainText().contains("create table a"); }));
    delete runner;
}

} // namespace

// The invalid objects of the tenants' schemas with their sources in the dictionary; an object recreated without
// an error is valid from then on.
class InvalidObjectsPage : public MoreUsersWindow {
protected:
    // One row of the answer to the object list. Rows are answered in the order of the list below,
    // so that order is also the one in which the page shows and recreates them.
    struct Invalid {
        QString owner, name, type, key;
    };

    InvalidObjectsPage()
    {
        // Reads the list afresh at every call and filters it by the bound owner, so a read after a
        // recreation shows only what is still invalid. All these answers are set up before the
        // page is opened, because opening it already sends queries.
        server().onPattern("^select object_name, object_type,").answers([this](const Call& call) {
            oracle::scripted::Response r;
            r.columns = {{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"SPREMENJENO"}, {"KLJUC"}};
            for (const Invalid& o : invalid)
                if (o.owner == call.binds.value("LASTNIK").toString())
                    r.rows.append({o.name, o.type, "01.03.2024  09:00", o.key});
            return r;
        });
        server().onPattern("^select text from all_source").answers([](const Call& call) {
            oracle::scripted::Response r;
            r.columns = {{"TEXT"}};
            // The type belongs to the key because PCKR exists both as a package and as a package
            // body. Other objects get no rows.
            const QString name = call.binds.value("IME").toString() + " " + call.binds.value("TIP").toString();
            const QStringList lines = name == "PCKR PACKAGE BODY"
                                          ? QStringList{"PACKAGE BODY PCKR IS\n", "  PROCEDURE P IS BEGIN UPDATE RUZIVI.T SET X = 1; END;\n", "END;"}
                                      : name == "PCKR PACKAGE" ? QStringList{"PACKAGE PCKR IS\n", "  PROCEDURE P;\n", "END;"}
                                      : name == "GETSEQUENCE FUNCTION"
                                          ? QStringList{"FUNCTION GETSEQUENCE RETURN NUMBER IS\n", "BEGIN RETURN VESK.SEQ.NEXTVAL; END;"}
                                          : QStringList{};
            for (const QString& line : lines)
                r.rows.append(oracle::scripted::Row{line});
            return r;
        });
        // A trigger comes in two parts, its description and its body, which the page has to join.
        server().onPattern("^select description, trigger_body from all_triggers").answers([this](const Call& call) {
            oracle::scripted::Response r;
            r.columns = {{"DESCRIPTION"}, {"TRIGGER_BODY", FieldType::Long}};
            if (call.binds.value("IME") == "TRR")
                r.rows.append(oracle::scripted::Row{"TRR BEFORE INSERT ON T FOR EACH ROW\n", triggerBody});
            return r;
        });
        server().onPattern("^select view_name, text from all_views").answers([](const Call& call) {
            oracle::scripted::Response r;
            r.columns = {{"VIEW_NAME"}, {"TEXT", FieldType::Long}};
            if (call.binds.value("IME") == "VR")
                r.rows.append(oracle::scripted::Row{"VR", "select x from RUZIVI.T"});
            return r;
        });
        server().onPattern("^CREATE OR REPLACE").answers([this](const Call& call) {
            // Checked before the removal below, so an object whose statement fails stays invalid.
            for (const QString& start : failingCreates)
                if (call.sql.startsWith(start))
                    return TenantServer::error(24344, "success with compilation error");
            // An object leaves the list when the statement holds both its type and its name.
            // "PACKAGE PCKR IS" does not contain "PACKAGE BODY ", so recreating the package leaves
            // its body in the list. The owner is not compared. After a removal the next entry
            // moves into the same place, hence the step back of i.
            for (qsizetype i = 0; i < invalid.size(); ++i)
                if (call.sql.contains(" " + invalid[i].name + " ") && call.sql.contains(invalid[i].type + " "))
                    invalid.removeAt(i--);
            return oracle::scripted::Response{};
        });
        // A body that the dictionary's VARCHAR2 limits would cut: it is read and sent whole.
        triggerBody = "BEGIN\n";
        // More than 70000 characters exceed both the 4000 bytes of a standard VARCHAR2 in SQL and
        // the 32767 of PL/SQL.
        while (triggerBody.size() < 70000)
            triggerBody += "  :NEW.X := NVL(:NEW.X, 0);\n";
        triggerBody += "END;\n";
        window->pcMain->setCurrentWidget(window->tsInvalidni);
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }

    // Switching the side starts a read of the other owner's objects; the wait makes the new list
    // ready for the caller.
    void chooseSide(QToolButton* side)
    {
        side->click();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }

    // Sources are read on the main session even during a recreation, so the first such read tells
    // its connection. At least one must have been recorded since the calls were last cleared.
    int mainConnection() const { return executedMatching("from all_source").first().connection; }

    // IKOR2 owns none of them, so the page opens with an empty list. FKOR2 owns five, with the
    // package before its body.
    QList<Invalid> invalid{{"IKOR4", "V4", "VIEW", "C"},
                           {"FKOR2", "GETSEQUENCE", "FUNCTION", "@"},
                           {"FKOR2", "PCKR", "PACKAGE", "A"},
                           {"FKOR2", "PCKR", "PACKAGE BODY", "B"},
                           {"FKOR2", "TRR", "TRIGGER", "C"},
                           {"FKOR2", "VR", "VIEW", "C"}};
    QString triggerBody;
    // Beginnings of the statements that are to fail; empty means that every recreation succeeds.
    QStringList failingCreates;
};

TEST_F(InvalidObjectsPage, ASideSetsTheOwnerAndTheContextAndObjectsShowTheirWholeSource)
{
    // The page opens on the VESK side of the first tenant. The context in main nevertheless takes
    // the names and passwords of both sides.
    EXPECT_EQ(window->laLastnik->text(), "IKOR2");
    EXPECT_EQ(main->currUserAsVesk, "IKOR2");
    EXPECT_EQ(main->currPassAsVesk, "v2");
    EXPECT_EQ(main->currUserAsRuzivi, "FKOR2");
    EXPECT_EQ(main->currPassAsRuzivi, "r2");
    EXPECT_EQ(window->DBGUserNapake->model()->rowCount(), 0);

    chooseSide(window->spInvalidRuzivi);
    EXPECT_EQ(window->laLastnik->text(), "FKOR2");
    // PCKR appears twice, once for the package and once for its body.
    EXPECT_EQ(column(window->DBGUserNapake, 0), (QStringList{"GETSEQUENCE", "PCKR", "PCKR", "TRR", "VR"}));

    ASSERT_TRUE(window->quUserNapake->locate("OBJECT_NAME", "TRR"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    // The description ends with a line break and one more is put before the body, which makes the
    // empty line.
    EXPECT_EQ(window->meProcedura->toPlainText().toStdString(),
              "CREATE OR REPLACE TRIGGER TRR BEFORE INSERT ON T FOR EACH ROW\n\n" + triggerBody.toStdString());
    window->quUserNapake->first();
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    // The body is reached step by step, since a search by name could not tell it from the package.
    // Each step reads a source and needs its own wait.
    for (int step = 0; step < 2; ++step) {  // to the package body
        window->quUserNapake->next();
        EXPECT_TRUE(fixtures::answered(*window->paWait));
    }
    // The source is shown with RUZIVI as it is stored; only a recreation puts the tenant's schema
    // in its place.
    EXPECT_EQ(window->meProcedura->toPlainText().toStdString(),
              "CREATE OR REPLACE PACKAGE BODY PCKR IS\n  PROCEDURE P IS BEGIN UPDATE RUZIVI.T SET X = 1; END;\nEND;\n");
    const Call source = executedMatching("from all_source").last();
    EXPECT_EQ(source.binds.value("LASTNIK"), "FKOR2");
    EXPECT_EQ(source.binds.value("TIP"), "PACKAGE BODY");

    // Another tenant: the side stays, the owner and the context follow the row.
    ASSERT_TRUE(window->quInst->locate("USERINDEX", 4));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->laLastnik->text(), "FKOR4");
    EXPECT_EQ(main->currUserAsVesk, "IKOR4");
    EXPECT_EQ(main->currPassAsRuzivi, "r4");
    // FKOR4 has no invalid objects, so the source of the previous tenant's object must be gone.
    EXPECT_TRUE(window->meProcedura->toPlainText().isEmpty());
    expectNoPasswordShown({"v2", "r2", "v4", "r4"});
}

TEST_F(InvalidObjectsPage, RecreationRunsOnTheTenantSessionStopsAtAFailureAndAlwaysCleansUp)
{
    chooseSide(window->spInvalidRuzivi);
    // The body is the third of five objects: two succeed before it and two come after it.
    failingCreates = {"CREATE OR REPLACE PACKAGE BODY PCKR"};
    // Set to true so that the check after the run can tell whether the clean-up reset it.
    main->pAutoG = true;
    server().clearCalls();
    click(window->btPrevediInvalide);

    QStringList logons;
    for (const Call& call : server().calls())
        if (call.kind == Call::Kind::LogOn)
            logons.append(call.binds.value("USER").toString() + "@" + call.binds.value("DATABASE").toString());
    EXPECT_EQ(logons, QStringList{"FKOR2@PROD2"});
    const QList<Call> created = executedMatching("CREATE OR REPLACE");
    // The function, the package and the failed body, which was sent as well.
    ASSERT_EQ(created.size(), 3);
    // The fixed schema names give way to the tenant's users: VESK becomes IKOR2 here and RUZIVI
    // becomes FKOR2 in the body.
    EXPECT_EQ(created[0].sql.toStdString(), "CREATE OR REPLACE FUNCTION GETSEQUENCE RETURN NUMBER IS\nBEGIN RETURN IKOR2.SEQ.NEXTVAL; END;\n");
    EXPECT_TRUE(created[2].sql.contains("UPDATE FKOR2.T SET X = 1")) << created[2].sql.toStdString();
    const int tenantConnection = created[0].connection;
    // Two sessions share the work: the object list of the run and the CREATE statements go over
    // the tenant's, the sources over the main one.
    EXPECT_NE(tenantConnection, executedMatching("from all_source").first().connection);
    EXPECT_EQ(executedMatching("select object_name, object_type,").first().connection, tenantConnection);
    // The failure is shown; the trigger and the view after it are not recreated.
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("ORA-24344"));
    EXPECT_TRUE(executedMatching("from all_triggers").isEmpty());
    // The clean-up: the tenant session closed, the context as before, the list read again on the main session.
    EXPECT_FALSE(window->osOracleTMP->connected());
    EXPECT_EQ(main->currUserAsVesk, "IKOR2");
    EXPECT_EQ(main->currPassAsRuzivi, "r2");
    EXPECT_FALSE(main->pAutoG);
    EXPECT_TRUE(window->meProcedura->toPlainText().isEmpty());
    EXPECT_EQ(window->laLastnik->text(), "FKOR2");
    EXPECT_EQ(executedMatching("select object_name, object_type,").last().connection, mainConnection());
    // The function and the package are valid now; the PCKR that is left is the body.
    EXPECT_EQ(column(window->DBGUserNapake, 0), (QStringList{"PCKR", "TRR", "VR"}));

    // Again: everything is recreated.
    failingCreates.clear();
    prompts->errors.clear();
    click(window->btPrevediInvalide);
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    const QList<Call> trigger = executedMatching("CREATE OR REPLACE TRIGGER TRR");
    // The calls were not cleared between the runs, so a single match also shows that the first run
    // did not send the trigger.
    ASSERT_EQ(trigger.size(), 1);
    EXPECT_TRUE(trigger.first().sql.endsWith(triggerBody));
    // A view has no CREATE text in the dictionary: the statement is built from its name and its
    // query.
    EXPECT_EQ(executedMatching("CREATE OR REPLACE VIEW VR AS select x from FKOR2.T").size(), 1);
    EXPECT_EQ(window->DBGUserNapake->model()->rowCount(), 0);
    expectNoPasswordShown({"r2"});
}

TEST_F(InvalidObjectsPage, AFailingLogonOrABreakLeavesNothingHalfDone)
{
    chooseSide(window->spInvalidRuzivi);
    // The logon fails before any object is touched, so there must be one message with instance and
    // user, no CREATE, and an unchanged context.
    server().setLogonError(oracle::OracleError(1017, "ORA-01017: invalid username/password; logon denied"));
    click(window->btPrevediInvalide);
    EXPECT_EQ(prompts->errors, QStringList{"Neuspešna prijava na instanco:PROD2  uporabnik:FKOR2"});
    EXPECT_TRUE(executedMatching("CREATE OR REPLACE").isEmpty());
    EXPECT_EQ(main->currUserAsVesk, "IKOR2");

    server().setLogonError(std::nullopt);
    // The function goes through and the package then hangs, which holds the run in the middle of
    // its list.
    server().onPattern("^CREATE OR REPLACE PACKAGE PCKR").blocksUntilBreak();
    prompts->errors.clear();
    main->pAutoG = true;
    window->btPrevediInvalide->click();
    // The objects before it were read and recreated meanwhile.
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    // The tenant session is open while the statement hangs, so finding it closed after the break
    // shows that the clean-up ran.
    EXPECT_TRUE(window->osOracleTMP->connected());
    window->paWait->breakRun();
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    // A break is the user's own wish and is not reported as an error, yet it ends the run: the
    // package body is never sent.
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    EXPECT_TRUE(executedMatching("CREATE OR REPLACE PACKAGE BODY").isEmpty());
    EXPECT_FALSE(window->osOracleTMP->connected());
    EXPECT_FALSE(main->pAutoG);
    EXPECT_EQ(main->currUserAsRuzivi, "FKOR2");

    // The window closed during a recreation: the context is put back all the same.
    main->pAutoG = true;
    window->btPrevediInvalide->click();
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    // Without this change the check below would pass even if nothing were restored. The value must
    // come back from what the run had remembered at its start.
    main->currUserAsVesk = "changed meanwhile";
    delete window;
    window = nullptr;
    EXPECT_EQ(main->currUserAsVesk, "IKOR2");
    EXPECT_FALSE(main->pAutoG);
}

TEST_F(InvalidObjectsPage, TheTenantLogonWaitsInTheBackgroundAndBreakOrCloseLeaveNoSession)
{
    chooseSide(window->spInvalidRuzivi);
    server().clearCalls();
    // The logon now hangs on the server until it is broken, so the state of the window can be
    // checked while it waits.
    server().holdLogonsUntilBreak(true);
    window->btPrevediInvalide->click();
    ASSERT_TRUE(server().waitForHeldLogon());
    EXPECT_TRUE(window->paWait->running());
    // The button is off during a run, so a second recreation cannot be started on the same
    // session.
    EXPECT_FALSE(window->btPrevediInvalide->isEnabled());
    window->paWait->breakButton()->click();
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('\n').toStdString();
    // The run ended before its first query, as the tenant session never came up.
    EXPECT_TRUE(executedMatching("select object_name, object_type,").isEmpty());
    EXPECT_FALSE(window->osOracleTMP->connected());
    EXPECT_TRUE(window->btPrevediInvalide->isEnabled());

    // Closed while the logon is held: nothing waits for it, and it leaves no connection behind.
    const auto logons = [this] {
        QList<int> connections;
        for (const Call& call : server().calls())
            if (call.kind == Call::Kind::LogOn)
                connections.append(call.connection);
        return connections;
    };
    window->btPrevediInvalide->click();
    // The broken logon from above still counts, as the calls were not cleared since; the second
    // entry is the new one.
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return logons().size() == 2; }));
    delete window;
    window = nullptr;
    // Released only after the window is gone, so no logon is let through while the window still
    // exists.
    server().holdLogonsUntilBreak(false);
    // Both the broken and the abandoned logon are checked: neither connection may answer any more.
    for (const int connection : logons())
        EXPECT_FALSE(server().ping(connection));
    EXPECT_TRUE(executedMatching("CREATE OR REPLACE").isEmpty());
}
