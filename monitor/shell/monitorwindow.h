#pragma once

#include <QMainWindow>

class QMdiArea;

// The monitor program's main window: the MDI frame of its child windows.
class TfmMonitor : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMonitor(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }

    bool debugFlag = false; // show each statement of the windows that follow it before it runs

private:
    QMdiArea* mdiArea_;
};

extern TfmMonitor* fmMonitor;
