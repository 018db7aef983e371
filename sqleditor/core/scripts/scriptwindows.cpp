#include "sqleditor/core/scripts/scriptwindows.h"

#include "sqleditor/core/scripts/script.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QAction>

TfmScript* openScript(TfmMain& main, const QString& storedScript)
{
    fmScript = new TfmScript(main, &main);
    if (!storedScript.isEmpty())
        fmScript->showStoredScript(storedScript);
    fmScript->show();
    return fmScript;
}

void registerScriptWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmExecScript, [&main] { openScript(main); });
}
