#pragma once

class TfmMain;

// Opens the table refresh window from the menu item "Refresh Tables".
void registerRefreshWindows(TfmMain& main);
