#pragma once

#include "monitor/shell/monitorchild.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class StringGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
}

// "Pregled pravic po objektih": who holds which rights on which objects, one line per grantee and object.
class TfmObjectGrantee : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmObjectGrantee(TfmMonitor& context);

    StringGrid* sgGrantee;
    QLineEdit* edObject;
    QLineEdit* edOwner;
    QLineEdit* edGrantee;
    QComboBox* cbPriv;
    QPushButton* btRefresh;
    QPushButton* btObjectExit;
    oracle::DataSet* quObjectGrantee;
    // The rights being read in the background (the elapsed seconds, Break); Enter in a filter meanwhile
    // does nothing.
    WindowWait* paWait;

    void FormActivate() override;
    void btRefreshClick();

private:
    void setTexts() override;
};
