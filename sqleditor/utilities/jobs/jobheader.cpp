/*
 * Builds the panel of job edits and buttons and runs the background statements behind it through
 * the shared `wait_`. A refresh closes and reopens `quJobs`, whose record the edits show through
 * `dsJobs_`, and then answers everyone queued in `asked_`. `FbRefreshingJobs` keeps two refreshes
 * from overlapping, and the one-shot timer retries a refresh that found `wait_` busy. The right
 * check, the log insert and its commit share one rule for answers: success continues the chain, an
 * error goes to `failed`, and a Break ends the chain silently. `setJobSql` has to come before the
 * first refresh, because the constructor gives `quJobs` no statement.
 */
#include "sqleditor/utilities/jobs/jobheader.h"

#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"

#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

// Builds an edit that shows one column of the job record; it is read-only and painted grey, so it
// serves as a display and not as an input.
widgets::TDBEdit* headerEdit(QWidget* owner, const char* name, widgets::DataSource* source, const QString& field)
{
    auto* edit = new widgets::TDBEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(field);
    edit->setDataReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    edit->setPalette(palette);
    return edit;
}

} // namespace

// `wait` is kept as a reference, so it must live as long as the header. The column names in
// `columns` have to match what the statement given to `setJobSql` returns.
JobHeader::JobHeader(oracle::Session* session, WindowWait& wait, const jobsql::JobColumns& columns, QWidget* parent)
    : QWidget(parent), wait_(wait)
{
    setObjectName(QStringLiteral("Panel1"));
    quJobs = new oracle::DataSet(session, this);
    quJobs->setObjectName(QStringLiteral("quJobs"));
    quJobs->setReadOnly(true);
    dsJobs_ = new widgets::DataSource(quJobs, this);
    quGrant = windowparts::dataSet(session, this, QStringLiteral("quGrant"), {jobsql::grantSql()}, {"upor"});
    quLogJob = new oracle::Query(session, this);
    quLogJob->setObjectName(QStringLiteral("quLogJob"));
    // `logAction` changes the SQL for each job but sets these same three names, so every log
    // insert has to use them.
    for (const char* name : {"ACTION", "PRIIMEKINIME", "RAZLOG"})
        quLogJob->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quCommit = new oracle::Query(session, this);
    quCommit->setSQL(QStringLiteral("commit"));
    tiRefreshJobs = new QTimer(this);
    tiRefreshJobs->setObjectName(QStringLiteral("tiRefreshJobs"));
    tiRefreshJobs->setInterval(500);
    // Starting a running QTimer begins its interval again, so several requests within 500 ms end
    // in one refresh.
    tiRefreshJobs->setSingleShot(true);
    connect(tiRefreshJobs, &QTimer::timeout, this, &JobHeader::tiRefreshJobsTimer);

    laJob = windowparts::label(this, QStringLiteral("laJob"));
    dbeJob = headerEdit(this, "dbeJob", dsJobs_, columns.job);
    laUser = windowparts::label(this, QStringLiteral("laUser"));
    dbeUser = headerEdit(this, "dbeUser", dsJobs_, columns.user);
    laStartDate = windowparts::label(this, QStringLiteral("laStartDate"));
    dbeStart = headerEdit(this, "dbeStart", dsJobs_, columns.start);
    laBroken = windowparts::label(this, QStringLiteral("laBroken"));
    dbeBroken = headerEdit(this, "dbeBroken", dsJobs_, columns.broken);
    dbeWhat = headerEdit(this, "dbeWhat", dsJobs_, columns.what);
    laFailures = windowparts::label(this, QStringLiteral("laFailures"), QStringLiteral("Failures:"));
    dbeFailures = headerEdit(this, "dbeFailures", dsJobs_, columns.failures);
    btJobRefresh = windowparts::button(this, QStringLiteral("btJobRefresh"), QString());
    btStopJob = windowparts::button(this, QStringLiteral("btStopJob"), QString());
    btStart = windowparts::button(this, QStringLiteral("btStart"), QString());
    btStop = windowparts::button(this, QStringLiteral("btStop"), QString());
    laJobFailure = windowparts::label(this, QStringLiteral("laJobFailure"));
    QPalette red = laJobFailure->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    laJobFailure->setPalette(red);

    auto* layout = new QGridLayout(this);
    layout->addWidget(laJob, 0, 0);
    layout->addWidget(dbeJob, 0, 1);
    layout->addWidget(laUser, 0, 2);
    layout->addWidget(dbeUser, 0, 3);
    layout->addWidget(laFailures, 0, 4);
    layout->addWidget(dbeFailures, 0, 5);
    layout->addWidget(btJobRefresh, 0, 6);
    layout->addWidget(btStopJob, 0, 7);
    layout->addWidget(laStartDate, 1, 0);
    layout->addWidget(dbeStart, 1, 1);
    layout->addWidget(laBroken, 1, 2);
    layout->addWidget(dbeBroken, 1, 3);
    layout->addWidget(btStart, 1, 6);
    layout->addWidget(btStop, 1, 7);
    // The statement text spans columns 0 to 5, and the failure label takes 6 and 7 below the
    // buttons.
    layout->addWidget(dbeWhat, 2, 0, 1, 6);
    layout->addWidget(laJobFailure, 2, 6, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
}

void JobHeader::setJobSql(const QString& sql)
{
    quJobs->setSQL(sql);
}

void JobHeader::RefreshJob(const Failed& failed, const std::function<void()>& then)
{
    // The timer passes two empty functions; such a call triggers a refresh but adds nobody to the
    // queue.
    if (failed || then)
        asked_.append({failed, then});
    // The asker is already queued above, so the answer of the running refresh will reach it.
    if (FbRefreshingJobs)
        return;
    // The queue is kept while the timer runs. If the wait is still busy after 500 ms, this branch
    // starts the timer again, until the refresh can run.
    if (wait_.running()) {
        tiRefreshJobs->start();
        return;
    }
    FbRefreshingJobs = true;
    quJobs->close();
    try {
        wait_.open(*quJobs, [this](const oracle::RunAnswer& answer) {
            FbRefreshingJobs = false;
            // A failure is hidden only if Break was pressed and the error is the break itself.
            // With Break pressed but another error returned, it is still shown. The `then`
            // functions run in either case.
            const bool shown = answer.failed() && !(answer.breakPressed && answer.broken());
            answerAskers(shown ? &*answer.error : nullptr, true);
        });
    } catch (const oracle::OracleError& error) {
        // The refresh never started, so the flag is cleared here, or every later refresh would
        // return early. The queued `then` functions are dropped, not kept for the next refresh.
        FbRefreshingJobs = false;
        answerAskers(&error, false);
    }
}

void JobHeader::answerAskers(const oracle::OracleError* error, bool runThens)
{
    // The list is emptied before any callback runs. A callback may call `RefreshJob` again, and
    // its request then joins a new queue instead of changing the one being walked.
    const QList<Asked> asked = std::exchange(asked_, {});
    if (error) {
        for (const Asked& asker : asked) {
            if (asker.failed) {
                asker.failed(*error);
                // Only the first asker that has a `failed` function hears of the error, so three
                // askers give one message, not three.
                break;
            }
        }
    }
    if (!runThens)
        return;
    for (const Asked& asker : asked)
        if (asker.then)
            asker.then();
}

void JobHeader::startOneShotRefresh()
{
    tiRefreshJobs->start();
}

void JobHeader::tiRefreshJobsTimer()
{
    RefreshJob({});
}

namespace {

// After a Break neither function is called, so a caller must not count on one of them to restore
// its state.
oracle::BackgroundRun::Done onAnswer(const std::function<void()>& done, const JobHeader::Failed& failed)
{
    return [done, failed](const oracle::RunAnswer& answer) {
        if (!answer.failed())
            done();
        else if (!(answer.breakPressed && answer.broken()))
            failed(*answer.error);
    };
}

} // namespace

// `failed` hears of both an error in the answer and one thrown when the statement cannot be
// started. `query` has to stay alive until the answer, since the call returns before that.
void JobHeader::run(oracle::Query& query, const std::function<void()>& done, const Failed& failed)
{
    try {
        wait_.execute(query, onAnswer(done, failed));
    } catch (const oracle::OracleError& error) {
        failed(error);
    }
}

void JobHeader::checkStartRight(const QString& user, const std::function<void(bool)>& answered, const Failed& failed)
{
    // The comparison is case-sensitive, and `answered` is called here before the function returns;
    // for other users it comes later, with the query's answer.
    if (user == QLatin1String("VESK")) {
        answered(true);
        return;
    }
    quGrant->setVariable(QStringLiteral("upor"), user);
    const auto granted = [this, answered] {
        // No row and a count of 0 both mean no right. The value is read before the close and
        // passed on after it, so `answered` finds the dataset closed.
        const bool any = !quGrant->eof() && quGrant->fieldByName(QStringLiteral("STEVILO"))->asInteger() != 0;
        quGrant->close();
        answered(any);
    };
    try {
        wait_.open(*quGrant, onAnswer(granted, failed));
    } catch (const oracle::OracleError& error) {
        failed(error);
    }
}

void JobHeader::logAction(const QString& jobName, const QString& action, const QString& surnameName,
                          const QString& reason, const std::function<void()>& done, const Failed& failed)
{
    quLogJob->setSQL(jobsql::logInsertSql(jobName));
    quLogJob->setVariable(QStringLiteral("ACTION"), action);
    quLogJob->setVariable(QStringLiteral("PRIIMEKINIME"), surnameName);
    quLogJob->setVariable(QStringLiteral("RAZLOG"), reason);
    // The commit starts only once the insert has succeeded, and `done` is called only after the
    // commit. An error in either step goes to the same `failed`.
    run(*quLogJob, [this, done, failed] { run(*quCommit, done, failed); }, failed);
}

QString JobHeader::jobText() const
{
    return dbeJob->text();
}

QString JobHeader::userText() const
{
    return dbeUser->text();
}
