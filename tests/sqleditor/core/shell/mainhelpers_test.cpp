#include "tests/sqleditor/editorfixture.h"

#include "platform/oracle/query.h"
#include "platform/oracle/scripted/scriptedserver.h"
#include "platform/text/textfile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QTest>
#include <QDialog>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <thread>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

// A main window logged on to the scripted server as SCOTT, its message boxes recorded.
class MainHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.scriptLogon();
        window = std::make_unique<TfmMain>();
        auto recorder = std::make_unique<RecordingPrompts>();
        prompts = recorder.get();
        window->setPrompts(std::move(recorder));
        logOnThroughDialog(*window, "SCOTT", "tiger", "PROD");
        ASSERT_TRUE(window->osOracle->connected());
        fixture.server->clearCalls();
    }

    EditorFixture fixture;
    std::unique_ptr<TfmMain> window;
    RecordingPrompts* prompts = nullptr;
};

TEST_F(MainHelpers, OracleVersionFromEachSource)
{
    struct Case {
        const char* parameter;  // OracleVersion in the tool's parameter table; null: no table
        const char* banner;     // null: V$VERSION fails
        const char* compatible; // null: v$parameter fails
        const char* all;
        const char* major;
        const char* minor;
    };
    const Case cases[] = {
        {"19.3", nullptr, nullptr, "19.3", "19", "3"},
        {"9.2", nullptr, nullptr, "9.2", "9", "2"},
        {nullptr, "Oracle Database 23ai Free Release 23.0.0.0.0 - Develop", nullptr, "23.0.0.0.0", "23", "0"},
        {nullptr, "Oracle9i Enterprise Edition Release 9.2.0.1.0 - Production", nullptr, "9.2.0.1.0", "9", "2"},
        {nullptr, nullptr, "12.2.0", "12.2.0", "12", "2"},
        {nullptr, "Oracle Database 11g", "11.2.0.4", "11.2.0.4", "11", "2"},
        {nullptr, nullptr, nullptr, "8.xxx", "8", "0"},
    };
    for (const Case& c : cases) {
        fixture.server->clearRules();
        fixture.existingTables = c.parameter ? QStringList{"MIVO_UTIL.TARVELOSYS"} : QStringList{};
        fixture.scriptLogon(); // the newest rule wins: each case's answers below replace its defaults
        if (c.parameter)
            fixture.server->onPattern("from mivo_util.tarveloSys")
                .returns({{"SYSVRED"}, {"SYSOPIS"}}, {{QString::fromUtf8(c.parameter), "verzija"}});
        if (c.banner)
            fixture.server->onPattern("from V\\$VERSION").returns({{"BANNER"}}, {{QString::fromUtf8(c.banner)}});
        else
            fixture.server->onPattern("from V\\$VERSION").fails(942, "table or view does not exist");
        if (c.compatible)
            fixture.server->onPattern("from v\\$parameter").returns({{"VALUE"}}, {{QString::fromUtf8(c.compatible)}});
        else
            fixture.server->onPattern("from v\\$parameter").fails(942, "table or view does not exist");
        QString minor;
        EXPECT_EQ(window->getOracleVersion(*window->osOracle, minor), QString::fromUtf8(c.major)) << c.all;
        EXPECT_EQ(minor, QString::fromUtf8(c.minor)) << c.all;
        EXPECT_EQ(window->ORACLEVersionAll, QString::fromUtf8(c.all));
    }
    EXPECT_TRUE(fixture.unmatched.isEmpty()) << fixture.unmatched.join("|").toStdString();
}

TEST_F(MainHelpers, DateFormatIsSetOnTheGivenSession)
{
    EXPECT_TRUE(window->changeDateFormat(*window->osOracle, "YYYY-MM-DD HH24:MI"));
    EXPECT_EQ(fixture.sent("alter session set nls_date_format=\"YYYY-MM-DD HH24:MI\"").size(), 1);
    EXPECT_EQ(window->shortDateFormat, "yyyy-MM-dd HH:mm");

    fixture.server->clearRules();
    fixture.server->onPattern("nls_date_format").fails(1821, "date format not recognized");
    EXPECT_FALSE(window->changeDateFormat(*window->osOracle, "XX"));
    EXPECT_FALSE(window->changeDateFormat(*window->osOracle, "DD\" or 1=1"));
    EXPECT_EQ(prompts->errors, (QStringList{"Wrong DATE FORMAT", "Wrong DATE FORMAT"}));
    EXPECT_EQ(fixture.sent("nls_date_format").size(), 2) << "a format with a quote is never sent";
    EXPECT_EQ(window->shortDateFormat, "yyyy-MM-dd HH:mm");
}

