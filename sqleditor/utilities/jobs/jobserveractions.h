#pragma once

#include <QString>

#include <functional>

class JobHeader;
class QWidget;
class TfmMain;

namespace oracle {
class Query;
}

// The start and stop of a job server and of its job as the server windows do them alike: the right to start,
// who and why (`TdlgConfirm`), the open-work guard before the statement commits, the statement through the
// window's job header, and the row in the server's log. The window keeps its statements and its texts; the
// texts are read at each action, so a change of language holds at once.
class JobServerActions {
public:
    struct Texts {
        QString startGrant;
        QString startError;
        QString stopError;
        QString killUser;
        QString killJobNo;
        QString killJobYes;
    };

    JobServerActions(QWidget& window, TfmMain& main, JobHeader& header, QString logName,
                     std::function<Texts()> texts);

    // Checks the right, asks who and why, then asks the guard (`guardAction` names the action) and runs `start`,
    // whose variable "rez" answers "NOK" when the server refused.
    void start(oracle::Query& start, const QString& guardAction);
    // Asks who and why, then the guard, and runs `stop`.
    void stop(oracle::Query& stop, const QString& guardAction);
    // The header's job stopped by its own user only; `stopJob` gets who and why once the guard agreed.
    // `refreshWhenCancelled`: the header is read again also when the user cancels.
    void stopJob(const QString& guardAction, bool refreshWhenCancelled,
                 const std::function<void(const QString& surnameName, const QString& reason)>& stopJob);
    // Runs the stop of the header's job by its number (`query`'s variable "job"), or by `query` alone when it
    // names the job itself, and logs "STOP JOB".
    void stopJobByNumber(oracle::Query& query, const QString& surnameName, const QString& reason);
    void stopJobBy(oracle::Query& query, const QString& surnameName, const QString& reason);

private:
    bool mayCommit(const QString& action) const;
    void startConfirmed(oracle::Query& start, const QString& surnameName, const QString& reason);
    void logged(const QString& action, const QString& surnameName, const QString& reason);
    void jobStopped(const QString& surnameName, const QString& reason);
    void failed(const QString& text);

    QWidget& window_;
    TfmMain& main_;
    JobHeader& header_;
    const QString logName_;
    const std::function<Texts()> texts_;
};
