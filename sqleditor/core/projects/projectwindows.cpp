/*
 * Shows Project1 and sets its opener, which holds main by reference and calls openProject.
 */
#include "sqleditor/core/projects/projectwindows.h"

#include "sqleditor/core/projects/project.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QAction>

void registerProjectWindows(TfmMain& main)
{
    main.Project1->setVisible(true);
    main.setWindowOpener(main.Project1, [&main] { openProject(main); });
}
