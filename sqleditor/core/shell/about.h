#pragma once

#include "platform/app/programwindow.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The editor's About window: the maker, the version history, installation hints and the start parameters
// of unattended runs. An ordinary top-level window that frees itself when closed.
class TfmAbout : public ProgramWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    QLabel* laMaker;
    QLabel* laVersion;
    QTabWidget* pcAbout;
    QTreeWidget* tvVersion;
    QTreeWidget* tvInstalation;
    QTreeWidget* tvParameters;
    QPushButton* btExit;

    // Closes the window, which frees it.
    void btExitClick();

private:
    void setTexts() override;
};
