#pragma once

#include <QMdiSubWindow>

class QLabel;
class QPushButton;

// The monitor's About window: an MDI child of the monitor's main window, centred on it, that frees itself
// when closed.
class TfmAbout : public QMdiSubWindow {
    Q_OBJECT
public:
    // Creates the window in the main window's MDI area and shows it.
    TfmAbout();

    QLabel* laTitle;
    QLabel* laMaker;
    QWidget* paPicture;
    QPushButton* Button1;

    // Closes the window, which frees it.
    void Button1Click();
};
