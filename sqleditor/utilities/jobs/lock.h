#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/jobs/jobsql.h"

#include <QString>
#include <QWidget>

class JobHeader;
class QPushButton;
class QTabWidget;
class TfmMain;
class WindowWait;

namespace oracle {
class OracleError;
class Query;
} // namespace oracle

// The lock server window ("LOCKING"): the semaphore server's job in the header, with its start and stop
// (name and reason logged) and the stop of its job. Closing hides it; the program shows it again.
class TfmLock : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmLock(TfmMain& context, QWidget* parent = nullptr);

    void btStartClick();
    void btStopClick();
    void btStopJobClick();
    void btJobRefreshClick();
    void FormActivate() override;
    // Stops and removes the job shown in the header and logs "STOP JOB".
    virtual void StopServerJob(const QString& SurnameName, const QString& Reason);

    JobHeader* Panel1;
    QTabWidget* pcList;
    QPushButton* btExit;
    WindowWait* paWait;
    oracle::Query* quStart;
    oracle::Query* quStop;
    oracle::Query* quDyn;
    oracle::Query* quStopJob;

    QString nizStopError;
    QString nizStartError;
    QString nizStartGrant;
    QString nizKillUser;
    QString nizKillJobNo;
    QString nizKillJobYes;

protected:
    // What a variant puts into the window: its header columns and its statements.
    struct Variant {
        jobsql::JobColumns columns;
        QString jobs;
        QString start;
        QString stop;
        QString stopJob;
    };
    TfmLock(TfmMain& context, const Variant& variant, QWidget* parent);

    void setTexts() override;
    // The stop of the job worked: says so and logs it; `failed` shows the error and that it was not stopped.
    void jobStopped(const QString& SurnameName, const QString& Reason);
    void jobNotStopped(const oracle::OracleError& error);
    // Asks the open-work guard before a statement that commits on the main session.
    bool mayCommit(const char* english, const char* slovenian);
    void showError(const oracle::OracleError& error);

private:
    void startConfirmed(const QString& SurnameName, const QString& Reason);
    void logged(const QString& action, const QString& SurnameName, const QString& Reason);

    bool disconnectedShown_ = false;
};

// The lock server window of a server with the scheduler: the job is VESK.LOCK_JOB, stopped and disabled
// through the scheduler.
class TfmLockOra19 : public TfmLock {
    Q_OBJECT
public:
    explicit TfmLockOra19(TfmMain& context, QWidget* parent = nullptr);

    void StopServerJob(const QString& SurnameName, const QString& Reason) override;
};
