/*
 * Triggers the main window's menu and tool button actions and checks which editor windows appear,
 * how many, and with what first contents. A test scripts the server's answers for the statements
 * its window will send, triggers the action, and then searches the application's top-level widgets
 * for the result. Windows that load in the background are waited for before their lists are read.
 * Modal windows need their handler queued before the trigger, because the trigger does not return
 * until they close. The fixture's destructor closes what the tests leave open, so that one test's
 * windows are not counted by the next.
 */
#include "tests/sqleditor/core/worksheet/worksheet_testsupport.h"

#include "sqleditor/core/shell/about.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/core/scripts/script.h"
#include "sqleditor/core/shell/setup.h"
#include "sqleditor/utilities/replproc/genreplproc.h"
#include "common/windowwait.h"
#include "sqleditor/utilities/compare/cmpstru.h"
#include "sqleditor/utilities/refresh/refresh.h"
#include "sqleditor/utilities/structure/tabstru.h"
#include "sqleditor/utilities/tableutil/tableutil.h"
#include "tests/fixtures/windowwaiting.h"

#include <QAction>
#include <QMenu>

namespace {

// The main window's items that open the editor's windows, chosen as a user chooses them.
class EditorWindows : public WorksheetTest {
protected:
    EditorWindows() { registerEditorWindows(*main); }

    // Runs before the base class destroys its members, so main still exists while the windows
    // close.
    ~EditorWindows() override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const QString name = window->objectName();
            // Numbered windows such as WorkSheet_1 are matched by prefix, the others by their full
            // name. fmRefresh is not in the list, so the test that opens it closes it itself.
            if (name.startsWith("WorkSheet_") || name == "fmAbout" || name.startsWith("fmSQLPart")
                || name.startsWith("fmMasterDetail") || name == "fmCheckVersion" || name == "fmScript"
                || name == "fmtableUtil" || name == "fmTableStru" || name == "fmCmpStru")
                window->close();
        }
        // A window given to deleteLater() is destroyed once its deferred-delete event is
        // delivered. The null receiver delivers those events for every object now, without waiting
        // for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the first visible window of that name, so a closed but not yet destroyed one does
    // not count. Callers put the result through qobject_cast, which passes nullptr on; their null
    // check therefore covers a missing window and one of the wrong class.
    static QWidget* topLevel(const QString& name)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name && window->isVisible())
                return window;
        }
        return nullptr;
    }
};

TEST_F(EditorWindows, SetupOpensModallyAndItsToolButtonSavesAtOnce)
{
    QString modalName;
    bool modal = false;
    // Queued first because the dialog blocks trigger(). The handler copies out what the test
    // needs, since the dialog is not looked at after it closes.
    onNextModal([&](QWidget* dialog) {
        modalName = dialog->objectName();
        modal = dialog->isModal();
        dialog->findChild<QPushButton*>("btExit")->click();
    });
    ASSERT_TRUE(main->mmSetup->isEnabled());
    main->mmSetup->trigger();
    EXPECT_EQ(modalName, "FmSetup");
    EXPECT_TRUE(modal);
    // The default comes back, so leaving through btExit has stored no user.
    EXPECT_EQ(SettingsFile::open().readString("PL/SQL", "CURR_USER", "<none>"), "<none>");

    // The tool button saves the current settings and closes the dialog by itself.
    server().onPattern("alter session set nls_date_format");
    // Differs from the TEST server of the logon, so finding PROD in the file shows that the value
    // was taken from main at the click.
    main->connServer = "PROD";
    ASSERT_TRUE(main->ToolButton4->isEnabled());
    main->ToolButton4->trigger();
    EXPECT_EQ(SettingsFile::open().readString("PL/SQL", "CURR_USER", "<none>"), "SCOTT");
    EXPECT_EQ(SettingsFile::open().readString("PL/SQL", "CURR_SERVER", "<none>"), "PROD");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(FmSetup, nullptr);
}

