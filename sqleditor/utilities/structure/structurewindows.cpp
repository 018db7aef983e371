#include "sqleditor/utilities/structure/structurewindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/structure/tabstru.h"

void registerStructureWindows(TfmMain& main)
{
    // The tool button "Table Structures" picks an open browser or opens a new one through this item.
    main.setWindowOpener(main.mmTabStru, [&main] { (new TfmTableStru(main, &main))->show(); });
}
