/*
 * Runs the window that starts, watches and stops the job filling the cube. Everything goes over
 * one main session and one wait, so statements are chained: each next step starts in the callback
 * of the one before. Changes made here to a job or a run record are followed by a separate commit.
 * The newest run read into quLog is shown by showNewestRun, and the run number it leaves in edID
 * and nJobZadnji is what the later status and stop statements act on. Two timers repeat the read
 * of the newest run and of the progress counter, and give way whenever the session is in use.
 */
#include "sqleditor/utilities/jobs/kocka.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/timedrefresh.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobqueries.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "sqleditor/utilities/jobs/kockalogic.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <variant>

namespace {

// The automatic reads wait at most this long for the server (the link may hang).
constexpr int kTickCallLimitMs = 5000;

QLineEdit* readOnlyEdit(QWidget* owner, const char* name)
{
    QLineEdit* edit = windowparts::lineEdit(owner, QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// Binds a read-only edit to one column of a dataset, so that it follows that dataset without code
// of its own.
widgets::TDBEdit* headerEdit(QWidget* owner, const char* name, widgets::DataSource* source, const char* field)
{
    auto* edit = new widgets::TDBEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    edit->setDataReadOnly(true);
    return edit;
}

} // namespace

// The order matters: createJobHeader comes first because later lines use Panel1 and its dataset,
// and FormCreate comes last because it already starts server reads that fill the widgets and use
// the queries made here. Buttons are created with empty captions, which setTexts supplies.
TfmKocka::TfmKocka(TfmMain& context, QWidget* parent) : JobWindow(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmKocka"));
    setWindowFlag(Qt::Window);
    resize(1000, 700);
    oracle::Session* session = fmMain.osOracle;
    createJobHeader(jobsql::JobColumns::dictionary(), kocka::jobsSql());
    Panel1->btStop->hide();
    // Both edits share the header's own dataset, so they are filled by the same read as the
    // header. kocka::jobsSql must therefore return LAST_DATE and TOTAL_TIME too.
    auto* lastRuns = new widgets::DataSource(Panel1->quJobs, this);
    DBELast_Date = headerEdit(this, "DBELast_Date", lastRuns, "LAST_DATE");
    dbeTotalTime = headerEdit(this, "dbeTotalTime", lastRuns, "TOTAL_TIME");

    edPodjetje = windowparts::lineEdit(this, QStringLiteral("edPodjetje"));
    edDatum = windowparts::lineEdit(this, QStringLiteral("edDatum"));
    edID = readOnlyEdit(this, "edID");
    edStatus = readOnlyEdit(this, "edStatus");
    edAkcija = readOnlyEdit(this, "edAkcija");
    edStevec = readOnlyEdit(this, "edStevec");
    // Progress text and counter stay hidden until showNewestRun finds a run in progress.
    edAkcija->hide();
    edStevec->hide();
    btRZadnji = windowparts::button(this, QStringLiteral("btRZadnji"), QString());
    btUstaviProces = windowparts::button(this, QStringLiteral("btUstaviProces"), QString());
    btUstaviProces->hide();
    cbAutoOsvezi = windowparts::checkBox(this, QStringLiteral("cbAutoOsvezi"), QString());
    edDatOD = windowparts::lineEdit(this, QStringLiteral("edDatOD"), QStringLiteral("%"));
    edDatDO = windowparts::lineEdit(this, QStringLiteral("edDatDO"), QStringLiteral("%"));
    edCas = windowparts::lineEdit(this, QStringLiteral("edCas"), QStringLiteral("60"));
    edAktivnost = windowparts::upperEdit(this, QStringLiteral("edAktivnost"));
    edAktivnost->setText(QStringLiteral("%"));
    cbStatus = windowparts::checkBox(this, QStringLiteral("cbStatus"), QString());
    cbZadnjiProces = windowparts::checkBox(this, QStringLiteral("cbZadnjiProces"), QString());
    btRefreshZgod = windowparts::button(this, QStringLiteral("btRefreshZgod"), QString());
    btKonec = windowparts::button(this, QStringLiteral("btKonec"), QString());

    // Of these binds, `rez` carries the answer back: btStartClick reads it after the run.
    quStart = jobQuery(session, this, "quStart", kocka::startSql(),
                    {{"Podjetje", oracle::VariableType::String},
                     {"Datum", oracle::VariableType::String},
                     {"rez", oracle::VariableType::String},
                     {"nJob", oracle::VariableType::Integer}});
    quDyn = jobQuery(session, this, "quDyn", kocka::stopJobSql(), {{"job", oracle::VariableType::Integer}});
    quSetStatus = jobQuery(session, this, "quSetStatus", kocka::setProcessStatusSql(),
                        {{"status", oracle::VariableType::String},
                         {"delnoIzvedeno", oracle::VariableType::String},
                         {"trenutnoStanjeProcesa", oracle::VariableType::String},
                         {"ID", oracle::VariableType::Integer}});
    quUstavi = jobQuery(session, this, "quUstavi", kocka::askStopSql(), {{"ID", oracle::VariableType::Integer}});
    quBeriPipe = jobQuery(session, this, "quBeriPipe", kocka::pipeSql(), {{"cNiz", oracle::VariableType::String}});
    // The asterisk stands for no message; readPipe ignores it when it is still there after the
    // call.
    quBeriPipe->setVariable(QStringLiteral("cNiz"), QStringLiteral("*"));
    // The commit is a query of its own, so that it runs through the same wait as the statement it
    // ends.
    quCommit_ = jobQuery(session, this, "quCommit", QStringLiteral("commit"));
    quLog = windowparts::dataSet(session, this, QStringLiteral("quLog"), {kocka::newestRunSql()});
    quZgod = windowparts::dataSet(session, this, QStringLiteral("quZgod"), {kocka::historySql()},
                                  {"datumOD", "datumDO", "aktivnost", "status"});
    // These two are declared apart from the list above because they are bound as integers.
    quZgod->declareVariable(QStringLiteral("cas"), oracle::VariableType::Integer);
    quZgod->declareVariable(QStringLiteral("zadnjiProces"), oracle::VariableType::Integer);
    quRunning = windowparts::dataSet(session, this, QStringLiteral("quRunning"), {kocka::runningJobsSql()});
    quDatum = windowparts::dataSet(session, this, QStringLiteral("quDatum"), {kocka::serverDateSql()});
    dbgZgod = windowparts::grid(this, QStringLiteral("dbgZgod"), quZgod);

    tiOsvezi = new QTimer(this);
    tiOsvezi->setObjectName(QStringLiteral("tiOsvezi"));
    // The newest run is read every 10 seconds and the counter every half second, so up to 20
    // counter ticks fall between two reads of the run.
    tiOsvezi->setInterval(10000);
    tiPipe = new QTimer(this);
    tiPipe->setObjectName(QStringLiteral("tiPipe"));
    tiPipe->setInterval(500);
    // The lambda captures `this`, not the value of pipe_, because pipe_ is assigned only further
    // down; the member is looked up when an answer arrives.
    osvezi_ = new TimedRefresh(tiOsvezi, cbAutoOsvezi, TimedRefresh::BackgroundRefresh([this](const TimedRefresh::Finish& finish) {
        const auto answered = [this, finish](const oracle::RunAnswer& answer) { automaticFailed(pipe_, answer, finish); };
        // A dropped tick is still answered, with a busy error, so that TimedRefresh gets its
        // finish call for every tick.
        if (tickDropped())
            answered(skipped());
        else
            startRead([this, answered] { readNewestRun(answered); }, answered);
    }), this);
    // The mirror image of the refresh above: it reads the pipe, and a real failure here stops
    // osvezi_.
    pipe_ = new TimedRefresh(tiPipe, cbAutoOsvezi, TimedRefresh::BackgroundRefresh([this](const TimedRefresh::Finish& finish) {
        const auto answered = [this, finish](const oracle::RunAnswer& answer) { automaticFailed(osvezi_, answer, finish); };
        if (tickDropped())
            answered(skipped());
        else
            startRead([this, answered] { readPipe(answered); }, answered);
    }), this);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(Panel1, 1);
    auto* more = new QGridLayout;
    more->addWidget(new QLabel(QStringLiteral("Zadnji dat.:"), this), 0, 0);
    more->addWidget(DBELast_Date, 0, 1);
    more->addWidget(new QLabel(QString::fromUtf8("Celotni čas:"), this), 1, 0);
    more->addWidget(dbeTotalTime, 1, 1);
    header->addLayout(more);
    layout->addLayout(header);

    auto* start = new QHBoxLayout;
    start->addWidget(new QLabel(QStringLiteral("Podjetje : "), this));
    start->addWidget(edPodjetje);
    start->addWidget(new QLabel(QStringLiteral("Datum:"), this));
    start->addWidget(edDatum);
    start->addStretch(1);
    layout->addLayout(start);

    auto* run = new QGroupBox(QStringLiteral("Zadnji proces"), this);
    auto* runLayout = new QHBoxLayout(run);
    // The row holds hidden widgets as well; they take no room until showNewestRun makes them
    // visible.
    for (QWidget* widget : std::initializer_list<QWidget*>{edID, edStatus, edAkcija, edStevec, btRZadnji, btUstaviProces, cbAutoOsvezi})
        runLayout->addWidget(widget);
    edID->setMaximumWidth(80);
    edStatus->setMinimumWidth(210);
    edAkcija->setMinimumWidth(240);
    edStevec->setMinimumWidth(150);
    layout->addWidget(run);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Datum od :"), this));
    filter->addWidget(edDatOD);
    filter->addWidget(new QLabel(QStringLiteral("do:"), this));
    filter->addWidget(edDatDO);
    filter->addWidget(new QLabel(QStringLiteral("Cas>="), this));
    filter->addWidget(edCas);
    filter->addWidget(new QLabel(QStringLiteral("min"), this));
    filter->addWidget(new QLabel(QStringLiteral("Aktivnost :"), this));
    filter->addWidget(edAktivnost);
    filter->addWidget(cbStatus);
    filter->addWidget(cbZadnjiProces);
    filter->addWidget(btRefreshZgod);
    layout->addLayout(filter);
    // The stretch of 1 gives the history grid the spare height of the window.
    layout->addWidget(dbgZgod, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btKonec);
    layout->addLayout(bottom);

    // These are the buttons whose handlers need the session. btKonec is left out because it only
    // closes the window.
    paWait->setSessionControls({Panel1->btJobRefresh, Panel1->btStopJob, Panel1->btStart, btRZadnji, btUstaviProces,
                                btRefreshZgod});
    // Runs a click handler inside reportErrors, so the handlers need no try block of their own. A
    // callback that runs after its handler has returned is no longer covered, which is why
    // removeJob wraps its last read again.
    const auto on = [this](QPushButton* button, void (TfmKocka::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(Panel1->btStart, &TfmKocka::btStartClick);
    on(Panel1->btJobRefresh, &TfmKocka::btJobRefreshClick);
    on(Panel1->btStopJob, &TfmKocka::btStopJobClick);
    on(btRZadnji, &TfmKocka::btRZadnjiClick);
    on(btUstaviProces, &TfmKocka::btUstaviProcesClick);
    on(btRefreshZgod, &TfmKocka::btRefreshZgodClick);
    connect(btKonec, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    FormCreate();
}

// The window title set here is also the name that `skipped` puts into its busy error.
void TfmKocka::setTexts()
{
    setWindowTitle(QString::fromUtf8("Kocka strežnik"));
    Panel1->laJob->setText(QStringLiteral("OPRAVILO:"));
    Panel1->laUser->setText(QStringLiteral("Uporabnik :"));
    Panel1->laStartDate->setText(QStringLiteral("Naslednji dat.: "));
    Panel1->laBroken->setText(QStringLiteral("Ukinjen :"));
    Panel1->laFailures->setText(QStringLiteral("Napak:"));
    Panel1->btStart->setText(QStringLiteral("&Zagon procesa"));
    Panel1->btJobRefresh->setText(QString::fromUtf8("Osveži"));
    Panel1->btStopJob->setText(QStringLiteral("Prekini proces"));
    btRZadnji->setText(QString::fromUtf8("Osveži"));
    btRZadnji->setToolTip(QString::fromUtf8("Osvežitev zadnjega procesa"));
    btUstaviProces->setText(QStringLiteral("&Ustavi izvajanje celotne kocke"));
    btUstaviProces->setToolTip(QStringLiteral("v zgodovina_log@dorvek postavi UstaviProces na 'D'"));
    cbAutoOsvezi->setText(QString::fromUtf8("Automatsko osveževanje"));
    cbStatus->setText(QStringLiteral("samo napake"));
    cbZadnjiProces->setText(QStringLiteral("prikaz samo zadnjega procesa"));
    btRefreshZgod->setText(QString::fromUtf8("&Osveži zgodovino"));
    btKonec->setText(QStringLiteral("&Konec"));
    paWait->setTexts(QStringLiteral("Izvajanje %1 s"), QStringLiteral("Prekini"));
}

// `then` is passed on as the success step of the commit, so follow-up work starts only once the
// change is permanent.
void TfmKocka::commit(const Step& then, const Failed& failed)
{
    Panel1->run(*quCommit_, then, failed);
}

// Opening chain: server date, job header, history, newest run, and finally the check for a run
// left behind. A failed date or history read is shown and ends the chain there. Without a
// connection only the company is filled in.
void TfmKocka::FormCreate()
{
    edPodjetje->setText(fmMain.currCubeCompany);
    if (!fmMain.osOracle->connected())
        return;
    const Failed shown = [this](const oracle::OracleError& error) { showError(error); };
    try {
        paWait->open(*quDatum, [this, shown](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                // A read the user broke off is not reported as an error; the same test guards the
                // other reads that a user can break.
                if (!(answer.breakPressed && answer.broken()))
                    shown(*answer.error);
                return;
            }
            // The proposed start time is the server's day at 23:55, not the day of the user's
            // computer. If the query returns no row, the field stays as it was.
            if (!quDatum->eof())
                edDatum->setText(quDatum->fieldByName(QStringLiteral("DATUM"))->asString() + QStringLiteral(" 23:55"));
            quDatum->close();
            Panel1->RefreshJob(shown, [this] {
                // Something else may have taken the session by the time the header is read; the
                // remaining reads are then left out instead of colliding with it.
                if (paWait->running())
                    return;
                refreshHistory([this] {
                    readNewestRun([this](const oracle::RunAnswer& newest) {
                        if (newest.failed()) {
                            if (!(newest.breakPressed && newest.broken()))
                                showError(*newest.error);
                            return;
                        }
                        cleanUpEndedRun();
                    });
                });
            });
        }, {QString(), 0, true});
    } catch (const oracle::OracleError& error) {
        // This catches what is thrown while the first read is being started; a failure of the read
        // itself arrives in the answer above.
        showError(error);
    }
}

// Closes the record of a run that is still marked "I" although its job is gone. With a newest run
// in status "I" and STEVILO 0, the run is set to "N" and "P" and read again; with STEVILO 1
// nothing changes. It relies on quLog still being open from readNewestRun.
void TfmKocka::cleanUpEndedRun()
{
    if (edID->text().isEmpty() || !quLog->active() || quLog->isEmpty()
        || quLog->fieldByName(QStringLiteral("STATUS"))->asString() != QLatin1String("I"))
        return;
    Panel1->run(
        *quRunning,
        [this] {
            // No row counts as no running job, just like a zero.
            const bool running = !quRunning->eof() && quRunning->fieldByName(QStringLiteral("STEVILO"))->asInteger() != 0;
            quRunning->close();
            // If the user declines the guard, the record stays as it is, and the check comes back
            // the next time the window opens.
            if (running || !mayCommit(QStringLiteral("Zaključek procesa brez opravila")))
                return;
            // The step text is emptied, and the newest run is read again only after the update has
            // been committed.
            SetProcessStatus(QStringLiteral("N"), QStringLiteral("P"), QString(), [this] { btRZadnjiClick(); });
        },
        [this](const oracle::OracleError& error) { showError(error); });
}

void TfmKocka::btJobRefreshClick()
{
    Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); });
}

// Input is checked locally before the server is asked about the user's right. Only a granted right
// leads to the confirmation, then to the open-work guard, and only after both are the binds set
// and the block run.
void TfmKocka::btStartClick()
{
    if (const auto problem = kocka::startDateProblem(edDatum->text())) {
        fmMain.prompts().error(this, problem->message);
        edDatum->setFocus();
        return;
    }
    if (edPodjetje->text().trimmed().isEmpty()) {
        fmMain.prompts().error(this, QStringLiteral("Podjetje : vpišite podjetje, za katerega se polni kocka"));
        edPodjetje->setFocus();
        return;
    }
    // The answer comes in a callback, so the company and date are read from the edits at that
    // point and not at the click.
    Panel1->checkStartRight(
        fmMain.connUser,
        [this](bool granted) {
            if (!granted) {
                fmMain.prompts().information(this, QString::fromUtf8("NIMATE DOVOLJENJA ZA ZAGON KOCKA STREŽNIKA"));
                return;
            }
            if (!fmMain.sporocilo(QString::fromUtf8("POTRDI ZAGON KOCKA STREŽNIKA !"))
                || !mayCommit(QString::fromUtf8("Zagon kocka strežnika")))
                return;
            quStart->setVariable(QStringLiteral("Podjetje"), edPodjetje->text());
            quStart->setVariable(QStringLiteral("Datum"), edDatum->text().trimmed());
            // Answer variables are cleared first, so that the result of an earlier start cannot be
            // taken for this one.
            quStart->setVariable(QStringLiteral("rez"), QString());
            quStart->setVariable(QStringLiteral("nJob"), QVariant());
            Panel1->run(
                *quStart,
                [this] {
                    // The block can succeed and still refuse: NOK means that the server job is
                    // already there. The header is read again in both cases, so that it shows the
                    // job as it now stands.
                    if (quStart->getVariable(QStringLiteral("rez")).toString() == QLatin1String("NOK"))
                        fmMain.prompts().error(this, QString::fromUtf8("NEUPEŠEN ZAGON! KOCKA STREŽNIK JE ŽE V TEKU!"));
                    btJobRefreshClick();
                },
                [this](const oracle::OracleError& error) {
                    fmMain.prompts().error(this, QString::fromUtf8("NEUSPEŠEN ZAGON KOCKA STREŽNIKA\n") + error.text());
                    // The header is refreshed after a failure too, because the displayed job may
                    // no longer match the server.
                    btJobRefreshClick();
                });
        },
        [this](const oracle::OracleError& error) { showError(error); });
}

// Removes the job itself, unlike btUstaviProcesClick, which marks the run. It does nothing when
// the header shows no job, and only the user named in the header may go on.
void TfmKocka::btStopJobClick()
{
    const QString jobText = Panel1->jobText();
    if (jobText.isEmpty())
        return;
    if (fmMain.connUser != Panel1->userText()) {
        fmMain.prompts().information(this, QStringLiteral("Proces lahko prekine samo lastnik!"));
        return;
    }
    // The bind is an integer, so the header text must be a whole number: "125" passes, while
    // "LOCK_JOB" is refused with a message.
    bool number = false;
    const qlonglong job = jobText.toLongLong(&number);
    if (!number) {
        fmMain.prompts().error(this, QStringLiteral("Neuspešno ustavljen proces: opravilo \"%1\" ni številka").arg(jobText));
        return;
    }
    if (!fmMain.sporocilo(QStringLiteral("Zaustavljate proces?")) || !mayCommit(QStringLiteral("Ustavljanje procesa")))
        return;
    removeJob(job);
}

// Chain: remove the job, commit, tell the user, mark the run as ended, refresh the header and then
// the newest run. The removal has its own commit, so a later failure to mark the run does not
// bring the job back.
void TfmKocka::removeJob(qlonglong job)
{
    quDyn->setVariable(QStringLiteral("job"), job);
    // Shared by the removal and its commit, because the job counts as stopped only when both have
    // succeeded.
    const Failed notStopped = [this](const oracle::OracleError& error) {
        fmMain.prompts().error(this, QString::fromUtf8("Neuspešno ustavljen proces\n") + error.text());
        btJobRefreshClick();
    };
    Panel1->run(
        *quDyn,
        [this, notStopped] {
            commit(
                [this] {
                    fmMain.prompts().information(this, QString::fromUtf8("Uspešno ustavljen proces"));
                    // The run the job left in progress is recorded as ended with errors, partly done.
                    const auto refresh = [this] {
                        Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); },
                                           [this] {
                                               // The read is skipped when the wait is already in
                                               // use, and wrapped in reportErrors because this
                                               // callback runs outside the click handler.
                                               if (!paWait->running())
                                                   fmMain.prompts().reportErrors(this, [this] { btRZadnjiClick(); });
                                           });
                    };
                    // With no run on display there is no record to mark, so only the refresh
                    // remains.
                    if (edID->text().isEmpty())
                        refresh();
                    else
                        SetProcessStatus(QStringLiteral("N"), QStringLiteral("P"), QString(), refresh);
                },
                notStopped);
        },
        notStopped);
}

