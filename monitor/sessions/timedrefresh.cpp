/*
 * Ties a timer and a check box to a refresh callback. Button, tick and box all lead to run, which
 * stops the timer, calls the callback and starts the timer again if the box is still ticked. The
 * running_ flag turns away calls that arrive while the callback is at work.
 */
#include "monitor/sessions/timedrefresh.h"

#include "platform/oracle/oracleerror.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTimer>

TimedRefresh::TimedRefresh(QTimer* timer, QCheckBox* box, std::function<void()> refresh, QObject* parent)
    : QObject(parent), timer_(timer), box_(box), refresh_(std::move(refresh))
{
    connect(timer_, &QTimer::timeout, this, &TimedRefresh::tick);
    connect(box_, &QCheckBox::toggled, this, &TimedRefresh::boxToggled);
}

void TimedRefresh::refreshNow()
{
    run(box_->isChecked());
}

void TimedRefresh::setIntervalSeconds(int seconds)
{
    timer_->setInterval(seconds * 1000);
}

void TimedRefresh::stop()
{
    timer_->stop();
    // Without the blocker, unticking would come back through boxToggled.
    const QSignalBlocker quiet(box_);
    box_->setChecked(false);
}

void TimedRefresh::tick()
{
    if (running_ || !box_->isChecked())
        return;
    try {
        run(true);
    } catch (const oracle::OracleError& error) {
        // The session runs another thread's statement: this tick is skipped, the next one tries again.
        if (!error.isSessionBusy())
            throw;
    }
}

void TimedRefresh::boxToggled(bool on)
{
    if (on)
        run(true);
    else
        timer_->stop();
}

void TimedRefresh::run(bool restart)
{
    if (running_)
        return;
    running_ = true;
    timer_->stop();
    try {
        refresh_();
    } catch (const oracle::OracleError& error) {
        // Cleared before the error is rethrown; left set, it would block every later refresh.
        running_ = false;
        if (!error.isSessionBusy())
            stop();
        else if (restart && box_->isChecked())
            timer_->start();
        throw;
    } catch (...) {
        running_ = false;
        stop();
        throw;
    }
    running_ = false;
    // The box is read again because it may have been unticked during the refresh.
    if (restart && box_->isChecked())
        timer_->start();
}
