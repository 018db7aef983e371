#pragma once

class TfmMain;

// Connects the main window's "System Params" item to a new system parameters window, shown modally.
void registerSysParamsWindows(TfmMain& main);
