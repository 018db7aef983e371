#include "worksheet_testsupport.h"

#include "platform/text/textfile.h"
#include "platform/widgets/datasetmodel.h"
#include "sqleditor/core/worksheet/wshelppage.h"
#include "sqleditor/core/worksheet/wsprocpage.h"
#include "sqleditor/core/worksheet/wstablepage.h"
#include "sqleditor/core/worksheet/wstools.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;

// File dialogs answered with the names the test sets; the folders they were opened in are kept.
class ScriptedFileDialogs : public WsFileDialogs {
public:
    QString openName;
    QString saveName;
    QStringList folders;
    int saveAsked = 0;

    QString openFileName(QWidget*, const QString& folder) override
    {
        folders.append(folder);
        return openName;
    }
    QString saveFileName(QWidget*, const QString& folder) override
    {
        folders.append(folder);
        ++saveAsked;
        return saveName;
    }
};

class WorksheetTools : public WorksheetTest {
protected:
    // SCOTT has the function AGE, the procedure GIVE and the packages PKG (RUN, STOP) and UTIL (TICK).
    void scriptProcedures()
    {
        server().onPattern("from all_objects where owner like :upor")
            .returns({{"OWNER"}, {"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
                     {{"SCOTT", "FUNCTION", "AGE", "2026-01-01"}, {"SCOTT", "PROCEDURE", "GIVE", "2026-01-01"}});
        server().onPattern("from all_arguments where package_name is not null")
            .returns({{"OWNER"}, {"PACKAGE_NAME"}, {"OBJECT_NAME"}},
                     {{"SCOTT", "PKG", "RUN"}, {"SCOTT", "PKG", "STOP"}, {"SCOTT", "UTIL", "TICK"}});
        server().onPattern("select argument_name,data_type,default_value,in_out from all_arguments")
            .answers([](const Call& call) {
                Response response;
                response.columns = {{"ARGUMENT_NAME"}, {"DATA_TYPE"}, {"DEFAULT_VALUE"}, {"IN_OUT"}};
                const QString key = call.binds.value("UPOR").toString() + "/" + call.binds.value("PACK").toString() +
                                    "/" + call.binds.value("OBJEKT").toString();
                if (key == "SCOTT/A/AGE")
                    response.rows = {{QVariant(), "NUMBER", QVariant(), "OUT"}, {"P_BORN", "DATE", QVariant(), "IN"}};
                else if (key == "SCOTT/PKG/RUN")
                    response.rows = {{"P_ID", "NUMBER", QVariant(), "IN"}, {"P_TEXT", "VARCHAR2", QVariant(), "OUT"}};
                else if (key == "SCOTT/UTIL/TICK")
                    response.rows = {{QVariant(), QVariant(), QVariant(), "IN"}};
                return response;
            });
    }

    // SCOTT has the tables DEPT and EMP; EMP has the columns EMPNO, ENAME and HIREDATE.
    void scriptTables()
    {
        server().onPattern("from all_tables where owner like :upor")
            .returns({{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}}, {{"SCOTT", "DEPT", "USERS"}, {"SCOTT", "EMP", "USERS"}});
        server().onPattern("from all_tab_columns where owner=:upor").answers([](const Call& call) {
            Response response;
            response.columns = {{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"},
                                {"DATA_LENGTH", FieldType::Integer}, {"DATA_PRECISION", FieldType::Integer},
                                {"DATA_SCALE", FieldType::Integer}, {"NULLABLE"}, {"DATA_DEFAULT"},
                                {"COLUMN_ID", FieldType::Integer}};
            if (call.binds.value("TABELA") == "EMP")
                response.rows = {{"SCOTT", "EMP", "EMPNO", "NUMBER", 22, 4, 0, "N", QVariant(), 1},
                                 {"SCOTT", "EMP", "ENAME", "VARCHAR2", 10, QVariant(), QVariant(), "Y", QVariant(), 2},
                                 {"SCOTT", "EMP", "HIREDATE", "DATE", 7, QVariant(), QVariant(), "Y", "sysdate", 3}};
            return response;
        });
    }

    QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text)
    {
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        }
        ADD_FAILURE() << "no node " << text.toStdString();
        return parent;
    }
    void clickNode(QTreeWidgetItem* item)
    {
        QTreeWidget* tree = sheet->tabProcFunc->tvSQL;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    void clickCell(QTableWidget* grid, int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
    }
    QStringList cells(QTableWidget* grid, int row) const
    {
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c)
            texts.append(grid->item(row, c) ? grid->item(row, c)->text() : QString());
        return texts;
    }
    void key(QEvent::Type type, int code, const QString& text, Qt::KeyboardModifiers modifiers = {}, bool repeat = false)
    {
        QKeyEvent event(type, code, modifiers, text, repeat);
        QApplication::sendEvent(sheet->meWork, &event);
    }
    QString editor() const { return sheet->meWork->text(); }

    ScriptedFileDialogs* useFileDialogs()
    {
        auto dialogs = std::make_unique<ScriptedFileDialogs>();
        ScriptedFileDialogs* kept = dialogs.get();
        sheet->tools->setFileDialogs(std::move(dialogs));
        return kept;
    }
};

TEST_F(WorksheetTools, TheProcedurePageListsTheOwnersProceduresFunctionsAndPackageMembers)
{
    scriptProcedures();
    main->currOwner = "scott";
    open();
    sheet->ExecuteFunction1->trigger();
    TWsProcPage* page = sheet->tabProcFunc;
    EXPECT_EQ(sheet->pcResp->currentWidget(), page);
    EXPECT_EQ(page->edUser->text(), "SCOTT");
    const auto objects = executedMatching("from all_objects");
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.first().binds.value("UPOR"), "SCOTT%");
    EXPECT_EQ(objects.first().binds.value("OBJEKT"), "%");
    const auto packages = executedMatching("package_name is not null");
    ASSERT_EQ(packages.size(), 1);
    EXPECT_EQ(packages.first().binds.value("UPOR"), "SCOTT%");

