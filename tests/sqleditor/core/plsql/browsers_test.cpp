/*
 * Checks the PL/SQL editor's browsers and tools against a scripted data dictionary: the trees they
 * build, the binds they send, and what becomes of them while a statement is held. Statements run
 * in the background and answer through this thread's event loop, so the tests let events run until
 * the action is done before they read its result. A table of window kinds, crossed with the
 * possible outcomes, puts the listed actions through one common test body. Handlers scripted later
 * take the place of earlier ones for the same statement, which lets a test change one answer of
 * the shared dictionary.
 */
#include "tests/sqleditor/editorfixture.h"

#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/plsqlstru.h"
#include "sqleditor/core/plsql/references.h"
#include "sqleditor/core/plsql/sourcefind.h"
#include "sqleditor/core/plsql/editpltools.h"
#include "sqleditor/core/plsql/tablecontent.h"
#include "tests/fixtures/windowwaiting.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <future>
#include <string_view>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// Takes the first column of the direct children, in tree order. Deeper levels are left out, so a
// test has to check them apart.
QStringList texts(const QTreeWidgetItem* item)
{
    QStringList found;
    for (int i = 0; i < item->childCount(); ++i)
        found.append(item->child(i)->text(0));
    return found;
}

class BrowsersTest : public EditorWindowTest {
protected:
    // A test that uses another table has to add it to this list, as the one for O'RDERS does.
    BrowsersTest() { fixture.existingTables = {"S.ORDERS", "S.ITEMS"}; }
};

TEST_F(BrowsersTest, ReferencesWalkEndsACycleWithAMark)
{
    // ORDERS -> ITEMS -> ORDERS: the second visit is marked and not followed.
    const QMap<QString, QString> keyOf{{"ORDERS", "PK_ITEMS"}, {"ITEMS", "PK_ORDERS"}};
    // ORDERS gives PK_ITEMS, whose table is ITEMS; ITEMS gives PK_ORDERS, whose table is ORDERS
    // again. Without a check for visited tables the walk would go round forever on these answers.
    const QMap<QString, QString> tableOf{{"PK_ITEMS", "ITEMS"}, {"PK_ORDERS", "ORDERS"}};
    server().onPattern("from all_constraints where owner= :oper and table_name= :tabela and constraint_type='R'")
        .answers([keyOf](const Call& call) {
            // The bind is looked up in upper case though the statement writes :tabela. A table
            // missing from the map would give an empty constraint name.
            Response response;
            response.columns = {{"OWNER"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}};
            response.rows = {{"S", "S", keyOf.value(call.binds.value("TABELA").toString())}};
            return response;
        });
    server().onPattern("select owner,table_name from all_constraints where owner= :oper and constraint_name= :cons")
        .answers([tableOf](const Call& call) {
            Response response;
            response.columns = {{"OWNER"}, {"TABLE_NAME"}};
            response.rows = {{"S", tableOf.value(call.binds.value("CONS").toString())}};
            return response;
        });
    server().onPattern("from all_cons_columns where owner= :oper").returns({{"COLUMN_NAME"}}, {{"ID"}, {"VER"}});
    TfmRef window(*main);
    // Lower case here, while the maps know just ORDERS: the expected tree comes out only if the
    // window binds the name in upper case.
    window.currUser = "s";
    window.currTable = "orders";
    window.FormActivate();
    window.btPrikaziClick();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    ASSERT_EQ(window.tvRef->topLevelItemCount(), 1);
    const QTreeWidgetItem* top = window.tvRef->topLevelItem(0);
    // The same two columns are answered for every constraint, so both nodes end in ID,VER.
    EXPECT_EQ(top->text(0), "  PK_ITEMS   ITEMS (S)  ID,VER");
    EXPECT_EQ(texts(top), QStringList{"* PK_ORDERS   ORDERS (S)  ID,VER"});
    EXPECT_EQ(top->child(0)->childCount(), 0);
}

