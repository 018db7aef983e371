/*
 * Shows a monitoring job's warnings, settings, transactions and long queries on four tabs, and
 * starts or stops the job. The three lists are refreshed through read(), which decides which
 * errors the user sees; the job header and the settings are read together by refreshJob(). If the
 * window is activated while a statement runs, activationPending_ remembers it and the lists are
 * refreshed once that statement is answered. Starting and stopping first pass their checks and
 * mayCommit(), and read the job header again after the statement.
 */
#include "sqleditor/utilities/jobs/mivomon.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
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
#include "sqleditor/utilities/jobs/mivomonlogic.h"
#include "sqleditor/utilities/jobs/toolparams.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>
#include <variant>

namespace {

// The data source belongs to the caller, so several fields can share one, as the settings do. The
// field is editable unless the caller makes it read-only.
widgets::TDBEdit* dataEdit(QWidget* owner, const char* name, widgets::DataSource* source, const char* field)
{
    auto* edit = new widgets::TDBEdit(owner);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    return edit;
}

// Unlike dataEdit(), it creates a data source of its own, which is a child of the memo and is
// deleted with it. The memo shows the long text of the row selected in the grid beside it.
widgets::TDBMemo* dataMemo(QWidget* owner, const char* name, oracle::DataSet* dataSet, const char* field)
{
    auto* memo = new widgets::TDBMemo(owner);
    memo->setObjectName(QLatin1String(name));
    memo->setDataSource(new widgets::DataSource(dataSet, memo));
    memo->setDataField(QLatin1String(field));
    memo->setDataReadOnly(true);
    return memo;
}

} // namespace

