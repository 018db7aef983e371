#pragma once

#include "gallery/gallerykit.h"
#include "monitor/shell/monitorwindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

// The window a menu item of the monitor opens: the item is triggered and the newest window is taken as `Window`;
// the picture fails with `what` when it is not one.
template <class Window>
Window* openedWindow(TfmMonitor& frame, QAction* item, const char* what)
{
    item->trigger();
    auto* window = qobject_cast<Window*>(frame.mdiArea()->subWindowList().last());
    gallery::expect(window != nullptr, what);
    return window;
}
