#include "monitor/monitorwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TfmMonitor window;
    fmMonitor = &window;
    window.show();
    const int result = app.exec();
    fmMonitor = nullptr;
    return result;
}
