#pragma once

#include "monitor/shell/monitorchild.h"

#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
}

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
    WindowWait* paWait; // the lists of users and roles are read in the background

    void FormActivate() override;
    void spSortClick();
    void btShraniClick();

private:
    void setTexts() override;
    // Fills each combo box with the names its statement lists, one after another, keeping what it shows.
    void fillNames(QList<QPair<QComboBox*, QString>> lists);
    oracle::DataSet* quNames;

    TfmMonitor& context_;
};
