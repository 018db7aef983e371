#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace oracle {
class Query;
class Session;
} // namespace oracle

// The threads of one refresh run: the block runs on the refresh session in TExecSqlThread, and TPipeReader reads
// the block's progress messages from the pipe REFRESH on a session of its own. Neither touches a widget: they
// write into a RefreshRunState the window reads on its timer.
namespace refresh {

// What ended the block's run.
struct RunOutcome {
    bool failed = false;
    QString error;            // the server's text of the failure
    bool sessionLost = false; // the refresh session is gone: the next run logs on again
    bool committed = false;
    bool rolledBack = false;
};

// The state a run's threads share with the window: the pipe's messages in order, the block's outcome, written
// once, and the reader's failure or its end.
class RefreshRunState {
public:
    void addMessage(const QString& message);
    QStringList takeMessages();

    void setOutcome(const RunOutcome& outcome);
    std::optional<RunOutcome> outcome() const;
    bool blockFinished() const;

    void setReaderFailed(const QString& error);
    std::optional<QString> readerError() const;
    // The reader found the pipe empty after the block had finished: every message has been read.
    void setDrained();
    bool drained() const;

private:
    mutable std::mutex mutex_;
    QStringList messages_;
    std::optional<RunOutcome> outcome_;
    std::optional<QString> readerError_;
    bool drained_ = false;
};

// What the block's thread does with the transaction when the block has ended.
enum class RunEnding {
    Keep,                   // left for the Commit and Rollback buttons
    CommitOrRollBack,       // committed after success, rolled back after a failure
    RollBack                // rolled back either way (an unattended run that was not asked to commit)
};

// Runs the window's block (`quDyn`) on its session, logging that session on first when it is not connected (the
// first run, or the run after the session was lost). Writes its outcome once; never waits for the window.
class TExecSqlThread : public QThread {
public:
    TExecSqlThread(oracle::Query& quDyn, std::shared_ptr<RefreshRunState> state, RunEnding ending, QString runningIn);

    // From the window's thread: the block is broken; whatever the ending, its changes are rolled back.
    void breakRun();

protected:
    void run() override;

private:
    void endTransaction(RunOutcome& outcome, bool success);

    oracle::Query& quDynT;
    std::shared_ptr<RefreshRunState> state_;
    RunEnding ending_;
    std::atomic<bool> broken_{false};
    QString runningIn_;
};

// Reads the pipe REFRESH on its own session until it is stopped, the pipe is found empty after the block has
// finished (twice: the block's first message is empty), or the read fails (`readPipe` missing, the session lost).
class TPipeReader : public QThread {
public:
    TPipeReader(oracle::Session& session, std::shared_ptr<RefreshRunState> state, QString runningIn);
    ~TPipeReader() override;

    static QStringList readPipeSql();

    // From the window's thread: the read under way is broken and no further one starts.
    void stop();

protected:
    void run() override;

private:
    std::unique_ptr<oracle::Query> spReadPipe;
    std::shared_ptr<RefreshRunState> state_;
    std::atomic<bool> stopped_{false};
    QString runningIn_;
};

} // namespace refresh
