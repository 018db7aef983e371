#pragma once

#include <QMainWindow>

class QMdiArea;

// The editor program's main window: an MDI frame that owns the program's session and serves the other
// windows as the program context.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }

private:
    QMdiArea* mdiArea_;
};

// The program context, set while the main window exists.
extern TfmMain* fmMain;
