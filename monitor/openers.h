#pragma once

class TfmMonitor;

// Connects the frame's window items to the window families of the program.
void registerWindowOpeners(TfmMonitor& frame);