    ASSERT_EQ(page->tnFunc->childCount(), 1);
    EXPECT_EQ(page->tnFunc->child(0)->text(0), "scott.AGE");
    ASSERT_EQ(page->tnProc->childCount(), 1);
    EXPECT_EQ(page->tnProc->child(0)->text(0), "scott.GIVE");
    ASSERT_EQ(page->tnPck->childCount(), 2);
    QTreeWidgetItem* pkg = page->tnPck->child(0);
    EXPECT_EQ(pkg->text(0), "scott.PKG");
    ASSERT_EQ(pkg->childCount(), 2);
    EXPECT_EQ(pkg->child(1)->text(0), "STOP");
    EXPECT_EQ(page->tnPck->child(1)->child(0)->text(0), "TICK");
    EXPECT_TRUE(page->sgParams->isHidden());

    // Only the first choice lists; the name filter is typed and applied with Return.
    sheet->ExecuteFunction1->trigger();
    EXPECT_EQ(executedMatching("from all_objects").size(), 1);
    page->edFilter->setFocus();
    QTest::keyClicks(page->edFilter, "ru");
    EXPECT_EQ(page->edFilter->text(), "RU");
    QTest::keyClick(page->edFilter, Qt::Key_Return);
    ASSERT_EQ(executedMatching("from all_objects").size(), 2);
    EXPECT_EQ(executedMatching("from all_objects").last().binds.value("OBJEKT"), "RU%");
    EXPECT_EQ(page->tnFunc->childCount(), 1);
}

TEST_F(WorksheetTools, ThePagesWaitWhileAStatementHoldsTheSession)
{
    scriptProcedures();
    server().on("begin dbms_lock.sleep(60); end;").blocksUntilBreak();
    main->currOwner = "SCOTT";
    open();
    run("begin dbms_lock.sleep(60); end;");
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet->running(); }));
    EXPECT_FALSE(sheet->tabProcFunc->isEnabled());
    EXPECT_FALSE(sheet->tabTabela->isEnabled());
    sheet->ExecuteFunction1->trigger();
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->tabProcFunc);
    EXPECT_TRUE(executedMatching("from all_objects").isEmpty());

    breakRun();
    EXPECT_TRUE(sheet->tabProcFunc->isEnabled());
    sheet->ExecuteFunction1->trigger();
    EXPECT_EQ(executedMatching("from all_objects").size(), 1);
}

TEST_F(WorksheetTools, AFunctionNodeFillsTheParameterGridAndPreparesItsBlock)
{
    scriptProcedures();
    main->currOwner = "SCOTT";
    open();
    sheet->meWork->setText("old text");
    sheet->ExecuteFunction1->trigger();
    TWsProcPage* page = sheet->tabProcFunc;
    clickNode(node(page->tnFunc, "scott.AGE"));
    const auto lookups = executedMatching("select argument_name,data_type");
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.first().binds.value("UPOR"), "SCOTT");
    EXPECT_EQ(lookups.first().binds.value("OBJEKT"), "AGE");
    EXPECT_EQ(lookups.first().binds.value("PACK"), "A");
    ASSERT_FALSE(page->sgParams->isHidden());
    ASSERT_EQ(page->sgParams->rowCount(), 2);
    EXPECT_EQ(cells(page->sgParams, 0), QStringList({"", "number", "OUT", ""}));
    EXPECT_EQ(cells(page->sgParams, 1), QStringList({"P_BORN", "date", "IN", ""}));
    EXPECT_FALSE(page->sgParams->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(page->sgParams->item(1, 3)->flags() & Qt::ItemIsEditable);

    page->sgParams->item(1, 3)->setText("01.02.1990");
    page->btInsert->click();
    EXPECT_EQ(editor(), "-- scott.AGE\r\nbegin \r\n  dbms_output.put_line( to_char(scott.AGE(\r\n"
                        "        P_BORN=> to_date('01.02.1990','DD.MM.YYYY')  )));\r\nend;");
}

