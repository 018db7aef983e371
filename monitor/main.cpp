#include "monitor/monitorwindow.h"
#include "platform/app/application.h"

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    TfmMonitor window;
    fmMonitor = &window;
    window.show();
    const int result = app.exec();
    fmMonitor = nullptr;
    return result;
}