// Updates the run whose number is in edID at the moment of the call, then commits, then calls
// `then`. An empty edID would convert to 0, so callers check it first, as cleanUpEndedRun and
// removeJob do. An error in either statement is shown.
void TfmKocka::SetProcessStatus(const QString& status, const QString& partial, const QString& step, const Step& then)
{
    quSetStatus->setVariable(QStringLiteral("status"), status);
    quSetStatus->setVariable(QStringLiteral("delnoIzvedeno"), partial);
    quSetStatus->setVariable(QStringLiteral("trenutnoStanjeProcesa"), step);
    quSetStatus->setVariable(QStringLiteral("ID"), edID->text().toLongLong());
    const Failed failed = [this](const oracle::OracleError& error) { showError(error); };
    Panel1->run(*quSetStatus, [this, then, failed] { commit(then, failed); }, failed);
}

// Used by the timer, the button and the opening chain, so the time limit holds for all three.
// After a failed read the old values stay on display.
void TfmKocka::readNewestRun(const std::function<void(const oracle::RunAnswer&)>& finish)
{
    oracle::RunOptions options;
    options.callTimeLimitMs = kTickCallLimitMs;
    paWait->open(*quLog, [this, finish](const oracle::RunAnswer& answer) {
        if (!answer.failed())
            showNewestRun();
        // `finish` comes after the display is updated, because cleanUpEndedRun relies on the fresh
        // edID.
        finish(answer);
    }, options);
}

