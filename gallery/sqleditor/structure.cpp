// The table structure browser on each of its pages, in the gallery: two owners with a table of the same
// name, a two-column primary key, a key from another schema, a cycle of references, a CLOB column, a
// trigger and a view.

#include "gallery/sqleditor/editorgallery.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/utilities/compare/cmpstru.h"
#include "sqleditor/utilities/structure/tabstru.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>

using gallery::expect;

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

void scriptStructureDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    server.on("SELECT USERNAME FROM ALL_USERS order by USERNAME")
        .returns({{"USERNAME"}}, {{"HR"}, {"SCOTT"}, {"VESK"}, {"VESK1"}});
    server.onPattern("^select \\* from all_views where owner like :upor").returns(
        {{"OWNER"}, {"VIEW_NAME"}, {"TEXT_LENGTH", FieldType::Integer}, {"TEXT"}},
        {{"VESK", "V_ORDER_LINES", 64, "select o.order_id, l.line_no, l.qty from orders o, order_lines l"},
         {"VESK", "V_OPEN_ORDERS", 41, "select * from orders where status = 'O'"}});
    server.on("select db_link,userName from ALL_db_links").returns({{"DB_LINK"}, {"USERNAME"}},
                                                                   {{"ARHIV.WORLD", "ARHIV"}});
    server.onPattern("FROM ALL_TABLES WHERE OWNER like :upor")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}},
                 {{"VESK", "ORDERS", "USERS"}, {"VESK", "ORDER_LINES", "USERS"}, {"VESK1", "ORDERS", "ARCHIVE"}});
    server.onPattern("FROM ALL_TAB_COLUMNS tabCol")
        .returns({{"COLUMN_NAME"}, {"DATA_TYPE"}, {"DATA_LENGTH"}, {"DATA_PRECISION"}, {"DATA_SCALE"}, {"NULLABLE"},
                  {"COLUMN_ID"}, {"DATA_DEFAULT"}, {"COMMENTS"}},
                 {{"ORDER_ID", "NUMBER", "22", "10", "0", "N", "1", "", "Order number"},
                  {"LINE_NO", "NUMBER", "22", "4", "0", "N", "2", "", "Line within the order"},
                  {"CUSTOMER_ID", "NUMBER", "22", "10", "0", "N", "3", "", "Buyer (HR.CUSTOMERS)"},
                  {"STATUS", "VARCHAR2", "1", "", "", "Y", "4", "'O'", "O open, S sent, C closed"},
                  {"NOTE", "CLOB", "4000", "", "", "Y", "5", "", "Free text"}});
    server.onPattern("^SELECT XX\\.\\*,ROWID FROM VESK\\.ORDERS XX")
        .returns({{"ORDER_ID", FieldType::Integer}, {"LINE_NO", FieldType::Integer}, {"CUSTOMER_ID", FieldType::Integer},
                  {"STATUS"}, {"NOTE", FieldType::Clob}, {"ROWID"}},
                 {{10021, 1, 5507, "O", QVariant(), "AAAR1"},
                  {10021, 2, 5507, "O", "deliver with the first line", "AAAR2"},
                  {10022, 1, 6120, "S", QVariant(), "AAAR3"},
                  {10023, 1, 5507, "C", "paid in advance", "AAAR4"}});
    server.onPattern("from all_indexes where table_owner=:upor")
        .returns({{"OWNER"}, {"INDEX_NAME"}}, {{"VESK", "PK_ORDERS"}, {"VESK", "IX_ORDERS_CUSTOMER"}});
    server.onPattern("from all_ind_columns").answers([](const Call& call) {
        Response response;
        response.columns = {{"COLUMN_NAME"}};
        if (call.binds.value("INDEX_NAME") == "PK_ORDERS")
            response.rows = {{"ORDER_ID"}, {"LINE_NO"}};
        else
            response.rows = {{"CUSTOMER_ID"}};
        return response;
    });
    server.onPattern("from ALL_CONSTRAINTS con")
        .returns({{"CONSTRAINT_NAME"}, {"VALIDATED"}, {"CONSTRAINT_TYPE"}, {"R_CONSTRAINT_NAME"}, {"SEARCH_CONDITION"},
                  {"STATUS"}, {"COLUMN_NAME"}},
                 {{"PK_ORDERS", "VALIDATED", "P", "", "", "ENABLED", "ORDER_ID"},
                  {"PK_ORDERS", "VALIDATED", "P", "", "", "ENABLED", "LINE_NO"},
                  {"FK_ORDERS_CUSTOMER", "VALIDATED", "R", "PK_CUSTOMERS", "", "ENABLED", "CUSTOMER_ID"},
                  {"CK_ORDERS_STATUS", "VALIDATED", "C", "", "status in ('O','S','C')", "DISABLED", "STATUS"}});
    server.onPattern("from all_triggers where owner=:upor")
        .returns({{"TRIGGER_NAME"}, {"STATUS"}, {"TRIGGER_TYPE"}, {"TRIGGERING_EVENT"}, {"TRIGGER_BODY", FieldType::Long}},
                 {{"TRG_ORDERS_AUDIT", "ENABLED", "AFTER EACH ROW", "INSERT OR UPDATE",
                   "begin\n  vesk.pckAudit.log('ORDERS', :new.order_id);\nend;"}});
    server.onPattern("^select fk.constraint_name, fk.r_owner").answers([](const Call& call) {
        Response response;
        response.columns = {{"CONSTRAINT_NAME"}, {"R_OWNER"}, {"R_CONSTRAINT_NAME"}, {"TARGET_OWNER"},
                            {"TARGET_TABLE"}, {"COLUMN_NAME"}};
        const QString table = call.binds.value("UPOR").toString() + "." + call.binds.value("TABELA").toString();
        if (table == "VESK.ORDERS")
            response.rows = {{"FK_ORDERS_CUSTOMER", "HR", "PK_CUSTOMERS", "HR", "CUSTOMERS", "CUSTOMER_ID"},
                             {"FK_ORDERS_REGION", "VESK", "PK_REGIONS", "VESK", "REGIONS", "REGION_ID"}};
        else if (table == "HR.CUSTOMERS")
            response.rows = {{"FK_CUSTOMER_REGION", "VESK", "PK_REGIONS", "VESK", "REGIONS", "REGION_ID"},
                             {"FK_CUSTOMER_LAST_ORDER", "VESK", "PK_ORDERS", "VESK", "ORDERS", "ORDER_ID"},
                             {"FK_CUSTOMER_LAST_ORDER", "VESK", "PK_ORDERS", "VESK", "ORDERS", "LINE_NO"}};
        return response;
    });
    server.onPattern("^select pk.owner, pk.constraint_name")
        .returns({{"OWNER"}, {"CONSTRAINT_NAME"}, {"COLUMN_NAME"}},
                 {{"VESK", "PK_ORDERS", "ORDER_ID"}, {"VESK", "PK_ORDERS", "LINE_NO"}});
    server.onPattern("where r_owner= :upor and r_constraint_name= :pk")
        .returns({{"OWNER"}, {"TABLE_NAME"}}, {{"VESK", "ORDER_LINES"}, {"VESK", "SHIPMENTS"}, {"HR", "INVOICES"}});
    server.onPattern("from all_constraints fk,all_constraints pk,all_cons_columns col")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"CONSTRAINT_NAME"}, {"DELETE_RULE"}, {"COLUMN_NAME"}, {"POSITION"}},
                 {{"VESK", "ORDER_LINES", "FK_LINES_ORDER", "CASCADE", "ORDER_ID", "1"},
                  {"VESK", "ORDER_LINES", "FK_LINES_ORDER", "CASCADE", "LINE_NO", "2"},
                  {"VESK", "SHIPMENTS", "FK_SHIPMENTS_ORDER", "NO ACTION", "ORDER_ID", "1"},
                  {"VESK", "SHIPMENTS", "FK_SHIPMENTS_ORDER", "NO ACTION", "LINE_NO", "2"},
                  {"HR", "INVOICES", "FK_INVOICES_ORDER", "SET NULL", "ORDER_ID", "1"},
                  {"HR", "INVOICES", "FK_INVOICES_ORDER", "SET NULL", "LINE_NO", "2"}});
}

