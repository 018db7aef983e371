/*
 * Ties main.mmSistem to an opener whose TfmSysCheck has the main window as its parent.
 */
#include "sqleditor/utilities/syscheck/syscheckwindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/syscheck/syscheck.h"

void registerSysCheckWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmSistem, [&main] { (new TfmSysCheck(main, &main))->show(); });
}
