// The script store's windows in the gallery: the runner's file, execution, search, statistics and
// bulk-delete pages, a run in progress, and the table utilities.

#include "gallery/sqleditor/editorgallery.h"

#include "common/windowwait.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/scripts/statementrunner.h"
#include "sqleditor/core/scripts/script.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/tableutil/tableutil.h"
#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/core/scripts/scriptstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using gallery::expect;
using gallery::processEvents;

void scriptScriptStatistics(EditorFixture& fixture)
{
    using oracle::FieldType;
    fixture.server->onPattern("script_name,script_date,script_stat,count").returns(
        {{"SCRIPT_NAME"}, {"SCRIPT_DATE", FieldType::Date}, {"SCRIPT_STAT"}, {"STEVEC", FieldType::Integer}},
        {{"V701", QDateTime(QDate(2026, 12, 12), QTime(9, 30)), "X", 2},
         {"V701", QDateTime(QDate(2026, 12, 12), QTime(9, 30)), "E", 1},
         {"V701", QDateTime(QDate(2026, 12, 12), QTime(9, 30)), "N", 2},
         {"V701", QDateTime(QDate(2026, 12, 12), QTime(9, 30)), "D", 1},
         {"V700", QDateTime(QDate(2026, 11, 3), QTime(14, 5)), "X", 1}});
}

void scriptTableUtilDatabase(EditorFixture& fixture)
{
    using oracle::FieldType;
    auto& server = *fixture.server;
    server.onPattern("^select table_name from all_tables where owner=:owner")
        .returns({{"TABLE_NAME"}}, {{"T_NALOG"}, {"T_POSTAVKA"}, {"T_ZAKLENJENA"}});
    server.on("select count(*) stevec from \"VESK\".\"T_NALOG\"").returns({{"STEVEC", FieldType::Integer}}, {{1204}});
    server.on("select count(*) stevec from \"VESK\".\"T_POSTAVKA\"").returns({{"STEVEC", FieldType::Integer}}, {{88412}});
    server.on("select count(*) stevec from \"VESK\".\"T_ZAKLENJENA\"").fails(1031, "insufficient privileges");
    server.onPattern("^declare vseh number").out("RETVSEH", 89616).out("RETTABEL", 3).out("RETNAPAKE", "VESK.T_ZAKLENJENA: ORA-01031: insufficient privileges");
    server.onPattern("from all_OBJECTS where object_type='TABLE'")
        .returns({{"OBJECT_NAME"}, {"CAS"}}, {{"T_POSTAVKA", "2026-12-12:09:31:02"}, {"T_NALOG", "2026-12-01:17:04:55"}});
}

namespace {

using oracle::FieldType;

void shootRunner(EditorGallery& editor, ScriptStore& store, const QString& folder)
{
    auto& server = *editor.fixture.server;
    store.add("V701", {"create table vesk.t_nalog (id number, opis varchar2(60))",
                       "alter table vesk.t_nalog add constraint pk_t_nalog primary key (id)",
                       "drop table vesk.t_staro", "#DISABLE# VESK.T_NALOG"});
    server.onPattern("from all_constraints fk").returns({{"OWNER"}, {"TABLE_NAME"}, {"CONSTRAINT_NAME"}});
    server.on("create table vesk.t_nalog (id number, opis varchar2(60))");
    server.on("alter table vesk.t_nalog add constraint pk_t_nalog primary key (id)");
    server.on("drop table vesk.t_staro").fails(942, "table or view does not exist");
    store.add("V700", {"create index vesk.i_x on vesk.t (x)"});

    auto* window = new TfmScript(editor.main);
    fixtures::answered(*window->paWait);
    window->edDir->setText(folder);
    window->edSkripta->setText("V702");
    window->tbOpenFClick();
    window->btOpenFileClick();
    window->show();
    processEvents(100);
    expect(!window->meVse->document()->isEmpty(), "the file page shows the script file");
    editor.gallery.shoot(window, QStringLiteral("script_file"));

    window->cbAllScripts->setEditText("V701");
    window->cbAllScriptsClick();
    window->tbRunClick();
    fixtures::answered(*window->paWait);
    window->cbStopOnError->setChecked(false);
    window->cbMess->setChecked(false);
    window->spExecAllScriptClick();
    fixtures::answered(*window->paWait);
    store.add("V701", {"begin\r\n  vesk.pck_nalog.obnovi;\r\nend;", "drop index vesk.i_t_nalog_opis"});
    store.setState("V701", 6, "D");
    window->cbShowType->setCurrentIndex(4);
    window->cbShowTypeChange();
    fixtures::answered(*window->paWait);
    window->quSkripte->locate(QStringLiteral("SCRIPT_COUNTER"), 3);
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->pcExec->currentWidget() == window->tabExec, "the execution page is shown");
    expect(store.states("V701") == "XXEXND", "the execution page lists rows in N, X, E and D");
    expect(window->dbmError->toPlainText().startsWith("ORA-00942"), "the current row shows its error");
    editor.gallery.shoot(window, QStringLiteral("script_exec"));

