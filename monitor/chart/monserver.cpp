// The server pages of the monitoring window: statistics definitions that a server job collects, the jobs,
// and the collected results shown on the chart or deleted.
#include "monitor/chart/mon.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/chart/utils.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/shell/windowparts.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/pagedlinechart.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The definition columns with their grid titles, the labels of their edits on the definitions page and the
// unit after an edit. The job number and its next run are the server job's: shown, never typed.
enum class Entry { Typed, Shown };
struct DefinitionColumn {
    const char* field;
    const char* title;
    const char* label;
    const char* unit;
    Entry entry;
};
const DefinitionColumn kDefinitionColumns[] = {
    {"STATNRX0", "NR", "Statistic nr:", "", Entry::Typed},
    {"URARODX0", "From/R", "Rush Hour      From:", "", Entry::Typed},
    {"URARDOX0", "To/R", "To:", "", Entry::Typed},
    {"INTMR_X0", "Int/R", "Interval :", "min", Entry::Typed},
    {"URANODX0", "From/N", "Normal            From:", "", Entry::Typed},
    {"URANDOX0", "To/N", "To:", "", Entry::Typed},
    {"INTMN_X0", "Int/N", "Interval:", "min", Entry::Typed},
    {"JOBNR_X0", "JobNr", "Active :", "", Entry::Shown},
    {"NASL__X0", "Next Time", "Next Execution:", "", Entry::Shown},
    {"STAT__X0", "Statistics", "Statistics:", "", Entry::Typed},
    {"DNEVI_X0", "Days", "Days (first 2 char) :", "", Entry::Typed},
};

const QString kSaveDefinitionsQuestion = QStringLiteral("Save the changes to the statistics definition?");

// rowid is selected along with the columns because the rows are edited and written back. 'N' lets
// every definition through; another value keeps those with a job number, and 0 counts as one since
// it is not null.
const QStringList kDefinitionsSql = {QStringLiteral("select rowid,st.* from mivo_util.mivo_stat st"),
                                     QStringLiteral("  where (:zadnji='N' or not jobNr_X0 is null)")};

// Runs after a definition list has been opened, for quMonStat and quMonStatJob alike. A column the
// result lacks is skipped.
void setTitles(oracle::DataSet& dataSet)
{
    for (const DefinitionColumn& column : kDefinitionColumns)
        if (oracle::Field* field = dataSet.findField(QString::fromLatin1(column.field)))
            field->setDisplayLabel(QString::fromLatin1(column.title));
}

QLineEdit* shownEdit(QWidget* owner, const QString& name, int width, bool enabled)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(name);
    edit->setMaximumWidth(width);
    edit->setEnabled(enabled);
    return edit;
}

using windowparts::speedButton;