void scriptCompareDatabase(EditorFixture& fixture)
{
    // The tool package hands out the owner's structure in one batch.
    fixture.server->onPattern("PCKSTRUKTURE.GETALLSTRUCTURE").answers([](const Call&) { return Response{}; });
    fixture.server->onPattern("PCKSTRUKTURE.GETFROMTABLE").answers([](const Call&) {
        const QStringList lines{"###TABLE#ORDERS#", "ORDER_ID NUMBER(10)", "AMOUNT NUMBER(12,2)", "###END##"};
        QString lengths;
        for (const QString& line : lines)
            lengths += QString::number(line.size()) + ",";
        Response response;
        response.outValues.insert("LINES", lines.join(QString()));
        response.outValues.insert("LENS", lengths);
        response.outValues.insert("DONE", 1);
        return response;
    });
}

void shootStructureWindows(EditorGallery& editor)
{
    editor.gallery.promise({"structure_tables", "structure_data", "structure_columns", "structure_indexes",
                            "structure_constraints", "structure_triggers", "structure_references",
                            "structure_dependencies", "structure_endis", "structure_views"});
    scriptStructureDatabase(editor.fixture);
    editor.main.currOwner = "VESK";
    editor.main.currCommentsFile = editor.fixture.folder.path() + "/";
    auto* window = new TfmTableStru(editor.main);
    window->resize(980, 560);
    window->show();
    const auto settle = [window] { gallery::waitFor([window] { return !window->wait->running(); }); };
    settle();
    window->btStru->click();
    settle();
    expect(window->quTables->recordCount() == 3 && window->sgColumns->rowCount() == 5,
           "three tables of two owners, the first one's columns");
    editor.gallery.shoot(window, "structure_tables");

    window->dbgTablesCellClick();
    settle();
    expect(window->quData->recordCount() == 4, "the four rows of VESK.ORDERS");
    editor.gallery.shoot(window, "structure_data");

    window->pcTable->setCurrentWidget(window->TabColumns);
    settle();
    editor.gallery.shoot(window, "structure_columns");

    window->pcTable->setCurrentWidget(window->tabIndexs);
    settle();
    expect(window->sgIndex->rowCount() == 2 && window->sgIndex->item(0, 1)->text() == "ORDER_ID, LINE_NO",
           "two indexes, the key over two columns");
    editor.gallery.shoot(window, "structure_indexes");

    window->pcTable->setCurrentWidget(window->tabConstr);
    settle();
    expect(window->sgConstraint->rowCount() == 3 && window->sgConstraint->item(0, 1)->text() == "ORDER_ID,LINE_NO",
           "the primary key folded into one row");
    editor.gallery.shoot(window, "structure_constraints");

    window->pcTable->setCurrentWidget(window->tabTrigg);
    settle();
    editor.gallery.shoot(window, "structure_triggers");

    window->pcTable->setCurrentWidget(window->tabRef);
    settle();
    expect(window->tvRef->topLevelItemCount() == 2 && window->tvRef->topLevelItem(0)->childCount() == 2,
           "the customer's references below the order's, the order itself marked as seen");
    editor.gallery.shoot(window, "structure_references");

    window->pcTable->setCurrentWidget(window->tabDep);
    settle();
    expect(window->tvDep->topLevelItemCount() == 1 && window->tvDep->topLevelItem(0)->childCount() == 3,
           "the primary key with the three tables that refer to it");
    editor.gallery.shoot(window, "structure_dependencies");

    window->pcTable->setCurrentWidget(window->tabEnDis);
    window->cbDrop->click();
    window->btPrepare->click();
    settle();
    expect(window->meNazaj->toPlainText().contains("on delete cascade") && window->btDisable->isEnabled(),
           "the drop and re-create scripts, the re-create with its delete rule");
    editor.gallery.shoot(window, "structure_endis");

    window->pcTable->setCurrentWidget(window->tabView);
    settle();
    expect(window->quViews->recordCount() == 2, "two views of the owner");
    editor.gallery.shoot(window, "structure_views");
    window->close();
}

