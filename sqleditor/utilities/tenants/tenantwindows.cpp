/*
 * Each run of the opener makes and shows a fresh tenant window; none is reused.
 */
#include "sqleditor/utilities/tenants/tenantwindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/tenants/moreusers.h"

void registerTenantWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmInstalationsformoreusers, [&main] { (new TfmMoreUsers(main, &main))->show(); });
}
