// The worksheet's windows in the gallery: rows, output, an error, the procedure and select pages, and the
// BLOB viewer.

#include "gallery/sqleditor/editorgallery.h"

#include "common/themeddbgrid.h"
#include "sqleditor/core/worksheet/getpict.h"
#include "sqleditor/core/worksheet/worksheet.h"
#include "sqleditor/core/worksheet/wsprocpage.h"
#include "sqleditor/core/worksheet/wstablepage.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <stdexcept>

using gallery::Gallery;
using gallery::expect;
using gallery::processEvents;
using gallery::waitFor;

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// A small picture for the BLOB column of the fixture: a badge with the tool's initial.
QByteArray badgePicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(29, 58, 95));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(72);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("M"));
    // The painter has to be finished before the image is saved, as it may still hold the device.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore holds the whole PNG once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What a worksheet of the fixture database PROD asks at creation and around each run, and the tables and
// stored code its pages browse.
} // namespace

// Registers the answers on the fixture's server; nothing is run here. The texts and row counts are
// tied to the checks in shootWorksheet, so a change to the statements or rows on one side needs
// the same change on the other.
void scriptWorksheetDatabase(EditorFixture& fixture)
{
    auto& server = *fixture.server;
    server.onPattern("from mivo_util\\.mivo_hist where hist_user=:lastnik")
        .returns({{"HIST_ZPST", FieldType::Integer}, {"HIST_UKAZ"}, {"HIST_USER"}},
                 {{1, "select * from dept", "SCOTT"}, {2, "select ename, sal from emp where deptno = 20", "SCOTT"}});
    server.onPattern("^update mivo_util\\.mivo_hist set hist_ukaz=:zadnji").rowsProcessed(1);
    // This session number is what a statement with :sid, such as the one on v$sess_io below, can
    // be bound to.
    server.onPattern("select sid from gv\\$session").returns({{"SID", FieldType::Integer}}, {{142}});
    // The counters grow with every call, so two readings around a run always differ. The first
    // call gives 4, 37, 2, 6, 1 and the second 8, 74, 4, 12, 2, a difference of 4, 37, 2, 6, 1.
    // The count sits behind a shared pointer, so copies of the handler go on counting together and
    // the lambda need not be mutable.
    server.on("select * from v$sess_io where sid=:sid").answers([reads = std::make_shared<qint64>(0)](const Call&) {
        const qint64 n = ++*reads;
        Response response;
        response.columns = {{"BLOCK_GETS", FieldType::Integer}, {"CONSISTENT_GETS", FieldType::Integer},
                            {"PHYSICAL_READS", FieldType::Integer}, {"BLOCK_CHANGES", FieldType::Integer},
                            {"CONSISTENT_CHANGES", FieldType::Integer}};
        response.rows = {{4 * n, 37 * n, 2 * n, 6 * n, n}};
        return response;
    });
    server.on("select  sysdate cas from dual")
        .returns({{"CAS", FieldType::Date}}, {{QDateTime(QDate(2026, 12, 12), QTime(10, 0))}});
    // Columns without rows: the query for compile errors finds none.
    server.onPattern("from sys\\.obj\\$ o, sys\\.error\\$ e")
        .returns({{"OBJECT"}, {"LINE", FieldType::Integer}, {"POSITION", FieldType::Integer}, {"TEXT"}});

    // Builds one row in the column order of the select below. Qt turns the invalid QTime() into
    // midnight, so the hire dates carry no time of day.
    auto employee = [](int number, const char* name, const char* job, double salary, QDate hired) {
        return oracle::scripted::Row{number, name, job, salary, QDateTime(hired, QTime())};
    };
    // The eight rows are counted by the first check in shootWorksheet.
    server.onPattern("^select empno, ename, job, sal, hiredate from emp")
        .returns({{"EMPNO", FieldType::Integer}, {"ENAME"}, {"JOB"}, {"SAL", FieldType::Float},
                  {"HIREDATE", FieldType::Date}},
                 {employee(7369, "SMITH", "CLERK", 800, QDate(1980, 12, 17)),
                  employee(7499, "ALLEN", "SALESMAN", 1600, QDate(1981, 2, 20)),
                  employee(7521, "WARD", "SALESMAN", 1250, QDate(1981, 2, 22)),
                  employee(7566, "JONES", "MANAGER", 2975, QDate(1981, 4, 2)),
                  employee(7698, "BLAKE", "MANAGER", 2850, QDate(1981, 5, 1)),
                  employee(7782, "CLARK", "MANAGER", 2450, QDate(1981, 6, 9)),
                  employee(7839, "KING", "PRESIDENT", 5000, QDate(1981, 11, 17)),
                  employee(7902, "FORD", "ANALYST", 3000, QDate(1981, 12, 3))});
    // This count becomes the "3 rows processed" that the output page is checked for.
    server.onPattern("^update emp set sal = sal \\* 1\\.1").rowsProcessed(3);
    server.onPattern("from all_objects where owner like :upor")
        .returns({{"OWNER"}, {"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
                 {{"SCOTT", "FUNCTION", "AGE", "2026-01-01"}, {"SCOTT", "PROCEDURE", "RAISE_SALARY", "2026-01-01"}});
    server.onPattern("from all_arguments where package_name is not null")
        .returns({{"OWNER"}, {"PACKAGE_NAME"}, {"OBJECT_NAME"}},
                 {{"SCOTT", "PAYROLL", "CLOSE_MONTH"}, {"SCOTT", "PAYROLL", "OPEN_MONTH"}});
    // The first row has no argument name and is OUT, which is how Oracle's dictionary describes
    // the return value of a function. P_BORN is the one real parameter.
    server.onPattern("select argument_name,data_type,default_value,in_out from all_arguments")
        .returns({{"ARGUMENT_NAME"}, {"DATA_TYPE"}, {"DEFAULT_VALUE"}, {"IN_OUT"}},
                 {{QVariant(), "NUMBER", QVariant(), "OUT"}, {"P_BORN", "DATE", QVariant(), "IN"}});
    server.onPattern("from all_tables where owner like :upor")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"TABLESPACE_NAME"}}, {{"SCOTT", "DEPT", "USERS"}, {"SCOTT", "EMP", "USERS"}});
    server.onPattern("from all_tab_columns where owner=:upor")
        .returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}, {"DATA_TYPE"}, {"DATA_LENGTH", FieldType::Integer},
                  {"DATA_PRECISION", FieldType::Integer}, {"DATA_SCALE", FieldType::Integer}, {"NULLABLE"},
                  {"DATA_DEFAULT"}, {"COLUMN_ID", FieldType::Integer}},
                 {{"SCOTT", "EMP", "EMPNO", "NUMBER", 22, 4, 0, "N", QVariant(), 1},
                  {"SCOTT", "EMP", "ENAME", "VARCHAR2", 10, QVariant(), QVariant(), "Y", QVariant(), 2},
                  {"SCOTT", "EMP", "SAL", "NUMBER", 22, 7, 2, "Y", QVariant(), 3},
                  {"SCOTT", "EMP", "HIREDATE", "DATE", 7, QVariant(), QVariant(), "Y", "sysdate", 4}});
    // The ROWID is selected along with the picture, and PICT is the field that showGetPict is
    // given later.
    server.onPattern("^select p\\.rowid, p\\.id, p\\.pict from pictures p")
        .returns({{"ROWID", FieldType::RowId}, {"ID", FieldType::Integer}, {"PICT", FieldType::Blob}},
                 {{"AAAR1", 1, badgePicture()}});
    // The 14 is the offset of the bad column counted from zero: "select ename, " is 14 characters
    // long, so salary begins there.
    server.onPattern("^select ename, salary").fails(904, "\"SALARY\": invalid identifier", 14);
}