TEST_F(WorksheetTools, APackageMemberGivesTheSameBlockEachTime)
{
    scriptProcedures();
    main->currOwner = "SCOTT";
    open();
    sheet->ExecuteFunction1->trigger();
    TWsProcPage* page = sheet->tabProcFunc;
    QTreeWidgetItem* run = node(node(page->tnPck, "scott.PKG"), "RUN");
    clickNode(run);
    const auto lookups = executedMatching("select argument_name,data_type");
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.first().binds.value("PACK"), "PKG");
    EXPECT_EQ(lookups.first().binds.value("OBJEKT"), "RUN");
    page->sgParams->item(0, 3)->setText("7");
    const QString expected = "-- scott.PKG.RUN\r\nDECLARE \r\n  P_TEXT VARCHAR2(200):='' ;\r\nbegin \r\n"
                             "  scott.PKG.RUN(\r\n        P_ID=> 7,\r\n        P_TEXT=> P_TEXT);\r\nend;";
    page->btInsert->click();
    EXPECT_EQ(editor(), expected);
    page->btInsert->click();
    EXPECT_EQ(editor(), expected);
    EXPECT_EQ(run->text(0), "RUN");

    // A procedure without arguments: no grid, an empty argument list.
    clickNode(node(node(page->tnPck, "scott.UTIL"), "TICK"));
    EXPECT_TRUE(page->sgParams->isHidden());
    page->btInsert->click();
    EXPECT_EQ(editor(), "-- scott.UTIL.TICK\r\nbegin \r\n  scott.UTIL.TICK();\r\nend;");
}

TEST_F(WorksheetTools, TheSelectPageBuildsTheStatementFromTheMarkedColumnsAndFilters)
{
    scriptTables();
    open();
    sheet->PrepareSelectStatement1->trigger();
    TWsTablePage* page = sheet->tabTabela;
    EXPECT_EQ(sheet->pcResp->currentWidget(), page);
    EXPECT_TRUE(page->cbLive->isChecked());
    page->edUserTabela->setFocus();
    QTest::keyClicks(page->edUserTabela, "scott");
    EXPECT_EQ(page->edUserTabela->text(), "SCOTT");
    page->cbTabelaEnter();
    const auto tables = executedMatching("from all_tables where owner like");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first().binds.value("UPOR"), "SCOTT");
    EXPECT_EQ(tables.first().binds.value("TABELA"), "%%");
    ASSERT_EQ(page->cbTabela->count(), 2);
    EXPECT_TRUE(executedMatching("from all_tab_columns").isEmpty());

    page->cbTabela->setCurrentIndex(1);
    const auto columns = executedMatching("from all_tab_columns");
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(columns.first().binds.value("UPOR"), "SCOTT");
    EXPECT_EQ(columns.first().binds.value("TABELA"), "EMP");
    QTableWidget* grid = page->sgColumns;
    ASSERT_FALSE(grid->isHidden());
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(cells(grid, 0), QStringList({" ", "EMPNO", "NUMBER", "22", "4", "0", "N", "", ""}));
    EXPECT_EQ(cells(grid, 2), QStringList({" ", "HIREDATE", "DATE", "7", "", "", "Y", "sysdate", ""}));

    clickCell(grid, 0, TWsTablePage::ShowColumn);
    clickCell(grid, 1, TWsTablePage::ShowColumn);
    EXPECT_EQ(grid->item(1, 0)->text(), "+");
    grid->item(1, TWsTablePage::FilterColumn)->setText("K%");
    page->btStavek->click();
    EXPECT_EQ(editor(), "select \r\nxxx.empno,xxx.ename,rowid\r\n from SCOTT.EMP xxx\r\nwhere ENAME like 'K%'");

    // Marks toggle off; without a live query the table is not aliased.
    clickCell(grid, 0, TWsTablePage::ShowColumn);
    clickCell(grid, 1, TWsTablePage::ShowColumn);
    EXPECT_EQ(grid->item(0, 0)->text(), " ");
    page->btStavek->click();
    EXPECT_EQ(editor(), "select \r\nxxx.*,rowid\r\n from SCOTT.EMP xxx\r\nwhere ENAME like 'K%'");
    page->cbLive->setChecked(false);
    grid->item(1, TWsTablePage::FilterColumn)->setText("");
    page->btStavek->click();
    EXPECT_EQ(editor(), "select \r\n*\r\n from SCOTT.EMP");

    // A table without columns hides the grid.
    page->cbTabela->setCurrentIndex(0);
    EXPECT_TRUE(grid->isHidden());
}

