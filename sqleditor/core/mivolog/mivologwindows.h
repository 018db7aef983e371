#pragma once

class TfmMain;

// Connects the main window's "Show TARVELO log" item to a new log viewer each time, shown modelessly.
void registerMivoLogWindows(TfmMain& main);
