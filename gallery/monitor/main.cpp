// Renders the monitor's windows to PNG files with fixture data on the scripted server, for looking at the
// screens without a database: mivo_monitor_gallery <output folder>. Each window family shoots its own
// windows.

#include "gallery/monitor/monitorgallery.h"

#include "monitor/openers.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/driver.h"
#include "platform/oracle/session.h"

#include <QTemporaryDir>

int main(int argc, char* argv[])
{
    return gallery::runGallery(argc, argv, [](gallery::Gallery& pictures) {
        // The stored passwords the pictures show go to a settings file of their own.
        QTemporaryDir settingsFolder;
        SettingsFile::setFolder(settingsFolder.path());
        auto server = oracle::scripted::ScriptedServer::create();
        QStringList unmatched;
        server->setUnmatchedHandler([&unmatched](const QString& sql) { unmatched.append(sql); });
        oracle::setDefaultDriver(server->driver());
        TfmMonitor monitor;
        fmMonitor = &monitor;
        registerWindowOpeners(monitor);
        // Past its first activation, logged on: the logon dialog is shot on its own.
        monitor.prvicNaFormi = false;
        server->on("select value from v$parameter where name='compatible'").returns({{"VALUE"}}, {{"19.0.0"}});
        monitor.osOracle->logOn(QStringLiteral("SCOTT"), QStringLiteral("TIGER"), QStringLiteral("TEST"));
        monitor.currUser = QStringLiteral("SCOTT");
        monitor.currServer = QStringLiteral("TEST");
        monitor.openButtons();
        monitor.resize(1000, 700);
        monitor.show();

        MonitorGallery frame{pictures, *server, monitor};
        shootMonitorShellWindows(frame);
        shootMonitorSessionsWindows(frame);
        shootMonitorUsersWindows(frame);
        shootMonitorChartWindows(frame);
        shootMonitorTraceWindows(frame);
        shootMonitorPerfWindows(frame);
        shootMonitorStorageWindows(frame);
        shootMonitorAnalysisWindows(frame);
        monitor.close();
        fmMonitor = nullptr;
        oracle::setDefaultDriver(nullptr);
        SettingsFile::setFolder(QString());
        return unmatched;
    });
}
