#pragma once

class TfmMain;

// Connects the main window's items of the PL/SQL family: "Edit P&L " (and its tool button) opens a new
// PL/SQL editor, "&Errors" the invalid-objects window, "PL/SQL blocks" the source browser.
void registerPlsqlWindows(TfmMain& main);
