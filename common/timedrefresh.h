#pragma once

#include <QObject>

#include "platform/oracle/backgroundrun.h"

#include <functional>
#include <optional>

class QCheckBox;
class QTimer;

// The automatic refresh of a page: a timer whose tick refreshes while the page's "Osveži" box is ticked.
// The timer stops while a refresh runs, so a tick during the refresh, its debug dialog or its error box is
// dropped; it starts again only after a refresh that worked. A refresh that fails unticks the box before
// its error travels on, so that each failure shows one box and the page stops refreshing. A session busy
// with another thread's statement is no failure: a tick skips quietly and the next one tries again; a
// refresh the user asked for shows that error and the box stays ticked.
//
// A refresh may run in the background: it is started with a finish callback that it calls with its
// answer. Until then the refresh counts as running: ticks are dropped, never piled up, and the timer
// starts again only after an answer that worked. A refresh the user broke stops the automatic refresh
// without an error box.
class TimedRefresh : public QObject {
    Q_OBJECT
public:
    using Finish = std::function<void(const oracle::RunAnswer& answer)>;
    using BackgroundRefresh = std::function<void(Finish finish)>;

    TimedRefresh(QTimer* timer, QCheckBox* box, std::function<void()> refresh, QObject* parent = nullptr);
    TimedRefresh(QTimer* timer, QCheckBox* box, BackgroundRefresh refresh, QObject* parent = nullptr);

    // Refreshes now (a button, a shown page); the timer restarts when the box is ticked.
    void refreshNow();
    void setIntervalSeconds(int seconds);
    // Stops the timer and unticks the box (the page was left).
    void stop();
    bool running() const { return running_; }
    // The timer's tick.
    void tick();

private:
    void boxToggled(bool on);
    void run(bool restart);
    void finished(bool restart, const oracle::RunAnswer& answer);

    QTimer* timer_;
    QCheckBox* box_;
    BackgroundRefresh refresh_;
    bool running_ = false;
    bool tickRunning_ = false; // the running refresh came from a tick: a busy session skips it quietly
};
