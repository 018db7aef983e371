#pragma once

class TfmMain;

// Connects the main window's menu items and tool buttons to the editor's windows: the settings dialog
// (modal, from the menu, and saving at once from its tool button), the About window, new worksheets, a new
// table-utilities window each time, and every family's own windows.
// Items whose windows are not built stay disabled.
void registerEditorWindows(TfmMain& main);