TEST_F(BrowsersTest, TableContentBindsItsValuesAndRefillsWithoutRepeating)
{
    server().onPattern("from all_triggers where table_owner=:upor").returns({{"OWNER"}, {"TRIGGER_NAME"}},
                                                                            {{"S", "TRG_ORDERS"}});
    // Two rows for one constraint, one per column: the tree has to join them into (ID,VER).
    server().onPattern("from all_cons_columns where table_name=:tabela").returns(
        {{"CONSTRAINT_NAME"}, {"COLUMN_NAME"}}, {{"PK_ORDERS", "ID"}, {"PK_ORDERS", "VER"}});
    // CK_QTY belongs under the check node and PK_ORDERS under the primary one. Type V has no node
    // here, so V1 must not turn up in the tree.
    server().onPattern("from all_constraints where owner=:upor").returns(
        {{"OWNER"}, {"CONSTRAINT_NAME"}, {"CONSTRAINT_TYPE"}, {"SEARCH_CONDITION"}, {"R_CONSTRAINT_NAME"}, {"DELETE_RULE"}},
        {{"S", "CK_QTY", "C", "QTY > 0", "", ""}, {"S", "PK_ORDERS", "P", "", "", ""}, {"S", "V1", "V", "", "", ""}});
    server().onPattern("from all_ind_columns").returns({{"INDEX_NAME"}, {"COLUMN_NAME"}}, {{"PK_ORDERS", "ID"}});
    server().onPattern("from all_indexes").returns({{"OWNER"}, {"INDEX_NAME"}, {"UNIQUENESS"}},
                                                   {{"S", "PK_ORDERS", "UNIQUE"}});
    TfmTableContent window(*main);
    window.cUpor = "S";
    // The apostrophe would break a statement that had the name pasted in. Bound as a value it
    // passes unchanged, which the loop at the end checks.
    window.cTabela = "O'RDERS";
    fixture.existingTables.append("S.O'RDERS");
    window.fillTree();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    // The first filling has to end before this one, as a call during a running filling changes
    // nothing. The lists below then show that the second filling replaced the entries instead of
    // adding to them.
    window.fillTree();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
    EXPECT_EQ(texts(window.tnPrimary), QStringList{"S.PK_ORDERS    (ID,VER)"});
    EXPECT_EQ(texts(window.tnCheck), QStringList{"S.CK_QTY        QTY > 0"});
    EXPECT_EQ(texts(window.tnTriggers), QStringList{"S.TRG_ORDERS"});
    EXPECT_EQ(texts(window.tnIndices), QStringList{"S.PK_ORDERS  UNIQUE  (ID)"});
    EXPECT_EQ(window.tnUnique->childCount() + window.tnReferential->childCount(), 0);
    for (const Call& call : executedMatching("from all_")) {
        EXPECT_FALSE(call.sql.contains("O'RDERS")) << call.sql.toStdString();
        if (call.binds.contains("TABELA")) {
            EXPECT_EQ(call.binds.value("TABELA"), "O'RDERS");
        }
    }
}

// The table content's statements run in the background one after the other: the window answers meanwhile,
// shows the seconds, Esc stops the filling where it is, and a window closed while one runs goes at once.
TEST_F(BrowsersTest, TableContentWaitsInTheBackgroundAndEscOrClosingStopsIt)
{
    server().onPattern("from all_triggers where table_owner=:upor").returns({{"OWNER"}, {"TRIGGER_NAME"}},
                                                                            {{"S", "TRG_ORDERS"}});
    // Without once(), this holds the statement in both passes.
    server().onPattern("from all_cons_columns where table_name=:tabela").blocksUntilBreak();
    for (const bool closing : {false, true}) {
        // Owned by the test, so that reset() below destroys the window while its statement is
        // still running.
        auto window = std::make_unique<TfmTableContent>(*main);
        window->cUpor = "S";
        window->cTabela = "ORDERS";
        window->show();
        window->fillTree();
        // The steps before run on the answers of each other, on this thread's events.
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return !executedMatching("from all_cons_columns").isEmpty(); }));
        // Being recorded and being held are two moments at the server, so both are waited for.
        ASSERT_TRUE(server().waitForBlockedCall());
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->busy());
        EXPECT_TRUE(window->paWait->strip()->isVisible());
        EXPECT_TRUE(window->paWait->label()->text().contains(" s")) << window->paWait->label()->text().toStdString();
        EXPECT_EQ(texts(window->tnTriggers), QStringList{"S.TRG_ORDERS"}) << "the steps before have answered";
        window->fillTree(); // activated again meanwhile: the filling goes on as it is
        if (closing) {
            window.reset();
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() == 1; }));
        } else {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
            ASSERT_TRUE(fixtures::answered(*window->paWait));
            EXPECT_TRUE(window->isVisible()) << "Esc breaks the statement, it does not close the window";
            EXPECT_EQ(server().breaks(), 1);
            EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error";
            // The filling stopped at the held statement, so neither of these nodes got an entry.
            EXPECT_EQ(window->tnPrimary->childCount() + window->tnIndices->childCount(), 0);
        }
        EXPECT_TRUE(executedMatching("from all_constraints").isEmpty()) << "nothing runs after the break";
        // Otherwise the next pass would find this pass's call in the record and stop waiting
        // before its own had been sent.
        server().clearCalls();
    }
}

