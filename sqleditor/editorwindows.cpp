#include "sqleditor/editorwindows.h"

#include "sqleditor/core/plsql/plsqlwindows.h"
#include "sqleditor/core/shell/about.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/setup.h"
#include "sqleditor/core/querywindows/querywindows.h"
#include "sqleditor/core/versioncheck/versioncheckwindows.h"
#include "sqleditor/core/worksheet/worksheet.h"

#include <QAction>

namespace {

// The settings dialog, shown modally; it frees itself when closed.
void openSetup(TfmMain& main, bool autoSave)
{
    auto* dialog = new TFmSetup(main, &main);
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
    registerQueryWindows(main);
    registerVersionCheckWindows(main);
    registerPlsqlWindows(main);
}
