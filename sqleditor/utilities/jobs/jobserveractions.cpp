/*
 * Carries out the start and stop actions as chains of dialogs and background statements. Each
 * action asks for a name and a reason, then has open work settled, and only then runs its
 * statement through `header_`; a start first checks the right. Success leads to `logged`, which
 * writes the row and schedules a refresh of the header, while errors are shown in a box. The
 * queries are passed by reference and used after the call has returned, so the window must keep
 * them alive until the answer.
 */
#include "sqleditor/utilities/jobs/jobserveractions.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "platform/oracle/query.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/jobheader.h"

#include <utility>

JobServerActions::JobServerActions(QWidget& window, TfmMain& main, JobHeader& header, QString logName,
                                   std::function<Texts()> texts)
    : window_(window), main_(main), header_(header), logName_(std::move(logName)), texts_(std::move(texts))
{
}

// A commit covers the whole transaction of its session, so pending work is settled before the
// statement runs. False ends the action with nothing executed.
bool JobServerActions::mayCommit(const QString& action) const
{
    return main_.settleOpenWork(*main_.osOracle, {action, false});
}

// The header is read again after a failure too, since it may no longer show the job's real state.
void JobServerActions::failed(const QString& text)
{
    main_.prompts().error(&window_, text);
    header_.startOneShotRefresh();
}

void JobServerActions::start(oracle::Query& start, const QString& guardAction)
{
    header_.checkStartRight(
        main_.connUser,
        [this, &start, guardAction](bool granted) {
            if (!granted) {
                main_.prompts().information(&window_, texts_().startGrant);
                return;
            }
            const TConfirmOutput confirmed = TdlgConfirm::GetConfirmation(false, &window_);
            // The guard is asked only after a confirmation, so cancelling the dialog leaves open
            // work alone.
            if (confirmed.Confirm && mayCommit(guardAction))
                startConfirmed(start, confirmed.SurnameName, confirmed.Reason);
        },
        [this](const oracle::OracleError& error) { main_.prompts().error(&window_, error.text()); });
}

void JobServerActions::startConfirmed(oracle::Query& start, const QString& surnameName, const QString& reason)
{
    // Overwrites the answer of the previous run, so that an old "NOK" is not taken for this one.
    start.setVariable(QStringLiteral("rez"), QString());
    header_.run(
        start,
        [this, &start, surnameName, reason] {
            // The statement can succeed and still report a refusal. That counts as a failed start:
            // the error is shown and no "START" row is logged.
            if (start.getVariable(QStringLiteral("rez")).toString() == QLatin1String("NOK")) {
                failed(texts_().startError);
                return;
            }
            logged(QStringLiteral("START"), surnameName, reason);
        },
        [this](const oracle::OracleError& error) { failed(texts_().startError + QLatin1Char('\n') + error.text()); });
}

void JobServerActions::stop(oracle::Query& stop, const QString& guardAction)
{
    const TConfirmOutput confirmed = TdlgConfirm::GetConfirmation(true, &window_);
    if (!confirmed.Confirm || !mayCommit(guardAction))
        return;
    header_.run(
        stop, [this, confirmed] { logged(QStringLiteral("STOP"), confirmed.SurnameName, confirmed.Reason); },
        [this](const oracle::OracleError& error) { failed(texts_().stopError + QLatin1Char('\n') + error.text()); });
}

void JobServerActions::stopJob(const QString& guardAction, bool refreshWhenCancelled,
                               const std::function<void(const QString&, const QString&)>& stopJob)
{
    // With no job in the header there is nothing to stop, and the call ends without a message or a
    // refresh, whatever `refreshWhenCancelled` says.
    if (header_.jobText().isEmpty())
        return;
    if (main_.connUser != header_.userText()) {
        main_.prompts().information(&window_, texts_().killUser);
        return;
    }
    const TConfirmOutput confirmed = TdlgConfirm::GetConfirmation(true, &window_);
    if (confirmed.Confirm && mayCommit(guardAction))
        stopJob(confirmed.SurnameName, confirmed.Reason);
    else if (refreshWhenCancelled)
        header_.startOneShotRefresh();
}

void JobServerActions::stopJobByNumber(oracle::Query& query, const QString& surnameName, const QString& reason)
{
    bool isNumber = false;
    const qlonglong job = header_.jobText().toLongLong(&isNumber);
    // The whole text has to be a number: "123" gives 123, while "12a" is rejected before any
    // statement runs.
    if (!isNumber) {
        main_.prompts().error(&window_, texts_().killJobNo);
        return;
    }
    query.setVariable(QStringLiteral("job"), job);
    stopJobBy(query, surnameName, reason);
}

// On an error two boxes follow each other, the database's text and then the window's own; nothing
// is logged, but the header is refreshed.
void JobServerActions::stopJobBy(oracle::Query& query, const QString& surnameName, const QString& reason)
{
    header_.run(
        query, [this, surnameName, reason] { jobStopped(surnameName, reason); },
        [this](const oracle::OracleError& error) {
            main_.prompts().error(&window_, error.text());
            main_.prompts().information(&window_, texts_().killJobNo);
            header_.startOneShotRefresh();
        });
}

void JobServerActions::jobStopped(const QString& surnameName, const QString& reason)
{
    // Success is reported before the log row is written, so a logging error appears as a second
    // message and does not undo the stop.
    main_.prompts().information(&window_, texts_().killJobYes);
    logged(QStringLiteral("STOP JOB"), surnameName, reason);
}

// Both outcomes refresh the header, because the start or stop has already taken place even if its
// log row fails.
void JobServerActions::logged(const QString& action, const QString& surnameName, const QString& reason)
{
    header_.logAction(
        logName_, action, surnameName, reason, [this] { header_.startOneShotRefresh(); },
        [this](const oracle::OracleError& error) {
            main_.prompts().error(&window_, error.text());
            header_.startOneShotRefresh();
        });
}
