#pragma once

#include "platform/oracle/backgroundrun.h"
#include "sqleditor/utilities/jobs/jobsql.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
namespace widgets {
class DataSource;
class TDBEdit;
}
class WindowWait;

namespace oracle {
class DataSet;
class Query;
class Session;
} // namespace oracle

// The header every server-job window shows on top (`Panel1`): the job's record read by `quJobs` in
// read-only edits, the buttons that refresh, start and stop the server and stop its job, and the red
// failure label. It also holds what each job window does the same way: the guarded job refresh, the
// one-shot refresh after a start or stop, the right to start, and the start/stop log row with its commit.
// Every statement runs in the background through the window's wait, one at a time.
class JobHeader : public QWidget {
    Q_OBJECT
public:
    using Failed = std::function<void(const oracle::OracleError&)>;

    JobHeader(oracle::Session* session, WindowWait& wait, const jobsql::JobColumns& columns, QWidget* parent);

    // The header statement of the window's job.
    void setJobSql(const QString& sql);

    // Reopens `quJobs`. A refresh asked for while another one runs is answered by that one; while another
    // statement of the window runs, the refresh waits for the one-shot timer. `failed` gets the header
    // statement's error (one box for the askers the same answer serves). `then` follows the answer of the
    // refresh that serves it, in the order asked; a refresh that cannot start (a busy session) tells `failed`
    // only.
    void RefreshJob(const Failed& failed, const std::function<void()>& then = {});
    // After a start or stop: the header is read again in 500 ms.
    void startOneShotRefresh();

    // The right to start: the user "VESK" exactly, else EXECUTE ANY PROCEDURE granted to `user`.
    void checkStartRight(const QString& user, const std::function<void(bool granted)>& answered, const Failed& failed);
    // Inserts the start/stop log row of `jobName` and commits it at once.
    void logAction(const QString& jobName, const QString& action, const QString& surnameName, const QString& reason,
                   const std::function<void()>& done, const Failed& failed);
    // Runs `query` in the background; `done` after success, `failed` after an error other than a Break.
    void run(oracle::Query& query, const std::function<void()>& done, const Failed& failed);

    QString jobText() const;  // what `dbeJob` shows
    QString userText() const; // what `dbeUser` shows
    bool refreshingJobs() const { return FbRefreshingJobs; }

    QLabel* laJob;
    widgets::TDBEdit* dbeJob;
    QLabel* laUser;
    widgets::TDBEdit* dbeUser;
    QLabel* laStartDate;
    widgets::TDBEdit* dbeStart;
    QLabel* laBroken;
    widgets::TDBEdit* dbeBroken;
    widgets::TDBEdit* dbeWhat;
    QLabel* laFailures;
    widgets::TDBEdit* dbeFailures;
    QPushButton* btJobRefresh;
    QPushButton* btStopJob;
    QPushButton* btStart;
    QPushButton* btStop;
    QLabel* laJobFailure;

    oracle::DataSet* quJobs;
    oracle::DataSet* quGrant;
    oracle::Query* quLogJob;
    oracle::Query* quCommit;
    QTimer* tiRefreshJobs;

private:
    struct Asked {
        Failed failed;
        std::function<void()> then;
    };
    void tiRefreshJobsTimer();
    // Tells the askers served by the refresh that has ended: the error (once), then each `then`.
    void answerAskers(const oracle::OracleError* error, bool runThens);

    WindowWait& wait_;
    widgets::DataSource* dsJobs_;
    bool FbRefreshingJobs = false;
    QList<Asked> asked_; // waiting for the answer of the running or the next refresh
};