void shootCompareWindows(EditorGallery& editor)
{
    editor.gallery.promise({"compare_differences"});
    auto* window = new TfmCmpStru(editor.main);
    window->resize(900, 560);
    window->show();
    window->sourceLines = {"###TABLE#ORDERS#", "ORDER_ID NUMBER(10)", "AMOUNT NUMBER(12,2)", "NOTE CLOB", "#CON",
                           "PK_ORDERS UNIQUE", "FK_ORDERS_CUSTOMER R HR.PK_CUSTOMERS", "#IND",
                           "IX_ORDERS_CUSTOMER CUSTOMER_ID", "###PROCEDURE#P_CLOSE_ORDERS#", "begin", "  null;", "end;",
                           "###SEQUENCE#SEQ_ORDERS#", "1 1000000", "###END##"};
    window->destLines = {"###TABLE#ORDERS#", "ORDER_ID NUMBER(10)", "AMOUNT NUMBER(10,2)", "#CON", "PK_ORDERS",
                         "FK_ORDERS_CUSTOMER R HR.PK_CUSTOMERS", "#IND", "###PROCEDURE#P_CLOSE_ORDERS#", "begin",
                         "  update orders set status = 'C';", "end;", "###END##"};
    window->edfSource->setText("/srv/mivo/reference/VESK.sfg");
    window->edfDest->setText("/srv/mivo/current/VESK.sfg");
    window->spCompareClick();
    window->btCompareClick();
    expect(window->sgError->rowCount() == 3 && window->btSaveDiff->isEnabled(),
           "the table's changed and missing lines, the procedure and the missing sequence");
    editor.gallery.shoot(window, "compare_differences");
    window->close();
}