TEST_F(MainHelpers, LargeRollbackSegmentToggle)
{
    struct Case {
        QVariant answer;  // invalid: the question fails
        bool switched;
    };
    const Case cases[] = {{"N", false}, {"d", true}, {QVariant(), true}};
    for (const Case& c : cases) {
        fixture.server->clearRules();
        fixture.server->clearCalls();
        prompts->messages.clear();
        window->setLargeRBChecked(false);
        if (c.answer.isValid())
            fixture.server->onPattern("CanUseLargeRB").returns({{"LARGERB"}}, {{c.answer}});
        else
            fixture.server->onPattern("CanUseLargeRB").fails(6550, "PLS-00201");
        fixture.server->onPattern("activateLARGERB");
        window->currLargeRBName = "RBS'X";
        window->mmActivateLargeRB->trigger();
        EXPECT_EQ(window->largeRBChecked(), c.switched);
        EXPECT_EQ(fixture.sent("activateLARGERB").size(), c.switched ? 1 : 0);
        EXPECT_EQ(prompts->messages, c.switched ? QStringList{"RBS'X :ONLINE"} : QStringList{});
        if (c.switched) {
            const auto call = fixture.server->executed().last();
            EXPECT_EQ(call.binds.value("SEGMENT"), "RBS'X");
            EXPECT_EQ(call.binds.value("STANJE"), "ONLINE");
        }
    }
    fixture.server->clearRules();
    fixture.server->onPattern("CanUseLargeRB").returns({{"LARGERB"}}, {{"D"}});
    fixture.server->onPattern("activateLARGERB").fails(1598, "rollback segment is not online");
    window->mmActivateLargeRB->trigger();
    EXPECT_TRUE(window->largeRBChecked());
    EXPECT_EQ(prompts->errors.last(), "ERROR ON PUTING RBS'X OFFLINE");
}

TEST_F(MainHelpers, ClosingSwitchesABatchOnlineSegmentBackOffline)
{
    fixture.server->onPattern("CanUseLargeRB").returns({{"LARGERB"}}, {{"D"}});
    fixture.server->onPattern("activateLARGERB");
    window->currLargeRB = "D";
    window->close();
    EXPECT_EQ(window->currLargeRB, "N");
    ASSERT_EQ(fixture.sent("activateLARGERB").size(), 1);
    EXPECT_EQ(fixture.server->executed().last().binds.value("STANJE"), "OFFLINE");
}

TEST_F(MainHelpers, RestrictedSessionAndItsSessionList)
{
    fixture.server->on("ALTER SYSTEM ENABLE RESTRICTED SESSION");
    prompts->answer = false;
    window->mmRestrictedEnable->trigger();
    EXPECT_TRUE(fixture.sent("RESTRICTED SESSION").isEmpty());
    prompts->answer = true;
    window->mmRestrictedEnable->trigger();
    EXPECT_EQ(fixture.sent("RESTRICTED SESSION").size(), 1);
    EXPECT_EQ(prompts->questions.last(), "Si prepričan, da želiš preprečiti prijave na bazo?");

    window->setRestrictedSession("ENABLE; drop table x");
    EXPECT_EQ(fixture.sent("RESTRICTED SESSION").size(), 1);
    EXPECT_EQ(prompts->errors.last(), "ERROR ON RESTRICTED SESSION");

    fixture.server->onPattern("from v\\$session").returns({{"USERNAME"}, {"OSUSER"}, {"TERMINAL"}, {"PROGRAM"}},
                                                          {{"ANA", "ana", "T1", "sqlplus"}, {"BOR", "bor", "T2", "toad"}});
    QString list;
    window->listUnrestrictedSessions("K", list);
    EXPECT_EQ(list, "ANA sqlplus T1 ana\r\nBOR toad T2 bor\r\n");
    EXPECT_EQ(fixture.server->executed().last().binds.value("GRUPA"), "PLV");
    window->mmShowSession->trigger();
    EXPECT_EQ(prompts->messages.last(), list);
}

TEST_F(MainHelpers, HostParametersAndTheReportHead)
{
    fixture.server->onPattern("from vesk\\.pr107par").answers([](const oracle::scripted::Call& call) {
        const QMap<QString, QString> values{{"aiOrganization", "Podjetje d.o.o."}, {"aiAddress", "Cesta 1"},
                                            {"aiCity", "Ljubljana"}};
        oracle::scripted::Response response;
        response.columns = {{"VALUE"}};
        const QString name = call.binds.value("IME").toString();
        if (values.contains(name))
            response.rows.append(Row{values.value(name)});
        return response;
    });
    window->userVhodniParametri();
    const QString stars(48, '*');
    EXPECT_EQ(window->meVhod, (QStringList{stars, "PODJETJE D.O.O.", "Cesta 1,Ljubljana", "", stars, "", "", ""}));

    fixture.server->clearRules();
    fixture.server->onPattern("from vesk\\.pr107par").fails(942, "table or view does not exist");
    EXPECT_EQ(window->GetParam107("aiOrganizationBPI"), "");
}

