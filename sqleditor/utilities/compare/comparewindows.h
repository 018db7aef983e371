#pragma once

class TfmMain;

// Registers the structure comparison's opener: the menu item "C&ompare".
void registerCompareWindows(TfmMain& main);
