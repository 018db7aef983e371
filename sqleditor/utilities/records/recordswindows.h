#pragma once

class TfmMain;

// Registers the openers of the installation records ("Instalations"), the user comments ("User Comments",
// modal) and the server-file reader ("Show Oracle's file").
void registerRecordWindows(TfmMain& main);