TEST_F(MainHelpers, ExecDynReportsItsError)
{
    fixture.server->on("delete from t");
    EXPECT_TRUE(window->execDyn("delete from t"));
    fixture.server->on("drop table t").fails(942, "table or view does not exist");
    EXPECT_FALSE(window->execDyn("drop table t"));
    EXPECT_EQ(prompts->errors, QStringList{"ORA-00942: table or view does not exist"});
}

TEST_F(MainHelpers, WindowPickerListsTheWindowsOfAKind)
{
    int opened = 0;
    EXPECT_TRUE(window->showWindowPicker("WorkSheet", 10, [&] { ++opened; }));

    QWidget first;
    first.setObjectName("WorkSheet_1");
    first.setWindowTitle("WorkSheet 1");
    QWidget second;
    second.setObjectName("WorkSheet_2");
    second.setWindowTitle("WorkSheet 2");
    QWidget other;
    other.setObjectName("fmErrors");
    other.setWindowTitle("Errors");
    EXPECT_FALSE(window->showWindowPicker("WorkSheet", 10, [&] { ++opened; }));
    QStringList items;
    for (QAction* item : window->pmOkna->actions())
        items.append(item->text());
    items.sort();
    EXPECT_EQ(items, (QStringList{"New", "WorkSheet 1", "WorkSheet 2"}));
    window->pmOkna->close();

    for (QAction* item : window->pmOkna->actions()) {
        if (item->text() == "New")
            item->trigger();
        if (item->text() == "WorkSheet 2")
            item->trigger();
    }
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(second.isVisible());

    window->tbOkna->trigger();
    QStringList all;
    for (QAction* item : window->pmOkna->actions())
        all.append(item->objectName());
    window->pmOkna->close();
    EXPECT_TRUE(all.contains("fmErrors"));
    EXPECT_TRUE(all.contains("WorkSheet_1"));
    EXPECT_FALSE(all.contains("fmMain"));
}

TEST_F(MainHelpers, WindowsOfOtherModulesOpenOnlyOnceWired)
{
    EXPECT_FALSE(window->mmNormal->isEnabled());
    EXPECT_FALSE(window->tbWorkSheet->isEnabled());
    int opened = 0;
    window->setWindowOpener(window->mmNormal, [&] { ++opened; });
    EXPECT_TRUE(window->mmNormal->isEnabled());
    EXPECT_TRUE(window->tbWorkSheet->isEnabled());
    window->tbWorkSheet->trigger();
    EXPECT_EQ(opened, 1);
    window->setWindowOpener(window->mmMasterDetail, [] {});
    window->mmDisconnectClick();
    EXPECT_FALSE(window->tbWorkSheet->isEnabled());
    EXPECT_TRUE(window->tbMasterDetail->isEnabled()) << "Master/Detail does not wait for the main session";
}

TEST_F(MainHelpers, ReduceToggleLeavesTheMenuAndTheToolBar)
{
    const int full = window->height();
    window->show();
    window->minimizeMain(false);
    EXPECT_FALSE(window->paMain->isVisible());
    EXPECT_EQ(window->height(), window->menuBar()->height() + window->tbMain->height() + 1);
    window->tbMin->trigger();
    EXPECT_TRUE(window->paMain->isVisible());
    EXPECT_EQ(window->height(), full);
    window->minimizeMain(true);
    window->minimizeMain(true);
    EXPECT_FALSE(window->paMain->isVisible());
    EXPECT_EQ(window->height(), window->menuBar()->height() + window->tbMain->height() + 1);
}

TEST_F(MainHelpers, StartingReducedLeavesTheMenuAndTheToolBar)
{
    fixture.settings().writeString("PL/SQL", "CURR_MINIMIZED", "D");
    TfmMain reduced;
    EXPECT_FALSE(reduced.paMain->isVisibleTo(&reduced));
    EXPECT_EQ(reduced.height(), reduced.menuBar()->height() + reduced.tbMain->height() + 1);
    reduced.tbMin->trigger();
    EXPECT_TRUE(reduced.paMain->isVisibleTo(&reduced));
    EXPECT_EQ(reduced.height(), 700);
}

