#pragma once

#include <QString>

class TfmMain;
class TfmScript;

// Connects the main window's item "execute &Script" (and, through the window picker, its tool button) to a
// new script runner.
void registerScriptWindows(TfmMain& main);

// A new script runner into `fmScript`, shown; on a stored script when one is named (the tenant pages).
TfmScript* openScript(TfmMain& main, const QString& storedScript = QString());
