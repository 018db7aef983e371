#include "monitor/shell/monitorwindow.h"
#include "platform/app/application.h"
#include "platform/oracle/oci/ocidriver.h"

#include <memory>

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    // Sessions reach the servers through the Oracle client library, loaded at the first logon.
    oracle::setDefaultDriver(std::make_shared<oracle::oci::OciDriver>());
    TfmMonitor window;
    fmMonitor = &window;
    window.show();
    const int result = app.exec();
    fmMonitor = nullptr;
    return result;
}