// Builds the tabs first and connects them afterwards, because the list of session controls and the
// handlers need the finished widgets. The lists are not read here but in FormActivate().
TfmMivoMonitor::TfmMivoMonitor(TfmMain& context, QWidget* parent)
    : JobWindow(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmMivoMonitor"));
    setWindowFlag(Qt::Window);
    resize(960, 620);
    oracle::Session* session = fmMain.osOracle;
    auto* layout = new QVBoxLayout(this);
    pcMon = new QTabWidget(this);
    pcMon->setObjectName(QStringLiteral("pcMon"));
    layout->addWidget(pcMon, 1);
    const auto page = [this](const char* name, const char* caption) {
        auto* widget = new QWidget(pcMon);
        widget->setObjectName(QLatin1String(name));
        pcMon->addTab(widget, QString::fromUtf8(caption));
        return widget;
    };

    // Warnings.
    tsOpozorila = page("tsOpozorila", "Opozorila");
    // It has no statement yet: refreshWarnings() sets the text and the variables each time, since
    // both depend on the filter.
    quWarnings = windowparts::dataSet(session, this, QStringLiteral("quWarnings"), {});
    dbgWarnings = windowparts::grid(tsOpozorila, QStringLiteral("dbgWarnings"), quWarnings);
    cbTip = windowparts::comboBox(tsOpozorila, QStringLiteral("cbTip"));
    cbTip->addItems({QStringLiteral("*"), QStringLiteral("TS_FREESPACE"), QStringLiteral("DOLGEPOIZVEDBE"),
                     QStringLiteral("TRANSAKCIJE")});
    // Free text; mivomon::warningsQuery() checks it at the next refresh and may answer with a
    // problem to show.
    edDatumOD = windowparts::lineEdit(tsOpozorila, QStringLiteral("edDatumOD"));
    cbBrisani = windowparts::checkBox(tsOpozorila, QStringLiteral("cbBrisani"), QStringLiteral("tudi brisani"));
    btRFWarnings = windowparts::button(tsOpozorila, QStringLiteral("btRFWarnings"), QStringLiteral("&Osvezi"));
    auto* warnings = new QVBoxLayout(tsOpozorila);
    auto* warningFilter = new QHBoxLayout;
    warningFilter->addWidget(new QLabel(QStringLiteral("Tip:"), tsOpozorila));
    warningFilter->addWidget(cbTip);
    warningFilter->addWidget(new QLabel(QStringLiteral("Od Datuma:"), tsOpozorila));
    warningFilter->addWidget(edDatumOD);
    warningFilter->addWidget(cbBrisani);
    warningFilter->addStretch(1);
    warningFilter->addWidget(btRFWarnings);
    warnings->addLayout(warningFilter);
    warnings->addWidget(dbgWarnings, 1);

    // Job and settings.
    tsNastavitve = page("tsNastavitve", "Nastavitve");
    // The header comes first on this page because the lines below already use Panel1 and its job
    // data set.
    createJobHeader(jobsql::JobColumns::dictionary(), mivomon::jobsSql(), tsNastavitve);
    Panel1->btStopJob->hide();
    laLastDate = windowparts::label(tsNastavitve, QStringLiteral("laLastDate"), QStringLiteral("Zadnji datum:"));
    // Bound to the data set of the job header, so the date follows each refresh of the job without
    // a query of its own.
    dbeLastDate = dataEdit(tsNastavitve, "dbeLastDate", new widgets::DataSource(Panel1->quJobs, this), "LAST_DATE");
    dbeLastDate->setDataReadOnly(true);
    // The parameter names given here are also the field names to which the edits below are bound;
    // the two must stay the same.
    params = new ToolParams(session, *paWait,
                            {QStringLiteral("TS_TABLESPACES"), QStringLiteral("TS_MALAMEJA"), QStringLiteral("TS_VELIKAMEJA")},
                            tsNastavitve);
    dbeTablespaces = dataEdit(tsNastavitve, "dbeTablespaces", params->dsParam, "TS_TABLESPACES");
    dbeTablespaces->setToolTip(QStringLiteral("(  VESK_INX; VESK_KAT; VESK_PR; .....  )"));
    dbeMalaMeja = dataEdit(tsNastavitve, "dbeMalaMeja", params->dsParam, "TS_MALAMEJA");
    dbeVelikaMeja = dataEdit(tsNastavitve, "dbeVelikaMeja", params->dsParam, "TS_VELIKAMEJA");
    auto* settingsPage = new QVBoxLayout(tsNastavitve);
    settingsPage->addWidget(Panel1);
    auto* last = new QHBoxLayout;
    last->addWidget(laLastDate);
    last->addWidget(dbeLastDate);
    last->addStretch(1);
    settingsPage->addLayout(last);
    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("Tablespaces:"), dbeTablespaces);
    settings->addRow(QStringLiteral("Mala meja (MB):"), dbeMalaMeja);
    settings->addRow(QStringLiteral("Velika meja (MB):"), dbeVelikaMeja);
    settings->addRow(params->onParam);
    settingsPage->addLayout(settings);
    settingsPage->addStretch(1);

    // Transactions.
    tsTransakcije = page("tsTransakcije", "Pregled transakcij");
    // The statement never changes, so a refresh just opens the data set again.
    quTrans = windowparts::dataSet(session, this, QStringLiteral("quTrans"), {mivomon::transactionsSql()});
    dbgTrans = windowparts::grid(tsTransakcije, QStringLiteral("dbgTrans"), quTrans);
    meTables = dataMemo(tsTransakcije, "meTables", quTrans, "TABLES");
    btRefreshTrans = windowparts::button(tsTransakcije, QStringLiteral("btRefreshTrans"), QString::fromUtf8("&Osveži"));
    auto* trans = new QVBoxLayout(tsTransakcije);
    auto* transSplit = new QSplitter(Qt::Vertical, tsTransakcije);
    transSplit->addWidget(dbgTrans);
    transSplit->addWidget(meTables);
    trans->addWidget(transSplit, 1);
    auto* transButtons = new QHBoxLayout;
    transButtons->addStretch(1);
    transButtons->addWidget(btRefreshTrans);
    trans->addLayout(transButtons);

    // Long queries.
    tsDolgePoizvedbe = page("tsDolgePoizvedbe", "DolgePoizvedbe");
    // Only the variable is declared here. The statement depends on the chosen order and is set by
    // refreshLongQueries().
    quPLongQU = windowparts::dataSet(session, this, QStringLiteral("quPLongQU"), {}, {"pogoj"});
    dbgLongQU = windowparts::grid(tsDolgePoizvedbe, QStringLiteral("dbgLongQU"), quPLongQU);
    meQU = dataMemo(tsDolgePoizvedbe, "meQU", quPLongQU, "QU");
    rbQU = windowparts::radio(tsDolgePoizvedbe, QStringLiteral("rbQU"), QStringLiteral("QU"));
    rbQU->setChecked(true);
    rbExecutions = windowparts::radio(tsDolgePoizvedbe, QStringLiteral("rbExecutions"), QStringLiteral("executions"));
    rbRowsperexec = windowparts::radio(tsDolgePoizvedbe, QStringLiteral("rbRowsperexec"), QStringLiteral("rowsperexec"));
    rbBufferGets = windowparts::radio(tsDolgePoizvedbe, QStringLiteral("rbBufferGets"), QStringLiteral("buffergets"));
    rbRowsProcessed =
        windowparts::radio(tsDolgePoizvedbe, QStringLiteral("rbRowsProcessed"), QStringLiteral("rowsprocessed"));
    edPogoj = windowparts::lineEdit(tsDolgePoizvedbe, QStringLiteral("edPogoj"), QStringLiteral("%"));
    btOsveziDQ = new QPushButton(QString::fromUtf8("&Osveži"), tsDolgePoizvedbe);
    btOsveziDQ->setObjectName(QStringLiteral("btOsveziDQ"));
    btOsveziDQ->setDefault(true);
    auto* longQueries = new QVBoxLayout(tsDolgePoizvedbe);
    auto* longSplit = new QSplitter(Qt::Vertical, tsDolgePoizvedbe);
    longSplit->addWidget(dbgLongQU);
    longSplit->addWidget(meQU);
    longQueries->addWidget(longSplit, 1);
    auto* order = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{rbQU, rbExecutions, rbRowsperexec, rbBufferGets, rbRowsProcessed})
        order->addWidget(widget);
    order->addWidget(new QLabel(QStringLiteral("Pogoj:"), tsDolgePoizvedbe));
    order->addWidget(edPogoj, 1);
    order->addWidget(btOsveziDQ);
    longQueries->addLayout(order);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btKonec = windowparts::button(this, QStringLiteral("btKonec"), QStringLiteral("&Konec"));
    bottom->addWidget(btKonec);
    layout->addLayout(bottom);

    // The start time is worked out from the server's clock and not from this computer's;
    // btStartClick() reads it anew for each start.
    quTime = windowparts::dataSet(session, this, QStringLiteral("quTime"), {mivomon::serverTimeSql()});
    quStart = new oracle::Query(session, this);
    quStart->setObjectName(QStringLiteral("quStart"));
    quStart->setSQL(mivomon::startSql());
    quStart->declareVariable(QStringLiteral("startnaUra"), oracle::VariableType::String);
    quStopJob = new oracle::Query(session, this);
    quStopJob->setObjectName(QStringLiteral("quStopJob"));
    quStopJob->setSQL(jobsql::toolJobStopSql());
    quStopJob->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);

    // These are the controls whose click leads to a statement on the session. A new button that
    // runs one belongs in this list as well.
    paWait->setSessionControls({Panel1->btJobRefresh, Panel1->btStart, Panel1->btStop, params->onParam, btRFWarnings,
                                btRefreshTrans, btOsveziDQ, rbQU, rbExecutions, rbRowsperexec, rbBufferGets,
                                rbRowsProcessed});
    params->setMayCommit([this] { return mayCommit("Shranjevanje nastavitev monitorja"); });
    params->setFailed([this](const oracle::OracleError& error) { showError(error); });
    // A click on the settings navigator is followed by a new read of the header and the settings.
    connect(params, &ToolParams::clicked, this, [this] { refreshJob(); });

    // Connects a button to a member function so that an error thrown by the handler goes through
    // reportErrors() to the user. New buttons should be connected this way too.
    const auto on = [this](QAbstractButton* button, void (TfmMivoMonitor::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(Panel1->btJobRefresh, &TfmMivoMonitor::btJobRefreshClick);
    on(Panel1->btStart, &TfmMivoMonitor::btStartClick);
    on(Panel1->btStop, &TfmMivoMonitor::btStopClick);
    on(btRefreshTrans, &TfmMivoMonitor::btRefreshTransClick);
    on(btOsveziDQ, &TfmMivoMonitor::btOsveziDQClick);
    on(btRFWarnings, &TfmMivoMonitor::btRFWarningsClick);
    // Choosing another order reads the list at once. clicked() fires only for the button the user
    // presses, whereas toggled() would also fire for the one switched off and for setChecked()
    // above.
    for (QRadioButton* radio : {rbQU, rbExecutions, rbRowsperexec, rbBufferGets, rbRowsProcessed})
        on(radio, &TfmMivoMonitor::btOsveziDQClick);
    // Return in the field takes the same path as the button.
    connect(edPogoj, &QLineEdit::returnPressed, btOsveziDQ, &QPushButton::click);
    connect(btKonec, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    if (fmMain.osOracle->connected())
        refreshJob();
}

// Uses Panel1 and paWait, so it may only run once both exist.
void TfmMivoMonitor::setTexts()
{
    setWindowTitle(QStringLiteral("MivoMon"));
    Panel1->laJob->setText(QStringLiteral("Opravilo:"));
    Panel1->laUser->setText(QStringLiteral("Uporabnik :"));
    Panel1->laStartDate->setText(QStringLiteral("Naslednji datum:"));
    Panel1->laBroken->setText(QStringLiteral("Ukinjen :"));
    Panel1->laFailures->setText(QStringLiteral("Napak:"));
    Panel1->btJobRefresh->setText(QStringLiteral("Refresh"));
    Panel1->btStart->setText(QStringLiteral("&Start Job"));
    Panel1->btStop->setText(QStringLiteral("&Stop Job"));
    paWait->setTexts(QStringLiteral("Izvajanje %1 s"), QStringLiteral("Prekini"));
}

// Opens a data set and calls `then` only when that succeeded, so a chain of reads ends at its
// first failure. With `automatic` a busy session is passed over in silence, because the user did
// not ask for this read; other errors are shown. A break by the user is not reported in either
// case.
void TfmMivoMonitor::read(oracle::DataSet& dataSet, bool automatic, const Step& then)
{
    const auto done = [this, automatic, then](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            if (then)
                then();
        } else if (!(answer.breakPressed && answer.broken()) && !(automatic && answer.error->isSessionBusy())) {
            showError(*answer.error);
        }
        // `then` may already have started the next read. The flag is then left alone, as
        // exchange() is not reached, and the last read of the chain makes up for the activation.
        // The flag is cleared before the call, so one missed activation causes one refresh.
        if (!paWait->running() && std::exchange(activationPending_, false))
            FormActivate();
    };
    try {
        // open() can throw at once instead of answering later; the catch applies the same rule for
        // a busy session. Neither `then` nor a pending activation is handled in that case.
        paWait->open(dataSet, done);
    } catch (const oracle::OracleError& error) {
        if (!(automatic && error.isSessionBusy()))
            showError(error);
    }
}

// Refreshes the three lists when the window is activated, provided that the session is connected
// and not in use elsewhere.
void TfmMivoMonitor::FormActivate()
{
    // Another window's statement holds the session: the lists stay as they are until the next activation.
    if (!fmMain.osOracle->connected() || fmMain.osOracle->busyElsewhere())
        return;
    // A statement of this window is still running: the refresh is put off, not dropped, until
    // read() or refreshJob() finds the flag.
    if (paWait->running()) {
        activationPending_ = true;
        return;
    }
    // The reads are nested because each may start only after the one before has been answered. If
    // the transactions fail, the long queries and warnings keep their present rows.
    refreshTrans(true, [this] { refreshLongQueries(true, [this] { refreshWarnings(true, {}); }); });
}

// Reads the job header and then the settings, and finally makes up for an activation that came in
// the meantime. An error in either is shown and ends the sequence.
void TfmMivoMonitor::refreshJob()
{
    const auto failed = [this](const oracle::OracleError& error) { showError(error); };
    Panel1->RefreshJob(failed, [this, failed] {
        // Another statement has started since the header was answered, so the settings are not
        // read this time.
        if (paWait->running())
            return;
        params->open([this] {
            if (std::exchange(activationPending_, false))
                FormActivate();
        }, failed);
    });
}

void TfmMivoMonitor::btJobRefreshClick()
{
    refreshJob();
}

void TfmMivoMonitor::refreshTrans(bool automatic, const Step& then)
{
    read(*quTrans, automatic, then);
}

void TfmMivoMonitor::btRefreshTransClick()
{
    refreshTrans(false, {});
}

// Sets the statement for the chosen order and the search text, then reads. If none of the four
// other buttons is checked, the order stays at Qu, the same as for rbQU itself.
void TfmMivoMonitor::refreshLongQueries(bool automatic, const Step& then)
{
    mivomon::LongQueryOrder order = mivomon::LongQueryOrder::Qu;
    if (rbExecutions->isChecked())
        order = mivomon::LongQueryOrder::Executions;
    else if (rbRowsperexec->isChecked())
        order = mivomon::LongQueryOrder::RowsPerExec;
    else if (rbBufferGets->isChecked())
        order = mivomon::LongQueryOrder::BufferGets;
    else if (rbRowsProcessed->isChecked())
        order = mivomon::LongQueryOrder::RowsProcessed;
    quPLongQU->close();
    quPLongQU->setSQL(mivomon::longQueriesSql(order));
    // The condition is put in upper case before it is bound: vesk% is sent as VESK%.
    quPLongQU->setVariable(QStringLiteral("pogoj"), edPogoj->text().toUpper());
    read(*quPLongQU, automatic, then);
}

void TfmMivoMonitor::btOsveziDQClick()
{
    refreshLongQueries(false, {});
}

// Builds the query from the three filter fields. When an input is wrong, the message is shown and
// the method returns before it touches the data set, so the rows on display remain.
void TfmMivoMonitor::refreshWarnings(bool automatic, const Step& then)
{
    const auto query = mivomon::warningsQuery(cbTip->currentText(), cbBrisani->isChecked(), edDatumOD->text());
    if (const auto* problem = std::get_if<mivomon::InputProblem>(&query)) {
        fmMain.prompts().error(this, problem->message);
        return;
    }
    const auto& bound = std::get<mivomon::BoundQuery>(query);
    quWarnings->close();
    // Which binds there are depends on the filter, so those of the previous statement are removed
    // before the new ones are declared.
    quWarnings->deleteVariables();
    quWarnings->setSQL(bound.sql);
    for (auto bind = bound.binds.cbegin(); bind != bound.binds.cend(); ++bind) {
        // The type is taken from the value: a QDateTime is declared as a date, anything else as a
        // string.
        quWarnings->declareVariable(bind.key(), bind.value().typeId() == QMetaType::QDateTime ? oracle::VariableType::Date
                                                                                             : oracle::VariableType::String);
        quWarnings->setVariable(bind.key(), bind.value());
    }
    read(*quWarnings, automatic, then);
}

void TfmMivoMonitor::btRFWarningsClick()
{
    refreshWarnings(false, {});
}

// Starts the job in steps: the right to run it, the consent of mayCommit(), the server's time and
// then submit(). Each step is taken only if the one before succeeded.
void TfmMivoMonitor::btStartClick()
{
    Panel1->checkStartRight(
        fmMain.connUser,
        [this](bool granted) {
            if (!granted) {
                fmMain.prompts().information(this, QStringLiteral("Nimate pravice da zaženete opravilo: EXECUTE ANY PROCEDURE"));
                return;
            }
            if (!mayCommit("Zagon opravila MivoMon"))
                return;
            read(*quTime, false, [this] { submit(); });
        },
        [this](const oracle::OracleError& error) { showError(error); });
}

// Expects quTime to be open, as read() leaves it, and closes it after taking the time.
void TfmMivoMonitor::submit()
{
    const auto field = [this](const char* name) { return quTime->fieldByName(QLatin1String(name))->asString(); };
    // With no row the fields are not touched at all, and the start ends with the same message as
    // for a time that startTime() does not accept.
    const std::optional<QString> start =
        quTime->eof() ? std::nullopt : mivomon::startTime(field("DAT"), field("URA"), field("MIN"));
    quTime->close();
    if (!start) {
        fmMain.prompts().error(this, QStringLiteral("Opravilo ni zagnano! Strežnik ni vrnil časa."));
        return;
    }
    quStart->setVariable(QStringLiteral("startnaUra"), *start);
    // The header is read again after success and after failure, so it shows the job as the server
    // knows it.
    Panel1->run(*quStart, [this] { refreshJob(); },
                [this](const oracle::OracleError& error) {
                    fmMain.prompts().error(this, QStringLiteral("Opravilo ni zagnano!\n") + error.text());
                    refreshJob();
                });
}

// Stops the job shown in the header. Without a job number nothing happens, and only the user who
// owns the job may go on; the names are compared case by case, capitals included.
void TfmMivoMonitor::btStopClick()
{
    const QString jobText = Panel1->jobText();
    if (jobText.isEmpty())
        return;
    if (fmMain.connUser != Panel1->userText()) {
        fmMain.prompts().information(this, QStringLiteral("Prijavite se kot uporabnik, ki je zagnal proces!"));
        return;
    }
    bool number = false;
    const qlonglong job = jobText.toLongLong(&number);
    // The order matters: a text that is no number asks nothing, and mayCommit() is reached only
    // after the user has confirmed. Whichever check fails, the header is read again and the job is
    // left running.
    if (!number || !fmMain.sporocilo(QStringLiteral("Ali res ustavljate opravilo?"))
        || !mayCommit("Ustavljanje opravila MivoMon")) {
        refreshJob();
        return;
    }
    quStopJob->setVariable(QStringLiteral("job"), job);
    Panel1->run(*quStopJob, [this] { refreshJob(); },
                [this](const oracle::OracleError& error) {
                    showError(error);
                    refreshJob();
                });
}

// The settings are asked first, as closing would drop changes that are not posted. If they object,
// the event is ignored and the window stays open; otherwise the base class handles the closing.
void TfmMivoMonitor::closeEvent(QCloseEvent* event)
{
    const bool mayClose = params->mayClose([this] {
        return fmMain.prompts().question(this, text("The settings are changed and not posted. Close and drop the changes?",
                                                    "Nastavitve so spremenjene in niso shranjene. Zaprem in zavržem spremembe?"));
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    JobWindow::closeEvent(event);
}
