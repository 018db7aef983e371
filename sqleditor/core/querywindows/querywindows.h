#pragma once

class TfmMain;
class TfmMasterDetail;
class TfmSQLPart;

// Opens a new multi-statement window and shows it; its object name begins with "fmSQLPart".
TfmSQLPart* openSQLPart(TfmMain& main);
// Opens a new master-detail window and shows it; its object name begins with "fmMasterDetail".
TfmMasterDetail* openMasterDetail(TfmMain& main);

// Connects the main window's "&Script" and "Master-Detail" items (and with them their tool buttons) to the
// multi-statement and master-detail windows.
void registerQueryWindows(TfmMain& main);
