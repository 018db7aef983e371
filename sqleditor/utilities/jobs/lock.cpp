/*
 * Builds the lock server window around one server job and passes its start, stop and removal to
 * JobServerActions. Both window classes share the protected constructor: a Variant brings the
 * header columns and statements, and the virtual StopServerJob chooses how the job is ended.
 * Activation reads the header, the parameters page, the current locks and the history one after
 * another, each step started from the callback of the one before. If the window is already waiting
 * for a statement, activationPending_ remembers the request until runPendingActivation takes it
 * up.
 */
#include "sqleditor/utilities/jobs/lock.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobqueries.h"
#include "sqleditor/utilities/jobs/jobserveractions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

// The statement for stopping the job stays empty here, because StopServerJob of this class works
// with quDyn instead.
TfmLock::TfmLock(TfmMain& context, QWidget* parent)
    : TfmLock(context,
              {jobsql::JobColumns::dictionary(), jobsql::lock::jobsSql(), jobsql::lock::startSql(),
               jobsql::lock::stopSql(), QString()},
              parent)
{
}

// The order of construction matters: the header and the pages come first, since the session
// controls and the connections below use their widgets.
TfmLock::TfmLock(TfmMain& context, const Variant& variant, QWidget* parent)
    : JobWindow(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmLock"));
    setWindowFlag(Qt::Window);
    resize(900, 600);
    oracle::Session* session = fmMain.osOracle;
    auto* layout = new QVBoxLayout(this);
    createJobHeader(variant.columns, variant.jobs);
    layout->addWidget(Panel1);
    pcList = new QTabWidget(this);
    pcList->setObjectName(QStringLiteral("pcList"));
    pcList->addTab(createActionsPage(), QString());
    pcList->addTab(createHistoryPage(), QString());
    pcList->addTab(createParamPage(), QString());
    pcList->addTab(createResultsPage(), QString());
    p_lastTab = tabList;
    layout->addWidget(pcList, 1);
    auto* bottom = new QHBoxLayout;
    btExit = windowparts::button(this, QStringLiteral("btExit"), QString());
    bottom->addStretch(1);
    bottom->addWidget(btExit);
    layout->addLayout(bottom);
    // The page buttons are plain pointers without initial values, so this list may only be put
    // together after the four pages have been created.
    paWait->setSessionControls({Panel1->btJobRefresh, Panel1->btStopJob, Panel1->btStart, Panel1->btStop, btLRefresh,
                                spPrint, btList, btRefresh, btCloseConn, btLogDelete, btTruncateTable, btListOpen, btDetStat,
                                btSaveParam, btChangeJob});

    quStart = jobQuery(session, this, "quStart", variant.start);
    quStart->declareVariable(QStringLiteral("rez"), oracle::VariableType::String);
    quStop = jobQuery(session, this, "quStop", variant.stop);
    quDyn = jobQuery(session, this, "quDyn", jobsql::lock::stopJobSql());
    quDyn->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    quStopJob = jobQuery(session, this, "quStopJob", variant.stopJob);
    // The texts are fetched through a function because they are still empty at this point:
    // setTexts fills them later, and FormActivate rebuilds nizStartGrant for the current user.
    // Copies taken here would stay empty.
    actions_ = std::make_unique<JobServerActions>(*this, fmMain, *Panel1, QStringLiteral("LOCK_JOB"), [this] {
        return JobServerActions::Texts{nizStartGrant, nizStartError, nizStopError,
                                       nizKillUser,   nizKillJobNo,  nizKillJobYes};
    });

    // Runs a handler inside reportErrors with this window as the owner of the message. A new
    // server button should be connected the same way.
    const auto on = [this](QPushButton* button, void (TfmLock::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(Panel1->btStart, &TfmLock::btStartClick);
    on(Panel1->btStop, &TfmLock::btStopClick);
    on(Panel1->btStopJob, &TfmLock::btStopJobClick);
    on(Panel1->btJobRefresh, &TfmLock::btJobRefreshClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // Stays last, so that whatever it sets off finds the pages, the queries and actions_ in place.
    createWindow();
}

// Defined here because the header only declares JobServerActions, and unique_ptr needs the
// complete type to delete it.
TfmLock::~TfmLock() = default;

void TfmLock::setTexts()
{
    setWindowTitle(text("LOCKING", "ZAKLEPANJE"));
    const QString user = fmMain.connUser;
    // Contains the user name, so FormActivate has to build it again after a change of connection;
    // keep the two wordings alike.
    nizStartGrant = text("User ", "Uporabnik ") + user
                    + text(" need EXECUTE ANY PROCEDURE privilegee", " potrebuje EXECUTE ANY PROCEDURE pravico");
    nizStopError = text("Cannot stop semaphor server !", "Ustavljanje semaforjev NEUSPEŠNO !");
    nizStartError = text("Cannot start semaphor server !", "Zagon semaforjev NEUSPEŠEN !");
    nizKillUser = text("JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !",
                       "PROCESS LAHKO USTAVI SAMO UPORABNIK, KI GA JE KREIRAL !");
    nizKillJobNo = text("JOB SE UGAŠA. POČAKAJ IN OSVEŽI PODATKE...", "PROCES NI USTAVLJEN !");
    nizKillJobYes = text("JOB IS STOPPED !", "PROCES JE USTAVLJEN!");
    Panel1->btStart->setText(text("&Start Semaphor Server", "Start Semaforjev"));
    Panel1->btStop->setText(text("&Stop Semaphor Server", "Stop Semaforjev"));
    Panel1->btJobRefresh->setText(text("Refresh", "Osveži"));
    Panel1->btStopJob->setText(text("Stop job", "Nasilno ustavi"));
    Panel1->laJob->setText(text("JOB : ", "OPRAVILO:"));
    Panel1->laStartDate->setText(text("Start Date: ", "Začetek :"));
    Panel1->laUser->setText(text("User : ", "Uporabnik :"));
    Panel1->laBroken->setText(text("Broken :", "Ukinjen :"));
    btExit->setText(text("Exit", "Izhod"));
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
    setActionsTexts();
    setHistoryTexts();
    setParamTexts();
}

// Closing only hides the window, so it can be shown many times, but FormShow runs just the first
// time. The flag is set before the call, so a show event arriving during FormShow does not start
// it again.
void TfmLock::showEvent(QShowEvent* event)
{
    JobWindow::showEvent(event);
    if (!std::exchange(shown_, true))
        FormShow();
}

// Replaces the title from setTexts with the connection, for example "LOCK USER@SERVER", and clears
// the old failure text before deciding whether anything can be read.
void TfmLock::FormActivate()
{
    setWindowTitle(QStringLiteral("LOCK ") + fmMain.connUser + QLatin1Char('@') + fmMain.connServer);
    nizStartGrant = text("User ", "Uporabnik ") + fmMain.connUser
                    + text(" need EXECUTE ANY PROCEDURE privilegee", " potrebuje EXECUTE ANY PROCEDURE pravico");
    Panel1->laJobFailure->clear();
    if (!fmMain.osOracle->connected()) {
        // One message while the program stays disconnected, not one on every activation.
        if (!std::exchange(disconnectedShown_, true))
            fmMain.prompts().error(this, text("Not connected to a database.", "Ni povezave z bazo."));
        return;
    }
    // Cleared once connected, so the next loss of the connection is reported again.
    disconnectedShown_ = false;
    // A second chain must not start while a statement is running, so only the wish for it is kept.
    if (paWait->running()) {
        activationPending_ = true;
        return;
    }
    activationWork();
}

// Refreshes the window step by step. Busy-session errors are kept quiet, as the user did not ask
// for this refresh.
void TfmLock::activationWork()
{
    Panel1->RefreshJob(
        [this](const oracle::OracleError& error) {
            if (!error.isSessionBusy())
                showError(error);
        },
        [this] {
            // Another statement may have started since the header was requested. The remaining
            // steps are then dropped, not postponed; the same test guards the history at the end
            // of the chain.
            if (paWait->running())
                return;
            // The parameters page is read again only when it holds no unsaved changes.
            fmMain.prompts().reportErrorsUnlessBusy(this, [this] {
                pcListChange([this] {
                    RefreshSemAlm([this] {
                        if (!paWait->running())
                            fmMain.prompts().reportErrorsUnlessBusy(this, [this] { btLRefreshClick(); });
                    });
                });
            });
        });
}

// The flag is cleared before the work starts, so three activations during one wait lead to a
// single refresh.
void TfmLock::runPendingActivation()
{
    if (std::exchange(activationPending_, false))
        activationWork();
}

void TfmLock::btStartClick()
{
    actions_->start(*quStart, text("Start of the semaphor server", "Zagon semaforjev"));
}

void TfmLock::btStopClick()
{
    actions_->stop(*quStop, text("Stop of the semaphor server", "Ustavljanje semaforjev"));
}

// The callback receives the name and reason and calls the virtual StopServerJob, so TfmLockOra19
// reuses this whole path and changes only the last step.
void TfmLock::btStopJobClick()
{
    actions_->stopJob(text("Stop of the job", "Ustavljanje procesa"), true,
                      [this](const QString& SurnameName, const QString& Reason) { StopServerJob(SurnameName, Reason); });
}

// quDyn has its integer variable "job" declared in the constructor, which this way of stopping by
// number relies on.
void TfmLock::StopServerJob(const QString& SurnameName, const QString& Reason)
{
    actions_->stopJobByNumber(*quDyn, SurnameName, Reason);
}

// While the base constructor runs, virtual calls still reach TfmLock, so an override added here
// takes no part in building the window.
TfmLockOra19::TfmLockOra19(TfmMain& context, QWidget* parent)
    : TfmLock(context,
              {jobsql::JobColumns::scheduler(), jobsql::lock::jobsSqlOra19(), jobsql::lock::startSqlOra19(),
               jobsql::lock::stopSqlOra19(), jobsql::lock::stopJobSqlOra19()},
              parent)
{
    // Overrides the name "fmLock" already set by the base constructor, so the two windows can be
    // told apart by object name.
    setObjectName(QStringLiteral("fmLockOra19"));
}

// Runs the statement given as stopJob in the Variant, so that entry must not be empty for this
// class.
void TfmLockOra19::StopServerJob(const QString& SurnameName, const QString& Reason)
{
    actions_->stopJobBy(*quStopJob, SurnameName, Reason);
}
