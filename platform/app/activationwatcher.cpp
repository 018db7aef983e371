#include "platform/app/activationwatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QWidget>
#include <QWindow>

ActivationWatcher::ActivationWatcher(QWidget* window) : QObject(window), window_(window)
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
        if (real)
            emit activated();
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
}

bool ActivationWatcher::returnFromClosedModal() const
{
    return previousWasModal_ && (previous_.isNull() || !previous_->isVisible());
}