TEST_F(MainHelpers, EveryActivationRepeatsItsStepsAlsoAfterAModalDialog)
{
    const QString file = fixture.folder.filePath("MIVO_SQL.MCR");
    TextFile::save(file, {"/First", "x"});
    window->currMacroFile = file;
    window->show();
    window->activateWindow();
    QTRY_COMPARE(window->currMacros, (QStringList{"/First", "x"}));
    EXPECT_FALSE(window->mmKocka->isVisible());

    // A setting changed behind a modal dialog shows as soon as the dialog closes.
    TextFile::save(file, {"/Second", "y"});
    window->currCubeCompany = "01";
    QDialog dialog(window.get());
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &dialog, [&dialog] {
        if (dialog.isActiveWindow())
            dialog.reject();
    });
    closer.start(5);
    dialog.exec();
    QTRY_COMPARE(window->currMacros, (QStringList{"/Second", "y"}));
    EXPECT_TRUE(window->mmKocka->isVisible());
}

TEST_F(MainHelpers, MacroFileIsReloadedOnActivationAndParsedOncePerRun)
{
    const QString file = fixture.folder.filePath("MIVO_SQL.MCR");
    TextFile::save(file, {"#1", "select * from :?", "/Header", ":?.id"});
    window->currMacroFile = file;
    window->FormActivate();
    EXPECT_EQ(window->currMacros, (QStringList{"#1", "select * from :?", "/Header", ":?.id"}));

    QWidget editor;
    QMenu popup;
    QList<int> chosen;
    window->preberiMacroTipke(&editor, &popup, [&](int j) { chosen.append(j); });
    ASSERT_EQ(popup.actions().size(), 1);
    EXPECT_EQ(popup.actions().first()->text(), "Header");
    popup.actions().first()->trigger();
    EXPECT_EQ(chosen, QList<int>{1});
    EXPECT_EQ(window->mcKeys, "1");

    // A changed file is loaded at the next activation but the editors keep the macros parsed first.
    TextFile::save(file, {"/Other", "x"});
    window->FormActivate();
    EXPECT_EQ(window->currMacros, (QStringList{"/Other", "x"}));
    QMenu second;
    window->preberiMacroTipke(&editor, &second, [](int) {});
    ASSERT_EQ(second.actions().size(), 1);
    EXPECT_EQ(second.actions().first()->text(), "Header");

    QGuiApplication::clipboard()->setText("emp");
    EXPECT_EQ(window->prepareInsertTemplate(true, window->mcMacro.first()), "\rselect * from emp\r");
    EXPECT_EQ(window->prepareInsertTemplate(false, window->stMacro.first()), "Emp.id");
    EXPECT_EQ(window->getClipboard(), "emp");
    EXPECT_EQ(window->brezNL("a\r\nb"), "a\rb");
}

TEST_F(MainHelpers, TextHelpersUseTheContext)
{
    window->currUserAsVesk = "IKOR1";
    window->currUserAsRuzivi = "FKOR1";
    EXPECT_EQ(window->zamenjave("GRANT SELECT ON VESK.T TO PLV", "SKRIPTA"), "GRANT SELECT ON IKOR1.T TO GKOR1");
    window->currDescriptor = "#9";
    QString separator;
    window->pretvoriDescriptor(separator);
    EXPECT_EQ(separator, "\t");
    EXPECT_EQ(window->postaviLiveQuery("select a from emp group by a"), "select a from emp group by a");
    EXPECT_EQ(prompts->messages, QStringList{"SQL stavek z GROUP BY ukazom ne morem pretvoriti v LIVE"});
}

TEST_F(MainHelpers, TheAuditLookUpNeverRollsBackAnotherThreadsWork)
{
    // The look-up through the link opens a transaction, which it rolls back at its end. A worksheet's
    // update that wants the session meanwhile waits until then and keeps its own transaction.
    std::thread worksheet;
    fixture.server->onPattern("update emp set sal").rowsProcessed(1);
    fixture.server->onPattern("from user_db_links").answers([&](const Call&) {
        worksheet = std::thread([session = window->osOracle] {
            oracle::Query update(session);
            update.setSQL(QStringLiteral("update emp set sal = sal"));
            update.execute();
        });
        Response response;
        response.columns = {{"USERNAME"}, {"HOST"}};
        response.transaction = true;
        return response;
    });

    EXPECT_EQ(window->auditHostKind(), "N");
    worksheet.join();

    EXPECT_EQ(fixture.server->rollbacks(), 1);
    EXPECT_EQ(fixture.server->statements().last(), "update emp set sal = sal");
    EXPECT_TRUE(window->osOracle->inTransaction());
}

} // namespace
