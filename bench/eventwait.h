#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace bench {

// Runs the event loop as the program does, sleeping until the next event, until `done` holds (false when it
// does not within `limit`). A waiting loop that polled without sleeping would take a core from the
// background statement it waits for; a timer of 1 ms bounds how late the wait sees `done`.
inline bool eventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const QDeadlineTimer deadline(limit);
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(1);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace bench
