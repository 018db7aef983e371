/*
 * Shows the state of the analyze job and lets the user start or stop it. The header panel Panel1
 * holds the job query and runs the statements, while this window adds two more fields, the
 * questions and the messages. Starting and stopping both pass their checks and confirmations
 * first, then run in the background, and both outcomes lead back to refreshJob, so the header is
 * read again whether the statement worked or not. Statements use the main window's session.
 */
#include "sqleditor/utilities/jobs/aly.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a data-bound edit that only displays its field. The grey base colour sets it apart from
// fields that accept typing. The edit belongs to owner through Qt's parent relation.
widgets::TDBEdit* extraEdit(QWidget* owner, const char* name, widgets::DataSource* source, const char* field)
{
    auto* edit = new widgets::TDBEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    edit->setDataReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    edit->setPalette(palette);
    return edit;
}

} // namespace

// createJobHeader gets the fields and the SQL of the header, and Panel1 is used only after that
// call; keep this order. The constructor does not load the job itself.
TfmAly::TfmAly(TfmMain& context, QWidget* parent) : JobWindow(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmAly"));
    setWindowFlag(Qt::Window);
    resize(820, 220);
    oracle::Session* session = fmMain.osOracle;
    auto* layout = new QVBoxLayout(this);
    createJobHeader({QStringLiteral("JOB"), QStringLiteral("LOG_USER"), QStringLiteral("LAST_DATE"),
                     QStringLiteral("BROKEN"), QStringLiteral("WHAT"), QStringLiteral("FAILURES")},
                    jobsql::analyze::jobsSql());
    Panel1->btStop->hide();
    layout->addWidget(Panel1);
    auto* extra = new QHBoxLayout;
    // Built on the header's own quJobs, so NEXT_DATE and TOTAL_TIME come from the same row as the
    // header and are renewed by the same refresh. Both columns must therefore stay in the job
    // query.
    auto* source = new widgets::DataSource(Panel1->quJobs, this);
    laNextDate = windowparts::label(this, QStringLiteral("laNextDate"));
    dbeNextDate = extraEdit(this, "dbeNextDate", source, "NEXT_DATE");
    laTotalTime = windowparts::label(this, QStringLiteral("laTotalTime"));
    dbeTotalTime = extraEdit(this, "dbeTotalTime", source, "TOTAL_TIME");
    btExit = windowparts::button(this, QStringLiteral("btExit"), QString());
    for (QWidget* widget : std::initializer_list<QWidget*>{laNextDate, dbeNextDate, laTotalTime, dbeTotalTime})
        extra->addWidget(widget);
    extra->addStretch(1);
    extra->addWidget(btExit);
    layout->addLayout(extra);
    layout->addStretch(1);
    paWait->setSessionControls({Panel1->btJobRefresh, Panel1->btStopJob, Panel1->btStart});

    quStart = new oracle::Query(session, this);
    quStart->setObjectName(QStringLiteral("quStart"));
    quStart->setSQL(jobsql::analyze::startSql());
    quStopJob = new oracle::Query(session, this);
    quStopJob->setObjectName(QStringLiteral("quStopJob"));
    quStopJob->setSQL(jobsql::toolJobStopSql());
    quStopJob->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);

    // Connects a button to a member function inside reportErrors. The slot captures this and the
    // handler by value, because it is called long after this local helper is gone.
    const auto on = [this](QPushButton* button, void (TfmAly::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(Panel1->btJobRefresh, &TfmAly::btJobRefreshClick);
    on(Panel1->btStart, &TfmAly::btStartClick);
    on(Panel1->btStopJob, &TfmAly::btStopJobClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmAly::setTexts()
{
    setWindowTitle(QStringLiteral("Analyze"));
    // The user name becomes part of the text here, so the message shows the user who was connected
    // when the texts were set.
    nizStartGrant = text("User ", "Uporabnik ") + fmMain.connUser
                    + text(" need EXECUTE ANY PROCEDURE privilegee", " potrebuje EXECUTE ANY PROCEDURE pravico");
    nizStartError = text("Cannot start the analyze job !", "Zagon analize NEUSPEŠEN !");
    nizKillUser = text("JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !",
                       "PROCESS LAHKO USTAVI SAMO UPORABNIK, KI GA JE KREIRAL !");
    nizKillMess = text("STOP THE JOB? ", "ALI ZARES NASILNO USTAVLJAŠ PROCESS?");
    Panel1->laJob->setText(text("JOB : ", "OPRAVILO:"));
    Panel1->laUser->setText(text("User : ", "Uporabnik :"));
    Panel1->laStartDate->setText(QStringLiteral("Start Date: "));
    Panel1->laBroken->setText(text("Broken :", "Ukinjen :"));
    Panel1->btJobRefresh->setText(text("Refresh", "Osveži"));
    Panel1->btStopJob->setText(text("Stop job", "Nasilno ustavi"));
    Panel1->btStart->setText(text("&Start Analyze Job", "Zaženi analizo"));
    laNextDate->setText(QStringLiteral("Next Date: "));
    laTotalTime->setText(QStringLiteral("Total time: "));
    btExit->setText(text("Exit", "Izhod"));
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

// Reads the header again and shows a failed read as an error. The start and stop callbacks use it
// as their last step.
void TfmAly::refreshJob()
{
    Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); });
}

void TfmAly::btJobRefreshClick()
{
    refreshJob();
}

// The right to start is looked up first, and the rest continues in the callback. A missing right
// gives an explanation, while a failed lookup goes to showError.
void TfmAly::btStartClick()
{
    Panel1->checkStartRight(
        fmMain.connUser,
        [this](bool granted) {
            if (!granted) {
                fmMain.prompts().information(this, nizStartGrant);
                return;
            }
            // Declining the question skips mayCommit, because the condition stops at the first
            // refusal. The start needs both answers.
            if (!fmMain.sporocilo(QStringLiteral("POTRDI ZAGON MIVO_ANALYZE !"))
                || !mayCommit("Start of the analyze job", "Zagon analize"))
                return;
            // The failure message comes before the refresh, so the user reads the reason first and
            // then sees the job's real state.
            Panel1->run(*quStart, [this] { refreshJob(); },
                        [this](const oracle::OracleError& error) {
                            fmMain.prompts().error(this, nizStartError + QLatin1Char('\n') + error.text());
                            refreshJob();
                        });
        },
        [this](const oracle::OracleError& error) { showError(error); });
}

void TfmAly::btStopJobClick()
{
    // An empty job field means there is no job in the header to stop.
    if (Panel1->jobText().isEmpty())
        return;
    // The job's owner is compared with the connected user before any question is asked, so another
    // user's job is refused at once.
    if (fmMain.connUser != Panel1->userText()) {
        fmMain.prompts().information(this, nizKillUser);
        return;
    }
    bool isNumber = false;
    const qlonglong job = Panel1->jobText().toLongLong(&isNumber);
    // The tests run in order and stop at the first failure: "12a" is not a number, so no question
    // appears, while "1024" goes on to the confirmation and then to mayCommit. Each refusal still
    // refreshes the header, as the job shown may be out of date.
    if (!isNumber || !fmMain.sporocilo(nizKillMess) || !mayCommit("Stop of the job", "Ustavljanje procesa")) {
        refreshJob();
        return;
    }
    quStopJob->setVariable(QStringLiteral("job"), job);
    // Only one of the two callbacks reports, according to the outcome, and each ends by reading
    // the header again.
    Panel1->run(
        *quStopJob,
        [this] {
            fmMain.prompts().information(this, text("JOB STOPPED !", "PROCES USTAVLJEN !"));
            refreshJob();
        },
        [this](const oracle::OracleError& error) {
            fmMain.prompts().error(this, text("JOB IS NOT STOPED !", "PROCES NI USTAVLJEN!") + QLatin1Char('\n')
                                             + error.text());
            refreshJob();
        });
}
