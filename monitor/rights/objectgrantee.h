#pragma once

#include "monitor/shell/monitorchild.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class StringGrid;
class TfmMonitor;

namespace oracle {
class Query;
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
    oracle::Query* quObjectGrantee;

    void FormActivate() override;
    void btRefreshClick();

private:
    void setTexts() override;
};
