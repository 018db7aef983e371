#include "monitor/shell/monitorwindow.h"

#include <gtest/gtest.h>

#include <QMdiArea>

TEST(MonitorMainWindow, ShowsItsTitleAsAnMdiFrame)
{
    TfmMonitor window;
    window.show();
    EXPECT_TRUE(window.windowTitle().startsWith("SQL MONITOR/ADMINISTRATOR"));
    EXPECT_NE(window.mdiArea(), nullptr);
}
