#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Tells when a window really becomes the active one. Activation handed back to the window because a modal
// dialog or message box of the program closed over it does not count; the first activation, a switch from
// another window of the program and a return from another application do. An MDI child (a QMdiSubWindow)
// is activated when it becomes its area's active child.
class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    // `window` is a top-level window or an MDI child; the watcher belongs to it.
    explicit ActivationWatcher(QWidget* window);

signals:
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusWindowChanged(QWindow* focus);
    bool returnFromClosedModal() const;

    QWidget* window_;
    // The last window of the program that held the focus since this one was last activated.
    QPointer<QWindow> previous_;
    bool previousWasModal_ = false;
};