    // A run in progress: the statement runs on its thread until it is broken.
    server.on("begin\n  vesk.pck_nalog.obnovi;\nend;").blocksUntilBreak();
    window->cbThread->setChecked(true);
    bool shot = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        if (window->threadNadaljuj)
            return;
        watch.stop();
        processEvents(100);
        editor.gallery.shoot(window, QStringLiteral("script_running"));
        shot = true;
        window->runner->quDyn->breakExecution();
    });
    watch.start();
    window->spExecAllScriptClick();
    fixtures::answered(*window->paWait);
    expect(shot, "a run in progress is shown");

    window->tbSearchClick();
    fixtures::answered(*window->paWait);
    processEvents(100);
    editor.gallery.shoot(window, QStringLiteral("script_search"));
    window->tbStatClick();
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->sgStat->item(0, 0) && window->sgStat->item(0, 0)->text() == "V701", "the statistics list V701");
    editor.gallery.shoot(window, QStringLiteral("script_statistics"));
    window->tbDeleteMoreClick();
    fixtures::answered(*window->paWait);
    processEvents(100);
    expect(window->lbSkripte->count() == 2, "the bulk-delete page lists the scripts");
    editor.gallery.shoot(window, QStringLiteral("script_delete"));
    window->close();
}

void shootTableUtil(EditorGallery& editor)
{
    scriptTableUtilDatabase(editor.fixture);
    auto* window = new TfmtableUtil(editor.main);
    window->edOwner->setText("VESK");
    window->show();
    window->btRefreshClick();
    expect(gallery::waitFor([window] { return !window->paWait->running(); }), "the counts answered");
    window->btVsehClick();
    expect(gallery::waitFor([window] { return !window->paWait->running(); }), "the totals answered");
    expect(window->meReccounts->toPlainText().contains("Zapisov : 89616"), "the counts page shows the totals");
    editor.gallery.shoot(window, QStringLiteral("tableutil_counts"));
    window->pcTabUtil->setCurrentIndex(1);
    window->btRefreshClick();
    expect(gallery::waitFor([window] { return !window->paWait->running(); }), "the last updates answered");
    editor.gallery.shoot(window, QStringLiteral("tableutil_lastupdates"));
    delete window;
}

} // namespace

void shootScriptWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("script_file"), QStringLiteral("script_exec"), QStringLiteral("script_running"),
                            QStringLiteral("script_search"), QStringLiteral("script_statistics"),
                            QStringLiteral("script_delete"), QStringLiteral("tableutil_counts"),
                            QStringLiteral("tableutil_lastupdates")});
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("v702.sql")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("-- V702: nalogi\r\n#DECLARE VAR_ENOTA \"12345\"\r\n/\r\n"
                   "update vesk.t_nalog set enota = :VAR_ENOTA: where enota is null\r\n/\r\n"
                   "#IF select count(*) rezultat from all_tables where table_name = 'T_STARO'\r\n#ENDIF\r\n"
                   "drop table vesk.t_staro\r\n/\r\n#PL/SQL# proc\\pck_nalog.sql\r\n/\r\n");
        file.close();
    }
    scriptScriptStatistics(editor.fixture);
    ScriptStore store(*editor.fixture.server);
    shootRunner(editor, store, folder.path());
    shootTableUtil(editor);
}
