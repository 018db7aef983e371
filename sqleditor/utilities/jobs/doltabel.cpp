/*
 * Shows, starts and stops a database job that calculates table sizes, edits its settings row and
 * reports the row counts it has gathered. RefreshJob is the hub of the first page: it reads the
 * job header, sets the buttons to match and then opens the settings. A report turns the filter
 * into bind values, finds the range of runs with quRuns, reads that range with quCounts and fills
 * the grid. Statements finish in callbacks, so the steps are chained and later ones are skipped
 * after a failure. Closing asks first when settings are not posted.
 */
#include "sqleditor/utilities/jobs/doltabel.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobsql.h"
#include "sqleditor/utilities/jobs/tablesizelogic.h"
#include "sqleditor/utilities/jobs/toolparams.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <variant>

namespace {

// Creates an edit bound to one field of a data source. The owner widget becomes its Qt parent and
// deletes it.
widgets::TDBEdit* settingEdit(QWidget* owner, const char* name, widgets::DataSource* source, const char* field)
{
    auto* edit = new widgets::TDBEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    return edit;
}

// These column names go to ToolParams, and the editors built in the constructor bind to the same
// names. A renamed column has to be changed in both places.
const QStringList kSettings = {QStringLiteral("DT_OWNERS"), QStringLiteral("DT_DAY"), QStringLiteral("DT_TIMEFROM"),
                               QStringLiteral("DT_TIMETO"), QStringLiteral("DT_RECORDS"),
                               QStringLiteral("DT_VIEW_TABLES")};

} // namespace