// Copies the newest run from quLog to the widgets. With an empty log the texts become empty and
// nJobZadnji becomes 0, the mark by which btUstaviProcesClick knows that there is nothing to stop.
void TfmKocka::showNewestRun()
{
    const bool any = quLog->active() && !quLog->isEmpty();
    const auto value = [this, any](const char* field) {
        return any ? quLog->fieldByName(QLatin1String(field))->asString() : QString();
    };
    nJobZadnji = any ? int(quLog->fieldByName(QStringLiteral("PROCES_ID"))->asInteger()) : 0;
    edID->setText(value("PROCES_ID"));
    const kocka::ProcessView view =
        kocka::processView(value("STATUS"), value("DELNOIZVEDENO"), value("USTAVIPROCES"));
    edAkcija->setVisible(view.running);
    edStevec->setVisible(view.running);
    btUstaviProces->setVisible(view.offerStop);
    // When no run is in progress the old text may stay, since the edit has just been hidden.
    if (view.running)
        edAkcija->setText(value("TRENUTNOSTANJEPROCESA"));
    edStatus->setText(view.text);
    // A run in progress switches automatic refresh on, even if the user has unticked the box since
    // the last read. The zero timer delays this until the present answer has been handled.
    if (view.running && !cbAutoOsvezi->isChecked())
        QTimer::singleShot(0, this, [this] { cbAutoOsvezi->setChecked(true); });
    // Both refreshes stop together, since the counter has no use once the run is no longer
    // followed.
    if (view.refreshOff) {
        osvezi_->stop();
        pipe_->stop();
    }
}