TEST_F(EditorWindows, AboutOpensAWindowOfItsOwn)
{
    ASSERT_TRUE(main->mmAbout->isEnabled());
    main->mmAbout->trigger();
    auto* about = qobject_cast<TfmAbout*>(topLevel("fmAbout"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isWindow());
    EXPECT_FALSE(about->isModal());
}

TEST_F(EditorWindows, NormalOpensNumberedWorksheetsAndTheToolButtonPicksAmongThem)
{
    main->mmNormal->trigger();
    auto* first = qobject_cast<TfmWorkSheet*>(topLevel("WorkSheet_1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->WorkStevec, 1);
    EXPECT_EQ(main->workSheetStevec, 1);

    // With a worksheet open the tool button offers it and "New".
    main->tbWorkSheet->trigger();
    QStringList items;
    for (QAction* item : main->pmOkna->actions())
        items.append(item->objectName());
    // One entry for each open worksheet, then "New" at the end; the tests rely on that order when
    // they trigger the last action.
    EXPECT_EQ(items, (QStringList{"WorkSheet_1", "New"}));
    main->pmOkna->close();
    // The menu's actions outlive its closing, so "New" can be triggered directly, without a click
    // in the popup.
    main->pmOkna->actions().last()->trigger();
    auto* second = qobject_cast<TfmWorkSheet*>(topLevel("WorkSheet_2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->WorkStevec, 2);
}

TEST_F(EditorWindows, ScriptMasterDetailAndVersionCheckOpenTheirWindows)
{
    server().onPattern("SELECT USERNAME FROM ALL_USERS").returns({{"USERNAME"}}, {{"SCOTT"}});
    ASSERT_TRUE(main->tbWSPart->isEnabled());
    main->tbWSPart->trigger();
    const QWidget* part = QApplication::activeWindow();
    int parts = 0;
    // Counted by prefix because the name carries a suffix after the underscore.
    for (QWidget* window : QApplication::topLevelWidgets())
        parts += window->objectName().startsWith("fmSQLPart_") && window->isVisible() ? 1 : 0;
    EXPECT_EQ(parts, 1) << (part ? part->objectName().toStdString() : std::string());

    // With one open, the tool button offers it and "New".
    main->tbWSPart->trigger();
    // One open window plus "New" makes two.
    EXPECT_EQ(main->pmOkna->actions().size(), 2);
    main->pmOkna->close();

    ASSERT_TRUE(main->tbMasterDetail->isEnabled());
    main->mmMasterDetail->trigger();
    int masters = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        masters += window->objectName().startsWith("fmMasterDetail_") && window->isVisible() ? 1 : 0;
    EXPECT_EQ(masters, 1);

    ASSERT_TRUE(main->tbOpenProject->isEnabled());
    // Triggered twice with no menu in between: a second window must open although one is already
    // there. Both carry the same object name, so they are counted by the exact name.
    main->tbOpenProject->trigger();
    main->tbOpenProject->trigger();
    int checks = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        checks += window->objectName() == "fmCheckVersion" && window->isVisible() ? 1 : 0;
    EXPECT_EQ(checks, 2) << "each click opens a new version check";
}

TEST_F(EditorWindows, ExecuteScriptOpensANewRunnerIntoFmScriptAndTablesReccountTheTableUtilities)
{
    server().onPattern("from v\\$rollstat").returns({{"STATUS"}});
    server().onPattern("from all_tab_columns where owner='MIVO_UTIL'").returns({{"STEVILO", oracle::FieldType::Integer}}, {{2}});
    server().onPattern("script_name,count\\(\\*\\) from mivo_util\\.mivo_exs").returns({{"SCRIPT_NAME"}, {"N"}});
    ASSERT_TRUE(main->tbExecScript->isEnabled());
    main->tbExecScript->trigger();
    // The global fmScript is remembered here, because opening another runner makes it point to the
    // new one.
    TfmScript* first = fmScript;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(topLevel("fmScript"), first);
    EXPECT_EQ(first->windowTitle(), "EXECUTE SCRIPT  (SCOTT@TEST)");

    // With a runner open the tool button offers it and "New"; "New" opens a second one into fmScript.
    main->tbExecScript->trigger();
    ASSERT_EQ(main->pmOkna->actions().size(), 2);
    main->pmOkna->close();
    main->pmOkna->actions().last()->trigger();
    EXPECT_NE(fmScript, first);

    ASSERT_TRUE(main->mmTablesreccount->isEnabled());
    main->mmTablesreccount->trigger();
    main->mmTablesreccount->trigger();
    int utilities = 0;
    // Counted by class, as the windows carry no number to tell them apart.
    for (QWidget* window : QApplication::topLevelWidgets())
        utilities += qobject_cast<TfmtableUtil*>(window) && window->isVisible() ? 1 : 0;
    EXPECT_EQ(utilities, 2) << "each choice opens a new table-utilities window";
}

TEST_F(EditorWindows, GenerateReplaceProcedureOpensTheGeneratorForTheCurrentOwner)
{
    // Lower case on purpose: the generator has to show the owner as VESK.
    main->currOwner = "vesk";
    ASSERT_TRUE(main->mmGenerateProc->isEnabled());
    main->mmGenerateProc->trigger();
    TfmGenReplProc* generator = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TfmGenReplProc*>(window); found && found->isVisible())
            generator = found;
    // Also fails when the window opened but is not visible, because the loop skips hidden ones.
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->edLastnik->text(), "VESK");
    generator->close();
}

TEST_F(EditorWindows, TablesAndCompareOpenTheirWindowsFromMenuAndToolBar)
{
    server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"SCOTT"}});
    server().onPattern("from all_views").returns({{"VIEW_NAME"}}, {});
    server().on("select db_link,userName from ALL_db_links").returns({{"DB_LINK"}, {"USERNAME"}}, {});
    ASSERT_TRUE(main->tbStructures->isEnabled());
    main->tbStructures->trigger();
    auto* tables = qobject_cast<TfmTableStru*>(topLevel("fmTableStru"));
    ASSERT_NE(tables, nullptr) << "the tool button opens a browser when none is open";
    // The user list comes from a query answered in the background; reading the combo box earlier
    // could find it incomplete.
    ASSERT_TRUE(fixtures::answered(*tables->wait));
    // The server returns a single user, so index 7 means that seven other entries (0 to 6) stand
    // before the users.
    EXPECT_EQ(tables->cbUser->itemText(7), "SCOTT");

    ASSERT_TRUE(main->mmCompare2->isEnabled());
    main->mmCompare2->trigger();
    EXPECT_NE(qobject_cast<TfmCmpStru*>(topLevel("fmCmpStru")), nullptr);
}

