/*
 * Binds the comparison menu item to a callback that creates a new TfmCmpStru each time.
 */
#include "sqleditor/utilities/compare/comparewindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/compare/cmpstru.h"

void registerCompareWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmCompare2, [&main] { (new TfmCmpStru(main, &main))->show(); });
}
