#pragma once

#include "monitor/shell/monitorchild.h"

class QPushButton;
class QTableWidget;

namespace oracle {
class DataSet;
}

// "Shranjevanje  (Oraclovih datotek)": disconnects the monitor's session and checks that every file of the
// database can be found at its path from this machine. It copies nothing.
class TfmBackup : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmBackup(TfmMonitor& context);

    enum Column { colStat, colFileName, colFileType };

    oracle::DataSet* quFIles;
    QTableWidget* sgFIle;
    QPushButton* btBackup;
    QPushButton* btCancel;

    void FormCreate();
    void btBackupClick();

    // The window of a forced backup run: shown, and waited for until it closes; without a display the check
    // runs at once.
    void runForced();

private:
    void setTexts() override;
};
