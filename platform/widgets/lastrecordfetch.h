#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace oracle {
class DataSet;
struct RunAnswer;
} // namespace oracle

namespace widgets {

// Takes a data set to its last record as DataSet::last() does, but fetches the rows still on the server in
// slices, so that the window answers in between: its grid scrolls and its buttons click while the rows come
// in. A slice fetches read buffers until its time is up or it has fetched its number of them. On a
// thread-safe session each slice runs in the background (BackgroundRun::fetch) and its rows join the data
// set on the window's thread, so a slow server never holds the window; otherwise slices run from the event
// loop, the next once the events that came meanwhile have been handled. When every row is there the last
// record becomes current (unless a record is being edited, which stays as it is).
//
// The fetch ends early when it is stopped, when the data set is closed, reopened or destroyed, or when a
// fetch fails. A slice running in the background when the fetch is stopped finishes on its own and its rows
// join the data set; closing or reopening the data set breaks it. While another thread's statement holds
// the session, a slice after the first fetches nothing and the next one tries again a little later: the
// user-interface thread never waits for that statement.
class LastRecordFetch : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Last,    // every row is fetched and the last record is current
        Stopped, // stop(), or the data set closed, reopened or gone; the rows fetched so far stay
        Failed   // a fetch failed; the rows fetched before it stay
    };
    Q_ENUM(Outcome)

    explicit LastRecordFetch(QObject* parent = nullptr);

    // A slice ends after `milliseconds` of fetching or after `readBuffers` fetches (0: no such limit),
    // whichever comes first; at least one read buffer is fetched. By default 20 ms and no buffer limit.
    void setSliceLimits(int milliseconds, int readBuffers);
    // How long the fetch waits after a slice found the session busy with another thread's statement.
    void setBusyRetry(int milliseconds) { m_busyRetryMs = milliseconds; }

    // Fetches the first slice and, while rows remain, goes on. Without a thread-safe session the first slice
    // is fetched at once and its failure, a busy session included, is raised and leaves nothing running; in
    // the background its failure, a busy session included, ends the fetch as Failed. A data set that holds
    // every row already goes to its last record at once. Does nothing while a fetch runs.
    void start(oracle::DataSet* dataSet);
    // Ends the fetch at once; ended() reports Stopped. Does nothing when no fetch runs.
    void stop();
    bool running() const { return m_running; }

signals:
    // The fetch has ended; `error` is the failure's text when it failed.
    void ended(widgets::LastRecordFetch::Outcome outcome, const QString& error);

private:
    bool inBackground() const;
    void nextSlice();
    void startBackgroundSlice();
    void backgroundSliceAnswered(const oracle::RunAnswer& answer);
    // Fetches one slice; true when rows remain on the server.
    bool fetchSlice();
    void finish(Outcome outcome, const QString& error = QString());

    QPointer<oracle::DataSet> m_dataSet;
    QMetaObject::Connection m_resetConnection;
    QTimer m_timer;
    quint64 m_fetchNumber = 0; // counts the fetches ended; a slice's answer belongs to the fetch it started in
    bool m_firstSlice = false;
    bool m_running = false;
    int m_sliceMs = 20;
    int m_sliceBuffers = 0;
    int m_busyRetryMs = 50;
};

} // namespace widgets
