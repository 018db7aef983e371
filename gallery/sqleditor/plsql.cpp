// The PL/SQL family in the gallery: the editor with its error panel, each page of its tools panel and its
// file history, each view of the invalid-objects window, both trees of the structure browsers and the
// source browser.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/ini/inifile.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/editpltools.h"
#include "sqleditor/core/plsql/errors.h"
#include "sqleditor/core/plsql/filehistory.h"
#include "sqleditor/core/plsql/plsqlstru.h"
#include "sqleditor/core/plsql/references.h"
#include "sqleditor/core/plsql/tablecontent.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "tests/fixtures/windowwaiting.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

using gallery::expect;
using gallery::processEvents;

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// One second later than the sysdate answer of 10:00:00 given below, so the object in the error
// rows reads as changed after the server's date.
const QDateTime kDdl(QDate(2026, 12, 12), QTime(10, 0, 1));

} // namespace

// Sets up the answers for all the windows of this family before the first one opens. Most
// statements get a fixed table whatever their binds; three look at the binds, since the same
// statement is answered differently for different tables or constraints. The counts that the shoot
// functions expect come from the rows here, so adding or removing a row can mean changing a check
// below.
void scriptPlsqlDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    fixture.existingTables.append({"SCOTT.EMP", "SCOTT.DEPT"});
    server.on("select  sysdate cas from dual")
        .returns({{"CAS", FieldType::Date}}, {{QDateTime(QDate(2026, 12, 12), QTime(10, 0))}});
    // Whatever the script creates is accepted without rows and without a failure. The compile
    // errors come from the all_errors answer that follows.
    server.onPattern("^create or replace");
    server.onPattern("from all_errors e,all_objects o")
        .returns({{"OBJECT"}, {"LINE", FieldType::Integer}, {"POSITION", FieldType::Integer}, {"TEXT"},
                  {"LAST_DDL_TIME", FieldType::Date}},
                 {{"RAISE_SALARY", 4, 5, "PLS-00201: identifier 'V_PCT' must be declared", kDdl},
                  {"RAISE_SALARY", 4, 3, "PL/SQL: Statement ignored", kDdl}});
    server.on("SELECT USERNAME FROM ALL_USERS order by USERNAME").returns({{"USERNAME"}}, {{"HR"}, {"SCOTT"}, {"VESK"}});
    server.onPattern("FROM ALL_TABLES WHERE OWNER=:UPOR")
        .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"SCOTT", "DEPT"}, {"SCOTT", "EMP"}});
    // Four rows here are the four grid rows that shootEditor checks after it has chosen SCOTT and
    // EMP.
    server.onPattern("FROM ALL_TAB_COLUMNS")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}, {"DATA_LENGTH", FieldType::Integer}},
                 {{"EMPNO", "NUMBER", 22}, {"ENAME", "VARCHAR2", 10}, {"SAL", "NUMBER", 22}, {"DEPTNO", "NUMBER", 22}});
    // The text is a regular expression, so the dot between schema and table is escaped. The word
    // "loop" in the first template is what the check on the template page looks for.
    server.onPattern("from mivo_util\\.mivo_pl_tpl")
        .returns({{"TPL_SIFRA"}, {"TPL_DESC"}, {"TPL_CONT"}},
                 {{"CUR", "cursor loop", "for r in (select * from :?) loop\n  null;\nend loop;"},
                  {"EXC", "exception block", "exception\n  when others then\n    raise;"}});
    // The pattern stops at the owner bind, so whatever the statement adds after it, the same two
    // invalid objects and one valid one come back. The object types carry trailing blanks, and
    // both times are given as text.
    server.onPattern("from all_objects where owner=:lastnik")
        .returns({{"OBJECT_NAME"}, {"OBJECT_TYPE"}, {"STATUS"}, {"LAST_MODIFICATION"}, {"TIMESTAMP"}, {"FULL_NAME"}, {"POZ"}},
                 {{"PCK_BILLING", "PACKAGE BODY     ", "INVALID", "12.12.2026  09:58", "2026-12-12:09:58:00",
                   "PCK_BILLING", "B"},
                  {"RAISE_SALARY", "PROCEDURE     ", "INVALID", "12.12.2026  10:00", "2026-12-12:10:00:01",
                   "RAISE_SALARY", "C"},
                  {"V_EMP_DEPT", "VIEW     ", "VALID", "11.12.2026  16:20", "2026-12-11:16:20:00", "V_EMP_DEPT", "C"}});
    // Matched by the full text of the statement, so the two must be changed together. The errors
    // belong to the two objects that are marked INVALID above.
    server.on("select * from all_errors where owner=:lastnik order by name,sequence")
        .returns({{"NAME"}, {"TYPE"}, {"SEQUENCE", FieldType::Integer}, {"LINE", FieldType::Integer},
                  {"POSITION", FieldType::Integer}, {"TEXT"}},
                 {{"PCK_BILLING", "PACKAGE BODY", 1, 12, 7, "PLS-00302: component 'TAX' must be declared"},
                  {"RAISE_SALARY", "PROCEDURE", 1, 4, 5, "PLS-00201: identifier 'V_PCT' must be declared"}});
    server.onPattern("from all_triggers where table_owner=:upor")
        .returns({{"OWNER"}, {"TRIGGER_NAME"}}, {{"SCOTT", "TRG_EMP_AUDIT"}});
    server.onPattern("from all_cons_columns where table_name=:tabela")
        .returns({{"CONSTRAINT_NAME"}, {"COLUMN_NAME"}}, {{"FK_DEPTNO", "DEPTNO"}, {"PK_EMP", "EMPNO"}});
    // One constraint of each kind the tree can be seen with: C a check, P the primary key, R a
    // foreign key. The single P row gives the one child under tnPrimary that shootBrowsers
    // expects.
    server.onPattern("from all_constraints where owner=:upor")
        .returns({{"OWNER"}, {"CONSTRAINT_NAME"}, {"CONSTRAINT_TYPE"}, {"SEARCH_CONDITION"}, {"R_CONSTRAINT_NAME"},
                  {"DELETE_RULE"}},
                 {{"SCOTT", "CK_SAL", "C", "SAL > 0", "", ""}, {"SCOTT", "PK_EMP", "P", "", "", ""},
                  {"SCOTT", "FK_DEPTNO", "R", "", "PK_DEPT", "NO ACTION"}});
    server.onPattern("from all_ind_columns").returns({{"INDEX_NAME"}, {"COLUMN_NAME"}}, {{"PK_EMP", "EMPNO"}});
    server.onPattern("from all_indexes").returns({{"OWNER"}, {"INDEX_NAME"}, {"UNIQUENESS"}},
                                                 {{"SCOTT", "PK_EMP", "UNIQUE"}});
    // EMP alone has foreign keys, one to DEPT and one to itself; another table gets the columns
    // without rows. The two rows match the two top items expected in the references tree.
    server.onPattern("constraint_type='R'").answers([](const Call& call) {
        Response response;
        response.columns = {{"OWNER"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}};
        if (call.binds.value("TABELA") == "EMP")
            response.rows = {{"SCOTT", "SCOTT", "PK_DEPT"}, {"SCOTT", "SCOTT", "PK_EMP"}};
        return response;
    });
    // Turns a key's name into its table: PK_DEPT gives DEPT, any other name gives EMP. Together
    // with the answers around it, the first foreign key of EMP leads from PK_DEPT to DEPT and its
    // column DEPTNO, the second from PK_EMP to EMP and EMPNO.
    server.onPattern("select owner,table_name from all_constraints where owner= :oper and constraint_name= :cons")
        .answers([](const Call& call) {
            Response response;
            response.columns = {{"OWNER"}, {"TABLE_NAME"}};
            response.rows = {{"SCOTT", call.binds.value("CONS").toString() == "PK_DEPT" ? "DEPT" : "EMP"}};
            return response;
        });
    server.onPattern("from all_cons_columns where owner= :oper").answers([](const Call& call) {
        Response response;
        response.columns = {{"COLUMN_NAME"}};
        response.rows = {{call.binds.value("CONS").toString() == "PK_DEPT" ? "DEPTNO" : "EMPNO"}};
        return response;
    });
    server.onPattern("constraint_type='P'").returns({{"OWNER"}, {"CONSTRAINT_NAME"}}, {{"SCOTT", "PK_EMP"}});
    server.onPattern("where r_owner= :oper and r_constraint_name= :pk")
        .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"SCOTT", "BONUS"}, {"SCOTT", "EMP_HISTORY"}});
    // The blank before "=:upor" and the bind's name keep this pattern apart from the
    // "owner=:lastnik" one above. It holds a single procedure, the one unit that shootBrowsers
    // counts and clicks.
    server.onPattern("from all_objects where owner =:upor")
        .returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
                 {{"FUNCTION", "F_NET_SALARY", ""}, {"PACKAGE", "PCK_BILLING", ""}, {"PACKAGE BODY", "PCK_BILLING", ""},
                  {"PROCEDURE", "RAISE_SALARY", ""}, {"TRIGGER", "TRG_EMP_AUDIT", ""}});
    // The lines end with their own newline, as Oracle stores them, and the same source is returned
    // for whichever unit is asked.
    server.onPattern("^select text from all_source")
        .returns({{"TEXT"}}, {{"procedure raise_salary (p_empno number) is\n"},
                              {"begin\n"},
                              {"  update emp set sal = sal * 1.05 where empno = p_empno;\n"},
                              {"end;\n"}});
}