// Builds both pages, then the queries, then the connections. The job header has to come before the
// next-date field, which reads its data set, and ToolParams before the editors, which share its
// data source.
TFmDolTabel::TFmDolTabel(TfmMain& context, QWidget* parent)
    : JobWindow(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("FmDolTabel"));
    setWindowFlag(Qt::Window);
    resize(900, 560);
    oracle::Session* session = fmMain.osOracle;
    auto* layout = new QVBoxLayout(this);
    pcDT = new QTabWidget(this);
    pcDT->setObjectName(QStringLiteral("pcDT"));
    layout->addWidget(pcDT, 1);

    tsNastavitve = new QWidget(pcDT);
    tsNastavitve->setObjectName(QStringLiteral("tsNastavitve"));
    pcDT->addTab(tsNastavitve, QStringLiteral("Nastavitve"));
    auto* settingsPage = new QVBoxLayout(tsNastavitve);
    jobsql::JobColumns columns = jobsql::JobColumns::dictionary();
    // The header's start field shows LAST_DATE instead of the dictionary default, which is why
    // setTexts labels it "Last Date: ".
    columns.start = QStringLiteral("LAST_DATE");
    createJobHeader(columns, tablesize::jobsSql(), tsNastavitve);
    // This window stops the job through btStop only, so the header's separate stop button is
    // hidden.
    Panel1->btStopJob->hide();
    settingsPage->addWidget(Panel1);
    // The next date comes from the header's own data set, so it follows each refresh without a
    // query of its own.
    auto* jobSource = new widgets::DataSource(Panel1->quJobs, this);
    laNextDate = windowparts::label(tsNastavitve, QStringLiteral("laNextDate"));
    dbeNextDate = settingEdit(tsNastavitve, "dbeNextDate", jobSource, "NEXT_DATE");
    // The value belongs to the job and is not part of the settings row, so it can be seen but not
    // edited here.
    dbeNextDate->setDataReadOnly(true);
    auto* next = new QHBoxLayout;
    next->addWidget(laNextDate);
    next->addWidget(dbeNextDate);
    next->addStretch(1);
    settingsPage->addLayout(next);

    params = new ToolParams(session, *paWait, kSettings, tsNastavitve);
    widgets::DataSource* source = params->dsParam;
    laSetup = windowparts::label(tsNastavitve, QStringLiteral("laSetup"));
    laOwners = windowparts::label(tsNastavitve, QStringLiteral("laOwners"));
    DBEdit3 = settingEdit(tsNastavitve, "DBEdit3", source, "DT_OWNERS");
    laDay = windowparts::label(tsNastavitve, QStringLiteral("laDay"));
    DBComboBox1 = new widgets::TDBComboBox(tsNastavitve);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The names are data for DT_DAY and not captions, so setTexts leaves them alone when the
    // language changes.
    DBComboBox1->addItems({QStringLiteral("PONEDELJEK"), QStringLiteral("TOREK"), QStringLiteral("SREDA"),
                           QString::fromUtf8("ČETRTEK"), QStringLiteral("PETEK"), QStringLiteral("SOBOTA"),
                           QStringLiteral("NEDELJA")});
    DBComboBox1->setDataSource(source);
    DBComboBox1->setDataField(QStringLiteral("DT_DAY"));
    laFrom = windowparts::label(tsNastavitve, QStringLiteral("laFrom"));
    DBEdit5 = settingEdit(tsNastavitve, "DBEdit5", source, "DT_TIMEFROM");
    laTo = windowparts::label(tsNastavitve, QStringLiteral("laTo"));
    DBEdit6 = settingEdit(tsNastavitve, "DBEdit6", source, "DT_TIMETO");
    laRecords = windowparts::label(tsNastavitve, QStringLiteral("laRecords"));
    DBEdit4 = settingEdit(tsNastavitve, "DBEdit4", source, "DT_RECORDS");
    DBMemo1 = new widgets::TDBMemo(tsNastavitve);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(source);
    DBMemo1->setDataField(QStringLiteral("DT_VIEW_TABLES"));
    settingsPage->addWidget(laSetup);
    auto* settings = new QGridLayout;
    settings->addWidget(laOwners, 0, 0);
    settings->addWidget(DBEdit3, 0, 1, 1, 3);
    settings->addWidget(laDay, 1, 0);
    settings->addWidget(DBComboBox1, 1, 1);
    settings->addWidget(laRecords, 1, 2);
    settings->addWidget(DBEdit4, 1, 3);
    settings->addWidget(laFrom, 2, 0);
    settings->addWidget(DBEdit5, 2, 1);
    settings->addWidget(laTo, 2, 2);
    settings->addWidget(DBEdit6, 2, 3);
    settings->addWidget(DBMemo1, 3, 0, 1, 4);
    settings->addWidget(params->onParam, 4, 0, 1, 2);
    settingsPage->addLayout(settings, 1);

    tsPregledi = new QWidget(pcDT);
    tsPregledi->setObjectName(QStringLiteral("tsPregledi"));
    pcDT->addTab(tsPregledi, QStringLiteral("Pregledi"));
    auto* reportPage = new QVBoxLayout(tsPregledi);
    sgRez = new QTableWidget(tsPregledi);
    sgRez->setObjectName(QStringLiteral("sgRez"));
    sgRez->setColumnCount(5);
    sgRez->verticalHeader()->hide();
    sgRez->setEditTriggers(QAbstractItemView::NoEditTriggers);
    reportPage->addWidget(sgRez, 1);
    auto* filter = new QHBoxLayout;
    edDatumOD = windowparts::lineEdit(tsPregledi, QStringLiteral("edDatumOD"), QStringLiteral("1.5.2010"));
    edDatumDo = windowparts::lineEdit(tsPregledi, QStringLiteral("edDatumDo"), QStringLiteral("1.6.2010"));
    edTabela = windowparts::upperEdit(tsPregledi, QStringLiteral("edTabela"));
    // As the label beside it says, X stands for the predefined tables and * for all. btOsveziClick
    // passes the predefined list along from DBMemo1, so the report depends on a field of the other
    // page.
    edTabela->setText(QStringLiteral("X"));
    edZapisov = windowparts::lineEdit(tsPregledi, QStringLiteral("edZapisov"));
    btOsvezi = windowparts::button(tsPregledi, QStringLiteral("btOsvezi"), QStringLiteral("&Osvezi"));
    filter->addWidget(new QLabel(QStringLiteral("Od:"), tsPregledi));
    filter->addWidget(edDatumOD);
    filter->addWidget(new QLabel(QStringLiteral("Do:"), tsPregledi));
    filter->addWidget(edDatumDo);
    filter->addWidget(new QLabel(QStringLiteral("Tabela( X-predef, * vse ):"), tsPregledi));
    filter->addWidget(edTabela);
    filter->addWidget(new QLabel(QString::fromUtf8("Večje Od:"), tsPregledi));
    filter->addWidget(edZapisov);
    filter->addWidget(btOsvezi);
    reportPage->addLayout(filter);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btExit = windowparts::button(this, QStringLiteral("btExit"), QString());
    bottom->addWidget(btExit);
    layout->addLayout(bottom);

    quStart = new oracle::Query(session, this);
    quStart->setObjectName(QStringLiteral("quStart"));
    quStart->setSQL(tablesize::startSql());
    quStart->declareVariable(QStringLiteral("startnaUra"), oracle::VariableType::Integer);
    quStopJob = new oracle::Query(session, this);
    quStopJob->setObjectName(QStringLiteral("quStopJob"));
    quStopJob->setSQL(jobsql::toolJobStopSql());
    quStopJob->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    // The report takes two queries: this one finds the runs between two dates, and quCounts then
    // reads the counts between the first and last run found.
    quRuns = windowparts::dataSet(session, this, QStringLiteral("quRuns"), {tablesize::runsSql()});
    quRuns->declareVariable(QStringLiteral("DatOD"), oracle::VariableType::Date);
    quRuns->declareVariable(QStringLiteral("DatDO"), oracle::VariableType::Date);
    quRuns->setQueryAllRecords(true);
    quCounts = windowparts::dataSet(session, this, QStringLiteral("quCounts"), {tablesize::countsSql()},
                                    {"cVse", "cTabele"});
    quCounts->declareVariable(QStringLiteral("iZacetek"), oracle::VariableType::Integer);
    quCounts->declareVariable(QStringLiteral("iKonec"), oracle::VariableType::Integer);
    quCounts->setQueryAllRecords(true);

    // These buttons lead to database work, so they are handed to the wait control; btExit is not
    // among them.
    paWait->setSessionControls({Panel1->btJobRefresh, Panel1->btStart, Panel1->btStop, params->onParam, btOsvezi});
    // ToolParams saves the settings itself, but the question about committing and the display of
    // errors stay with this window through these two callbacks.
    params->setMayCommit([this] { return mayCommit("Saving the table-size settings", "Shranjevanje nastavitev"); });
    params->setFailed([this](const oracle::OracleError& error) { showError(error); });
    // A click reported by the settings control reads the job and then the settings again.
    connect(params, &ToolParams::clicked, this, [this] { RefreshJob(); });

    // Runs each handler inside prompts().reportErrors. The member pointer is copied into the
    // lambda because clicks come after the constructor has ended.
    const auto on = [this](QPushButton* button, void (TFmDolTabel::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(Panel1->btJobRefresh, &TFmDolTabel::btJobRefreshClick);
    on(Panel1->btStart, &TFmDolTabel::btStartClick);
    on(Panel1->btStop, &TFmDolTabel::btStopClick);
    on(btOsvezi, &TFmDolTabel::btOsveziClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    // An empty report gives the grid its headings and no rows before the first query.
    showReport(tablesize::Report());
    // Without a connection the window still opens, but nothing is read until the user refreshes.
    if (fmMain.osOracle->connected())
        RefreshJob();
}

// Covers the job header, the settings labels and the messages. The tab captions and the labels of
// the report page are fixed in the constructor and do not change with the language.
void TFmDolTabel::setTexts()
{
    setWindowTitle(text("Calculate Tables size", "Izračunaj dolžine tabel"));
    nizStartGrant = text("User ", "Uporabnik ") + fmMain.connUser
                    + text(" need EXECUTE ANY PROCEDURE privilegee", " potrebuje EXECUTE ANY PROCEDURE pravico");
    nizStartJobYN = text("Starting Job?", "POTRDI ZAGON OPRAVILA ZA DOLŽINE TABEL !");
    nizStartError = text("Cannot start the table-size job !", "Zagon opravila za dolžine tabel NEUSPEŠEN !");
    nizKillUser = text("JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !",
                       "PROCESS LAHKO USTAVI SAMO UPORABNIK, KI GA JE KREIRAL !");
    nizKillMess = text("STOP THE JOB? ", "ALI ZARES USTAVLJAŠ PROCESS?");
    Panel1->laJob->setText(text("JOB : ", "Opravilo:"));
    Panel1->laUser->setText(text("User : ", "Uporabnik :"));
    Panel1->laStartDate->setText(text("Last Date: ", "Zadnji datum:"));
    Panel1->laBroken->setText(text("Broken :", "Ukinjen :"));
    Panel1->btJobRefresh->setText(text("Refresh", "Osveži"));
    Panel1->btStart->setText(text("&Start Job", "Vključi opravilo"));
    Panel1->btStop->setText(text("&Stop Job", "Zaključi opravilo"));
    laNextDate->setText(text("Next Date: ", "Naslednji datum:"));
    laSetup->setText(text("SETUP", "NASTAVITVE"));
    laOwners->setText(text("Owners:", "Lastniki:"));
    laDay->setText(text("Day:", "Dan:"));
    laFrom->setText(text("FROM (hour):", "OD  (ura):"));
    laTo->setText(text("TO (hour):", "DO  (ura):"));
    laRecords->setText(text("Records> :", "Zapisov> :"));
    btExit->setText(text("Exit", "Izhod"));
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

// A job counts as running when the header query returned a row with a number above 0; the broken
// flag is not looked at. Job 42 disables Start and enables Stop, an empty result does the
// opposite. active() is tested first so that no field is read from a closed data set.
void TFmDolTabel::showJobState()
{
    const oracle::DataSet* jobs = Panel1->quJobs;
    p_jobIsRunning = jobs->active() && !jobs->isEmpty() && jobs->fieldByName(QStringLiteral("JOB"))->asInteger() > 0;
    Panel1->btStart->setEnabled(!p_jobIsRunning);
    Panel1->btStop->setEnabled(p_jobIsRunning);
}

// Reads the header first, because the buttons depend on it, and opens the settings last. If the
// header cannot be read, the buttons keep their state and the settings are not opened.
void TFmDolTabel::RefreshJob()
{
    const auto failed = [this](const oracle::OracleError& error) { showError(error); };
    Panel1->RefreshJob(failed, [this, failed] {
        // Another statement may have begun since the header was read; this refresh then ends here
        // rather than opening the settings on top of it.
        if (paWait->running())
            return;
        showJobState();
        params->open({}, failed);
    });
}

void TFmDolTabel::btJobRefreshClick()
{
    RefreshJob();
}

// Goes through its conditions from the right to start, through the settings row and the start
// hour, to the user's consent. Each failed check returns, so nothing reaches the database before
// submit.
void TFmDolTabel::btStartClick()
{
    Panel1->checkStartRight(
        fmMain.connUser,
        [this](bool granted) {
            if (!granted) {
                fmMain.prompts().information(this, nizStartGrant);
                return;
            }
            // The start hour is taken from the settings row, so this check has to come before the
            // value is read.
            if (!params->hasRow()) {
                fmMain.prompts().error(this, text("MIVO_UTIL.KVEL_PARAM holds no settings row: the job has no start hour.",
                                                  "MIVO_UTIL.KVEL_PARAM nima vrstice z nastavitvami: opravilo nima ure zagona."));
                return;
            }
            // The result is either the hour or an InputProblem with a message. For a problem the
            // focus goes to DBEdit5, the field that holds DT_TIMEFROM.
            const auto hour = tablesize::startHour(params->value(QStringLiteral("DT_TIMEFROM")), slovenian());
            if (const auto* problem = std::get_if<tablesize::InputProblem>(&hour)) {
                fmMain.prompts().error(this, problem->message);
                DBEdit5->setFocus();
                return;
            }
            // The commit question comes second and is skipped when the user has already declined
            // the start.
            if (!fmMain.sporocilo(nizStartJobYN) || !mayCommit("Start of the table-size job", "Zagon opravila za dolžine tabel"))
                return;
            // std::get cannot throw here, because the InputProblem case has returned above.
            submit(std::get<int>(hour));
        },
        [this](const oracle::OracleError& error) { showError(error); });
}

// Refreshes after success and after failure alike, so the header and the buttons show the job as
// the database has it. On failure the window's own message comes first and Oracle's text on the
// next line.
void TFmDolTabel::submit(int hour)
{
    quStart->setVariable(QStringLiteral("startnaUra"), hour);
    Panel1->run(*quStart, [this] { RefreshJob(); },
                [this](const oracle::OracleError& error) {
                    fmMain.prompts().error(this, nizStartError + QLatin1Char('\n') + error.text());
                    RefreshJob();
                });
}

// Works from the job and user shown in the header, not from a new query, so what is stopped is
// what the user sees. An empty job text means there is nothing to stop.
void TFmDolTabel::btStopClick()
{
    const QString jobText = Panel1->jobText();
    if (jobText.isEmpty())
        return;
    // The comparison is exact, including case. Only the user named in the header may go on.
    if (fmMain.connUser != Panel1->userText()) {
        fmMain.prompts().information(this, nizKillUser);
        return;
    }
    bool number = false;
    const qlonglong job = jobText.toLongLong(&number);
    // The tests run from left to right: text that is not a number asks nothing, and a declined
    // stop skips the commit question. Either way the header is read again, since it may be out of
    // date.
    if (!number || !fmMain.sporocilo(nizKillMess) || !mayCommit("Stop of the table-size job", "Ustavljanje opravila za dolžine tabel")) {
        RefreshJob();
        return;
    }
    quStopJob->setVariable(QStringLiteral("job"), job);
    Panel1->run(*quStopJob, [this] { RefreshJob(); },
                [this](const oracle::OracleError& error) {
                    showError(error);
                    RefreshJob();
                });
}

// Checks the whole filter before touching the grid, so wrong input shows a message and leaves the
// previous report in place.
void TFmDolTabel::btOsveziClick()
{
    tablesize::ReportFilter filter;
    filter.dateFrom = edDatumOD->text();
    filter.dateTo = edDatumDo->text();
    filter.table = edTabela->text();
    filter.records = edZapisov->text();
    filter.predefined = DBMemo1->toPlainText();
    const auto binds = tablesize::reportBinds(filter, slovenian());
    if (const auto* problem = std::get_if<tablesize::InputProblem>(&binds)) {
        fmMain.prompts().error(this, problem->message);
        return;
    }
    const auto& b = std::get<tablesize::ReportBinds>(binds);
    // The old rows go before the queries start, so a failed, interrupted or empty search does not
    // leave them beside the new filter.
    showReport(tablesize::Report());
    quRuns->setVariable(QStringLiteral("DatOD"), b.dateFrom);
    quRuns->setVariable(QStringLiteral("DatDO"), b.dateTo);
    // The table choice is bound now, while the run range for the same query is set only after
    // quRuns has answered.
    quCounts->setVariable(QStringLiteral("cVse"), b.all);
    quCounts->setVariable(QStringLiteral("cTabele"), b.tables);
    // Copied to locals because b refers into binds, which is gone when the callbacks run.
    const bool summary = b.summary;
    const qint64 threshold = b.threshold;
    paWait->open(*quRuns, [this, summary, threshold](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // An interruption the user asked for ends the report without a message; other failures
            // are shown.
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        // Collects STEVEC under VRSTA. If a VRSTA came twice, insert would replace the earlier
        // value, so the later row counts.
        QMap<QString, QString> runs;
        for (quRuns->first(); !quRuns->eof(); quRuns->next())
            runs.insert(quRuns->fieldByName(QStringLiteral("VRSTA"))->asString(),
                        quRuns->fieldByName(QStringLiteral("STEVEC"))->asString());
        quRuns->close();
        // Without a usable range the second query is not run and the grid stays empty, as it was
        // cleared above.
        const auto range = tablesize::runRange(runs);
        if (!range)
            return;
        quCounts->setVariable(QStringLiteral("iZacetek"), range->first);
        quCounts->setVariable(QStringLiteral("iKonec"), range->last);
        readCounts(summary, threshold);
    });
}

// Second half of the report. The summary flag and the threshold do not go to the database: the
// rows are read whole, and buildReport applies both afterwards.
void TFmDolTabel::readCounts(bool summary, qint64 threshold)
{
    paWait->open(*quCounts, [this, summary, threshold](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                showError(*answer.error);
            return;
        }
        // The rows are copied into plain values so that the data set can be closed before the
        // report is built. The count goes from text to a 64-bit number, and text that is not a
        // number becomes 0.
        QList<tablesize::Count> counts;
        for (quCounts->first(); !quCounts->eof(); quCounts->next())
            counts.append({quCounts->fieldByName(QStringLiteral("TABLEOFDT"))->asString(),
                           quCounts->fieldByName(QStringLiteral("RECOFDT"))->asString().toLongLong(),
                           quCounts->fieldByName(QStringLiteral("CRRECOFDT"))->asString().trimmed()});
        quCounts->close();
        showReport(tablesize::buildReport(counts, summary, threshold));
    });
}

// Expects at least five cells in each row, because at() requires a valid index.
void TFmDolTabel::showReport(const tablesize::Report& report)
{
    sgRez->clearContents();
    sgRez->setHorizontalHeaderLabels(report.header);
    // The rows must exist before setItem can place cells in them. The grid takes ownership of the
    // items, and the next clearContents deletes them.
    sgRez->setRowCount(int(report.rows.size()));
    for (int row = 0; row < report.rows.size(); ++row)
        for (int column = 0; column < 5; ++column)
            sgRez->setItem(row, column, new QTableWidgetItem(report.rows.at(row).at(column)));
}

// ToolParams decides whether closing is allowed and receives the question as a callback for
// changes that are not posted. A refusal ignores the event and the window stays open with its
// edits.
void TFmDolTabel::closeEvent(QCloseEvent* event)
{
    const bool mayClose = params->mayClose([this] {
        return fmMain.prompts().question(this, text("The settings are changed and not posted. Close and drop the changes?",
                                                    "Nastavitve so spremenjene in niso shranjene. Zaprem in zavržem spremembe?"));
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Reached only when closing is allowed; the base class then finishes it for a window created
    // with WindowClose::Free.
    JobWindow::closeEvent(event);
}
