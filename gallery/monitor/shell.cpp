// The monitor shell's windows in the gallery: the frame, its About window, the logon dialog, the stored
// passwords and the settings window.

#include "gallery/monitor/monitorgallery.h"

#include "common/kript.h"
#include "common/windowwait.h"
#include "monitor/shell/about.h"
#include "monitor/shell/active.h"
#include "monitor/shell/connecton.h"
#include "monitor/shell/gesla.h"
#include "monitor/shell/monitorwindow.h"

#include <QComboBox>
#include <QLineEdit>

#include <QLabel>

// Shoots the frame first, then builds, checks and shoots the four other windows one after another,
// closing or hiding each before the next is built.
void shootMonitorShellWindows(MonitorGallery& monitor)
{
    monitor.gallery.promise({"monitor_frame", "monitor_about", "monitor_logon", "monitor_passwords",
                             "monitor_settings"});
    monitor.gallery.shoot(&monitor.monitor, QStringLiteral("monitor_frame"));
    // No show() follows, yet the check below wants the window visible, so the constructor has to
    // show it.
    auto* about = new TfmAbout(monitor.monitor);
    gallery::expect(about->isVisible() && about->laTitle->text().startsWith("SQL ADMINISTRATOR"), "the About window");
    monitor.gallery.shoot(about, QStringLiteral("monitor_about"));
    about->close();

    // The dialog is a local shown with show() and not exec(), so the function runs on while it is
    // open.
    TfmConnectOn logon(monitor.monitor, &monitor.monitor);
    logon.show();
    logon.edUser->setText(QStringLiteral("SCOTT"));
    gallery::expect(logon.edPassword->echoMode() == QLineEdit::Password, "the logon dialog");
    monitor.gallery.shoot(&logon, QStringLiteral("monitor_logon"));
    logon.hide();

    // Stored before the window is built, so that the entry is there to be read; the check below
    // looks for the same "*" in edRuzivi.
    TKript::shraniGesla(monitor.monitor.currServer, QString(), QStringLiteral("*"), QStringLiteral("ruzivi"));
    TfmGesla passwords(monitor.monitor);
    passwords.show();
    gallery::expect(passwords.edRuzivi->text() == QLatin1String("*"), "the stored passwords");
    monitor.gallery.shoot(&passwords, QStringLiteral("monitor_passwords"));
    passwords.hide();

    // The replies have to be in place before the settings window runs its queries. The three users
    // here give the count of 3 checked below.
    monitor.server.on("select username from dba_users order by username")
        .returns({{"USERNAME"}}, {{"SCOTT"}, {"VESK"}, {"MIVO_UTIL"}});
    monitor.server.on("select role from dba_roles order by role").returns({{"ROLE"}}, {{"DBA"}, {"PLV"}});
    auto* settings = new TfmActive(monitor.monitor);
    settings->show();
    settings->FormActivate();
    gallery::waitFor([settings] { return !settings->paWait->running(); });
    gallery::expect(settings->cbUsers->count() == 3, "the settings window");
    monitor.gallery.shoot(settings, QStringLiteral("monitor_settings"));
    settings->close();
}