TEST_F(BrowsersTest, SourceBrowserShowsTriggersOfTheOwnerAndOpensAnEditor)
{
    main->currOwner = "s";
    server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"S"}, {"SCOTT"}});
    server().onPattern("from all_objects where owner =:upor").returns(
        {{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
        {{"FUNCTION", "F_TOTAL", ""}, {"TRIGGER", "TRG_OTHER", ""}});
    // Each source line brings its own line feed. The view joins the lines and drops the last line
    // feed.
    server().onPattern("^select text from all_source").returns({{"TEXT"}}, {{"function f_total return number is\n"},
                                                                 {"begin return 1; end;\n"}});
    // A trigger's text comes in two parts, description and body. The view has to put CREATE OR
    // REPLACE TRIGGER before them, while a function's source is shown as read.
    server().onPattern("from all_triggers where owner=:upor").returns(
        {{"DESCRIPTION"}, {"TRIGGER_BODY"}}, {{"trg_other before insert on hr.emp\n", "begin null; end;\n"}});
    QPointer<TfmplSQLStru> window = openPlSqlStru(*main);
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->cbUpor->currentText(), "S");
    const QList<Call> listed = executedMatching("from all_objects where owner =:upor");
    ASSERT_EQ(listed.size(), 1);
    // The first listing goes out with these defaults, before the user has set a filter; % is the
    // SQL wildcard for any name.
    EXPECT_EQ(listed[0].binds.value("FILTER"), "ALL");
    EXPECT_EQ(listed[0].binds.value("OBJEKT"), "%");
    EXPECT_EQ(texts(window->tnFunc), QStringList{"F_TOTAL"});

    window->tvSQLClick(window->tnTrigger->child(0));
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->meSource->text(), "CREATE OR REPLACE TRIGGER trg_other before insert on hr.emp\nbegin null; end;");
    window->tvSQLClick(window->tnFunc->child(0));
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(window->meSource->text(), "function f_total return number is\nbegin return 1; end;");
    // The folder node stands for no unit, so a click on it empties the view. The function has to
    // be chosen again before an editor is opened from it.
    window->tvSQLClick(window->tnFunc);
    EXPECT_TRUE(window->meSource->text().isEmpty());

    window->tvSQLClick(window->tnFunc->child(0));
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    QPointer<TfmEditPL> editor = window->SpeedButton1Click();
    ASSERT_TRUE(editor);
    // The first line is put in upper case and the owner goes before the name, F_TOTAL becoming
    // S.F_TOTAL. The lines after it stay as they were.
    EXPECT_EQ(editor->mePLSQL->text(), "CREATE OR REPLACE  FUNCTION S.F_TOTAL RETURN NUMBER IS\nbegin return 1; end;");
    // Set before close(), which may ask about the unsaved text; No lets the editor go without
    // saving.
    prompts->threeWayAnswer = Prompts::Answer::No;
    editor->close();
    window->close();
}

