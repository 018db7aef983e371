#pragma once

class TfmCheckVersion;
class TfmMain;

// Opens a new version check window and shows it.
TfmCheckVersion* openCheckVersion(TfmMain& main);

// Connects the main window's "Version Check" item (and with it the tool button) to a new version check
// window each time.
void registerVersionCheckWindows(TfmMain& main);
