#pragma once

class TfmMain;

// Registers the table structure browser's opener: the menu item "&Tables" (its tool button picks through it).
void registerStructureWindows(TfmMain& main);
