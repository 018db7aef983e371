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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

QStringList texts(const QTreeWidgetItem* item)
{
    QStringList found;
    for (int i = 0; i < item->childCount(); ++i)
        found.append(item->child(i)->text(0));
    return found;
}

class BrowsersTest : public EditorWindowTest {
protected:
    BrowsersTest() { fixture.existingTables = {"S.ORDERS", "S.ITEMS"}; }
};

TEST_F(BrowsersTest, ReferencesWalkEndsACycleWithAMark)
{
    // ORDERS -> ITEMS -> ORDERS: the second visit is marked and not followed.
    const QMap<QString, QString> keyOf{{"ORDERS", "PK_ITEMS"}, {"ITEMS", "PK_ORDERS"}};
    const QMap<QString, QString> tableOf{{"PK_ITEMS", "ITEMS"}, {"PK_ORDERS", "ORDERS"}};
    server().onPattern("from all_constraints where owner= :oper and table_name= :tabela and constraint_type='R'")
        .answers([keyOf](const Call& call) {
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
    window.currUser = "s";
    window.currTable = "orders";
    window.FormActivate();
    window.btPrikaziClick();
    ASSERT_EQ(window.tvRef->topLevelItemCount(), 1);
    const QTreeWidgetItem* top = window.tvRef->topLevelItem(0);
    EXPECT_EQ(top->text(0), "  PK_ITEMS   ITEMS (S)  ID,VER");
    EXPECT_EQ(texts(top), QStringList{"* PK_ORDERS   ORDERS (S)  ID,VER"});
    EXPECT_EQ(top->child(0)->childCount(), 0);
}

TEST_F(BrowsersTest, TableContentBindsItsValuesAndRefillsWithoutRepeating)
{
    server().onPattern("from all_triggers where table_owner=:upor").returns({{"OWNER"}, {"TRIGGER_NAME"}},
                                                                            {{"S", "TRG_ORDERS"}});
    server().onPattern("from all_cons_columns where table_name=:tabela").returns(
        {{"CONSTRAINT_NAME"}, {"COLUMN_NAME"}}, {{"PK_ORDERS", "ID"}, {"PK_ORDERS", "VER"}});
    server().onPattern("from all_constraints where owner=:upor").returns(
        {{"OWNER"}, {"CONSTRAINT_NAME"}, {"CONSTRAINT_TYPE"}, {"SEARCH_CONDITION"}, {"R_CONSTRAINT_NAME"}, {"DELETE_RULE"}},
        {{"S", "CK_QTY", "C", "QTY > 0", "", ""}, {"S", "PK_ORDERS", "P", "", "", ""}, {"S", "V1", "V", "", "", ""}});
    server().onPattern("from all_ind_columns").returns({{"INDEX_NAME"}, {"COLUMN_NAME"}}, {{"PK_ORDERS", "ID"}});
    server().onPattern("from all_indexes").returns({{"OWNER"}, {"INDEX_NAME"}, {"UNIQUENESS"}},
                                                   {{"S", "PK_ORDERS", "UNIQUE"}});
    TfmTableContent window(*main);
    window.cUpor = "S";
    window.cTabela = "O'RDERS";
    fixture.existingTables.append("S.O'RDERS");
    window.fillTree();
    ASSERT_TRUE(fixtures::answered(*window.paWait));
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
    server().onPattern("from all_cons_columns where table_name=:tabela").blocksUntilBreak();
    for (const bool closing : {false, true}) {
        auto window = std::make_unique<TfmTableContent>(*main);
        window->cUpor = "S";
        window->cTabela = "ORDERS";
        window->show();
        window->fillTree();
        // The steps before run on the answers of each other, on this thread's events.
        ASSERT_TRUE(fixtures::processEventsUntil([&] { return !executedMatching("from all_cons_columns").isEmpty(); }));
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
            EXPECT_EQ(window->tnPrimary->childCount() + window->tnIndices->childCount(), 0);
        }
        EXPECT_TRUE(executedMatching("from all_constraints").isEmpty()) << "nothing runs after the break";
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
    server().onPattern("^select text from all_source").returns({{"TEXT"}}, {{"function f_total return number is\n"},
                                                                 {"begin return 1; end;\n"}});
    server().onPattern("from all_triggers where owner=:upor").returns(
        {{"DESCRIPTION"}, {"TRIGGER_BODY"}}, {{"trg_other before insert on hr.emp\n", "begin null; end;\n"}});
    QPointer<TfmplSQLStru> window = openPlSqlStru(*main);
    EXPECT_EQ(window->cbUpor->currentText(), "S");
    const QList<Call> listed = executedMatching("from all_objects where owner =:upor");
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].binds.value("FILTER"), "ALL");
    EXPECT_EQ(listed[0].binds.value("OBJEKT"), "%");
    EXPECT_EQ(texts(window->tnFunc), QStringList{"F_TOTAL"});

    window->tvSQLClick(window->tnTrigger->child(0));
    EXPECT_EQ(window->meSource->text(), "CREATE OR REPLACE TRIGGER trg_other before insert on hr.emp\nbegin null; end;");
    window->tvSQLClick(window->tnFunc->child(0));
    EXPECT_EQ(window->meSource->text(), "function f_total return number is\nbegin return 1; end;");
    window->tvSQLClick(window->tnFunc);
    EXPECT_TRUE(window->meSource->text().isEmpty());

    window->tvSQLClick(window->tnFunc->child(0));
    QPointer<TfmEditPL> editor = window->SpeedButton1Click();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->mePLSQL->text(), "CREATE OR REPLACE  FUNCTION S.F_TOTAL RETURN NUMBER IS\nbegin return 1; end;");
    prompts->threeWayAnswer = Prompts::Answer::No;
    editor->close();
    window->close();
}

// Find in the source view and in the editor's file page: the next place holding the text is selected, case
// ignored, from the top again after the end; F3 finds it again; a text found nowhere is told.
TEST_F(BrowsersTest, FindSelectsTheNextPlaceInTheSourceViewAndTheFilePage)
{
    server().on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"SCOTT"}});
    server().onPattern("from all_objects where owner =:upor").returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}});
    QPointer<TfmplSQLStru> browser = openPlSqlStru(*main);
    auto* editor = new TfmEditPL(*main);
    struct View {
        QsciScintilla* text;
        SourceFind* find;
    };
    for (const View& view : {View{browser->meSource, browser->findSource},
                             View{editor->paPLUtil->meCompare, editor->paPLUtil->findCompare}}) {
        SCOPED_TRACE(view.text->objectName().toStdString());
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

} // namespace
