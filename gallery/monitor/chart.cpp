// The monitoring window in the gallery: its settings page with marked statistics, the chart of five series on
// its second page, the server page with a job and its results, the definitions page, and the dialog that
// deletes collected results.

#include "gallery/monitor/monitorgallery.h"

#include "common/windowwait.h"
#include "monitor/chart/mon.h"
#include "monitor/chart/utils.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"
#include "platform/widgets/pagedlinechart.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;
using oracle::scripted::Row;

} // namespace

void scriptMonitorChartServer(oracle::scripted::ScriptedServer& server)
{
    server.on("select *  from v$sysstat")
        .returns({{"STATISTIC#", FieldType::Integer}, {"NAME"}, {"CLASS", FieldType::Integer}},
                 {{0, "logons cumulative", 1}, {1, "logons current", 1}, {2, "opened cursors cumulative", 1},
                  {3, "opened cursors current", 1}, {4, "user commits", 1}, {5, "user rollbacks", 1},
                  {6, "user calls", 1}, {9, "session logical reads", 1}, {12, "CPU used by this session", 1},
                  {40, "physical reads", 8}, {41, "physical writes", 8}, {49, "redo size", 2}});
    const QList<oracle::scripted::Column> definition = {
        {"ROWID", FieldType::RowId}, {"STATNRX0", FieldType::Integer}, {"URARODX0"}, {"URARDOX0"},
        {"INTMR_X0", FieldType::Integer}, {"URANODX0"}, {"URANDOX0"}, {"INTMN_X0", FieldType::Integer},
        {"JOBNR_X0", FieldType::Integer}, {"NASL__X0", FieldType::Date}, {"STAT__X0"}, {"DNEVI_X0"}};
    const QDateTime next(QDate(2025, 3, 14), QTime(9, 15));
    const QList<Row> rows = {{"AAA1", 1, "07:00", "09:00", 5, "09:00", "17:00", 30, 41, next, "4,6,9,12,40,", "PO,TO,SR,CE,PE"},
                             {"AAA2", 2, "08:00", "10:00", 10, "10:00", "16:00", 60, 0, QVariant(), "40,41,", "SO,NE"}};
    server.onPattern("where :job=-1 or jobNr_x0=:job").returns(definition, {rows.first()});
    server.onPattern("where \\(:zadnji").returns(definition, rows);
    server.onPattern("from dba_jobs")
        .returns({{"JOB", FieldType::Integer}, {"BROKEN"}, {"NEXT_DATE", FieldType::Date}, {"NEXT_SEC"}, {"WHAT"}},
                 {{41, "N", next, "09:15:00", "mivo_util.mivo_mon.get_statistic(1);"}});
    server.onPattern("\"zacetek\"")
        .returns({{"zacetek"}, {"konec"}, {"stevec", FieldType::Integer}},
                 {{"13.03.2025 07:00", "14.03.2025 09:10", 96}});
    server.onPattern("from v\\$sesstat").answers([](const Call& call) {
        static int tick = 0;
        ++tick;
        Response response;
        response.columns = {{"SID", FieldType::Integer}, {"STATISTIC#", FieldType::Integer}, {"VALUE", FieldType::Integer}};
        int place = 0;
        for (const QVariant& statistic : call.binds) {
            response.rows.append({999999, statistic, qint64(1000 + tick * (40 + 25 * place) + (tick * 7 + place * 13) % 90)});
            ++place;
        }
        return response;
    });
}

void shootMonitorChartWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"mon_settings", "mon_chart_page2", "mon_server", "mon_definitions", "utils_delete"});
    scriptMonitorChartServer(monitor.server);
    TfmMonitor& frame = monitor.monitor;
    frame.currMonPix = QStringLiteral("20");

    frame.mnMonitoring->trigger();
    auto* mon = qobject_cast<TfmMon*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(mon != nullptr, "the monitoring window");
    gallery::waitFor([mon] { return !mon->paWait->running(); });
    mon->showMaximized();
    gallery::expect(mon->quMonStatJob->recordCount() == 1, "the definition of job 41");
    monitor.gallery.shoot(mon, QStringLiteral("mon_server"));

    mon->mnServerSett->trigger();
    mon->cbActive->click();
    gallery::waitFor([mon] { return !mon->paWait->running(); });
    gallery::expect(mon->quMonStat->recordCount() == 2, "every definition");
    monitor.gallery.shoot(mon, QStringLiteral("mon_definitions"));

    mon->mnMonitor->trigger();
    for (int row : {4, 6, 7, 8, 9}) {
        mon->sgParams->setCurrentCell(row, 0);
        mon->sgParamsClick(row, 0);
    }
    mon->edIntMin->setText(QStringLiteral("4"));
    monitor.gallery.shoot(mon, QStringLiteral("mon_settings"));

    // Each sample is taken in the background: the next tick waits for its answer.
    const auto sampled = [mon] {
        gallery::expect(gallery::waitFor([mon] { return !mon->paWait->running(); }), "the sample answered");
    };
    mon->btStartClick();
    sampled();
    for (int i = 0; i < 33; ++i) {
        mon->tiSessInfoTimer();
        sampled();
    }
    mon->btStopClick();
    for (int row = 0; row < 5; ++row) {
        mon->sgShow->setCurrentCell(row, 0);
        mon->sgShowClick(row, 0);
    }
    mon->btPaintClick();
    mon->tcMon->setPage(2);
    gallery::expect(mon->tcMon->seriesActive(4) && mon->tcMon->page() == 2, "five series on page 2");
    monitor.gallery.shoot(mon, QStringLiteral("mon_chart_page2"));
    mon->close();

    TfmUtils utils(frame);
    utils.setWindowTitle(QStringLiteral("DELETE STATISTICS"));
    utils.p_statNR = 1;
    utils.edStatClearDO->setText(QStringLiteral("13.03.2025"));
    utils.show();
    monitor.gallery.shoot(&utils, QStringLiteral("utils_delete"));
    utils.close();
}
