// The project family in the gallery: a project's files with the text of the current one, and the script
// built from them.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/projects/createscript.h"
#include "sqleditor/core/projects/project.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "tests/fixtures/windowwaiting.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

using gallery::expect;
using gallery::processEvents;

namespace {

using oracle::FieldType;

// The files are written under this folder and the #DRIVE row names it, so both must take the path
// from here to meet.
QString projectFolder(EditorFixture& fixture)
{
    return fixture.folder.filePath(QStringLiteral("projects"));
}

} // namespace

void scriptProjectDatabase(EditorFixture& fixture)
{
    // The folders and files are in mixed case, while the project's rows give upper-case names and
    // backslashes. The body's text appears only if the window finds PckBill_Body.sql from
    // PCKBILL_BODY.
    const QString src = projectFolder(fixture) + QStringLiteral("/Billing/PlSql/");
    QDir().mkpath(src);
    TextFile::save(src + QStringLiteral("PckBill.sql"),
                   {"create or replace package pckbill is", "  procedure issue(p_order in number);", "end pckbill;", "/"});
    TextFile::save(src + QStringLiteral("PckBill_Body.sql"),
                   {"create or replace package body pckbill is", "  procedure issue(p_order in number) is",
                    "  begin", "    insert into bills (order_id, issued) values (p_order, sysdate);", "  end issue;",
                    "end pckbill;", "/"});
    TextFile::save(src + QStringLiteral("Trg_Bills.sql"),
                   {"create or replace trigger trg_bills before insert on bills for each row", "begin",
                    "  :new.bill_id := bills_seq.nextval;", "end;", "/"});
    auto& server = *fixture.server;
    server.on(QStringLiteral("select project from mivo_util.mivo_pl group by project order by project"))
        .returns({{"PROJECT"}}, {{"BILLING"}, {"DIRECTORY"}, {"PAYROLL"}});
    // The short names build on each other: #BILL stands for #DRIVE\BILLING\PLSQL, and #DRIVE for
    // the fixture's folder, which together lead to the files saved above.
    server.onPattern(QStringLiteral("where position=-1000 and project='DIRECTORY'"))
        .returns({{"PROJECT"}, {"TYPE"}, {"NAME"}, {"POSITION", FieldType::Integer}, {"FILE_DIR"}},
                 {{"DIRECTORY", "ALL", "#DRIVE", -1000, projectFolder(fixture)},
                  {"DIRECTORY", "ALL", "#BILL", -1000, "#DRIVE\\BILLING\\PLSQL"}});
    // Three rows have a file on disk. The fourth, OLD_BILLS at position 100, has none and appears
    // in the list but not in the built script, hence 4 records and 3 "create or replace" in the
    // checks below.
    server.onPattern(QStringLiteral("^select proj\\.\\*,proj\\.rowid"))
        .returns({{"PROJECT"}, {"TYPE"}, {"NAME"}, {"POSITION", FieldType::Integer}, {"FILE_DIR"}, {"DESCRIPTION"},
                  {"COMMENT_LONG"}, {"ROWID"}},
                 {{"BILLING", "PACKAGE", "PCKBILL", 1, "#BILL", "bills: package header", QVariant(), "R1"},
                  {"BILLING", "PACKAGE", "PCKBILL_BODY", 2, "#BILL", "bills: body",
                   "Issues one bill per order; called by the order window after the order is confirmed.", "R2"},
                  {"BILLING", "TRIGGER", "TRG_BILLS", 3, "#BILL", "bill numbers", QVariant(), "R3"},
                  {"BILLING", "PROCEDURE", "OLD_BILLS", 100, "#BILL", "kept, not built", QVariant(), "R4"}});
}

// The active project and type are set before openProject, which gets nothing but the main window.
// The script window then takes the same two values directly, along with the directory map the
// project window has read.
void shootProjectWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("project_files"), QStringLiteral("project_createscript")});
    scriptProjectDatabase(editor.fixture);
    editor.main.CurrentActiveProject = QStringLiteral("BILLING");
    editor.main.CurrentActiveType = QStringLiteral("ALL");
    TfmProject* window = openProject(editor.main);
    fixtures::processEventsUntil([&] { return !window->busy(); });
    // Records count from zero here, so 1 is the second row, PCKBILL_BODY. Moving the record is
    // followed by showCurrentFile to bring that file's text into the memo before it is checked.
    window->quMIVO_PL->setRecNo(1);
    window->showCurrentFile();
    processEvents(100);
    expect(window->quMIVO_PL->recordCount() == 4 && window->meFileCont->toPlainText().contains("package body"),
           "the project lists its four files and shows the body's text");
    editor.gallery.shoot(window, QStringLiteral("project_files"));

    auto* script = new TfmCreateScript(editor.main, {QStringLiteral("BILLING"), QStringLiteral("ALL"), QString(),
                                                     window->directoryMap()},
                                       window);
    script->edName->setText(QStringLiteral("BILLING_ALL"));
    script->show();
    fixtures::processEventsUntil([&] { return !script->busy(); });
    processEvents(100);
    expect(script->meCreate->isVisible() && script->meCreate->toPlainText().count(QStringLiteral("create or replace")) == 3,
           "the script joins the three built files");
    editor.gallery.shoot(script, QStringLiteral("project_createscript"));
    // The script window was given the project window as its last argument, so it goes first, while
    // the other still exists.
    delete script;
    delete window;
}
