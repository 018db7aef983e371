/*
 * Gives the main window's actions the functions that open their windows; the functions set here
 * build nothing until their action is chosen. They hold the main window by reference, so it must
 * outlive them. The windows constructed in this code are made anew at each choice, with the main
 * window as parent. Each window family binds its own actions through its register function, called
 * here with the same main window.
 */
#include "sqleditor/editorwindows.h"

#include "sqleditor/core/mivolog/mivologwindows.h"
#include "sqleditor/core/plsql/plsqlwindows.h"
#include "sqleditor/core/projects/projectwindows.h"
#include "sqleditor/core/shell/about.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/setup.h"
#include "sqleditor/core/sysparams/sysparamswindows.h"
#include "sqleditor/core/querywindows/querywindows.h"
#include "sqleditor/core/scripts/scriptwindows.h"
#include "sqleditor/core/versioncheck/versioncheckwindows.h"
#include "sqleditor/core/worksheet/worksheet.h"
#include "sqleditor/utilities/jobs/lockwindows.h"
#include "sqleditor/utilities/replproc/genreplproc.h"
#include "sqleditor/utilities/checks/checkswindows.h"
#include "sqleditor/utilities/rights/rightswindows.h"
#include "sqleditor/utilities/syscheck/syscheckwindows.h"
#include "sqleditor/utilities/compare/comparewindows.h"
#include "sqleditor/utilities/hostsessions/hostsessionwindows.h"
#include "sqleditor/utilities/refresh/refreshwindows.h"
#include "sqleditor/utilities/structure/structurewindows.h"
#include "sqleditor/utilities/tableutil/tableutil.h"
#include "sqleditor/utilities/tenants/tenantwindows.h"
#include "sqleditor/utilities/records/recordswindows.h"

#include <QAction>

namespace {

// The settings dialog, shown modally; it frees itself when closed.
void openSetup(TfmMain& main, bool autoSave)
{
    auto* dialog = new TFmSetup(main, &main);
    // Set before exec(), which returns only once the dialog is closed; by then the dialog has done
    // its work and may already be freed.
    dialog->autoSave = autoSave;
    dialog->exec();
}

} // namespace

void registerEditorWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmSetup, [&main] { openSetup(main, false); });
    main.setWindowOpener(main.ToolButton4, [&main] { openSetup(main, true); });
    main.setWindowOpener(main.mmAbout, [&main] { (new TfmAbout(&main))->show(); });
    main.setWindowOpener(main.mmNormal, [&main] { openWorkSheet(main); });
    main.setWindowOpener(main.mmTablesreccount, [&main] { (new TfmtableUtil(main, &main))->show(); });
    main.setWindowOpener(main.mmGenerateProc, [&main] { (new TfmGenReplProc(main, &main))->show(); });
    // From here each family connects its own actions. A family may do more than that:
    // registerCheckWindows also makes the index clean-up item visible, so dropping a call can
    // leave an item hidden as well as without a window.
    registerQueryWindows(main);
    registerVersionCheckWindows(main);
    registerPlsqlWindows(main);
    registerProjectWindows(main);
    registerScriptWindows(main);
    registerMivoLogWindows(main);
    registerSysParamsWindows(main);
    registerJobWindows(main);
    registerStructureWindows(main);
    registerCompareWindows(main);
    registerCheckWindows(main);
    registerHostSessionWindows(main);
    registerRightsWindows(main);
    registerSysCheckWindows(main);
    registerRefreshWindows(main);
    registerTenantWindows(main);
    registerRecordWindows(main);
}
