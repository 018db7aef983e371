#include "sqleditor/core/querywindows/querywindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/querywindows/masterdetail.h"
#include "sqleditor/core/querywindows/sqlpart.h"

#include <QAction>

namespace {

// Window names are the prefix the window picker looks for and a number that tells the windows apart.
QString nextName(const QString& prefix)
{
    static int opened = 0;
    return prefix + QStringLiteral("_") + QString::number(++opened);
}

} // namespace

TfmSQLPart* openSQLPart(TfmMain& main)
{
    auto* window = new TfmSQLPart(main);
    window->setObjectName(nextName(QStringLiteral("fmSQLPart")));
    window->show();
    return window;
}

TfmMasterDetail* openMasterDetail(TfmMain& main)
{
    auto* window = new TfmMasterDetail(main);
    window->setObjectName(nextName(QStringLiteral("fmMasterDetail")));
    window->show();
    return window;
}

void registerQueryWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmScript, [&main] { openSQLPart(main); });
    main.setWindowOpener(main.mmMasterDetail, [&main] { openMasterDetail(main); });
}