// Find in the source view and in the editor's file page: the next place holding the text is selected, case
// ignored, from the top again after the end; F3 finds it again; a text found nowhere is told.
TEST_F(BrowsersTest, FindSelectsTheNextPlaceInTheSourceViewAndTheFilePage)
{
    server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"SCOTT"}});
    // Columns without rows: the browser opens with an empty tree, which is enough here since the
    // text is set by hand.
    server().onPattern("from all_objects where owner =:upor").returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}});
    QPointer<TfmplSQLStru> browser = openPlSqlStru(*main);
    ASSERT_TRUE(fixtures::answered(*browser->paWait));
    auto* editor = new TfmEditPL(*main);
    struct View {
        QsciScintilla* text;
        SourceFind* find;
    };
    for (const View& view : {View{browser->meSource, browser->findSource},
                             View{editor->paPLUtil->meCompare, editor->paPLUtil->findCompare}}) {
        SCOPED_TRACE(view.text->objectName().toStdString());
        // The prompts are shared by both passes, and the check below compares the whole list of
        // messages.
        prompts->messages.clear();
        view.text->setText("begin\n  x := 1;\nEND;\n-- the end");
        view.text->setCursorPosition(0, 0);
        int line = 0;
        int index = 0;
        ASSERT_TRUE(view.find->findNext("end"));
        view.text->getCursorPosition(&line, &index);
        EXPECT_EQ(line, 2);
        EXPECT_EQ(view.text->selectedText(), "END");
        QTest::keyClick(view.text, Qt::Key_F3);
        view.text->getCursorPosition(&line, &index);
        EXPECT_EQ(line, 3);
        ASSERT_TRUE(view.find->findNext("BEGIN"));  // from the top again
        view.text->getCursorPosition(&line, &index);
        EXPECT_EQ(line, 0);
        EXPECT_FALSE(view.find->findNext("loop"));
        EXPECT_EQ(prompts->messages, QStringList{"Not found: loop"});
        EXPECT_EQ(view.text->selectedText(), "begin");  // the selection stays where it was
    }
    editor->close();
    browser->close();
}

// The dictionary every background case reads: SCOTT.EMP references DEPT, its key is referenced by BONUS,
// SCOTT owns one function, and the tools panel lists SCOTT's tables.
void scriptDictionary(oracle::scripted::ScriptedServer& server)
{
    server.on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"SCOTT"}});
    server.onPattern("FROM ALL_TABLES WHERE OWNER=:UPOR").returns({{"OWNER"}, {"TABLE_NAME"}}, {{"SCOTT", "EMP"}});
    // Rows are returned for EMP alone. DEPT gets none, so the walk ends after one level and the
    // tree has a single top item.
    server.onPattern("constraint_type='R'").answers([](const Call& call) {
        Response response;
        response.columns = {{"OWNER"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}};
        if (call.binds.value("TABELA") == "EMP")
            response.rows = {{"SCOTT", "SCOTT", "PK_DEPT"}};
        return response;
    });
    server.onPattern("select owner,table_name from all_constraints where owner= :oper and constraint_name= :cons")
        .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"SCOTT", "DEPT"}});
    server.onPattern("from all_cons_columns where owner= :oper").returns({{"COLUMN_NAME"}}, {{"DEPTNO"}});
    // The way back, for the dependences: EMP's key is PK_EMP, and the next statement finds BONUS
    // referring to it.
    server.onPattern("constraint_type='P'").returns({{"OWNER"}, {"CONSTRAINT_NAME"}}, {{"SCOTT", "PK_EMP"}});
    server.onPattern("where r_owner= :oper and r_constraint_name= :pk").returns({{"OWNER"}, {"TABLE_NAME"}},
                                                                                 {{"SCOTT", "BONUS"}});
    server.onPattern("from all_objects where owner =:upor")
        .returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}}, {{"FUNCTION", "F_NET", ""}});
    server.onPattern("^select text from all_source").returns({{"TEXT"}}, {{"function f_net return number is\n"}});
    // The patterns are regular expressions, hence the escaped dot. One processed row makes the
    // insert a successful one.
    server.onPattern("^insert into mivo_util\\.mivo_pl_tpl").rowsProcessed(1);
}

