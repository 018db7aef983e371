#pragma once

#include <QObject>

#include <functional>

class QCheckBox;
class QTimer;

// The automatic refresh of a page: a timer whose tick refreshes while the page's "Osveži" box is ticked.
// The timer stops while a refresh runs, so a tick during the refresh, its debug dialog or its error box is
// dropped; it starts again only after a refresh that worked. A refresh that fails unticks the box before
// its error travels on, so that each failure shows one box and the page stops refreshing. A session busy
// with another thread's statement is no failure: a tick skips quietly and the next one tries again; a
// refresh the user asked for shows that error and the box stays ticked.
class TimedRefresh : public QObject {
    Q_OBJECT
public:
    TimedRefresh(QTimer* timer, QCheckBox* box, std::function<void()> refresh, QObject* parent = nullptr);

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

    QTimer* timer_;
    QCheckBox* box_;
    std::function<void()> refresh_;
    bool running_ = false;
};
