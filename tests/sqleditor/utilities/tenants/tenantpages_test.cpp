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

QStringList column(const TThemedDBGrid* grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values.append(grid->model()->index(row, column).data().toString());
    return values;
}

class ExecutedScriptsPage : public MoreUsersWindow {
protected:
    ExecutedScriptsPage()
    {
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
    click(window->btOsvezi);
    EXPECT_EQ(column(window->dbgSkripte, 0), (QStringList{"V700", "V701", "V702"}));
    EXPECT_EQ(column(window->dbgInstall, 1), (QStringList{"IKOR2", "IKOR4"}));
    const Call tenantsCall = executedMatching("from mivo_util.mivo_instalations i").last();
    EXPECT_EQ(tenantsCall.binds.value("STATUS"), "EN");
    EXPECT_EQ(tenantsCall.binds.value("DATUM").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(tenantsCall.sql.endsWith("order by UserIndex")) << tenantsCall.sql.toStdString();
    // The first tenant's rows, its error and text beside them.
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V701"});
    EXPECT_EQ(window->dbmNapaka->toPlainText(), "ORA-00942: table or view does not exist");
    EXPECT_EQ(window->dbmSkripta->toPlainText(), "insert into b values (1)");
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR4"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V702"});
    EXPECT_EQ(executedMatching("script_counter, script_stat").last().binds.value("UPOR"), "IKOR4");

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
        if (c.tenants.isEmpty()) {
            EXPECT_EQ(window->dbgNapake->model()->rowCount(), 0);
        }
    }

    // An invalid day is refused before anything is sent.
    type(window->eddatumOD, "31.02.2024");
    server().clearCalls();
    click(window->btOsvezi);
    EXPECT_TRUE(server().statements().isEmpty());
    ASSERT_EQ(prompts->errors.size(), 1);
    EXPECT_TRUE(prompts->errors.first().contains("31.02.2024"));
}

TEST_F(ExecutedScriptsPage, MissingScriptsListTheTenantsLackingAScriptAndWhichTheyLack)
{
    type(window->eddatumOD, "01.03.2024");
    window->rbManjkajoce->setChecked(true);
    EXPECT_FALSE(window->dbmNapaka->isVisibleTo(window));
    EXPECT_FALSE(window->dbmSkripta->isVisibleTo(window));
    click(window->btOsvezi);
    EXPECT_EQ(column(window->dbgInstall, 1), (QStringList{"IKOR2", "IKOR4"}));
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V702"});
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR4"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(column(window->dbgNapake, 0), QStringList{"V700"});

    // The list keeps the kind it was read for until it is read again.
    window->rbManjkajoce->setChecked(false);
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
    ASSERT_TRUE(window->quIzvInst->locate("USERNAME", "IKOR4"));
    EXPECT_TRUE(fixtures::answered(*window->paWait));
    emit window->dbgNapake->doubleClicked(window->dbgNapake->model()->index(0, 0));
    TfmScript* runner = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<TfmScript*>(widget); candidate && candidate->isVisible())
            runner = candidate;
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(runner->p_auto);
    EXPECT_EQ(runner->cbAllScripts->currentText(), "V700");
    EXPECT_EQ(main->currentScript, "V700");
    EXPECT_TRUE(fixtures::processEventsUntil([runner] { return runner->meLong->toPlainText().contains("create table a"); }));
    delete runner;
}

} // namespace