void TfmKocka::btRZadnjiClick()
{
    readNewestRun([this](const oracle::RunAnswer& answer) {
        if (answer.failed() && !(answer.breakPressed && answer.broken()))
            showError(*answer.error);
    });
}

// Reads one progress message from the server. An empty text or the asterisk means nothing new, so
// edStevec keeps the last counter instead of flickering to blank.
void TfmKocka::readPipe(const std::function<void(const oracle::RunAnswer&)>& finish)
{
    oracle::RunOptions options;
    options.callTimeLimitMs = kTickCallLimitMs;
    paWait->execute(*quBeriPipe, [this, finish](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            const QString counter = quBeriPipe->getVariable(QStringLiteral("cNiz")).toString();
            if (!counter.isEmpty() && counter != QLatin1String("*"))
                edStevec->setText(counter);
        }
        finish(answer);
    }, options);
}

// Makes up a failed answer for a tick that never reached the server. It must be a busy error,
// because automaticFailed passes over just that kind in silence.
oracle::RunAnswer TfmKocka::skipped() const
{
    oracle::RunAnswer answer;
    answer.error = oracle::OracleError::sessionBusy(windowTitle());
    return answer;
}

// A read can fail in two ways, by throwing while it starts or through its answer. Turning the
// exception into a failed answer lets `answered` handle both.
void TfmKocka::startRead(const Step& read, const std::function<void(const oracle::RunAnswer&)>& answered)
{
    try {
        read();
    } catch (const oracle::OracleError& error) {
        oracle::RunAnswer failed;
        failed.error = error;
        answered(failed);
    }
}

