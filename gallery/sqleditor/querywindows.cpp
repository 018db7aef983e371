// The query windows in the gallery: the multi-statement window with a query's rows and with an error block,
// the master-detail window with three linked grids and its definition page.

#include "gallery/sqleditor/editorgallery.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/querywindows/masterdetail.h"
#include "sqleditor/core/querywindows/querywindows.h"
#include "sqleditor/core/querywindows/sqlpart.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>

using gallery::expect;

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

} // namespace

// Answers for both windows. The first two statements belong to the multi-statement window, the
// rest to the master-detail window, where several answers depend on the table or key value in the
// binds.
void scriptQueryDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    // Anchored at both ends, so it matches only if the window sends the statement alone, without
    // the slash line or the statements after it.
    server.onPattern("^select deptno, dname, loc from dept$")
        .returns({{"DEPTNO", FieldType::Integer}, {"DNAME"}, {"LOC"}},
                 {{10, "ACCOUNTING", "NEW YORK"}, {20, "RESEARCH", "DALLAS"}, {30, "SALES", "CHICAGO"},
                  {40, "OPERATIONS", "BOSTON"}});
    // Fails with ORA-00942. The last number, 14, equals the length of "select * from ", so it
    // falls on the table's name, counted from zero.
    server.onPattern("^select \\* from bonus_2026").fails(942, "table or view does not exist", 14);
    server.onPattern("SELECT USERNAME FROM ALL_USERS").returns({{"USERNAME"}}, {{"HR"}, {"SCOTT"}, {"VESK"}});
    server.onPattern("FROM ALL_TAB_COLUMNS WHERE OWNER=:upor").answers([](const Call& call) {
        Response response;
        response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}};
        const QString table = call.binds.value("TABELA").toString();
        if (table == "DEPT")
            response.rows = {{"DEPTNO", "NUMBER"}, {"DNAME", "VARCHAR2"}, {"LOC", "VARCHAR2"}};
        else if (table == "EMP")
            response.rows = {{"EMPNO", "NUMBER"}, {"ENAME", "VARCHAR2"}, {"JOB", "VARCHAR2"}, {"DEPTNO", "NUMBER"}};
        else
            response.rows = {{"EMPNO", "NUMBER"}, {"PERIOD", "VARCHAR2"}, {"AMOUNT", "NUMBER"}};
        return response;
    });
    // DEPT and EMP get one key column each. BONUS falls through both tests and gets the columns
    // without rows, which stands for a table with no key.
    server.onPattern("from all_cons_columns pk").answers([](const Call& call) {
        Response response;
        response.columns = {{"COLUMN_NAME"}, {"DATA_TYPE"}};
        const QString table = call.binds.value("TABELA").toString();
        if (table == "DEPT")
            response.rows = {{"DEPTNO", "NUMBER"}};
        else if (table == "EMP")
            response.rows = {{"EMPNO", "NUMBER"}};
        return response;
    });
    server.onPattern("select table_name from all_tab_columns").returns({{"TABLE_NAME"}}, {{"EMP"}, {"BONUS"}});
    server.onPattern("FROM \"SCOTT\"\\.\"DEPT\"")
        .returns({{"DEPTNO", FieldType::Integer}, {"DNAME"}, {"LOC"}},
                 {{10, "ACCOUNTING", "NEW YORK"}, {20, "RESEARCH", "DALLAS"}, {30, "SALES", "CHICAGO"}});
    // Only department 10 has employees, and 10 is the first row of DEPT, so the detail grid is
    // filled as soon as the master stands on its first row. The bind is compared as a number, so
    // it may arrive as text.
    server.onPattern("FROM \"SCOTT\"\\.\"EMP\"").answers([](const Call& call) {
        Response response;
        response.columns = {{"EMPNO", FieldType::Integer}, {"ENAME"}, {"JOB"}, {"DEPTNO", FieldType::Integer}};
        if (call.binds.value("DEPTNO").toLongLong() == 10)
            response.rows = {{7782, "CLARK", "MANAGER", 10}, {7839, "KING", "PRESIDENT", 10}, {7934, "MILLER", "CLERK", 10}};
        return response;
    });
    // Continues the chain: DEPTNO 10 gives CLARK as the first employee, and his EMPNO 7782 gives
    // two bonus rows. A change to the first row of either table above would leave this grid empty.
    server.onPattern("FROM \"SCOTT\"\\.\"BONUS\"").answers([](const Call& call) {
        Response response;
        response.columns = {{"EMPNO", FieldType::Integer}, {"PERIOD"}, {"AMOUNT", FieldType::Float}};
        if (call.binds.value("EMPNO").toLongLong() == 7782)
            response.rows = {{7782, "2026-Q1", 450.0}, {7782, "2026-Q2", 380.5}};
        return response;
    });
}

