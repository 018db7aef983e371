#pragma once

#include "platform/app/activationwatcher.h"

#include <QObject>
#include <QWidget>

// What a window does when the user closes it: free itself, or only hide and wait to be shown again.
enum class WindowClose { Free, Hide };

// What every window of the programs repeats, over the Qt window class it is made of (QMainWindow, QDialog,
// QWidget or QMdiSubWindow): its close behaviour, its texts set once when it is created, and a hook for a
// real activation (not a modal dialog or message box closing over it). A window builds its components in
// its constructor, then calls createWindow(); it overrides setTexts() and, where it reacts to activation,
// FormActivate().
template <class QtWindow>
class ProgramWindow : public QtWindow {
public:
    explicit ProgramWindow(WindowClose close, QWidget* parent = nullptr) : QtWindow(parent)
    {
        this->setAttribute(Qt::WA_DeleteOnClose, close == WindowClose::Free);
    }

protected:
    // Sets the texts and starts watching for real activations; called once, after the components exist.
    void createWindow()
    {
        setTexts();
        auto* watcher = new ActivationWatcher(this);
        QObject::connect(watcher, &ActivationWatcher::activated, this, [this] { windowActivated(); });
    }

    virtual void setTexts() = 0;
    virtual void FormActivate() {}
    // What a real activation runs; a program's window base may do its own work before FormActivate.
    virtual void windowActivated() { FormActivate(); }
};
