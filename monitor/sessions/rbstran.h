#pragma once

#include "monitor/shell/monitorchild.h"

class QPushButton;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
}

// "RBS-transakcije": the rollback segments and the transactions that use them.
class TfmRBSTran : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmRBSTran(TfmMonitor& context);

    oracle::DataSet* quRBSTran;
    QPushButton* btRefresh;
    QPushButton* btZapri;
    WindowWait* paWait; // the list is read in the background

    void FormActivate() override;
    void btRefreshClick();

private:
    void setTexts() override;
};
