#include "common/timedrefresh.h"

#include "platform/oracle/oracleerror.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTimer>

#include <utility>

TimedRefresh::TimedRefresh(QTimer* timer, QCheckBox* box, std::function<void()> refresh, QObject* parent)
    : TimedRefresh(timer, box,
                   BackgroundRefresh([refresh = std::move(refresh)](const Finish& finish) {
                       oracle::RunAnswer answer;
                       try {
                           refresh();
                       } catch (const oracle::OracleError& error) {
                           answer.error = error;
                       }
                       finish(answer);
                   }),
                   parent)
{
}

TimedRefresh::TimedRefresh(QTimer* timer, QCheckBox* box, BackgroundRefresh refresh, QObject* parent)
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
    const QSignalBlocker quiet(box_);
    box_->setChecked(false);
}

void TimedRefresh::tick()
{
    if (running_ || !box_->isChecked())
        return;
    tickRunning_ = true;
    run(true);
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
        refresh_([this, restart](const oracle::RunAnswer& answer) { finished(restart, answer); });
    } catch (...) {
        // A refresh that could not even start is a failure like any other (an answer's error has been
        // dealt with by finished()).
        if (running_) {
            running_ = false;
            tickRunning_ = false;
            stop();
        }
        throw;
    }
}

void TimedRefresh::finished(bool restart, const oracle::RunAnswer& answer)
{
    running_ = false;
    const bool fromTick = std::exchange(tickRunning_, false);
    if (!answer.failed()) {
        if (restart && box_->isChecked())
            timer_->start();
        return;
    }
    if (answer.breakPressed && answer.broken()) {
        stop(); // the user broke it: the page stops refreshing, and there is nothing to report
        return;
    }
    if (answer.error->isSessionBusy()) {
        // Another statement holds the session: a tick is skipped quietly and the next one tries again.
        if (restart && box_->isChecked())
            timer_->start();
        if (fromTick)
            return;
    } else {
        stop();
    }
    throw *answer.error;
}
