// Renders the monitor's windows to PNG files with fixture data on the scripted server, for looking at the
// screens without a database: mivo_monitor_gallery <output folder>. Each window family shoots its own
// windows.

#include "gallery/monitor/monitorgallery.h"

#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/driver.h"

int main(int argc, char* argv[])
{
    return gallery::runGallery(argc, argv, [](gallery::Gallery& pictures) {
        auto server = oracle::scripted::ScriptedServer::create();
        QStringList unmatched;
        server->setUnmatchedHandler([&unmatched](const QString& sql) { unmatched.append(sql); });
        oracle::setDefaultDriver(server->driver());
        TfmMonitor monitor;
        fmMonitor = &monitor;
        monitor.resize(1000, 700);
        monitor.show();

        MonitorGallery frame{pictures, *server, monitor};
        shootMonitorShellWindows(frame);
        monitor.close();
        fmMonitor = nullptr;
        oracle::setDefaultDriver(nullptr);
        return unmatched;
    });
}
