// The performance monitor in the gallery: each of its pages with fixture data, and the statistics selection.

#include "gallery/monitor/monitorgallery.h"

#include "common/windowwait.h"
#include "monitor/perf/choosestat.h"
#include "monitor/perf/perfsistem.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"
#include "platform/text/textfile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using oracle::FieldType;
using oracle::scripted::Row;

const QList<std::pair<int, QString>> kStatistics{{9, "session logical reads"},  {12, "CPU used by this session"},
                                                 {13, "CPU used when call started"}, {40, "physical reads"},
                                                 {47, "db block changes"},        {1234, "gc blocks lost"}};

} // namespace

void scriptMonitorPerfServer(oracle::scripted::ScriptedServer& server)
{
    QList<Row> all;
    for (const auto& [number, name] : kStatistics)
        all.append(Row{number, name});
    server.onPattern("^select statistic#,name from v\\$sysstat$").returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}}, all);
    server.onPattern("from v\\$sysstat where instr\\(:statistike")
        .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}}, {{9, "session logical reads"}, {12, "CPU used by this session"}, {40, "physical reads"}});
    const QDateTime logon(QDate(2026, 12, 12), QTime(7, 58, 12));
    server.onPattern("from v\\$session sess,v\\$sesstat stat")
        .returns({{"USERNAME"}, {"SID"}, {"OSUSER"}, {"USER#", FieldType::Integer}, {"PROGRAM"},
                  {"LOGON_TIME", FieldType::Date}, {"VALUE", FieldType::Number}},
                 {{"VESK", "12", "oracle", 61, "JDBC Thin Client", logon, "48213377"},
                  {"SCOTT", "57", "mnovak", 84, "Mivo_sql", logon.addSecs(3600), "89417"},
                  {"BLAKE", "63", "akranjc", 85, "EXCEL.EXE", logon.addSecs(5400), "1204"}});
    server.onPattern("from v\\$sess_io")
        .returns({{"SID", FieldType::Integer}, {"BLOCK_GETS", FieldType::Integer}, {"CONSISTENT_GETS", FieldType::Integer},
                  {"PHYSICAL_READS", FieldType::Integer}, {"BLOCK_CHANGES", FieldType::Integer},
                  {"CONSISTENT_CHANGES", FieldType::Integer}},
                 {{12, 52210, 48213377, 90311, 33012, 410}});
    server.onPattern("sess.sid=:sess_sid")
        .returns({{"Statistic Name"}, {"System Value", FieldType::Number}, {"Session Value", FieldType::Number},
                  {"PROC", FieldType::Number}},
                 {{"session logical reads", "77123100", "48213377", "62.51"},
                  {"physical reads", "302113", "90311", "29.89"},
                  {"CPU used by this session", "881210", "112044", "12.71"}});
    server.onPattern("from v\\$sqlarea where")
        .returns({{"TEXT"}, {"EXEC"}, {"R_PER_EXEC", FieldType::Number}, {"DISK_READS"}, {"ROWS_PROC"},
                  {"BUFFER_GETS"}, {"PARSE_C"}, {"LOADS"}, {"SQL_TEXT_CEL"}, {"HASH_VALUE", FieldType::Integer}},
                 {{"select * from vesk.isec_log where log_dateto is null", "        412", "2211", "    910,932",
                   "      8,112", "  2,004,117", "        412", "          3",
                   "select * from vesk.isec_log where log_dateto is null and log_station = :b1", 1771},
                  {"update vesk.pr107par set par_vrednost = :b1 where", "      1,208", "415", "    501,320",
                   "      1,208", "    712,990", "         12", "          2",
                   "update vesk.pr107par set par_vrednost = :b1 where par_id = :b2", 1772}});
    server.on("select value from v$parameter where name = 'db_block_buffers'").returns({{"VALUE"}}, {{"65536"}});
    server.on("select value from v$parameter where name = 'db_block_size'").returns({{"VALUE"}}, {{"8192"}});
    server.onPattern("from v\\$bh b, dba_objects o")
        .returns({{"OWNER"}, {"OBJECT_TYPE"}, {"OBJECT"}, {"USED_BUFFERS", FieldType::Integer}, {"PERCENT", FieldType::Number}},
                 {{"SCOTT", "TABLE", "EMP", 12044, "18.38"}, {"SCOTT", "INDEX", "PK_EMP", 4410, "6.73"},
                  {"SCOTT", "TABLE", "DEPT", 3380, "5.16"}});
    server.onPattern("from v\\$sesstat stat,v\\$session sess")
        .returns({{"USERNAME"}, {"VALUE"}, {"OSUSER"}, {"LOGON_TIME", FieldType::Date}, {"PROGRAM"}, {"MACHINE"},
                  {"SCHEMANAME"}},
                 {{"VESK", " 48,211,004", "oracle", logon, "JDBC Thin Client", "srv1", "VESK"},
                  {"SCOTT", " 12,770,112", "mnovak", logon.addSecs(3600), "Mivo_sql", "PC-017", "SCOTT"},
                  {"BLAKE", "  2,110,330", "akranjc", logon.addSecs(5400), "EXCEL.EXE", "PC-022", "BLAKE"}});
    server.onPattern("count\\(\\*\\) vseh").answers([](const oracle::scripted::Call& call) {
        oracle::scripted::Response response;
        response.columns = {{"VALUE"}, {"VSEH", FieldType::Integer}};
        response.rows.append(call.binds.value("NADMB").toInt() == 0 ? Row{" 63,091,446", 3} : Row{" 60,981,116", 2});
        return response;
    });
    server.onPattern("FROM V\\$PGASTAT")
        .returns({{"NAME"}, {"VALUE"}}, {{"aggregate PGA target parameter", " 536,870,912"},
                                         {"aggregate PGA auto target", " 402,653,184"},
                                         {"maximum PGA allocated", " 210,113,536"}});
}

void shootMonitorPerfWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"perfsistem_session", "perfsistem_sqlarea", "perfsistem_buffers", "perfsistem_pga",
                             "choosestat"});
    scriptMonitorPerfServer(monitor.server);
    TfmMonitor& frame = monitor.monitor;
    QTemporaryDir folder;
    TextFile::save(folder.filePath("branja.sta"), {QStringLiteral("Branja in CPU"), QStringLiteral("  9  session logical reads"),
                                                  QStringLiteral(" 12  CPU used by this session"),
                                                  QStringLiteral(" 40  physical reads")});
    frame.currDir = folder.path() + QLatin1Char('/');
    frame.currStat = QStringLiteral("branja.sta");

    frame.mmPerformance->trigger();
    auto* perf = qobject_cast<TfmPerfSistem*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(perf != nullptr, "the performance window");
    // The window reads in the background: each picture waits for the answers.
    const auto settled = [perf] {
        gallery::expect(gallery::waitFor([perf] { return !perf->paWait->running(); }), "the window's statements answered");
    };
    settled();
    perf->pcPerf->setCurrentIndex(TfmPerfSistem::tabSession);
    settled();
    gallery::expect(perf->cbOrder->count() == 3 && perf->quAllSessInfo->recordCount() == 3, "the session statistics");
    monitor.gallery.shoot(perf, QStringLiteral("perfsistem_session"));

    perf->pcPerf->setCurrentIndex(TfmPerfSistem::TabSQLArea);
    perf->btSqlRefreshClick();
    settled();
    gallery::expect(perf->quSQLArea->recordCount() == 2 && !perf->meSQLText->toPlainText().isEmpty(), "the SQL area");
    monitor.gallery.shoot(perf, QStringLiteral("perfsistem_sqlarea"));

    perf->pcPerf->setCurrentIndex(TfmPerfSistem::tabBlock);
    settled();
    gallery::expect(perf->quBlock->recordCount() == 3 && perf->edBlockSize->text() == QStringLiteral("8192"), "the buffers");
    monitor.gallery.shoot(perf, QStringLiteral("perfsistem_buffers"));

    perf->pcPerf->setCurrentIndex(TfmPerfSistem::tabPGA);
    settled();
    gallery::expect(perf->quPGA->recordCount() == 3 && perf->paPGAStat->isVisibleTo(perf), "the PGA");
    monitor.gallery.shoot(perf, QStringLiteral("perfsistem_pga"));

    TfmChooseStat choose(frame, *perf);
    gallery::expect(gallery::waitFor([&choose] { return !choose.paWait->running(); }), "the statistics listed");
    gallery::expect(choose.opened() && choose.lbStat->selectedItems().size() == 3, "the selection");
    choose.setModal(false);
    choose.show();
    monitor.gallery.shoot(&choose, QStringLiteral("choosestat"));
    choose.close();
    perf->close();
}
