#pragma once

#include "monitor/shell/monitorchild.h"

class QPushButton;
class QTableWidget;
class WindowWait;

namespace oracle {
class DataSet;
}

// "Shranjevanje  (Oraclovih datotek)": disconnects the monitor's session and checks that every file of the
// database can be found at its path from this machine. It copies nothing. The list of files is read in the
// background; the check waits for it.
class TfmBackup : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmBackup(TfmMonitor& context);

    enum Column { colStat, colFileName, colFileType };

    oracle::DataSet* quFIles;
    QTableWidget* sgFIle;
    QPushButton* btBackup;
    QPushButton* btCancel;
    WindowWait* paWait;

    void FormCreate();
    void btBackupClick();

    // The window of a forced backup run: shown, and waited for until it closes; without a display the check
    // runs as soon as the files are listed.
    void runForced();

signals:
    // The list of files has its answer (it may have failed).
    void listed();

private:
    void setTexts() override;
};
