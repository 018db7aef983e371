/*
 * Executes a block on one thread and collects its pipe messages on another; the two meet in a
 * RefreshRunState, whose fields are read and written under one mutex. The block's thread ends the
 * transaction first and publishes the outcome afterwards. The reader takes that outcome as the
 * sign that the block sends nothing more, and then empties the pipe. Both threads log their
 * session on themselves when it is not connected.
 */
#include "sqleditor/utilities/refresh/refreshthreads.h"

#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

namespace refresh {

void RefreshRunState::addMessage(const QString& message)
{
    std::lock_guard guard(mutex_);
    messages_ << message;
}

QStringList RefreshRunState::takeMessages()
{
    std::lock_guard guard(mutex_);
    // The list is emptied under the same lock that reads it, so a message added meanwhile is
    // neither lost nor handed out twice.
    return std::exchange(messages_, {});
}

void RefreshRunState::setOutcome(const RunOutcome& outcome)
{
    std::lock_guard guard(mutex_);
    if (!outcome_)
        outcome_ = outcome;
}

std::optional<RunOutcome> RefreshRunState::outcome() const
{
    std::lock_guard guard(mutex_);
    return outcome_;
}

bool RefreshRunState::blockFinished() const
{
    std::lock_guard guard(mutex_);
    return outcome_.has_value();
}

void RefreshRunState::setReaderFailed(const QString& error)
{
    std::lock_guard guard(mutex_);
    readerError_ = error;
}

std::optional<QString> RefreshRunState::readerError() const
{
    std::lock_guard guard(mutex_);
    return readerError_;
}

void RefreshRunState::setDrained()
{
    std::lock_guard guard(mutex_);
    drained_ = true;
}

bool RefreshRunState::drained() const
{
    std::lock_guard guard(mutex_);
    return drained_;
}

TExecSqlThread::TExecSqlThread(oracle::Query& quDyn, std::shared_ptr<RefreshRunState> state, RunEnding ending,
                               QString runningIn)
    : quDynT(quDyn), state_(std::move(state)), ending_(ending), runningIn_(std::move(runningIn))
{
}

void TExecSqlThread::breakRun()
{
    // The flag goes up before the break: if the session is still logging on, run() sees it before
    // executing, and endTransaction() sees it in any case.
    broken_ = true;
    quDynT.breakExecution();
}

void TExecSqlThread::run()
{
    const oracle::RunningIn naming(runningIn_);
    RunOutcome outcome;
    oracle::Session& session = *quDynT.session();
    try {
        if (!session.connected())
            session.logOn();
        if (broken_)
            throw oracle::OracleError::server(oracle::OracleError::UserCancelled, QStringLiteral("user requested cancel of current operation"));
        quDynT.execute();
    } catch (const oracle::OracleError& error) {
        outcome.failed = true;
        outcome.error = error.text();
        outcome.sessionLost = error.isConnectionLost() || !session.connected();
    }
    // The transaction ends before the outcome is published, so whoever sees blockFinished() also
    // sees the final committed and rolledBack values.
    endTransaction(outcome, !outcome.failed);
    state_->setOutcome(outcome);
}

void TExecSqlThread::endTransaction(RunOutcome& outcome, bool success)
{
    if (outcome.sessionLost)
        return;
    // A break outweighs success: a block that finished just as it was broken is rolled back. With
    // Keep and a plain failure both flags are false, and the transaction stays open.
    const bool commit = success && !broken_ && ending_ == RunEnding::CommitOrRollBack;
    const bool rollBack = !commit && (broken_ || ending_ == RunEnding::RollBack || (!success && ending_ == RunEnding::CommitOrRollBack));
    try {
        if (commit) {
            quDynT.session()->commit();
            outcome.committed = true;
        } else if (rollBack) {
            quDynT.session()->rollback();
            outcome.rolledBack = true;
        }
    } catch (const oracle::OracleError& error) {
        outcome.failed = true;
        outcome.error += (outcome.error.isEmpty() ? QString() : QStringLiteral("\n")) + error.text();
        outcome.sessionLost = error.isConnectionLost() || !quDynT.session()->connected();
    }
}

TPipeReader::TPipeReader(oracle::Session& session, std::shared_ptr<RefreshRunState> state, QString runningIn)
    : spReadPipe(std::make_unique<oracle::Query>(&session)), state_(std::move(state)), runningIn_(std::move(runningIn))
{
    spReadPipe->setSQL(readPipeSql());
    spReadPipe->declareVariable(QStringLiteral("outniz"), oracle::VariableType::String);
}

TPipeReader::~TPipeReader()
{
    // The running thread uses spReadPipe and the other members, so it must have ended before they
    // are destroyed; the break shortens the wait.
    stop();
    wait();
}

QStringList TPipeReader::readPipeSql()
{
    return {QStringLiteral("begin"), QStringLiteral("  readPipe('REFRESH',1,:outniz);"), QStringLiteral("end;")};
}

void TPipeReader::stop()
{
    stopped_ = true;
    spReadPipe->breakExecution();
}

void TPipeReader::run()
{
    const oracle::RunningIn naming(runningIn_);
    oracle::Session& session = *spReadPipe->session();
    // The block's first message is empty, and an empty message reads as none: the pipe is drained only after
    // two empty reads that began once the block had finished.
    int emptyAfterFinish = 0;
    while (!stopped_) {
        // Sampled before the read, because a message may arrive between an empty read and the
        // block's end. If the block finishes during read 5, that read does not count, and empty
        // reads 6 and 7 drain the pipe.
        const bool blockWasFinished = state_->blockFinished();
        try {
            if (!session.connected())
                session.logOn();
            spReadPipe->setVariable(QStringLiteral("outniz"), QString());
            spReadPipe->execute();
        } catch (const oracle::OracleError& error) {
            // After stop() the error is taken as the result of the break and is not reported as a
            // reader failure.
            if (!stopped_)
                state_->setReaderFailed(error.text());
            return;
        }
        const QString message = spReadPipe->getVariable(QStringLiteral("outniz")).toString();
        if (!message.isEmpty()) {
            emptyAfterFinish = 0;
            state_->addMessage(message);
        } else if (blockWasFinished && ++emptyAfterFinish == 2) {
            state_->setDrained();
            return;
        }
    }
}

} // namespace refresh
