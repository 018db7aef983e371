#include "platform/app/activationwatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QWidget>
#include <QWindow>

ActivationWatcher::ActivationWatcher(QWidget* window, ModalReturns modalReturns)
    : QObject(window), window_(window), modalReturns_(modalReturns)
{
    // An MDI child is activated by its area; the frame's own activation (also after a modal dialog
    // closed over it) leaves the area's active child as it was and emits nothing.
    if (auto* child = qobject_cast<QMdiSubWindow*>(window)) {
        connect(child, &QMdiSubWindow::aboutToActivate, this, &ActivationWatcher::activated);
        return;
    }
    window_->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatcher::focusWindowChanged);
}

bool ActivationWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
        const bool real = !returnFromClosedModal();
        previous_ = nullptr;
        previousWasModal_ = false;
        previousOpenedByHandler_ = false;
        if (real && !inHandler_) {
            const QPointer<ActivationWatcher> alive(this);
            inHandler_ = true;
            emit activated();
            if (alive)
                inHandler_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ActivationWatcher::focusWindowChanged(QWindow* focus)
{
    // Leaving the application (no focus window) keeps the record of the last window that had the focus.
    if (focus == nullptr || focus == window_->windowHandle())
        return;
    previous_ = focus;
    previousWasModal_ = focus->isModal();
    previousOpenedByHandler_ = inHandler_;
}

bool ActivationWatcher::returnFromClosedModal() const
{
    if (!previousWasModal_ || (!previous_.isNull() && previous_->isVisible()))
        return false;
    return modalReturns_ == ModalReturns::Ignore || previousOpenedByHandler_;
}