TEST_F(WorksheetTools, TheStringLiteralConversionRefusesATextWithoutTheSeparator)
{
    open();
    sheet->meWork->setText("select * from t");
    sheet->CovertDelphiString1->trigger();
    EXPECT_EQ(prompts->messages, QStringList({"String is not DELPHI Query like string"}));
    EXPECT_EQ(editor(), "select * from t");

    sheet->meWork->setText("'select *'#$D#$A'from t'\r\n");
    sheet->CovertDelphiString1->trigger();
    EXPECT_EQ(editor(), "select *\r\nfrom t");
    EXPECT_EQ(prompts->messages.size(), 1);
}

TEST_F(WorksheetTools, TheGridBecomesTextInTheOutput)
{
    server().on("select empno, ename from emp").returns({{"EMPNO", FieldType::Integer}, {"ENAME"}}, {{7839, "KING"}, {7698, "BLAKE"}});
    main->currDescriptor = "#9";
    open();
    runAndWait("select empno, ename from emp");
    sheet->meRespSQL->setPlainText("before");
    sheet->spConvertToAscii->click();
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespSQL);
    EXPECT_EQ(lines(sheet->meRespSQL),
              QStringList({"before", ">>>", "EMPNO   ENAME   ", QString(80, '-'), "7839\tKING", "7698\tBLAKE"}));
    EXPECT_TRUE(sheet->quDynWork->eof());
}

TEST_F(WorksheetTools, AMacroKeyTypesItsCharacterWhenShortAndItsMacroWhenHeld)
{
    main->mcKeys = "1";
    main->mcMacro = {"select * from dual"};
    open();
    qint64 now = 5000;
    sheet->tools->setMacroClock([&now] { return now; });

    key(QEvent::KeyPress, Qt::Key_1, "1");
    EXPECT_EQ(editor(), "");
    now += 80;
    key(QEvent::KeyRelease, Qt::Key_1, "1");
    EXPECT_EQ(editor(), "1");

    key(QEvent::KeyPress, Qt::Key_1, "1");
    for (int repeat = 0; repeat < 4; ++repeat) {
        now += 100;
        key(QEvent::KeyRelease, Qt::Key_1, "1", {}, true);
        key(QEvent::KeyPress, Qt::Key_1, "1", {}, true);
    }
    key(QEvent::KeyRelease, Qt::Key_1, "1");
    EXPECT_EQ(editor(), "1select * from dual");

    // An ordinary key while the macro key is down: the macro key's character comes first.
    key(QEvent::KeyPress, Qt::Key_1, "1");
    key(QEvent::KeyPress, Qt::Key_A, "a");
    key(QEvent::KeyRelease, Qt::Key_A, "a");
    key(QEvent::KeyRelease, Qt::Key_1, "1");
    EXPECT_EQ(editor(), "1select * from dual1a");
}

