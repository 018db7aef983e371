#pragma once

#include "monitor/shell/monitorchild.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
}

// "Analiza spomina (objekti)": the memory sizes of stored objects.
class TfmMemObj : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmMemObj(TfmMonitor& context);

    oracle::DataSet* quMemObj;
    QLineEdit* edUser;
    QLineEdit* edName;
    QComboBox* cbType;
    QPushButton* btRefresh;
    TThemedDBGrid* dbgMemObj;
    WindowWait* paWait; // the list is read in the background

    void FormCreate();
    void btRefreshClick();

private:
    void setTexts() override;
};
