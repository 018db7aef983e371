#pragma once

#include "platform/oracle/backgroundrun.h"
#include "sqleditor/utilities/jobs/jobsql.h"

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

    // Reopens `quJobs`. A refresh while another one runs returns at once; while another statement of the
    // window runs, the refresh waits for the one-shot timer. `failed` gets the header statement's error.
    // `then` follows the refresh's answer (not a refresh that returned at once).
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
    void tiRefreshJobsTimer();

    WindowWait& wait_;
    widgets::DataSource* dsJobs_;
    bool FbRefreshingJobs = false;
};