TEST_F(EditorWindows, RefreshTablesOpensTheRefreshWindowWithTheUsersAndLinks)
{
    server().on("select username from all_users order by userName").returns({{"USERNAME"}}, {{"SCOTT"}});
    server().on("select db_link from user_db_links").returns({{"DB_LINK"}}, {{"REMOTE.WORLD"}});
    ASSERT_TRUE(main->mmRefreshTables->isEnabled());
    main->mmRefreshTables->trigger();
    auto* refresh = qobject_cast<TfmRefresh*>(topLevel("fmRefresh"));
    ASSERT_NE(refresh, nullptr);
    // The refresh window loads its users and links in the background, so both lists are read only
    // once it is no longer busy.
    ASSERT_TRUE(fixtures::processEventsUntil([refresh] { return !refresh->busy(); }));
    EXPECT_EQ(refresh->cbUserSource->itemText(0), "SCOTT");
    // The link REMOTE.WORLD is shown without its domain, and at index 1 because another entry
    // comes first.
    EXPECT_EQ(refresh->cbDBLDest->itemText(1), "REMOTE");
    refresh->close();
}

TEST_F(EditorWindows, UserCommentsOpensTheNotesModally)
{
    main->currCommentsFile = fixture.folder.path() + "/";
    ASSERT_TRUE(main->mmUserComments->isEnabled());
    QString shown;
    // Closes the dialog from inside its own event loop, which lets trigger() below return.
    onNextModal([&shown](QWidget* dialog) {
        shown = dialog->windowTitle();
        dialog->close();
    });
    main->mmUserComments->trigger();
    EXPECT_EQ(shown, "User Comments");
    EXPECT_TRUE(main->tbWorkSheet->isEnabled());
}

} // namespace