// A tick gives way to a statement in progress and to an open modal box, so that no automatic read
// runs or changes edID while the user is still deciding, for example on stopping the job.
bool TfmKocka::tickDropped() const
{
    return paWait->running() || QApplication::activeModalWidget() != nullptr;
}

// Every automatic answer passes through here, good ones included, and is handed to `finish`, which
// may throw. A busy session is no reason to stop, as the next tick tries again. Any other error
// also stops `other`: both refreshes use the same session, and the second would otherwise soon
// raise a box of its own. The refresh that failed is left to `finish`.
void TfmKocka::automaticFailed(TimedRefresh* other, const oracle::RunAnswer& answer,
                               const std::function<void(const oracle::RunAnswer&)>& finish)
{
    try {
        finish(answer);
    } catch (const oracle::OracleError& error) {
        if (error.isSessionBusy())
            return;
        other->stop();
        fmMain.prompts().error(this, QString::fromUtf8("Samodejno osveževanje je ustavljeno:\n") + error.text());
    }
}

// Asks the newest run to stop and leaves its job in place. The number comes from the last read of
// the log, and after the commit the run is read again to show its new state.
void TfmKocka::btUstaviProcesClick()
{
    if (nJobZadnji == 0 || !mayCommit(QStringLiteral("Ustavitev izvajanja kocke")))
        return;
    quUstavi->setVariable(QStringLiteral("ID"), nJobZadnji);
    const Failed failed = [this](const oracle::OracleError& error) { showError(error); };
    Panel1->run(*quUstavi, [this, failed] { commit([this] { btRZadnjiClick(); }, failed); }, failed);
}