namespace {

// textCursor returns a copy, so moving it has no effect on the editor until it is set back.
void putCaret(TfmSQLPart& window, int position)
{
    QTextCursor cursor = window.mePart->textCursor();
    cursor.setPosition(position);
    window.mePart->setTextCursor(cursor);
}

// Runs the first two of three statements in one window. The caret at position 3 lies inside the
// first select, which picks it for the run; spNext then moves on to the select that fails. The
// final block is there to be seen and isn't run.
void shootSqlPart(EditorGallery& editor)
{
    TfmSQLPart* window = openSQLPart(editor.main);
    window->resize(820, 640);
    window->mePart->setPlainText("select deptno, dname, loc from dept\n/\nselect * from bonus_2026\n/\n"
                                 "begin\n  dbms_output.put_line('done');\nend;");
    window->spEdit->setChecked(false);
    putCaret(*window, 3);
    window->spExe->click();
    expect(gallery::waitFor([window] { return !window->running(); }), "the query's answer");
    expect(window->pcPart->currentWidget() == window->tabResult && window->dgResult->model()->rowCount() == 4,
           "the rows of the query");
    editor.gallery.shoot(window, "sqlpart_rows");
    window->spNext->click();
    window->spExe->click();
    expect(gallery::waitFor([window] { return !window->running(); }), "the statement's answer");
    expect(window->MeResult->toPlainText().startsWith("ERROR:"), "the error block");
    editor.gallery.shoot(window, "sqlpart_error");
    window->close();
}

// The window opens its queries from a definition file, so that file is written first and the main
// window's last folder and name are pointed at it before openMasterDetail.
void shootMasterDetail(EditorGallery& editor, const QString& folder)
{
    const QString path = QDir(folder).filePath("dept.mdq");
    // Each definition gives the owner, the master table, its own table and the statement. The
    // first has no master; the others bind a column of theirs to the master's column of the same
    // name, so DEPT drives EMP and EMP drives BONUS.
    const MdqDefinitions definitions{
        MdqQuery{"SCOTT", "", "DEPT", "SELECT\n*\nFROM \"SCOTT\".\"DEPT\""},
        MdqQuery{"SCOTT", "DEPT", "EMP", "SELECT\n*\nFROM \"SCOTT\".\"EMP\"\nWHERE \"DEPTNO\"=:DEPTNO"},
        MdqQuery{"SCOTT", "EMP", "BONUS", "SELECT\n*\nFROM \"SCOTT\".\"BONUS\"\nWHERE \"EMPNO\"=:EMPNO"}};
    TextFile::save(path, writeMdq(definitions, path));
    editor.main.CurrentMDQInitDir = folder;
    editor.main.CurrentMDQLast = "dept.mdq";
    TfmMasterDetail* window = openMasterDetail(editor.main);
    window->resize(860, 700);
    expect(gallery::waitFor([window] { return !window->busy(); }), "the window's reads");
    // All three must be open, which shows that both links were followed down to the last grid.
    expect(window->quD[0]->active() && window->quD[1]->active() && window->quD[2]->active(),
           "three linked queries");
    editor.gallery.shoot(window, "masterdetail_grids");
    window->tbD2->click();
    expect(gallery::waitFor([window] { return !window->busy(); }), "the definition's columns");
    expect(window->pcPages->currentWidget() == window->tabDefinition, "the definition page");
    editor.gallery.shoot(window, "masterdetail_definition");
    window->close();
    // Emptied again so that a master-detail window opened later doesn't pick up this definition
    // file.
    editor.main.CurrentMDQInitDir.clear();
    editor.main.CurrentMDQLast.clear();
}

} // namespace

void shootQueryWindows(EditorGallery& editor)
{
    editor.gallery.promise({"sqlpart_rows", "sqlpart_error", "masterdetail_grids", "masterdetail_definition"});
    scriptQueryDatabase(editor.fixture);
    shootSqlPart(editor);
    shootMasterDetail(editor, editor.fixture.folder.path());
}
