#include "sqleditor/core/versioncheck/versioncheckwindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/versioncheck/checkversion.h"

#include <QAction>

TfmCheckVersion* openCheckVersion(TfmMain& main)
{
    auto* window = new TfmCheckVersion(main);
    window->setObjectName(QStringLiteral("fmCheckVersion"));
    window->show();
    return window;
}

void registerVersionCheckWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmVersionCheck, [&main] { openCheckVersion(main); });
}