// A window driven through one action whose statements run in the background.
struct Driven {
    // Becomes null when Qt frees the window. The plain pointers and the functions below reach into
    // the same window, so they may be used only while this is set.
    QPointer<QWidget> window;
    WindowWait* wait = nullptr;
    QWidget* sessionControl = nullptr;    // off while the statement runs
    std::function<bool()> shown;          // the action's answer is on show
    std::function<void()> close;          // the user closes the window
};

struct WindowKind {
    // Also becomes part of the test's name, and the test body compares it with "template save" to
    // know when to expect a commit.
    const char* name;
    QString held; // the statement each outcome acts on
    // Opens the window and sets off the action. Where an earlier reading must be complete first,
    // it is waited for inside, so on return the statement in `held` is under way or still to come.
    std::function<Driven(TfmMain&)> start;
};

// The order matters: caseName() uses the value as an index into its list of names.
enum class Outcome { Answer, Error, Break, Close };

class BackgroundBrowsersTest : public BrowsersTest, public ::testing::WithParamInterface<std::tuple<int, Outcome>> {
protected:
    // Runs after the base constructor and replaces its tables, since the shared dictionary
    // describes SCOTT's.
    BackgroundBrowsersTest() { fixture.existingTables = {"SCOTT.EMP"}; }
};

TfmRef* openReferences(TfmMain& main)
{
    auto* window = new TfmRef(main, &main);
    // Frees the window on close, so the test's QPointer turns null. Without it the window would
    // live on, hidden, until its parent goes.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->currUser = "SCOTT";
    window->currTable = "EMP";
    window->show();
    window->FormActivate();
    return window;
}

TfmEditPL* openTools(TfmMain& main)
{
    auto* editor = new TfmEditPL(main);
    editor->show();
    // Opens the database tools, which begin to read their lists at once. A caller that acts on the
    // panel has to wait for them first.
    editor->spDataBaseClick();
    return editor;
}

const QList<WindowKind>& windowKinds()
{
    // Built once and used by the test body and by caseName(). A new entry also has to raise the
    // upper end of Range(0, 6) below, or it is never run.
    static const QList<WindowKind> kinds{
        {"references", "constraint_type='R'",
         [](TfmMain& main) {
             // Held at the reading of the foreign keys. EMP leads to PK_DEPT in DEPT, so one top
             // item means the answer is on show.
             TfmRef* window = openReferences(main);
             window->btPrikazi->click();
             return Driven{window, window->paWait, window->btDep, [window] { return window->tvRef->topLevelItemCount() == 1; },
                           [window] { window->btExit->click(); }};
         }},
        {"dependences", "where r_owner= :oper",
         [](TfmMain& main) {
             // Needs EMP's primary key before it can ask for the tables that refer to it, and that
             // second statement is the one held. BONUS is the one child expected. Closing goes
             // through reject() here, and through the Exit button in the entry above.
             TfmRef* window = openReferences(main);
             window->btDep->click();
             return Driven{window, window->paWait, window->btPrikazi,
                           [window] { return window->tvRef->topLevelItemCount() == 1 && window->tvRef->topLevelItem(0)->childCount() == 1; },
                           [window] { window->reject(); }};
         }},
        {"source list", "from all_objects where owner =:upor",
         [](TfmMain& main) {
             // Has to be set before the browser opens, since opening alone starts the listing for
             // this owner.
             main.currOwner = "SCOTT";
             TfmplSQLStru* window = openPlSqlStru(main);
             return Driven{window, window->paWait, window->btRefresh, [window] { return window->tnFunc->childCount() == 1; },
                           [window] { window->close(); }};
         }},
        {"unit source", "^select text from all_source",
         [](TfmMain& main) {
             main.currOwner = "SCOTT";
             TfmplSQLStru* window = openPlSqlStru(main);
             // The list has to be there before a unit can be clicked. A lambda that returns a
             // value cannot use ASSERT, so a failure is recorded and the window still returned.
             if (!fixtures::answered(*window->paWait) || window->tnFunc->childCount() != 1)
                 ADD_FAILURE() << "the list of units";
             else
                 window->tvSQLClick(window->tnFunc->child(0));
             return Driven{window, window->paWait, window->btRefresh,
                           [window] { return window->meSource->text() == "function f_net return number is"; },
                           [window] { window->close(); }};
         }},
        {"tools' tables", "FROM ALL_TABLES WHERE OWNER=:UPOR",
         [](TfmMain& main) {
             // No click is needed after this: opening the tools reads the tables, and EMP in the
             // table box shows that the answer has come.
             TfmEditPL* editor = openTools(main);
             TEditPLTools* tools = editor->paPLUtil;
             return Driven{editor, tools->paWait, tools->lcbUsers, [tools] { return tools->lcbTables->currentText() == "EMP"; },
                           [editor] { editor->close(); }};
         }},
        {"template save", "^insert into mivo_util",
         [](TfmMain& main) {
             TfmEditPL* editor = openTools(main);
             TEditPLTools* tools = editor->paPLUtil;
             // The lists have to be complete first. The save uses the same wait object, and the
             // test's later wait on it must mean the insert alone.
             if (!fixtures::answered(*tools->paWait))
                 ADD_FAILURE() << "the tools' lists";
             tools->btNewClick();
             tools->edTemplate->setText("NUL");
             tools->meTemplate->setPlainText("null;");
             tools->btSaveTemplate->click();
             // Saved means that Save is off and New is on again. After a failed or broken insert
             // this pair must not hold.
             return Driven{editor, tools->paWait, tools->lcbUsers,
                           [tools] { return !tools->btSaveTemplate->isEnabled() && tools->btNew->isEnabled(); },
                           [editor] { editor->close(); }};
         }},
    };
    return kinds;
}

