/*
 * Gives the grant/revoke action an opener that asks showWindowPicker first and creates a
 * TfmGrantAll directly when that call returns true.
 */
#include "sqleditor/utilities/rights/rightswindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/rights/grantall.h"

#include <QAction>
#include <QToolBar>

void registerRightsWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmGrantRevokerights, [&main] {
        const auto open = [&main] { (new TfmGrantAll(main, &main))->show(); };
        // The picker opens under the tool button "Table Structures".
        const QWidget* button = main.tbMain->widgetForAction(main.tbStructures);
        // Stays 0 when the toolbar holds no widget for the action.
        const int offset = button ? button->mapTo(&main, QPoint(0, 0)).x() : 0;
        if (main.showWindowPicker(QStringLiteral("fmGrantAll"), offset, open))
            open();
    });
}
