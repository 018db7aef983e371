#pragma once

class TfmMain;

// "Oracle-view ": a new system check window on each choice.
void registerSysCheckWindows(TfmMain& main);
