#pragma once

#include "platform/app/programwindow.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TfmMonitor;

namespace oracle {
class Query;
}

// The dialog that deletes the results a server job collected for one statistics definition, up to a day.
class TfmUtils : public ProgramWindow<QDialog> {
    Q_OBJECT
public:
    TfmUtils(TfmMonitor& context, QWidget* parent = nullptr);

    TfmMonitor& fmMonitor;
    qint64 p_statNR = 0; // the definition whose results are deleted

    QStackedWidget* pcUtils;
    QWidget* tabClear;
    QLineEdit* edStatClearDO;
    QPushButton* spClear;
    QPushButton* Button1;
    oracle::Query* quDyn;

    // Counts the results up to the day typed, asks, deletes them and commits.
    void spClearClick();

private:
    void setTexts() override;
};
