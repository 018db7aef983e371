#include "sqleditor/utilities/checks/checkswindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/valistru.h"

void registerCheckWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmChecktables, [&main] { (new TfmValiStru(main, &main))->show(); });
}
