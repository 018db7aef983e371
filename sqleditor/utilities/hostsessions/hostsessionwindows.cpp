/*
 * Ties three main window entries to lambdas that create and show a window on demand; they hold the
 * main window by reference and also pass it on by pointer, so it must outlive them.
 */
#include "sqleditor/utilities/hostsessions/hostsessionwindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/hostsessions/longlogins.h"
#include "sqleditor/utilities/hostsessions/pipes.h"
#include "sqleditor/utilities/hostsessions/showlog.h"

#include <QAction>

void registerHostSessionWindows(TfmMain& main)
{
    // Each is a new window every time.
    main.setWindowOpener(main.mmPipe, [&main] { (new TfmPipes(main, &main))->show(); });
    main.setWindowOpener(main.mmShowLog, [&main] { (new TfmShowLog(main, &main))->show(); });
    main.setWindowOpener(main.mmLongLogin, [&main] { (new TfmLongLogins(main, &main))->show(); });
}