namespace {

// Runs one text as a user would, by the editor and the execute button, and returns when the
// worksheet is idle again. A run that does not end in time throws, because the checks and pictures
// after it would show the state of an earlier statement.
void run(TfmWorkSheet& sheet, const QString& text)
{
    sheet.meWork->setText(text);
    sheet.spExe->click();
    if (!waitFor([&sheet] { return !sheet.running(); }))
        throw std::runtime_error(QStringLiteral("the worksheet did not finish: %1").arg(text).toStdString());
    // Lets the pages take in the result before the caller reads or photographs them.
    processEvents(100);
}

// Takes the six pictures from a single worksheet, in an order that matters: later steps work on
// the window as the earlier ones left it. Each picture is preceded by a check, so a wrong page is
// reported and not just photographed.
void shootWorksheet(Gallery& gallery, TfmMain& main)
{
    TfmWorkSheet* sheet = openWorkSheet(main);
    sheet->resize(1000, 640);
    // The worksheet sends statements of its own while it opens; the first run has to wait until
    // they are answered.
    expect(waitFor([sheet] { return !sheet->opening(); }), "the opening statements");
    processEvents();
    run(*sheet, QStringLiteral("select empno, ename, job, sal, hiredate from emp\n order by empno"));
    expect(sheet->pcResp->currentWidget() == sheet->TabRespGrid && sheet->dbgSelect->model()->rowCount() == 8,
           "the rows");
    gallery.shoot(sheet, QStringLiteral("worksheet_rows"));
    run(*sheet, QStringLiteral("update emp set sal = sal * 1.1\n where deptno = 10"));
    // The text is compared in full: the done message of the main window, a line break and the
    // scripted row count.
    expect(sheet->pcResp->currentWidget() == sheet->TabRespSQL &&
               sheet->meRespSQL->toPlainText() == main.nizDone + QStringLiteral("\n3 rows processed"),
           "the output");
    gallery.shoot(sheet, QStringLiteral("worksheet_output"));
    run(*sheet, QStringLiteral("-- salaries of the staff\nselect ename, salary\n  from emp"));
    expect(sheet->pcResp->currentWidget() == sheet->TabRespError && sheet->meRespError->toPlainText().contains("***"),
           "the error");
    gallery.shoot(sheet, QStringLiteral("worksheet_error"));

    // The owner is set before the page is opened, and the scripted functions and procedures belong
    // to SCOTT.
    main.currOwner = QStringLiteral("SCOTT");
    sheet->ExecuteFunction1->trigger();
    TWsProcPage* procedures = sheet->tabProcFunc;
    procedures->tvSQL->expandAll();
    // AGE is the one function in the scripted object list, so it is the first child.
    QTreeWidgetItem* function = procedures->tnFunc->child(0);
    procedures->tvSQL->setCurrentItem(function);
    // Selecting an item in code sends no click signal in Qt, so the handler is called directly.
    procedures->tvSQLClick(function);
    // A value for the date parameter has to be in the grid before the call block is built from it.
    procedures->sgParams->item(1, 3)->setText(QStringLiteral("17.12.1980"));
    procedures->btInsertClick();
    expect(sheet->meWork->text().contains(QStringLiteral("dbms_output.put_line")), "the call block");
    gallery.shoot(sheet, QStringLiteral("worksheet_procedures"));

    sheet->PrepareSelectStatement1->trigger();
    TWsTablePage* tables = sheet->tabTabela;
    tables->edUserTabela->setText(QStringLiteral("SCOTT"));
    // The handlers for entering and changing the box are called by hand, one before EMP is set and
    // one after it, in the order a user would cause them.
    tables->cbTabelaEnter();
    tables->cbTabela->setCurrentText(QStringLiteral("EMP"));
    tables->cbTabelaChange();
    // Clicks two rows of the column grid so that the statement is built with columns chosen.
    tables->sgColumnsClick(1, 0);
    tables->sgColumnsClick(2, 0);
    tables->btStavek->click();
    expect(sheet->meWork->text().contains(QStringLiteral("from SCOTT.EMP")), "the select statement");
    gallery.shoot(sheet, QStringLiteral("worksheet_select"));

    sheet->btRollback->click();
    run(*sheet, QStringLiteral("select p.rowid, p.id, p.pict from pictures p"));
    bool viewerShot = false;
    // The viewer is modal, so showGetPict does not return until it is closed. The timer is
    // therefore set before the call and fires inside the dialog's own event loop, where the viewer
    // can be found, photographed and closed. Capturing local variables by reference works because
    // this function is still waiting in showGetPict at that time.
    QTimer::singleShot(0, [&gallery, &viewerShot] {
        auto* viewer = qobject_cast<TfmGetPict*>(QApplication::activeModalWidget());
        if (!viewer)
            return;
        viewer->resize(360, 300);
        gallery.shoot(viewer, QStringLiteral("blob_viewer"));
        viewerShot = true;
        // Ends the modal loop, which lets showGetPict return.
        viewer->btExit->click();
    });
    showGetPict(main, sheet->dsDynWork, QStringLiteral("PICT"), sheet);
    // The flag shows that the timer really met the viewer, which the return of showGetPict alone
    // would not tell.
    expect(viewerShot, "the BLOB viewer");
    sheet->btRollback->click();
    sheet->close();
    processEvents();
}

} // namespace

// The promised names are the six that shootWorksheet passes to shoot, and both lists must change
// together. The database is scripted before the worksheet opens, since opening already sends
// statements.
void shootWorksheetWindows(EditorGallery& editor)
{
    editor.gallery.promise({"worksheet_rows", "worksheet_output", "worksheet_error", "worksheet_procedures",
                            "worksheet_select", "blob_viewer"});
    scriptWorksheetDatabase(editor.fixture);
    shootWorksheet(editor.gallery, editor.main);
}
