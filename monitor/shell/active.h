#pragma once

#include "monitor/shell/monitorchild.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfmMonitor;

// The settings window "Active Parameters": the only writer of section MONITOR. Its controls show the
// context's fields again on every activation; "&Shrani" takes them into the context and the file.
class TfmActive : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmActive(TfmMonitor& context);

    QTabWidget* pcActive;
    QComboBox* cbUsers;
    QComboBox* cbRoles;
    QComboBox* cbBaseUser;
    QLineEdit* edServer;
    QCheckBox* cbShraniGeslo;
    QLineEdit* edOrder;
    QLineEdit* edTraceDisk;
    QLineEdit* edTraceDir;
    QLineEdit* edTraceTemp;
    QLineEdit* edSort;
    QPushButton* spSort;
    QLineEdit* edRecord;
    QLineEdit* edEXE;
    QPushButton* btShrani;
    QPushButton* btIzhod;

    void FormActivate() override;
    void spSortClick();
    void btShraniClick();

private:
    void setTexts() override;

    TfmMonitor& context_;
};