void TfmKocka::btRefreshZgodClick()
{
    // The empty step means that nothing follows the read.
    refreshHistory({});
}

// Turns the filter fields into binds and reads the history. `then` runs only after a successful
// read: wrong input, an error or a break all end here, which also ends the opening chain of
// FormCreate.
void TfmKocka::refreshHistory(const Step& then)
{
    kocka::HistoryFilter filter;
    filter.dateFrom = edDatOD->text();
    filter.dateTo = edDatDO->text();
    filter.minutes = edCas->text();
    filter.activity = edAktivnost->text();
    filter.errorsOnly = cbStatus->isChecked();
    filter.lastRunOnly = cbZadnjiProces->isChecked();
    // During the opening chain this is still empty, because the history is read before the newest
    // run.
    filter.lastRun = edID->text();
    const auto binds = kocka::historyBinds(filter);
    // historyBinds returns either a problem or a full set of binds, so wrong input is reported
    // before any variable of quZgod is touched.
    if (const auto* problem = std::get_if<kocka::InputProblem>(&binds)) {
        fmMain.prompts().error(this, problem->message);
        return;
    }
    const auto& b = std::get<kocka::HistoryBinds>(binds);
    // All six variables are set on every read, so none keeps a value from an earlier filter.
    quZgod->setVariable(QStringLiteral("datumOD"), b.dateFrom);
    quZgod->setVariable(QStringLiteral("datumDO"), b.dateTo);
    quZgod->setVariable(QStringLiteral("cas"), b.minutes);
    quZgod->setVariable(QStringLiteral("aktivnost"), b.activity);
    quZgod->setVariable(QStringLiteral("status"), b.status);
    quZgod->setVariable(QStringLiteral("zadnjiProces"), b.lastRun);
    // Unlike the two timed reads, this one does not set kTickCallLimitMs, so a long history query
    // is not cut off after 5 seconds by that limit.
    paWait->open(*quZgod, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        if (then)
            then();
    });
}
