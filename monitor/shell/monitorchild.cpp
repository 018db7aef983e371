#include "monitor/shell/monitorchild.h"

#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/query.h"

#include <QMdiArea>

#include <algorithm>

MonitorChild::MonitorChild(TfmMonitor& context, DebugSwitch debug)
    : ProgramWindow(WindowClose::Free), fmMonitor(context), debug_(debug)
{
    context.mdiArea()->addSubWindow(this);
}

void MonitorChild::windowActivated()
{
    followDebugSwitch();
    FormActivate();
}

void MonitorChild::followDebugSwitch()
{
    if (debug_ == DebugSwitch::Ignore)
        return;
    for (oracle::Query* query : findChildren<oracle::Query*>())
        query->setDebug(fmMonitor.debugFlag);
}

void MonitorChild::showCentred()
{
    adjustSize();
    const QSize free = fmMonitor.mdiArea()->viewport()->size();
    move(std::max(0, (free.width() - width()) / 2), std::max(0, (free.height() - height()) / 2));
    show();
}
