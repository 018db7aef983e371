#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Tells when a window really becomes the active one. Activation handed back to the window because a modal
// dialog or message box of the program closed over it does not count, unless the watcher is told to count
// it; the first activation, a switch from another window of the program and a return from another
// application do. A window that counts the returns from modal dialogs still does not count the return
// from one that its own activation handler opened, so a handler that shows a box is not run again by it.
// An MDI child (a QMdiSubWindow) is activated when it becomes its area's active child.
class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    enum class ModalReturns { Ignore, Count };

    // `window` is a top-level window or an MDI child; the watcher belongs to it.
    explicit ActivationWatcher(QWidget* window, ModalReturns modalReturns = ModalReturns::Ignore);

signals:
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusWindowChanged(QWindow* focus);
    bool returnFromClosedModal() const;

    QWidget* window_;
    ModalReturns modalReturns_;
    bool inHandler_ = false;
    // The last modal window that held the focus was opened while the activation was being handled.
    bool previousOpenedByHandler_ = false;
    // The last window of the program that held the focus since this one was last activated.
    QPointer<QWindow> previous_;
    bool previousWasModal_ = false;
};