// Every browser and tool of the PL/SQL editor runs its statements in the background: an answer is shown, an
// error is told once and ends the action, Break ends it without a box while the window stays, and a window
// closed meanwhile goes at once and drops the answer. Nothing of the action is sent after its end.
TEST_P(BackgroundBrowsersTest, AnswersErrorsBreaksAndClosingWhileAStatementRuns)
{
    const auto& [index, outcome] = GetParam();
    const WindowKind& kind = windowKinds().at(index);
    // The dictionary goes first, so that the failing or blocking handler scripted next replaces
    // its answer for the held statement. For Outcome::Answer nothing is replaced.
    scriptDictionary(server());
    if (outcome == Outcome::Error)
        server().onPattern(kind.held).fails(942, "table or view does not exist");
    else if (outcome != Outcome::Answer)
        server().onPattern(kind.held).blocksUntilBreak();
    const int commits = server().commits();
    Driven driven = kind.start(*main);
    ASSERT_TRUE(driven.window);
    if (outcome == Outcome::Answer || outcome == Outcome::Error) {
        ASSERT_TRUE(fixtures::answered(*driven.wait));
        EXPECT_TRUE(driven.sessionControl->isEnabled());
        if (outcome == Outcome::Answer) {
            EXPECT_TRUE(driven.shown());
            EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
        } else {
            EXPECT_FALSE(driven.shown());
            EXPECT_EQ(prompts->errors, QStringList{"ORA-00942: table or view does not exist"});
        }
        // Of the listed kinds just the template save writes data, so it must commit once when
        // answered. The reading actions and a failed save must leave the count as it was.
        const bool committing = std::string_view(kind.name) == "template save" && outcome == Outcome::Answer;
        EXPECT_EQ(server().commits() - commits, committing ? 1 : 0);
        driven.close();
        return;
    }
    // Polls with a zero timeout so that events keep running. Earlier statements of an action hand
    // on to the held one through this thread, and a blocking wait here would stop them.
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().waitForBlockedCall(std::chrono::milliseconds(0)); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(driven.wait->strip()->isVisible());
    EXPECT_TRUE(driven.wait->label()->text().contains(" s")) << driven.wait->label()->text().toStdString();
    EXPECT_FALSE(driven.sessionControl->isEnabled()) << "a control that needs the session waits for the answer";
    // Counted while the statement is held, so the held call is included. The same number at the
    // end means that no follow-up statement was sent.
    const qsizetype sent = server().executed().size();
    if (outcome == Outcome::Break) {
        driven.wait->breakButton()->click();
        ASSERT_TRUE(fixtures::answered(*driven.wait));
        EXPECT_TRUE(driven.window->isVisible()) << "Break ends the statement, not the window";
        EXPECT_TRUE(driven.sessionControl->isEnabled());
    } else {
        driven.close();
        // processEvents() alone does not carry out deferred deletes, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // as the event loop frees it
        // The window is either freed by now or lives on hidden; both count as closed.
        EXPECT_TRUE(!driven.window || !driven.window->isVisible());
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return server().breaks() == 1; }));
        // A window that lives on still receives the end of its statement, which has to be handled
        // before the checks below.
        if (driven.window) {
            ASSERT_TRUE(fixtures::answered(*driven.wait));
        }
    }
    EXPECT_EQ(server().breaks(), 1);
    EXPECT_TRUE(prompts->errors.isEmpty()) << "a break is no error: " << prompts->errors.join(" | ").toStdString();
    EXPECT_EQ(server().executed().size(), sent) << "nothing runs after the break";
    EXPECT_EQ(server().commits(), commits);
    // The window is still there after Break, or after Close when it was just hidden. In both cases
    // the action must not appear as done.
    if (driven.window) {
        EXPECT_FALSE(driven.shown());
        driven.close();
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Outcome>>& info)
{
    static const char* const outcomes[] = {"Answer", "Error", "Break", "Close"};
    QString name = QString::fromLatin1(windowKinds().at(std::get<0>(info.param)).name);
    // gtest allows just letters, digits and underscores in these names: "tools' tables" with Close
    // becomes tools_tables_Close.
    name.remove(QLatin1Char('\'')).replace(QLatin1Char(' '), QLatin1Char('_'));
    return name.toStdString() + "_" + outcomes[int(std::get<1>(info.param))];
}

