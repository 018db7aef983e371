#include "monitor/openers.h"

#include "common/prompts.h"
#include "monitor/analysis/analsystem.h"
#include "monitor/analysis/analyze.h"
#include "monitor/analysis/memobj.h"
#include "monitor/analysis/valistru.h"
#include "monitor/chart/mon.h"
#include "monitor/dbfiles/backup.h"
#include "monitor/dbfiles/oraused.h"
#include "monitor/install/install.h"
#include "monitor/perf/perfsistem.h"
#include "monitor/rights/addgrante.h"
#include "monitor/rights/objectgrantee.h"
#include "monitor/sessions/rbstran.h"
#include "monitor/sessions/sistem.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/storage/freespace.h"
#include "monitor/storage/storage.h"
#include "monitor/trace/tkprofsort.h"
#include "monitor/trace/trace.h"
#include "monitor/users/admin.h"
#include "platform/oracle/session.h"

#include <QWidget>

void registerWindowOpeners(TfmMonitor& frame)
{
    frame.setWindowOpener(frame.mnSistem, [&frame] { (new TfmSistem(frame))->showMaximized(); });
    frame.setWindowOpener(frame.RBSUNUSED1, [&frame] { (new TfmRBSTran(frame))->show(); });
    frame.setWindowOpener(frame.mnUserGroup, [&frame] { (new TfmAdmin(frame))->showMaximized(); });
    frame.setWindowOpener(frame.InportExportUsers1, [&frame] {
        auto* admin = new TfmAdmin(frame);
        admin->paImpExp->show();
        admin->showMaximized();
    });
    frame.setWindowOpener(frame.UserRole1, [&frame] { (new TfmAddGrante(frame))->showMaximized(); });
    frame.setWindowOpener(frame.mnObject, [&frame] { (new TfmObjectGrantee(frame))->showMaximized(); });
    // "Performance" stands enabled without a connection: it then says what is missing.
    frame.setWindowOpener(frame.mmPerformance, [&frame] {
        if (!frame.osOracle->connected()) {
            frame.prompts().information(&frame, QStringLiteral("PERFORMANCE MONITOR needs a connection to a "
                                                               "database: log on first (Prijava)."));
            return;
        }
        (new TfmPerfSistem(frame))->showMaximized();
    });
    frame.setTraceOpener([&frame](const QString& tracePid) {
        auto* trace = new TfmTrace(frame);
        trace->tracePid = tracePid;
        trace->show();
    });
    frame.setSortDialog([&frame](QWidget* parent, const QString& sort) { showTkprofSort(frame, parent, sort); });
    frame.setWindowOpener(frame.mnStoragemanager1, [&frame] { (new TfmStorage(frame))->show(); });
    frame.setWindowOpener(frame.TableSpace1, [&frame] { (new TfmFreeSpace(frame))->showMaximized(); });
    frame.setWindowOpener(frame.Table1, [&frame] { (new TfmAnalyze(frame))->show(); });
    frame.setWindowOpener(frame.UserTableStructures1, [&frame] { (new TfmValiStru(frame))->show(); });
    frame.setWindowOpener(frame.MemoryObjects1, [&frame] { (new TfmMemObj(frame))->show(); });
    frame.setWindowOpener(frame.Sistem1, [&frame] { (new TfmAnalSystem(frame))->show(); });
    frame.setWindowOpener(frame.mmUsedOracle, [&frame] { (new TfmOraUsed(frame))->show(); });
    frame.setWindowOpener(frame.Install1, [&frame] { (new TfmInstall(frame))->show(); });
    frame.setBackupOpener([&frame] {
        auto* backup = new TfmBackup(frame);
        if (frame.lBackupForce)
            backup->runForced();
        else
            backup->show();
    });
    // The frame's layout hides "Monitoring"; it is the only way to the monitoring window, so it is shown.
    frame.mnMonitoring->setVisible(true);
    frame.setWindowOpener(frame.mnMonitoring, [&frame] { (new TfmMon(frame))->show(); });
}
