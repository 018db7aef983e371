#include "sqleditor/core/sysparams/sysparamswindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/sysparams/sistemskiparametri.h"

void registerSysParamsWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmSistemskiParametri, [&main] { (new TfmSistemskiParametri(main, &main))->exec(); });
}
