/*
 * Follows one tenant from its entry in the window to the outcome of a batch run, against a
 * scripted server. The window and the first main form are gone before the second one starts, so
 * the run can take the tenant only from what was stored. The current folder, the environment
 * variables and the NoDisplay switch belong to the whole process: they are set before the program
 * starts and put back at the end.
 */
#include "tests/sqleditor/utilities/tenants/moreusersfixture.h"

#include "platform/app/nodisplay.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/batch/batchinterpreter.h"

#include <QDir>
#include <QFile>

namespace {

using namespace tenanttest;
using oracle::scripted::Call;

// A tenant set up in the tenant window, then the program started unattended in hosting mode: the batch runs
// its command list over every tenant, the new one among them, and records each run's outcome on its row.
TEST_F(MoreUsersWindow, AHostingBatchRunsOverATenantCreatedHere)
{
    click(window->btNov);
    type(window->edPassVesk, "Vesk-5");
    type(window->edPassRuzivi, "Ruzivi-5");
    click(window->btShrani);
    ASSERT_EQ(state.tenants.last().index, 5);
    ASSERT_EQ(state.tenants.last().passVesk, "Vesk-5");
    delete window;
    window = nullptr;
    main.reset();

    const QString previous = QDir::currentPath();
    QDir::setCurrent(fixture.folder.path());
    NoDisplay::setActive(true);
    NoDisplay::clearRecorded();
    qputenv("MIVO_A_DIR", QFile::encodeName(fixture.folder.filePath("a")));
    qputenv("MIVO_PRENOS_DIR", QFile::encodeName(fixture.folder.filePath("prenos")));
    // These names are relative, so the current folder must already be the fixture's.
    TextFile::save("vecInstalacij", {"TEST=TRUE"});
    TextFile::save("MU_run.txt", {"CONNECT VESK 1 TEST", "OWNER VESK ", "OWNER RUZIVI "});
    IniFile aliases(fixture.folder.filePath("TNSNAMES.INI"));
    for (const char* database : {"TEST", "PROD1", "PROD2"})
        aliases.writeString("ALIAS", database, database);
    fixture.settings().writeString("ALIAS", "CURR_TARVELO_DIR", fixture.folder.path());
    fixture.scriptLogon({{"VESK", 1}, {"IKOR2", 1}, {"IKOR4", 1}, {"IKOR5", 1}});
    server().onPattern("from vesk\\.pr107par").returns({{"VALUE"}});
    server().onPattern("from MIVO_UTIL\\.MIVO_INSTALATIONS\\s+where userIndex in")
        .returns({{"INSTANCE"}, {"USERINDEX", oracle::FieldType::Integer}, {"USER_VESK"}, {"USER_RUZIVI"}, {"PASS_VESK"},
                  {"PASS_RUZIVI"}});
    // Drops the calls made while the tenant was created, so the logons collected below are the
    // batch's own.
    server().clearCalls();

    BatchInterpreter batch;
    batch.programFolder = fixture.folder.path();
    auto program = std::make_unique<TfmMain>(QStringList{"@MU_run.txt"});
    batch.attach(*program);
    program->FormActivate();

    QStringList logons;
    for (const Call& call : server().calls())
        if (call.kind == Call::Kind::LogOn)
            logons.append(call.binds.value("USER").toString() + "@" + call.binds.value("DATABASE").toString());
    // VESK@TEST comes from the CONNECT line; then each tenant follows by number, on its own
    // instance.
    EXPECT_EQ(logons, (QStringList{"VESK@TEST", "IKOR2@PROD2", "IKOR4@PROD1", "IKOR5@PROD2"}));
    // The new tenant's pass ran with the users and the password stored for it, its names in the commands.
    EXPECT_EQ(program->currPassAsVesk, "Vesk-5");
    // The command list ends with OWNER RUZIVI and the last tenant is 5, which leaves FKOR5 as the
    // owner.
    EXPECT_EQ(program->currOwner, "FKOR5");
    EXPECT_EQ(state.tenants.last().lastStatus, "X");
    EXPECT_TRUE(state.tenants.last().lastDate.isValid());
    const QString report = batch.report().lines().join('\n');
    EXPECT_NE(report.indexOf("pass: installation 5 on PROD2"), -1) << report.toStdString();
    EXPECT_EQ(report.indexOf("Vesk-5"), -1);
    EXPECT_EQ(batch.report().exitCode(), 0) << report.toStdString();

    program.reset();
    // Objects released with deleteLater are destroyed here, while the folder and the environment
    // of the run still stand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NoDisplay::setActive(false);
    qunsetenv("MIVO_A_DIR");
    qunsetenv("MIVO_PRENOS_DIR");
    QDir::setCurrent(previous);
}

} // namespace
