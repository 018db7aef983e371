#pragma once

class TfmMain;

// Registers the openers of the server-job windows with the main window.
void registerJobWindows(TfmMain& main);
