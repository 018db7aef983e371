#include "monitor/openers.h"

#include "monitor/rights/addgrante.h"
#include "monitor/rights/objectgrantee.h"
#include "monitor/sessions/rbstran.h"
#include "monitor/sessions/sistem.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/users/admin.h"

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
}
