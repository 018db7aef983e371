#pragma once

#include "monitor/shell/monitorchild.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class WindowWait;

namespace oracle {
class Query;
}

// "ANALIZA SISTEMA": runs the tool schema's system analysis routine and shows the text it returns. The
// routine samples for loops times interval, so it runs in the background (`paWait`) and Break ends it.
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
    WindowWait* paWait;

    void btPerformClick();

private:
    void setTexts() override;
};
