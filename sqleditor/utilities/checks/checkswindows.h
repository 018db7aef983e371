#pragma once

class TfmMain;

// Connects the main window's items of the table checks to their windows.
void registerCheckWindows(TfmMain& main);
