/*
 * Opens log viewers from the menu; each frees itself when it closes.
 */
#include "sqleditor/core/mivolog/mivologwindows.h"

#include "sqleditor/core/mivolog/mivolog.h"
#include "sqleditor/core/shell/mainwindow.h"

void registerMivoLogWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmMivoLog, [&main] { (new TfmMivoLog(main))->show(); });
}
