/*
 * Ties three menu actions of the main window to openers that create a new window at each call,
 * with the main window, held by reference, as its context and parent, so it must outlive them.
 */
#include "sqleditor/utilities/records/recordswindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/records/berifile.h"
#include "sqleditor/utilities/records/comments.h"
#include "sqleditor/utilities/records/instusers.h"

#include <QAction>

void registerRecordWindows(TfmMain& main)
{
    // The installation records have no other way in: their item is shown.
    main.mmInstalations->setVisible(true);
    main.setWindowOpener(main.mmInstalations, [&main] { (new TfmInstUsers(main, &main))->show(); });
    main.setWindowOpener(main.mmUserComments, [&main] { (new TfmComments(main, &main))->exec(); });
    main.setWindowOpener(main.mmShowOraclesfile, [&main] { (new TfmBeriFile(main, &main))->show(); });
}
