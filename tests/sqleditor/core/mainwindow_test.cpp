/*
 * Shows a TfmMain and checks its title prefix and that mdiArea() is non-null.
 */
#include "sqleditor/core/mainwindow.h"

#include <gtest/gtest.h>

#include <QMdiArea>

TEST(EditorMainWindow, ShowsItsTitleAsAnMdiFrame)
{
    TfmMain window;
    window.show();
    EXPECT_TRUE(window.windowTitle().startsWith("PL/SQL Editor"));
    EXPECT_NE(window.mdiArea(), nullptr);
}
