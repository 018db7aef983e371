#pragma once

#include "monitor/shell/monitorchild.h"

class QLabel;
class QPushButton;

// The monitor's About window: an MDI child of the monitor's main window, centred on it, that frees itself
// when closed.
class TfmAbout : public MonitorChild {
    Q_OBJECT
public:
    // Creates the window in the main window's MDI area and shows it.
    explicit TfmAbout(TfmMonitor& context);

    QLabel* laTitle;
    QLabel* laMaker;
    QWidget* paPicture;
    QPushButton* Button1;

    // Closes the window, which frees it.
    void Button1Click();

private:
    void setTexts() override;
};