TEST_F(WorksheetTools, CtrlDEmptiesTheEditorAndCtrlTWritesTheLargeSegmentStatement)
{
    main->currLargeRBName = "RBS_BIG";
    open();
    sheet->meWork->setText("line one\r\nline two");
    QTest::keyClick(sheet->meWork, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(editor(), "SET TRANSACTION USE ROLLBACK SEGMENT RBS_BIG");
    QTest::keyClick(sheet->meWork, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(editor(), "");
}

TEST_F(WorksheetTools, OpensAndSavesFilesWithTheFileInTheCaption)
{
    QTemporaryDir folder;
    const QString script = folder.filePath("Report.SQL");
    TextFile::save(script, {"select 1", "from dual"});
    main->CurrentEditInitDir = folder.path();
    open();
    ScriptedFileDialogs* dialogs = useFileDialogs();

    dialogs->openName = script;
    sheet->Open2->trigger();
    EXPECT_EQ(editor(), "select 1\r\nfrom dual");
    EXPECT_EQ(sheet->tools->currentFile, script);
    EXPECT_EQ(sheet->windowTitle(), sheet->sUserCaption + "  FILE:" + script.toLower());
    EXPECT_EQ(dialogs->folders, QStringList({folder.path()}));

    sheet->meWork->setText("select 2\r\nfrom dual\r\n");
    sheet->Save2->trigger();
    EXPECT_EQ(dialogs->saveAsked, 0);
    EXPECT_EQ(TextFile::load(script).lines, QStringList({"select 2", "from dual"}));

    // Save As asks for a new name; with the output focused, the output is saved.
    const QString output = folder.filePath("out.txt");
    dialogs->saveName = output;
    sheet->meRespSQL->setPlainText("Done\n3 rows processed");
    sheet->meRespSQL->setFocus();
    sheet->SaveAs1->trigger();
    EXPECT_EQ(dialogs->saveAsked, 1);
    EXPECT_EQ(sheet->tools->currentFile, output);
    EXPECT_EQ(TextFile::load(output).lines, QStringList({"Done", "3 rows processed"}));

    main->currUnicode = true;
    sheet->tools->currentFile.clear();
    sheet->Save2->trigger();
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("D\0o\0n\0e\0\r\0\n\0003\0 \0r\0o\0w\0s\0 \0p\0r\0o\0c\0e\0s\0s\0e\0d\0", 44));

    sheet->spClearMemo->click();
    EXPECT_EQ(editor(), "");
    EXPECT_TRUE(sheet->tools->currentFile.isEmpty());
    EXPECT_EQ(sheet->windowTitle(), sheet->sUserCaption + "  FILE:");
    sheet->spClear->click();
    EXPECT_TRUE(sheet->meRespSQL->toPlainText().isEmpty());
}

TEST_F(WorksheetTools, ACancelledFileDialogChangesNothing)
{
    open();
    ScriptedFileDialogs* dialogs = useFileDialogs();
    sheet->meWork->setText("keep");
    const QString caption = sheet->windowTitle();
    sheet->Open2->trigger();
    sheet->Save2->trigger();
    EXPECT_EQ(editor(), "keep");
    EXPECT_EQ(sheet->windowTitle(), caption);
    EXPECT_EQ(dialogs->saveAsked, 1);
    EXPECT_TRUE(sheet->tools->currentFile.isEmpty());
}

TEST_F(WorksheetTools, TheLiveButtonMakesTheQueryUpdatable)
{
    open();
    sheet->meWork->setText("select a, b from emp where emp.a=1");
    sheet->btLive->click();
    EXPECT_EQ(editor(), "select xxx.a, xxx.b,rowid from emp xxx where xxx.a=1");
    sheet->meWork->setText("select deptno, count(*) from emp group by deptno");
    sheet->MakeQueryLive1->trigger();
    EXPECT_EQ(editor(), "select deptno, count(*) from emp group by deptno");
    EXPECT_EQ(prompts->messages, QStringList({"SQL stavek z GROUP BY ukazom ne morem pretvoriti v LIVE"}));
}

TEST_F(WorksheetTools, TheHelpPagesAndTheSlovenianTexts)
{
    main->currLanguage = "SLO";
    open();
    sheet->Help1->trigger();
    EXPECT_EQ(sheet->pcResp->currentWidget(), sheet->TabHelp);
    sheet->TabHelp->spSelExp->click();
    EXPECT_EQ(sheet->TabHelp->pcHelp->currentWidget(), sheet->TabHelp->tabHelpSelect);
    EXPECT_TRUE(sheet->TabHelp->meHelpSelect->toPlainText().contains("CONNECT BY"));
    sheet->TabHelp->shHelpHint->click();
    EXPECT_EQ(sheet->TabHelp->pcHelp->currentWidget(), sheet->TabHelp->TabHelpHints);
    EXPECT_TRUE(sheet->TabHelp->meHelpHints->toPlainText().contains("INDEX_FFS"));

    EXPECT_EQ(sheet->ExecuteFunction1->text(), "Funkcije/Procedure");
    EXPECT_EQ(sheet->MakeQueryLive1->text(), "Naredi \"live\" poizvedbo");
    EXPECT_EQ(sheet->Help1->text(), QString::fromUtf8("Pomoč"));
    EXPECT_EQ(sheet->tabProcFunc->btRefresh->text(), QString::fromUtf8("&Osveži"));
    EXPECT_EQ(sheet->tabTabela->cbLive->text(), "\"Live\" stavek");
    EXPECT_EQ(sheet->spConvertToAscii->toolTip(), "Pretvori v niz");
    EXPECT_EQ(sheet->tools->nizErrStr, "Niz ni tipa DELPHI SQL !");
}

} // namespace
