#include "monitor/openers.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/app/application.h"
#include "platform/oracle/oci/ocidriver.h"
#include "platform/widgets/debugsqldialog.h"

#include <memory>

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    // Sessions reach the servers through the Oracle client library, loaded at the first logon.
    oracle::setDefaultDriver(std::make_shared<oracle::oci::OciDriver>());
    // "Vklop prikaza SQL stavkov" shows each statement and its variables before it runs.
    widgets::installDebugSqlDialog();
    TfmMonitor window(QApplication::arguments().mid(1));
    fmMonitor = &window;
    registerWindowOpeners(window);
    window.show();
    return app.exec();
}