// Range(0, 6) gives the indices 0 to 5, one for each entry of windowKinds(). With four outcomes
// that makes 24 tests.
INSTANTIATE_TEST_SUITE_P(Windows, BackgroundBrowsersTest,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Values(Outcome::Answer, Outcome::Error,
                                                                                      Outcome::Break, Outcome::Close)),
                         caseName);

// A unit chosen while another's source is read is shown after that answer, in the order chosen.
TEST_F(BrowsersTest, AUnitChosenWhileASourceIsReadIsShownAfterTheAnswer)
{
    scriptDictionary(server());
    main->currOwner = "SCOTT";
    // Replaces the dictionary's single function with two, so that there is a second one to choose.
    server().onPattern("from all_objects where owner =:upor")
        .returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}}, {{"FUNCTION", "F_ONE", ""}, {"FUNCTION", "F_TWO", ""}});
    std::promise<void> release;
    // A shared_future can be copied into the handler, where a plain future could only be moved. If
    // the test returns early, the promise's destructor also ends the wait.
    std::shared_future<void> released = release.get_future().share();
    server().onPattern("^select text from all_source").answers([released](const Call& call) {
        if (call.binds.value("OBJEKT") == "F_ONE")
            released.wait(); // held until the test has chosen the second unit
        Response response;
        response.columns = {{"TEXT"}};
        response.rows = {{"-- " + call.binds.value("OBJEKT").toString() + "\n"}};
        return response;
    });
    QPointer<TfmplSQLStru> window = openPlSqlStru(*main);
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    window->tvSQLClick(window->tnFunc->child(0));
    // The first read has to be at the server before the second unit is chosen, or the second click
    // would not meet a running statement.
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return !executedMatching("select text from all_source").isEmpty(); }));
    window->tvSQLClick(window->tnFunc->child(1));
    EXPECT_EQ(executedMatching("select text from all_source").size(), 1) << "one statement at a time";
    release.set_value();
    // Waits for the text of the second unit, since the end of the first read alone would not be
    // enough. The recorded binds then show the order of the two reads.
    ASSERT_TRUE(fixtures::processEventsUntil([&] { return window->meSource->text() == "-- F_TWO"; }));
    const QList<Call> reads = executedMatching("select text from all_source");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[0].binds.value("OBJEKT"), "F_ONE");
    EXPECT_EQ(reads[1].binds.value("OBJEKT"), "F_TWO");
    window->close();
}

} // namespace
