#pragma once

#include "sqleditor/utilities/jobs/jobwindow.h"
#include "sqleditor/utilities/jobs/jobsql.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class JobServerActions;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TdmUsers;
class TfmMain;

namespace oracle {
class DataSet;
class OracleError;
class Query;
} // namespace oracle

// The audit server window ("AUDITING"): the audit server's job in the header with its start and stop (name
// and reason logged) and the stop of its job, the host's Auditing switch, the audit tables with their
// triggers, and all audit triggers enabled or disabled at once. Closing hides it; the program shows it again.
class TfmAudit : public JobWindow {
    Q_OBJECT
public:
    explicit TfmAudit(TfmMain& context, QWidget* parent = nullptr);
    ~TfmAudit() override;

    void FormActivate() override;
    void btStartClick();
    void btStopClick();
    void btStopJobClick();
    void btJobRefreshClick();
    void btChangeAuditClick();
    void btRefreshClick();
    void btEnableTriggClick();
    void btDisableTriggClick();
    // Stops and removes the job shown in the header and logs "STOP JOB".
    virtual void StopServerJob(const QString& SurnameName, const QString& Reason);

    QLabel* laParam;
    QComboBox* cbAudit;
    QPushButton* btChangeAudit;
    QPlainTextEdit* meAudit;
    QLabel* laEnabled;
    QLabel* laEnabledTriggers;
    QLabel* laDisabled;
    QLabel* laDisabledTriggers;
    QPushButton* btEnableTrigg;
    QPushButton* btDisableTrigg;
    QPushButton* btRefresh;
    QPushButton* btExit;
    oracle::Query* quStart;
    oracle::Query* quStop;
    oracle::Query* quDyn;
    oracle::Query* quStopJob;
    oracle::DataSet* quLoadParamAuditing;
    oracle::Query* quSaveParamAuditing;
    oracle::DataSet* quAuditTabele;
    oracle::DataSet* quAuditTrigger;
    oracle::DataSet* quAuditTriggON;
    oracle::DataSet* quAuditTrigg;
    oracle::Query* quNastaviAuditUpor;
    oracle::Query* quAlterTrigger;
    TdmUsers* FdmUser;

    QString nizStartGrant;
    QString nizStopError;
    QString nizStartError;
    QString nizKillUser;
    QString nizKillJobNo;
    QString nizKillJobYes;

protected:
    std::unique_ptr<JobServerActions> actions_; // start, stop and the stop of the job

    struct Variant {
        jobsql::JobColumns columns;
        QString jobs;
        QString start;
        QString stopJob;
    };
    TfmAudit(TfmMain& context, const Variant& variant, QWidget* parent);

    void setTexts() override;

private:
    using Step = std::function<void()>;
    void open(oracle::DataSet& dataSet, const Step& done);
    void LoadAuditingParam(const Step& then);
    void listTables(const Step& then);
    void listNextTable(QStringList lines, const Step& then);
    void CountAuditTriggers(const Step& then = {});
    void SwitchAuditTriggers(const QString& word);
    void alterNext(QList<QPair<QString, QString>> triggers, const QString& word);

    const bool scheduler_; // the header shows a scheduler job's state
    bool disconnectedShown_ = false;
};

// The audit server window of a server with the scheduler: the job is VESK.AUDIT_JOB.
class TfmAuditOra19 : public TfmAudit {
    Q_OBJECT
public:
    explicit TfmAuditOra19(TfmMain& context, QWidget* parent = nullptr);

    void StopServerJob(const QString& SurnameName, const QString& Reason) override;
};