std::optional<QDate> dayOf(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("d.M.yyyy"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

// On both pages the data sets are created before the widgets bound to them, and the handlers are
// connected last, so that setting the initial states of the boxes and grids calls no handler of
// this window. pcMon must exist already, since the pages are added to it.
void TfmMon::buildServerPages()
{
    // ---- the server page: jobs, their definitions, collected results ----
    TabMonServer = new QWidget;
    TabMonServer->setObjectName(QStringLiteral("TabMonServer"));
    pcMon->addWidget(TabMonServer);
    quJobs = new oracle::DataSet(fmMonitor.osOracle, this);
    quJobs->setObjectName(QStringLiteral("quJobs"));
    quJobs->setSQL({QStringLiteral("select job,broken,next_date,next_sec,what  from dba_jobs "),
                    QStringLiteral("  where WHAT like '%GET_STATISTIC%' ")});
    quJobs->setReadOnly(true);
    quJobs->setQueryAllRecords(true);
    dsJobs = new widgets::DataSource(quJobs, this);
    dsJobs->setAutoEdit(false);
    quMonStatJob = new oracle::DataSet(fmMonitor.osOracle, this);
    quMonStatJob->setObjectName(QStringLiteral("quMonStatJob"));
    // -1 matches every definition and is used while the jobs panel is off; another value keeps the
    // definitions of that job.
    quMonStatJob->setSQL({QStringLiteral("select rowid,st.* from mivo_util.mivo_stat st"),
                          QStringLiteral("  where :job=-1 or jobNr_x0=:job")});
    quMonStatJob->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    quMonStatJob->setReadOnly(true);
    quMonStatJob->setQueryAllRecords(true);
    dsMonStatJob = new widgets::DataSource(quMonStatJob, this);
    quStatStat = new oracle::Query(fmMonitor.osOracle, this);
    quStatStat->setObjectName(QStringLiteral("quStatStat"));
    // An aggregate without group by returns one row even when nothing was collected: both dates
    // are then null and the count is 0.
    quStatStat->setSQL({QStringLiteral("select to_char(min(datum_x1),'DD.MM.YYYY HH24:MI') \"zacetek\","),
                        QStringLiteral("       to_char(max(datum_x1),'DD.MM.YYYY HH24:MI') \"konec\","),
                        QStringLiteral("       count(*) \"stevec\""),
                        QStringLiteral("from  mivo_stat_rez"), QStringLiteral("where statnrX0=:statNR")});
    quStatStat->declareVariable(QStringLiteral("statNR"), oracle::VariableType::Integer);
    quStatInfo = new oracle::DataSet(fmMonitor.osOracle, this);
    quStatInfo->setObjectName(QStringLiteral("quStatInfo"));
    // The end day counts in full: with datDO 31.01.2024 the limit is midnight at the start of
    // 01.02.2024, so a result of 31.01.2024 at 23:59 is still read. The ordering by date adds the
    // samples in time order.
    quStatInfo->setSQL({QStringLiteral("select  datum_x1,rezultX1"), QStringLiteral("  from  mivo_stat_rez"),
                        QStringLiteral(" where statnrX0=:statNR and"),
                        QStringLiteral("     datum_X1>=to_date(:datOD,'DD.MM.YYYY') and"),
                        QStringLiteral("     datum_X1 < to_date(:datDO,'DD.MM.YYYY')+1 "),
                        QStringLiteral("order by datum_x1")});
    quStatInfo->declareVariable(QStringLiteral("statNR"), oracle::VariableType::Integer);
    quStatInfo->setQueryAllRecords(true);
    quStatInfo->declareVariable(QStringLiteral("datOD"), oracle::VariableType::String);
    quStatInfo->declareVariable(QStringLiteral("datDO"), oracle::VariableType::String);
    quDyn = new oracle::Query(fmMonitor.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    quCommit = new oracle::Query(fmMonitor.osOracle, this);
    quCommit->setObjectName(QStringLiteral("quCommit"));
    quCommit->setSQL(QStringLiteral("commit"));

    paJob = new QWidget(TabMonServer);
    paJob->setObjectName(QStringLiteral("paJob"));
    dbgJobs = new TThemedDBGrid(paJob);
    dbgJobs->setObjectName(QStringLiteral("dbgJobs"));
    dbgJobs->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgJobs->setDataSource(dsJobs);
    btStopJob = windowparts::button(paJob, QStringLiteral("btStopJob"), QStringLiteral("Stop"));
    btRunJob = windowparts::button(paJob, QStringLiteral("btRunJob"), QStringLiteral("Activate"));
    ntKillJob = windowparts::button(paJob, QStringLiteral("ntKillJob"), QStringLiteral("Kill Job"));
    btJobRefresh = windowparts::button(paJob, QStringLiteral("btJobRefresh"), QStringLiteral("Refresh"));
    vbPanelJob = new QCheckBox(QStringLiteral("Jobs View ON"), TabMonServer);
    vbPanelJob->setObjectName(QStringLiteral("vbPanelJob"));
    vbPanelJob->setChecked(true);
    DBGrid1 = new TThemedDBGrid(TabMonServer);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    DBGrid1->setDataSource(dsMonStatJob);
    edStatOd = shownEdit(TabMonServer, QStringLiteral("edStatOd"), 130, false);
    edStatDO = shownEdit(TabMonServer, QStringLiteral("edStatDO"), 130, false);
    edStatStev = shownEdit(TabMonServer, QStringLiteral("edStatStev"), 80, false);
    edGrafOD = shownEdit(TabMonServer, QStringLiteral("edGrafOD"), 100, true);
    edGrafOD->setMaxLength(10);
    edGrafDo = shownEdit(TabMonServer, QStringLiteral("edGrafDo"), 100, true);
    edGrafDo->setMaxLength(10);
    spCopyDat = speedButton(TabMonServer, QStringLiteral("spCopyDat"), QStringLiteral(">>"),
                            QStringLiteral("Copy Start/End date"));
    spShowGraf = speedButton(TabMonServer, QStringLiteral("spShowGraf"), QStringLiteral("Graf"), QString());
    spClearStatDO = speedButton(TabMonServer, QStringLiteral("spClearStatDO"), QStringLiteral("Clear"),
                                QStringLiteral("Clear Statistic Until Desired Date"));

    auto* jobButtons = new QVBoxLayout;
    for (QPushButton* button : {btStopJob, btRunJob, ntKillJob, btJobRefresh})
        jobButtons->addWidget(button);
    jobButtons->addStretch();
    auto* jobs = new QHBoxLayout(paJob);
    jobs->setContentsMargins(0, 0, 0, 0);
    jobs->addWidget(dbgJobs, 1);
    jobs->addLayout(jobButtons);
    auto* results = new QGridLayout;
    results->addWidget(new QLabel(QStringLiteral("Statistics From:"), TabMonServer), 0, 0);
    results->addWidget(edStatOd, 0, 1);
    results->addWidget(new QLabel(QStringLiteral("To:"), TabMonServer), 0, 2);
    results->addWidget(edStatDO, 0, 3);
    results->addWidget(new QLabel(QStringLiteral("Number:"), TabMonServer), 0, 4);
    results->addWidget(edStatStev, 0, 5);
    results->addWidget(spCopyDat, 0, 6);
    results->addWidget(new QLabel(QStringLiteral("Graf From:"), TabMonServer), 1, 0);
    results->addWidget(edGrafOD, 1, 1);
    results->addWidget(new QLabel(QStringLiteral("To:"), TabMonServer), 1, 2);
    results->addWidget(edGrafDo, 1, 3);
    results->addWidget(spShowGraf, 1, 4);
    results->addWidget(spClearStatDO, 1, 5);
    results->setColumnStretch(7, 1);
    auto* server = new QVBoxLayout(TabMonServer);
    server->addWidget(vbPanelJob);
    server->addWidget(paJob, 1);
    server->addWidget(DBGrid1, 1);
    server->addLayout(results);

    // ---- the definitions page ----
    tabMonServerSettings = new QWidget;
    tabMonServerSettings->setObjectName(QStringLiteral("tabMonServerSettings"));
    pcMon->addWidget(tabMonServerSettings);
    quMonStat = new oracle::DataSet(fmMonitor.osOracle, this);
    quMonStat->setObjectName(QStringLiteral("quMonStat"));
    quMonStat->setSQL(kDefinitionsSql);
    quMonStat->declareVariable(QStringLiteral("zadnji"), oracle::VariableType::String);
    quMonStat->setUpdatingTable(QStringLiteral("mivo_util.mivo_stat"));
    // A post or delete is kept in the data set until commitDefinitions applies it, so a change the
    // server refuses stays pending and can be saved again or dropped.
    quMonStat->setCachedUpdates(true);
    quMonStat->setQueryAllRecords(true);
    dsMonStat = new widgets::DataSource(quMonStat, this);
    dsMonStat->setAutoEdit(false);
    cbActive = new QCheckBox(QStringLiteral("Active"), tabMonServerSettings);
    cbActive->setObjectName(QStringLiteral("cbActive"));
    cbActive->setChecked(true);
    btStartServer = windowparts::button(tabMonServerSettings, QStringLiteral("btStartServer"), QStringLiteral("Start"));
    spStartMonitor = new oracle::Query(fmMonitor.osOracle, this);
    spStartMonitor->setObjectName(QStringLiteral("spStartMonitor"));
    spStartMonitor->setSQL({QStringLiteral("begin"), QStringLiteral("  mivo_util.mivo_mon.start_monitor(:statnr,:ret);"),
                            QStringLiteral("end;")});
    spStartMonitor->declareVariable(QStringLiteral("statnr"), oracle::VariableType::Integer);
    spStartMonitor->declareVariable(QStringLiteral("ret"), oracle::VariableType::String);
    DBNavigator1 = new widgets::TDBNavigator(tabMonServerSettings);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons({widgets::TDBNavigator::Button::Prior, widgets::TDBNavigator::Button::Next,
                                     widgets::TDBNavigator::Button::Insert, widgets::TDBNavigator::Button::Delete,
                                     widgets::TDBNavigator::Button::Edit, widgets::TDBNavigator::Button::Post,
                                     widgets::TDBNavigator::Button::Cancel, widgets::TDBNavigator::Button::Refresh});
    DBNavigator1->setDataSource(dsMonStat);
    DBNavigator1->setConfirm(
        [this](QWidget* parent, const QString& question) { return fmMonitor.prompts().question(parent, question); });
    DBGrid2 = new TThemedDBGrid(tabMonServerSettings);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    DBGrid2->setDataSource(dsMonStat);
    auto* form = new QGridLayout;
    int place = 0;
    // Labels go to columns 0 and 2, edits to columns 1 and 3. INTMR_X0, at place 3, lands on row 1
    // with its label in column 2 and its edit with "min" in column 3.
    for (const DefinitionColumn& column : kDefinitionColumns) {
        auto* edit = new widgets::TDBEdit(tabMonServerSettings);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(column.field));
        edit->setDataSource(dsMonStat);
        edit->setDataField(QString::fromLatin1(column.field));
        edit->setDataReadOnly(column.entry == Entry::Shown);
        definitionEdits.append(edit);
        form->addWidget(new QLabel(QString::fromLatin1(column.label), tabMonServerSettings), place / 2, (place % 2) * 2);
        if (*column.unit) {
            auto* withUnit = new QHBoxLayout;
            withUnit->addWidget(edit);
            withUnit->addWidget(new QLabel(QString::fromLatin1(column.unit), tabMonServerSettings));
            form->addLayout(withUnit, place / 2, (place % 2) * 2 + 1);
        } else {
            form->addWidget(edit, place / 2, (place % 2) * 2 + 1);
        }
        ++place;
    }
    auto* top = new QHBoxLayout;
    top->addWidget(cbActive);
    top->addWidget(btStartServer);
    top->addSpacing(20);
    top->addWidget(DBNavigator1);
    top->addStretch();
    auto* settings = new QVBoxLayout(tabMonServerSettings);
    settings->addLayout(top);
    settings->addWidget(DBGrid2, 1);
    settings->addLayout(form);

    // Turns a handler into a slot that runs inside reportErrors, so that an error thrown in it is
    // shown for this window rather than escaping into Qt's event loop, which does not handle
    // exceptions.
    auto report = [this](void (TfmMon::*handler)()) {
        return [this, handler] { fmMonitor.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(quMonStat, &oracle::DataSet::afterPost, this, &TfmMon::quMonStatAfterPost);
    // A deletion is no post, so the Delete button has to send the cached change itself.
    connect(DBNavigator1, &widgets::TDBNavigator::clicked, this, [this](widgets::TDBNavigator::Button button) {
        if (button == widgets::TDBNavigator::Button::Delete)
            fmMonitor.prompts().reportErrors(this, [this] { commitDefinitions(); });
    });
    // Refresh reads the definitions again: changes an apply left behind are settled first.
    DBNavigator1->setBeforeAction([this](widgets::TDBNavigator::Button button) {
        if (button != widgets::TDBNavigator::Button::Refresh)
            return true;
        // Stays false when asking or saving throws, so Refresh is then given up.
        bool goOn = false;
        fmMonitor.prompts().reportErrors(this, [this, &goOn] { goOn = askToKeepDefinitions(); });
        return goOn;
    });
    connect(cbActive, &QCheckBox::clicked, this, report(&TfmMon::cbActiveClick));
    connect(btStartServer, &QPushButton::clicked, this, report(&TfmMon::btStartServerClick));
    connect(btStopJob, &QPushButton::clicked, this, report(&TfmMon::btStopJobClick));
    connect(btRunJob, &QPushButton::clicked, this, report(&TfmMon::btRunJobClick));
    connect(ntKillJob, &QPushButton::clicked, this, report(&TfmMon::ntKillJobClick));
    connect(btJobRefresh, &QPushButton::clicked, this, report(&TfmMon::btJobRefreshClick));
    connect(dsJobs, &widgets::DataSource::recordMoved, this, report(&TfmMon::dsJobsDataChange));
    connect(dsJobs, &widgets::DataSource::dataSetChanged, this, report(&TfmMon::dsJobsDataChange));
    connect(vbPanelJob, &QCheckBox::clicked, this, report(&TfmMon::vbPanelJobClick));
    connect(dsMonStatJob, &widgets::DataSource::recordMoved, this, report(&TfmMon::dsMonStatJobDataChange));
    connect(dsMonStatJob, &widgets::DataSource::dataSetChanged, this, report(&TfmMon::dsMonStatJobDataChange));
    connect(spCopyDat, &QToolButton::clicked, this, &TfmMon::spCopyDatClick);
    connect(spShowGraf, &QToolButton::clicked, this, report(&TfmMon::spShowGrafClick));
    connect(spClearStatDO, &QToolButton::clicked, this, report(&TfmMon::spClearStatDOClick));
}

void TfmMon::prepareServerPages()
{
    // The definitions, then the jobs with the definitions of the current one and their results.
    fmMonitor.prompts().reportErrors(this, [this] { OpenDefinitions([this] { btJobRefreshClick(); }); });
}

// Common path of the server pages' statements. When the answer comes, an error is shown or `then`
// runs, and after either one followServerPages takes up what was postponed. `then` may itself
// start a statement, in which case followServerPages finds the wait running and leaves the rest to
// that statement's answer. With open set, query must be a DataSet, because the cast below is
// unchecked.
void TfmMon::serverStep(oracle::Query& query, bool open, std::function<void()> then)
{
    const auto done = [this, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // Both are tested so that a statement broken without the user's Break still reports
            // its error. Such other failures leave afterServerPages_ in place.
            if (answer.breakPressed && answer.broken())
                afterServerPages_ = {}; // the user's Break ends the action
            else
                fmMonitor.prompts().error(this, answer.error->text());
        } else if (then) {
            fmMonitor.prompts().reportErrors(this, then);
        }
        followServerPages();
    };
    oracle::RunOptions options;
    options.callTimeLimitMs = kSampleCallLimitMs;
    if (open)
        paWait->open(static_cast<oracle::DataSet&>(query), done, options);
    else
        paWait->execute(query, done, options);
}

// The commit is sent from the first statement's success path, so a failed statement commits
// nothing, and `then` runs only after the commit has worked too.
void TfmMon::runCommitted(oracle::Query& query, std::function<void()> then)
{
    serverStep(query, false, [this, then = std::move(then)] { serverStep(*quCommit, false, then); });
}

// Works off postponed steps one statement at a time. After a refresh of the jobs the chain is:
// jobs read, then dsJobsDataChange reads the definitions of the current job, then
// dsMonStatJobDataChange reads the result count of the current definition, then afterServerPages_
// runs. These reads end in serverStep's answer, which calls this method again for the next link.
void TfmMon::followServerPages()
{
    // Without a connection the waiting step is dropped rather than left to run after some later,
    // unrelated read.
    if (!fmMonitor.osOracle->connected())
        afterServerPages_ = {};
    if (paWait->running() || !fmMonitor.osOracle->connected())
        return;
    // The definitions come before the results, since reading them sets resultsPending_ again and
    // would make an earlier count useless. The flag is cleared first so that a request made during
    // the handler is not lost.
    if (jobDefinitionsPending_) {
        jobDefinitionsPending_ = false;
        fmMonitor.prompts().reportErrors(this, [this] { dsJobsDataChange(); });
        if (paWait->running())
            return;
    }
    if (resultsPending_) {
        resultsPending_ = false;
        fmMonitor.prompts().reportErrors(this, [this] { dsMonStatJobDataChange(); });
        if (paWait->running())
            return;
    }
    if (afterServerPages_) {
        // The step is taken out before it runs, since it may store a step of its own, which
        // clearing afterwards would lose. A moved-from std::function has no guaranteed content,
        // hence the explicit reset.
        const std::function<void()> next = std::move(afterServerPages_);
        afterServerPages_ = {};
        fmMonitor.prompts().reportErrors(this, next);
    }
}

// Reads the definitions again; the callers have settled any change in progress (askToKeepDefinitions).
void TfmMon::OpenDefinitions(std::function<void()> then)
{
    quMonStat->close();
    quMonStat->setVariable(QStringLiteral("zadnji"), cbActive->isChecked() ? QStringLiteral("D") : QStringLiteral("N"));
    serverStep(*quMonStat, true, [this, then = std::move(then)] {
        setTitles(*quMonStat);
        if (then)
            then();
    });
}

// clicked comes after the box has toggled, so isChecked is the new wish. setChecked does not emit
// clicked, so putting the box back and forth here does not call this handler again.
void TfmMon::cbActiveClick()
{
    // The box keeps showing the list's filter until the definitions may be read with the new one.
    const bool wanted = cbActive->isChecked();
    cbActive->setChecked(!wanted);
    if (!askToKeepDefinitions())
        return;
    cbActive->setChecked(wanted);
    OpenDefinitions();
}

// Nothing is asked when an edit was opened without a change and no cached change waits. Callers
// must give up their action on false, because they go on to read the list again, edit another row
// or close the window, which would lose the typed values.
bool TfmMon::askToKeepDefinitions()
{
    const bool typed = dsMonStat->editing() && quMonStat->modified();
    if (!typed && !quMonStat->updatesPending())
        return true;
    switch (fmMonitor.prompts().askYesNoCancel(this, kSaveDefinitionsQuestion)) {
    case Prompts::Answer::Yes:
        quMonStat->post();   // applies and commits (quMonStatAfterPost)
        // When the post was applied nothing is pending any more and this returns at once; it does
        // its work when the pending changes came from an earlier apply.
        commitDefinitions(); // changes a failed apply left behind
        return true;
    case Prompts::Answer::No:
        quMonStat->cancelUpdates();
        return true;
    case Prompts::Answer::Cancel:
        break;
    }
    return false;
}

void TfmMon::commitDefinitions()
{
    if (!quMonStat->updatesPending())
        return;
    // All or nothing: when the server refuses a change, those sent before it are rolled back with it, so that
    // none stays half saved in the session or goes out twice when the changes are saved again.
    fmMonitor.osOracle->applyUpdates({quMonStat}, true);
}

// Sends a posted row on at once, whether the post came from the navigator, from
// askToKeepDefinitions or from markJobRemoved, so none of them needs a commit of its own.
void TfmMon::quMonStatAfterPost()
{
    commitDefinitions();
}

// Saving or dropping changes happens before the job number is looked at, because both can change
// the current row. If definition 7 was a new row and is dropped, the current row may be 3, and
// Start then ends without starting 3.
void TfmMon::btStartServerClick()
{
    if (!quMonStat->active() || quMonStat->isEmpty())
        return;
    // Start acts on the definition it was pressed on: one whose new number or new row was just dropped is
    // no longer there.
    const QVariant pressedOn = quMonStat->fieldByName(QStringLiteral("STATNRX0"))->value();
    if (!askToKeepDefinitions() || quMonStat->isEmpty() ||
        quMonStat->fieldByName(QStringLiteral("STATNRX0"))->value() != pressedOn)
        return;
    const oracle::Field* job = quMonStat->fieldByName(QStringLiteral("JOBNR_X0"));
    // A job number of 0 means no job, as markJobRemoved writes it, and so does null.
    if (!job->isNull() && job->asInteger() != 0) {
        fmMonitor.prompts().information(this, QStringLiteral("STATISTICS IS RUNNING!"));
        return;
    }
    spStartMonitor->setVariable(QStringLiteral("statnr"),
                                quMonStat->fieldByName(QStringLiteral("STATNRX0"))->asInteger());
    runCommitted(*spStartMonitor, [this] { OpenDefinitions(); });
}

// -1 stands for no current job, when the list is closed or empty; callers test for a negative
// number. It must not reach quMonStatJob as it is, where -1 means all definitions.
qint64 TfmMon::currentJob() const
{
    if (!quJobs->active() || quJobs->isEmpty())
        return -1;
    return quJobs->fieldByName(QStringLiteral("JOB"))->asInteger();
}

// Builds an anonymous block around call: "dbms_job.broken(:job,TRUE)" becomes begin, that call
// with a semicolon, end;. The job number is bound, so call has to name :job and carry no semicolon
// at its end.
void TfmMon::RunJobCall(const QString& call, qint64 job, std::function<void()> then)
{
    quDyn->close();
    // quDyn is shared with markJobRemoved, so the variables of the statement before are removed
    // ahead of the new text.
    quDyn->deleteVariables();
    quDyn->setSQL({QStringLiteral("begin"), QStringLiteral("  ") + call + u';', QStringLiteral("end;")});
    quDyn->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    quDyn->setVariable(QStringLiteral("job"), job);
    runCommitted(*quDyn, then ? std::move(then) : std::function<void()>([this] { btJobRefreshClick(); }));
}

// Marking a job broken keeps the scheduler from running it but leaves it in dba_jobs, so it stays
// in the grid.
void TfmMon::btStopJobClick()
{
    const qint64 job = currentJob();
    if (job >= 0)
        RunJobCall(QStringLiteral("dbms_job.broken(:job,TRUE)"), job);
}

void TfmMon::btRunJobClick()
{
    const qint64 job = currentJob();
    if (job >= 0)
        RunJobCall(QStringLiteral("mivo_util.mivo_mon.change_job_stat_next(:job)"), job);
}

// Pending definition changes are settled after the question and before the job is removed, because
// markJobRemoved later moves to a row of the same data set and edits it, or reads the list again.
void TfmMon::ntKillJobClick()
{
    const qint64 job = currentJob();
    if (job < 0 || !fmMonitor.prompts().question(this, QStringLiteral("DELETE JOB?")) || !askToKeepDefinitions())
        return;
    // The job is removed and the jobs are read again, then its definition's job number is set to 0.
    RunJobCall(QStringLiteral("dbms_job.remove(:job)"), job, [this, job] {
        // Stored before the refresh so that followServerPages runs it once jobs, definitions and
        // counts have been read; the wait is then free for its statement. The job number is
        // captured, as the refreshed list has another current row or none.
        afterServerPages_ = [this, job] {
            if (quMonStat->active())
                markJobRemoved(job);
            else
                OpenDefinitions([this, job] { markJobRemoved(job); });
        };
        btJobRefreshClick();
    });
}

// Sets the job number to 0 in one of two ways. A listed definition is edited in the data set, and
// its post applies and commits the change through quMonStatAfterPost. One the list does not hold,
// for instance because it was read before the job existed, is updated by a direct statement,
// followed by a fresh read.
void TfmMon::markJobRemoved(qint64 job)
{
    if (quMonStat->locate(QStringLiteral("JOBNR_X0"), job)) {
        quMonStat->edit();
        quMonStat->fieldByName(QStringLiteral("JOBNR_X0"))->setValue(0);
        quMonStat->post();
        return;
    }
    quDyn->close();
    quDyn->deleteVariables();
    quDyn->setSQL(QStringLiteral("update mivo_util.mivo_stat set jobNr_X0=0 where jobNr_X0=:job"));
    quDyn->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    quDyn->setVariable(QStringLiteral("job"), job);
    runCommitted(*quDyn, [this] { OpenDefinitions(); });
}

void TfmMon::btJobRefreshClick()
{
    if (paWait->running()) {
        jobDefinitionsPending_ = true;
        return;
    }
    // The jobs' grid keeps its rows until the answer; the definitions of the current job follow it.
    jobDefinitionsPending_ = true;
    // No follow-up is passed: while the session is connected, followServerPages sees the flag set
    // above and reads the definitions, even when reading the jobs has failed.
    serverStep(*quJobs, true, {});
}

// job is a job number, -1 for all definitions or -2 for none. resultsPending_ is set ahead of the
// read so that the counts of the current definition follow its answer.
void TfmMon::reopenDefinitionsOfJob(qint64 job)
{
    quMonStatJob->setVariable(QStringLiteral("job"), job);
    resultsPending_ = true;
    serverStep(*quMonStatJob, true, [this] { setTitles(*quMonStatJob); });
}

// With the panel off the list shows all definitions and does not follow the job grid. During a
// running statement several moves leave a single flag, so one read follows, for the job current at
// that time.
void TfmMon::dsJobsDataChange()
{
    if (!vbPanelJob->isChecked())
        return;
    if (paWait->running()) {
        jobDefinitionsPending_ = true;
        return;
    }
    // Without a job the list below it is empty: no definition carries job number -2.
    const qint64 job = currentJob();
    reopenDefinitionsOfJob(job < 0 ? -2 : job);
}

void TfmMon::vbPanelJobClick()
{
    paJob->setVisible(vbPanelJob->isChecked());
    if (vbPanelJob->isChecked())
        dsJobsDataChange();
    else
        reopenDefinitionsOfJob(-1);
}

void TfmMon::mnViewClick()
{
    pcMon->setCurrentWidget(TabMonServer);
    if (vbPanelJob->isChecked())
        btJobRefreshClick();
    else if (!paWait->running())
        reopenDefinitionsOfJob(-1);
}

void TfmMon::mnServerSettClick()
{
    pcMon->setCurrentWidget(tabMonServerSettings);
}

// The fields are cleared before anything else so that the figures of the former definition do not
// stand beside the new one while its counts are read, or when there is no definition at all.
void TfmMon::dsMonStatJobDataChange()
{
    edStatOd->clear();
    edStatDO->clear();
    edStatStev->clear();
    if (paWait->running()) {
        resultsPending_ = true;
        return;
    }
    if (!quMonStatJob->active() || quMonStatJob->isEmpty())
        return;
    quStatStat->close();
    quStatStat->setVariable(QStringLiteral("statNR"), quMonStatJob->fieldByName(QStringLiteral("STATNRX0"))->asInteger());
    serverStep(*quStatStat, false, [this] {
        if (!quStatStat->eof()) {
            edStatOd->setText(quStatStat->fieldByName(QStringLiteral("zacetek"))->asString());
            edStatDO->setText(quStatStat->fieldByName(QStringLiteral("konec"))->asString());
            edStatStev->setText(quStatStat->fieldByName(QStringLiteral("stevec"))->asString());
        }
        quStatStat->close();
    });
}

// Cuts the time off: "05.03.2024 14:30" becomes "05.03.2024". Without collected results the chart
// dates become empty.
void TfmMon::spCopyDatClick()
{
    edGrafOD->setText(edStatOd->text().left(10));
    edGrafDo->setText(edStatDO->text().left(10));
}

// Checks the dates, asks, works out which statistics can be charted and starts the read. The
// samples are cleared in chartCollected, once the rows have arrived, so a failed read leaves the
// buffer as it was.
void TfmMon::spShowGrafClick()
{
    if (!quMonStatJob->active() || quMonStatJob->isEmpty())
        return;
    const std::optional<QDate> from = dayOf(edGrafOD->text());
    const std::optional<QDate> to = dayOf(edGrafDo->text());
    if (!from || !to) {
        fmMonitor.prompts().error(this, QStringLiteral("%1 \"%2\" is not a date DD.MM.YYYY.")
                                            .arg(from ? QStringLiteral("To:") : QStringLiteral("Graf From:"),
                                                 from ? edGrafDo->text() : edGrafOD->text()));
        return;
    }
    if ((p_ponovitve() > 0 || sampling()) &&
        !fmMonitor.prompts().question(this, QStringLiteral("Clearing monitor data?")))
        return;
    // The values of a collected line follow the statistics of the definition in their order; the chart
    // shows those the statistics grid knows.
    const QList<qint64> items = samples::choiceItems(quMonStatJob->fieldByName(QStringLiteral("STAT__X0"))->asString());
    QList<QStringList> shown;
    showValues_.clear();
    // With the definition's list 12,7,30, and 7 absent from sgParams, shown gets 12 and 30 and
    // showValues_ gets 1 and 3, so the value of 30 is still taken from the third place. At most
    // 200 statistics are shown.
    for (int position = 0; position < items.size() && shown.size() < 200; ++position)
        for (int row = 0; row < p_stevecVrst; ++row)
            if (sgParams->item(row, 3) && sgParams->item(row, 3)->text() == QString::number(items[position])) {
                shown.append({QStringLiteral(" "), sgParams->item(row, 1)->text(), sgParams->item(row, 3)->text()});
                showValues_.append(position + 1);
                break;
            }

    quStatInfo->close();
    quStatInfo->setVariable(QStringLiteral("statNR"), quMonStatJob->fieldByName(QStringLiteral("STATNRX0"))->asInteger());
    // The dates are written anew to fit the query's DD.MM.YYYY mask: 1.2.2024 goes out as
    // 01.02.2024.
    quStatInfo->setVariable(QStringLiteral("datOD"), from->toString(QStringLiteral("dd.MM.yyyy")));
    quStatInfo->setVariable(QStringLiteral("datDO"), to->toString(QStringLiteral("dd.MM.yyyy")));
    serverStep(*quStatInfo, true, [this, shown] { chartCollected(shown); });
}

// Sampling is stopped before the buffer is cleared, otherwise a tick could add a live sample among
// the collected ones. Then the plot position and label state are reset, sgShow gets its new rows
// and the series are prepared, all before the first result is added.
void TfmMon::chartCollected(const QList<QStringList>& shown)
{
    if (sampling())
        btStopClick();
    samples.clear();
    p_grafActive = false;
    p_stevecGraf = 1;
    p_labDat = QStringLiteral("*");
    sgShow->setRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row)
        for (int column = 0; column < 3; ++column)
            sgShow->setItem(row, column, new QTableWidgetItem(shown[row][column]));
    PrepareSeries();

    const oracle::Field* date = quStatInfo->fieldByName(QStringLiteral("DATUM_X1"));
    const oracle::Field* result = quStatInfo->fieldByName(QStringLiteral("REZULTX1"));
    int unreadable = 0;
    QString firstProblem;
    bool tooMany = false;
    for (quStatInfo->first(); !quStatInfo->eof(); quStatInfo->next()) {
        // Tested before the add, so exactly 1000 results give no message; the 1001st ends the loop
        // and sets tooMany.
        if (samples.full()) {
            tooMany = true;
            break;
        }
        const samples::ParseResult parsed = samples::parse(result->asString());
        const QString problem = result->isNull() ? QStringLiteral("it is empty") : parsed.problem;
        if (!parsed.sample || result->isNull()) {
            // The counter is raised for all refused rows, while the condition holds for the first
            // alone, so one message covers any number of them.
            if (unreadable++ == 0)
                firstProblem = QStringLiteral("REZULTX1 of %1: %2")
                                   .arg(date->asDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), problem);
            continue;
        }
        samples.add(*parsed.sample, samples::serverLabel(date->asDateTime(), p_labDat));
    }
    quStatInfo->close();
    laPonovitve->setText(QString::number(p_ponovitve()));
    if (tooMany)
        fmMonitor.prompts().information(this, QStringLiteral("MORE THAN 1000 STATISTICS!"));
    if (unreadable > 0)
        fmMonitor.prompts().error(this, QStringLiteral("%1 collected results were left out because they are no "
                                                       "samples; the first, %2.")
                                            .arg(unreadable)
                                            .arg(firstProblem));
    ShowGraph();
}

// The dialog works on the definition current now; its number and page are set before exec, which
// returns when the dialog closes. The counts are then read again, whether or not something was
// deleted.
void TfmMon::spClearStatDOClick()
{
    if (!quMonStatJob->active() || quMonStatJob->isEmpty())
        return;
    TfmUtils dialog(fmMonitor, this);
    dialog.p_statNR = quMonStatJob->fieldByName(QStringLiteral("STATNRX0"))->asInteger();
    dialog.setWindowTitle(QStringLiteral("DELETE STATISTICS"));
    dialog.pcUtils->setCurrentWidget(dialog.tabClear);
    dialog.exec();
    dsMonStatJobDataChange();
}

void TfmMon::closeEvent(QCloseEvent* event)
{
    // Stays false when asking or saving throws, so the window then remains open.
    bool mayClose = false;
    fmMonitor.prompts().reportErrors(this, [this, &mayClose] { mayClose = askToKeepDefinitions(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // The timer is stopped once the definitions are settled; a refused close leaves sampling
    // running.
    tiSessInfo->stop();
    MonitorChild::closeEvent(event);
}
