#include "monitor/openers.h"

#include "monitor/sessions/rbstran.h"
#include "monitor/sessions/sistem.h"
#include "monitor/shell/monitorwindow.h"

void registerWindowOpeners(TfmMonitor& frame)
{
    frame.setWindowOpener(frame.mnSistem, [&frame] { (new TfmSistem(frame))->showMaximized(); });
    frame.setWindowOpener(frame.RBSUNUSED1, [&frame] { (new TfmRBSTran(frame))->show(); });
}
