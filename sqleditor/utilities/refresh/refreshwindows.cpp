/*
 * Registers for mmRefreshTables an opener that creates and shows a new window on each call.
 */
#include "sqleditor/utilities/refresh/refreshwindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/refresh/refresh.h"

void registerRefreshWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmRefreshTables, [&main] { (new TfmRefresh(main, &main))->show(); });
}
