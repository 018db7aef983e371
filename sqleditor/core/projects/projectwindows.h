#pragma once

class TfmMain;

// Connects the main window's item "Project" to the project window; the item is shown, being the only way
// to it.
void registerProjectWindows(TfmMain& main);