namespace {

// v_pct is never declared, which is just what the scripted PLS-00201 error reports. The text also
// serves as the compared file on the tools panel's last page.
const QString kScript = QStringLiteral(
    "create or replace procedure scott.raise_salary (p_empno number) is\n"
    "begin\n"
    "  update emp\n"
    "     set sal = sal * (1 + v_pct / 100)\n"
    "   where empno = p_empno;\n"
    "end;\n"
    "/\n");

// Takes one editor through five pictures in a fixed order: compile errors, file history, then
// three pages of the tools panel. Each step leaves the window as the next one needs it, so a step
// can't be moved without looking at its neighbours.
void shootEditor(gallery::Gallery& gallery, TfmMain& main, const QString& configFolder)
{
    QDir().mkpath(configFolder);
    auto* editor = new TfmEditPL(main);
    // The path is set before the file is opened through historyPath, so the entries land in the
    // fixture's own configuration folder, where the editor reads them for its list.
    editor->setHistoryPath(configFolder + QStringLiteral("/PL_SQL.INI"));
    IniFile history(editor->historyPath());
    // One value holds the file's name, its folder and the time, with double slashes between them.
    // The three keys give the three lines counted in lbHistFile.
    history.writeString("EDITPL", "HFILE1", "raise_salary.sql//home/dba/sql//2026.12.12 09:41:07");
    history.writeString("EDITPL", "HFILE2", "pck_billing.sql//home/dba/sql/billing//2026.12.11 17:02:33");
    history.writeString("EDITPL", "HFILE3", "grants.sql//srv/scripts//2026.12.10 08:15:00");
    editor->show();
    editor->mePLSQL->setText(kScript);
    editor->currCont = editorLines(kScript);
    editor->spCompileClick();
    // The click only starts the compile. The error panel can be judged after compiling() has
    // turned false and the pending events have run.
    expect(gallery::waitFor([editor] { return !editor->compiling(); }), "the compile's end");
    processEvents();
    expect(editor->paPLSQLError->isVisible() && editor->compileErrors().count() == 2, "the error panel");
    gallery.shoot(editor, QStringLiteral("editpl_errors"));

    editor->spLoadClick();
    processEvents();
    expect(editor->lbHistFile->isVisible() && editor->lbHistFile->count() == 3, "the history list");
    gallery.shoot(editor, QStringLiteral("editpl_history"));
    // Hidden again so that the list doesn't lie over the pictures of the tools panel.
    editor->lbHistFile->hide();

    editor->spDataBaseClick();
    TEditPLTools* tools = editor->paPLUtil;
    // Used after each step that reads from the server. The users must be there before SCOTT is
    // chosen and the tables before EMP, since a combo box that can't be edited ignores a text it
    // doesn't have in its list.
    const auto settle = [tools] { gallery::waitFor([tools] { return !tools->busy(); }); };
    settle();
    tools->lcbUsers->setCurrentText(QStringLiteral("SCOTT"));
    tools->lcbUsersChange();
    settle();
    tools->lcbTables->setCurrentText(QStringLiteral("EMP"));
    tools->lcbTablesChange();
    settle();
    processEvents();
    expect(tools->sgColumns->rowCount() == 4, "the table's columns");
    gallery.shoot(editor, QStringLiteral("editpl_tools_structure"));
    tools->spUtilTemplate->click();
    tools->btFindTplClick();
    settle();
    processEvents();
    expect(tools->meTemplate->toPlainText().contains(QStringLiteral("loop")), "the templates");
    gallery.shoot(editor, QStringLiteral("editpl_tools_template"));
    tools->spUtilFile->click();
    tools->meCompare->setText(kScript);
    processEvents();
    expect(tools->pages->currentWidget() == tools->TabUtilFile, "the file page");
    gallery.shoot(editor, QStringLiteral("editpl_tools_file"));
    // Brings currCont in line with the text in the editor, so that the two don't differ when the
    // window closes.
    editor->currCont = editorLines(editor->mePLSQL->text());
    editor->close();
}

// One window goes through its three views. The owner is set before it opens, because the first
// view is filled by the opening itself; after that each button starts a new read, which must end
// before the view is checked and shot.
void shootErrors(gallery::Gallery& gallery, TfmMain& main)
{
    main.currOwner = QStringLiteral("SCOTT");
    TfmErrors* errors = openErrors(main);
    const auto settle = [errors] { gallery::waitFor([errors] { return !errors->busy(); }); };
    settle();
    expect(errors->windowTitle() == errors->nizInvalid, "the invalid view");
    gallery.shoot(errors, QStringLiteral("errors_invalid"));
    errors->tbSPClick();
    settle();
    expect(errors->paDesno->isVisible(), "the state view");
    gallery.shoot(errors, QStringLiteral("errors_state"));
    errors->tbErrorsClick();
    settle();
    expect(errors->pages->currentWidget() == errors->tabErrors, "the error view");
    gallery.shoot(errors, QStringLiteral("errors_errors"));
    errors->close();
}

// The first two windows belong to this function and live until it returns; the source browser
// comes from openPlSqlStru and is only closed here. In each window the owner and table are set
// first, as the reads that follow depend on them.
void shootBrowsers(gallery::Gallery& gallery, TfmMain& main)
{
    auto content = std::make_unique<TfmTableContent>(main);
    content->cUpor = QStringLiteral("SCOTT");
    content->cTabela = QStringLiteral("EMP");
    content->show();
    content->fillTree();
    fixtures::processEventsUntil([&] { return !content->busy(); });
    expect(content->tnPrimary->childCount() == 1, "the table's constraints");
    gallery.shoot(content.get(), QStringLiteral("table_content"));

    auto references = std::make_unique<TfmRef>(main);
    references->currUser = QStringLiteral("SCOTT");
    references->currTable = QStringLiteral("EMP");
    references->show();
    // Called directly, so the window's activation step has run before the button and doesn't hang
    // on whether the desktop really activates the window.
    references->FormActivate();
    references->btPrikaziClick();
    fixtures::processEventsUntil([&] { return !references->busy(); });
    processEvents();
    expect(references->tvRef->topLevelItemCount() == 2, "the references");
    gallery.shoot(references.get(), QStringLiteral("references"));
    // The same window and tree are used again, now for the tables that point at EMP, so the item
    // count changes from 2 to 1.
    references->btDepClick();
    fixtures::processEventsUntil([&] { return !references->busy(); });
    processEvents();
    expect(references->tvRef->topLevelItemCount() == 1, "the dependences");
    gallery.shoot(references.get(), QStringLiteral("dependences"));

    main.currOwner = QStringLiteral("SCOTT");
    TfmplSQLStru* source = openPlSqlStru(main);
    fixtures::processEventsUntil([source] { return !source->busy(); });
    expect(source->tnProc->childCount() == 1, "the units");
    // The click on the unit starts a second read, apart from the one that filled the tree, so
    // there is a second wait before the source is checked.
    source->tvSQLClick(source->tnProc->child(0));
    fixtures::processEventsUntil([source] { return !source->busy(); });
    processEvents();
    expect(source->meSource->text().contains(QStringLiteral("raise_salary")), "the source");
    gallery.shoot(source, QStringLiteral("plsql_source"));
    source->close();
}

} // namespace

// Each promised name has its shoot call in one of the three functions below, and a new picture
// needs both. The answers are scripted before any window opens, since opening one can already read
// from the server.
void shootPlsqlWindows(EditorGallery& editor)
{
    editor.gallery.promise({"editpl_errors", "editpl_history", "editpl_tools_structure", "editpl_tools_template",
                            "editpl_tools_file", "errors_invalid", "errors_state", "errors_errors", "table_content",
                            "references", "dependences", "plsql_source"});
    scriptPlsqlDatabase(editor.fixture);
    shootEditor(editor.gallery, editor.main, editor.fixture.folder.filePath(QStringLiteral("config")));
    shootErrors(editor.gallery, editor.main);
    shootBrowsers(editor.gallery, editor.main);
}
