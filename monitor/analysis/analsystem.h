#pragma once

#include "monitor/shell/monitorchild.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace oracle {
class Query;
}

// "ANALIZA SISTEMA": runs the tool schema's system analysis routine and shows the text it returns.
class TfmAnalSystem : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmAnalSystem(TfmMonitor& context);

    oracle::Query* spPerform;
    QLineEdit* edLoops;
    QLineEdit* edInterval;
    QPushButton* btPerform;
    QLabel* laAction;
    QPlainTextEdit* mePerform;
    QPushButton* btExit;

    void btPerformClick();

private:
    void setTexts() override;
};
