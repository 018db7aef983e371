// The monitor shell's windows in the gallery: the frame and its About window.

#include "gallery/monitor/monitorgallery.h"

#include "monitor/shell/about.h"
#include "monitor/shell/monitorwindow.h"

#include <QLabel>

void shootMonitorShellWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"monitor_frame", "monitor_about"});
    monitor.gallery.shoot(&monitor.monitor, QStringLiteral("monitor_frame"));
    auto* about = new TfmAbout(monitor.monitor);
    gallery::expect(about->isVisible() && about->laTitle->text().startsWith("SQL ADMINISTRATOR"), "the About window");
    monitor.gallery.shoot(about, QStringLiteral("monitor_about"));
    about->close();
}
