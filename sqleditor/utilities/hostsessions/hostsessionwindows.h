#pragma once

class TfmMain;

// Registers the openers of the pipes, login log and long logins windows with the main window.
void registerHostSessionWindows(TfmMain& main);
