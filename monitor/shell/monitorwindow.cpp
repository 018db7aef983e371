#include "monitor/shell/monitorwindow.h"

#include <QMdiArea>

TfmMonitor* fmMonitor = nullptr;

TfmMonitor::TfmMonitor(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    setObjectName("fmMonitor");
    setWindowTitle("SQL MONITOR/ADMINISTRATOR");
    setCentralWidget(mdiArea_);
    resize(1000, 700);
}
