/*
 * Drives the window that shows and controls an audit server job, edits the stored Auditing value,
 * lists the audit tables with their triggers and switches the audit triggers on or off. Database
 * work runs as chains of callbacks: a step hands a statement to paWait or Panel1 and the next step
 * starts from its completion. Activation reads the parameter, then the tables, then the job
 * header, then the trigger counts. The queries and data sets are members shared by those chains,
 * so a data set is closed before it is opened again. Switching triggers and saving the parameter
 * ask mayCommit first.
 */
#include "sqleditor/utilities/jobs/audit.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/confirm.h"
#include "sqleditor/utilities/jobs/jobheader.h"
#include "sqleditor/utilities/jobs/jobqueries.h"
#include "sqleditor/utilities/jobs/jobserveractions.h"
#include "sqleditor/utilities/jobs/users.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Delegates with the dictionary-job columns and statements. The fourth member, the statement that
// stops the job, goes unused in this variant, because StopServerJob here runs quDyn instead.
TfmAudit::TfmAudit(TfmMain& context, QWidget* parent)
    : TfmAudit(context, {jobsql::JobColumns::dictionary(), jobsql::audit::jobsSql(), jobsql::audit::startSql(), QString()},
               parent)
{
}

// Builds the window for either kind of server; the variant supplies only what differs. The name of
// the broken column decides scheduler_: a column called STATE marks a scheduler job, and setTexts
// then labels that header field "State :".
TfmAudit::TfmAudit(TfmMain& context, const Variant& variant, QWidget* parent)
    : JobWindow(context, WindowClose::Hide, parent), scheduler_(variant.columns.broken == QLatin1String("STATE"))
{
    setObjectName(QStringLiteral("fmAudit"));
    setWindowFlag(Qt::Window);
    resize(960, 520);
    oracle::Session* session = fmMain.osOracle;
    auto* layout = new QVBoxLayout(this);
    // The header comes first because Panel1 is placed in the layout on the next line and its
    // buttons are registered and connected further down.
    createJobHeader(variant.columns, variant.jobs);
    layout->addWidget(Panel1);
    auto* param = new QHBoxLayout;
    laParam = windowparts::label(this, QStringLiteral("laParam"));
    cbAudit = windowparts::comboBox(this, QStringLiteral("cbAudit"));
    cbAudit->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE")});
    // The caption is left blank here, like those of btRefresh and btExit, because setTexts fills
    // it in the current language.
    btChangeAudit = windowparts::button(this, QStringLiteral("btChangeAudit"), QString());
    param->addWidget(laParam);
    param->addWidget(cbAudit);
    param->addWidget(btChangeAudit);
    param->addStretch(1);
    layout->addLayout(param);

    auto* middle = new QHBoxLayout;
    meAudit = new QPlainTextEdit(this);
    meAudit->setObjectName(QStringLiteral("meAudit"));
    meAudit->setReadOnly(true);
    meAudit->setLineWrapMode(QPlainTextEdit::NoWrap);
    meAudit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // listNextTable separates its parts with tabs, so the stop is set to four spaces of the fixed
    // font: a space 8 pixels wide gives a stop at every 32 pixels.
    meAudit->setTabStopDistance(meAudit->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    middle->addWidget(meAudit, 1);
    auto* Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* right = new QGridLayout(Panel3);
    laEnabled = windowparts::label(Panel3, QStringLiteral("laEnabled"), QStringLiteral("Enabled Audit Triggers : "));
    laEnabledTriggers = windowparts::label(Panel3, QStringLiteral("laEnabledTriggers"));
    laDisabled = windowparts::label(Panel3, QStringLiteral("laDisabled"), QStringLiteral("Disabled  Audit Triggers : "));
    laDisabledTriggers = windowparts::label(Panel3, QStringLiteral("laDisabledTriggers"));
    btEnableTrigg = windowparts::button(Panel3, QStringLiteral("btEnableTrigg"), QStringLiteral("Enable Triggers"));
    btDisableTrigg = windowparts::button(Panel3, QStringLiteral("btDisableTrigg"), QStringLiteral("Disable Triggers"));
    btRefresh = windowparts::button(Panel3, QStringLiteral("btRefresh"), QString());
    btExit = windowparts::button(Panel3, QStringLiteral("btExit"), QString());
    right->addWidget(laEnabled, 0, 0);
    right->addWidget(laEnabledTriggers, 0, 1);
    right->addWidget(laDisabled, 1, 0);
    right->addWidget(laDisabledTriggers, 1, 1);
    right->addWidget(btEnableTrigg, 2, 0, 1, 2);
    right->addWidget(btDisableTrigg, 3, 0, 1, 2);
    // Row 4 holds no widget and takes the spare height, which pushes Refresh and Exit to the
    // bottom of the panel.
    right->setRowStretch(4, 1);
    right->addWidget(btRefresh, 5, 0, 1, 2);
    right->addWidget(btExit, 6, 0, 1, 2);
    middle->addWidget(Panel3);
    layout->addLayout(middle, 1);
    // These are the buttons whose handlers start database work. btExit is left out since it only
    // closes the window. A new button that runs a statement belongs in this list.
    paWait->setSessionControls({Panel1->btJobRefresh, Panel1->btStopJob, Panel1->btStart, Panel1->btStop,
                                btChangeAudit, btEnableTrigg, btDisableTrigg, btRefresh});

    quStart = jobQuery(session, this, "quStart", variant.start);
    quStart->declareVariable(QStringLiteral("rez"), oracle::VariableType::String);
    // The shutdown of the audit client, the same in both kinds of server.
    quStop = jobQuery(session, this, "quStop", jobsql::audit::stopSql());
    quDyn = jobQuery(session, this, "quDyn", jobsql::lock::stopJobSql());
    quDyn->declareVariable(QStringLiteral("job"), oracle::VariableType::Integer);
    // No variable is declared here: the job is not picked by a bound number as in quDyn. Only the
    // override in TfmAuditOra19 runs this query.
    quStopJob = jobQuery(session, this, "quStopJob", variant.stopJob);
    // The messages are passed as a function, not as values, because setTexts fills them and
    // FormActivate rebuilds nizStartGrant later. A copy taken here would miss both. The
    // initializer is positional, so its order must follow the fields of Texts.
    actions_ = std::make_unique<JobServerActions>(*this, fmMain, *Panel1, QStringLiteral("AUDIT_JOB"), [this] {
        return JobServerActions::Texts{nizStartGrant, nizStartError, nizStopError,
                                       nizKillUser,   nizKillJobNo,  nizKillJobYes};
    });
    quLoadParamAuditing = windowparts::dataSet(
        session, this, QStringLiteral("quLoadParamAuditing"),
        {QStringLiteral("select val1_107 from vesk.pr107par where attr_007 ='Auditing' and  stat_107='1'")});
    // The condition is the same as in quLoadParamAuditing, so the row written is the row that was
    // read. Change both together.
    quSaveParamAuditing = jobQuery(session, this, "quSaveParamAuditing",
                                QStringLiteral("update vesk.pr107par  set val1_107=:val where attr_007='Auditing' and stat_107='1'"));
    quSaveParamAuditing->declareVariable(QStringLiteral("val"), oracle::VariableType::String);
    quAuditTabele = windowparts::dataSet(session, this, QStringLiteral("quAuditTabele"),
                                         {QStringLiteral("select * from all_tables where  owner='MIVO_AUDIT'")});
    // This set stays open while listNextTable opens quAuditTrigger between its rows.
    quAuditTabele->setQueryAllRecords(true);
    quAuditTrigger = windowparts::dataSet(
        session, this, QStringLiteral("quAuditTrigger"),
        {QStringLiteral("select * from all_triggers where owner='VESK' and table_name=:tabela and trigger_name like 'AUDIT%'")},
        {"tabela"});
    // In LIKE an underscore matches any single character, so the pattern means AUDIT followed by
    // at least one more character. quAuditTrigg uses the same pattern, which keeps the counts and
    // the switching on the same set of triggers. Oracle folds the unquoted alias to upper case,
    // hence the field name STEVILO.
    quAuditTriggON = windowparts::dataSet(
        session, this, QStringLiteral("quAuditTriggON"),
        {QStringLiteral("select  status,count(*) stevilo  from all_triggers where trigger_name like 'AUDIT_%' group by status")});
    quAuditTriggON->setQueryAllRecords(true);
    // With the owner, so that each trigger is altered in its own schema.
    quAuditTrigg = windowparts::dataSet(
        session, this, QStringLiteral("quAuditTrigg"),
        {QStringLiteral("select owner, trigger_name from all_triggers where trigger_name like 'AUDIT_%' and status <> :triggStatus")},
        {"triggStatus"});
    quAuditTrigg->setQueryAllRecords(true);
    quNastaviAuditUpor = jobQuery(session, this, "quNastaviAuditUpor",
                               QStringLiteral("begin vesk.pckAuditKlient.setAuditUser(:upor); end;"));
    quNastaviAuditUpor->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    // It gets no SQL here, because alterNext writes a new statement for each trigger.
    quAlterTrigger = new oracle::Query(session, this);
    FdmUser = new TdmUsers(session, *paWait, this);

    // Connects a button so that its handler runs inside prompts().reportErrors. The handler
    // pointer is captured by value because clicks arrive long after the constructor has returned.
    const auto on = [this](QPushButton* button, void (TfmAudit::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(Panel1->btStart, &TfmAudit::btStartClick);
    on(Panel1->btStop, &TfmAudit::btStopClick);
    on(Panel1->btStopJob, &TfmAudit::btStopJobClick);
    on(Panel1->btJobRefresh, &TfmAudit::btJobRefreshClick);
    on(btChangeAudit, &TfmAudit::btChangeAuditClick);
    on(btRefresh, &TfmAudit::btRefreshClick);
    on(btEnableTrigg, &TfmAudit::btEnableTriggClick);
    on(btDisableTrigg, &TfmAudit::btDisableTriggClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // By this point the widgets that setTexts writes to have been created.
    createWindow();
}

// Defined here and not in the header because unique_ptr needs the complete JobServerActions type
// to delete it, and the header only forward-declares that class.
TfmAudit::~TfmAudit() = default;

// Each text() call holds the English wording first and the Slovenian second. The window title and
// nizStartGrant set here are provisional: FormActivate replaces them with values for the current
// connection.
void TfmAudit::setTexts()
{
    setWindowTitle(QStringLiteral("AUDITING"));
    nizStartGrant = text("User ", "Uporabnik ") + fmMain.connUser
                    + text(" need EXECUTE ANY PROCEDURE privilegee", " potrebuje EXECUTE ANY PROCEDURE pravico");
    nizStopError = text("Cannot stop audit server !", "Ustavljanje auditiranja NEUSPEŠNO !");
    nizStartError = text("Cannot start audit server !", "AUDIT zagon NEUSPEŠEN !");
    nizKillUser = text("JOB CAN BE STOP ONLY BY USER, WHO CREATE IT !",
                       "PROCESS LAHKO USTAVI SAMO UPORABNIK, KI GA JE KREIRAL !");
    nizKillJobNo = text("JOB SE UGAŠA. POČAKAJ IN OSVEŽI PODATKE...", "PROCES NI USTAVLJEN !");
    nizKillJobYes = text("JOB JE UGASNJEN!", "PROCES USTAVLJEN!");
    Panel1->btStart->setText(text("&Start Audit Server", "Start AUDITINGA"));
    Panel1->btStop->setText(text("&Stop Audit Server", "Stop AUDITINGA"));
    Panel1->laJob->setText(text("JOB : ", "OPRAVILO:"));
    Panel1->laUser->setText(text("User : ", "Uporabnik :"));
    Panel1->laStartDate->setText(text("Start Date: ", "Začetek :"));
    Panel1->laBroken->setText(scheduler_ ? QStringLiteral("State :") : text("Broken :", "Ukinjen :"));
    Panel1->btJobRefresh->setText(text("Refresh", "Osveži"));
    Panel1->btStopJob->setText(text("Stop job", "Nasilno ustavi"));
    btChangeAudit->setText(text("Change", "Spremeni"));
    laParam->setText(text("Auditing param:", "Audit parameter:"));
    btRefresh->setText(text("&Refresh", "&Osveži"));
    btExit->setText(text("&Exit", "&Izhod"));
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

// Closing first makes the data set run again with the variables just set. The next step is called
// only on success, so a failure ends the whole chain. A failure is kept quiet only when Break was
// pressed and the statement really ended by the break; if it failed for another reason after the
// press, the error is still shown.
void TfmAudit::open(oracle::DataSet& dataSet, const Step& done)
{
    dataSet.close();
    paWait->open(dataSet, [this, done](const oracle::RunAnswer& answer) {
        if (!answer.failed())
            done();
        else if (!(answer.breakPressed && answer.broken()))
            showError(*answer.error);
    });
}

void TfmAudit::FormActivate()
{
    setWindowTitle(QStringLiteral("AUDIT ") + fmMain.connUser + QLatin1Char('@') + fmMain.connServer);
    // Built again because the connected user may have changed since setTexts ran.
    nizStartGrant = text("User ", "Uporabnik ") + fmMain.connUser
                    + text(" need EXECUTE ANY PROCEDURE privilegee", " potrebuje EXECUTE ANY PROCEDURE pravico");
    Panel1->laJobFailure->clear();
    if (!fmMain.osOracle->connected()) {
        // std::exchange returns the old flag and sets it in one step. The first activation without
        // a connection sees false and shows the message, the following ones see true and stay
        // silent, and the next connected activation resets the flag.
        if (!std::exchange(disconnectedShown_, true))
            fmMain.prompts().error(this, text("Not connected to a database.", "Ni povezave z bazo."));
        return;
    }
    disconnectedShown_ = false;
    // A second chain must not start over the same data sets while a statement is still running.
    if (paWait->running())
        return;
    // The reads are nested because each needs the wait control free. If the parameter or the table
    // list cannot be read, the later steps do not run.
    const auto read = [this] {
        LoadAuditingParam([this] {
            listTables([this] {
                Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); },
                                   [this] {
                                       // Another statement may have been started by the time the
                                       // header has been read; the counts are then skipped.
                                       if (!paWait->running())
                                           CountAuditTriggers();
                                   });
            });
        });
    };
    fmMain.prompts().reportErrorsUnlessBusy(this, [this, read] {
        if (!fmMain.currMoreInstall) {
            read();
            return;
        }
        // In hosting mode the audit client learns the connected user before anything is read.
        quNastaviAuditUpor->setVariable(QStringLiteral("upor"), fmMain.connUser);
        // The read chain is the success step, so when setAuditUser fails the error is shown and
        // nothing is read.
        Panel1->run(*quNastaviAuditUpor, read, [this](const oracle::OracleError& error) { showError(error); });
    });
}

// Puts the stored value into the combo box and then continues the chain. No row gives an empty
// value.
void TfmAudit::LoadAuditingParam(const Step& then)
{
    open(*quLoadParamAuditing, [this, then] {
        const QString value = quLoadParamAuditing->eof() ? QString() : quLoadParamAuditing->fields().at(0)->asString();
        quLoadParamAuditing->close();
        // findText is case-sensitive by default, so a stored "true" does not match "TRUE" and is
        // added as a third item. It stays in the list, and the next load finds it instead of
        // adding it twice.
        if (!value.isEmpty() && cbAudit->findText(value) < 0)
            cbAudit->addItem(value);
        // With no stored value findText returns -1, which clears the selection instead of showing
        // a TRUE or FALSE that was never read.
        cbAudit->setCurrentIndex(cbAudit->findText(value));
        then();
    });
}

// Reads only the table list again; the parameter, the job header and the trigger counts keep what
// they show.
void TfmAudit::btRefreshClick()
{
    listTables([] {});
}

// The memo is cleared before the query and filled only when the last table is done, so it stays
// empty if the chain breaks off on the way.
void TfmAudit::listTables(const Step& then)
{
    meAudit->clear();
    open(*quAuditTabele, [this, then] {
        quAuditTabele->first();
        listNextTable({}, then);
    });
}

// Handles one table per call and then calls itself for the next one, since each trigger lookup
// finishes in a callback and a plain loop could not wait for it. The lines travel along by value
// and reach the memo in one go at the end.
void TfmAudit::listNextTable(QStringList lines, const Step& then)
{
    if (quAuditTabele->eof()) {
        quAuditTabele->close();
        meAudit->setPlainText(lines.join(QLatin1Char('\n')));
        then();
        return;
    }
    const QString owner = quAuditTabele->fieldByName(QStringLiteral("OWNER"))->asString();
    const QString name = quAuditTabele->fieldByName(QStringLiteral("TABLE_NAME"))->asString();
    // The audited table's name follows the audit table's four-character prefix.
    const QString audited = name.mid(4, 10);
    // The cursor moves on before the lookup, so the next call finds the following row. Owner and
    // name are already copied, because the fields now belong to another row.
    quAuditTabele->next();
    // The mid call takes up to ten characters after the prefix: AUD_ORDERS gives ORDERS. A name of
    // four characters or fewer leaves nothing to look up and is listed on its own.
    if (audited.isEmpty()) {
        lines.append(owner + QLatin1Char('.') + name);
        listNextTable(lines, then);
        return;
    }
    quAuditTrigger->setVariable(QStringLiteral("tabela"), audited);
    // The lambda is mutable because it appends to its own copy of the lines. Only the first
    // matching trigger is read. A table with one gives a line such as MIVO_AUDIT.AUD_ORDERS,
    // ORDERS and "trigger:AUDIT_ORDERS (ENABLED)", separated by double tabs.
    open(*quAuditTrigger, [this, lines, then, owner, name, audited]() mutable {
        oracle::Field* trigger = quAuditTrigger->eof() ? nullptr : quAuditTrigger->fieldByName(QStringLiteral("TRIGGER_NAME"));
        if (trigger && !trigger->isNull())
            lines.append(owner + QLatin1Char('.') + name + QStringLiteral("\t\t") + audited + QStringLiteral("\t\ttrigger:")
                         + trigger->asString() + QStringLiteral(" (")
                         + quAuditTrigger->fieldByName(QStringLiteral("STATUS"))->asString() + QLatin1Char(')'));
        else
            lines.append(owner + QLatin1Char('.') + name);
        quAuditTrigger->close();
        listNextTable(lines, then);
    });
}

// The query returns a row only for a status that occurs, so a label stays blank where the count
// would be zero: 12 enabled and no disabled triggers show "12" and nothing. Clearing both labels
// first keeps an old number from standing there.
void TfmAudit::CountAuditTriggers(const Step& then)
{
    laEnabledTriggers->clear();
    laDisabledTriggers->clear();
    open(*quAuditTriggON, [this, then] {
        for (quAuditTriggON->first(); !quAuditTriggON->eof(); quAuditTriggON->next()) {
            const QString status = quAuditTriggON->fieldByName(QStringLiteral("STATUS"))->asString();
            const QString count = quAuditTriggON->fieldByName(QStringLiteral("STEVILO"))->asString();
            if (status == QLatin1String("ENABLED"))
                laEnabledTriggers->setText(count);
            else if (status == QLatin1String("DISABLED"))
                laDisabledTriggers->setText(count);
        }
        quAuditTriggON->close();
        if (then)
            then();
    });
}

void TfmAudit::btEnableTriggClick()
{
    SwitchAuditTriggers(QStringLiteral("ENABLE"));
}

void TfmAudit::btDisableTriggClick()
{
    SwitchAuditTriggers(QStringLiteral("DISABLE"));
}

// Adding D to the command word gives the status it leads to, ENABLE to ENABLED and DISABLE to
// DISABLED. The query selects triggers whose status differs, so those already in the wanted state
// are left alone.
void TfmAudit::SwitchAuditTriggers(const QString& word)
{
    quAuditTrigg->setVariable(QStringLiteral("triggStatus"), word + QLatin1Char('D'));
    // The names are copied and the data set closed before the first ALTER, so the list does not
    // depend on statuses that change while it is worked through.
    open(*quAuditTrigg, [this, word] {
        QList<QPair<QString, QString>> triggers;
        for (quAuditTrigg->first(); !quAuditTrigg->eof(); quAuditTrigg->next())
            triggers.append({quAuditTrigg->fieldByName(QStringLiteral("OWNER"))->asString(),
                             quAuditTrigg->fieldByName(QStringLiteral("TRIGGER_NAME"))->asString()});
        quAuditTrigg->close();
        // With nothing to switch, the user is not asked about a commit.
        if (triggers.isEmpty())
            return;
        // ALTER TRIGGER is DDL: it commits the main session's open work.
        if (!mayCommit("Switching the audit triggers", "Preklop audit prožilcev"))
            return;
        alterNext(triggers, word);
    });
}

// Alters one trigger per call and goes on with the rest when it succeeds. It stops at the first
// failure: if the second of three fails, the first stays switched, because its DDL is already
// committed, and the third is not touched.
void TfmAudit::alterNext(QList<QPair<QString, QString>> triggers, const QString& word)
{
    if (triggers.isEmpty()) {
        CountAuditTriggers();
        return;
    }
    // The list is this call's own copy; takeFirst shortens it, and the lambda below captures the
    // shortened list, which is what ends the recursion.
    const auto [owner, name] = triggers.takeFirst();
    // Oracle takes no bind variables for names in DDL, so the owner and the trigger name go into
    // the text through quotedIdentifier.
    quAlterTrigger->setSQL(QStringLiteral("ALTER TRIGGER ") + quotedIdentifier(owner) + QLatin1Char('.')
                           + quotedIdentifier(name) + QLatin1Char(' ') + word);
    Panel1->run(*quAlterTrigger, [this, triggers, word] { alterNext(triggers, word); },
                [this](const oracle::OracleError& error) {
                    showError(error);
                    // Counted after a failure too, since triggers earlier in the list may already
                    // have changed.
                    CountAuditTriggers();
                });
}

// Saves in three steps, each started by the success of the one before: the check of the right, the
// update and the commit. The value is taken at the click, so a later change in the combo box does
// not alter what is saved.
void TfmAudit::btChangeAuditClick()
{
    const QString value = cbAudit->currentText();
    FdmUser->CanSaveParam(
        [this, value](bool may) {
            if (!may) {
                fmMain.prompts().error(this, QStringLiteral("Za shranjevanje parametrov je potrebna prijava."));
                return;
            }
            // Asked before the update because the commit that follows would also make permanent
            // whatever else is open in the session.
            if (!mayCommit("Saving the Auditing parameter", "Shranjevanje parametra Auditing"))
                return;
            quSaveParamAuditing->setVariable(QStringLiteral("val"), value);
            Panel1->run(*quSaveParamAuditing, [this] {
                // An update that matches no row is not an error in Oracle, so only the row count
                // shows that nothing was saved. The commit is skipped in that case.
                if (quSaveParamAuditing->rowsProcessed() == 0) {
                    fmMain.prompts().error(this, text("VESK.PR107PAR has no active Auditing row; nothing was saved.",
                                                      "VESK.PR107PAR nima aktivne vrstice Auditing; nič ni shranjeno."));
                    return;
                }
                Panel1->run(*Panel1->quCommit, [] {}, [this](const oracle::OracleError& error) { showError(error); });
            }, [this](const oracle::OracleError& error) { showError(error); });
        },
        [this](const oracle::OracleError& error) { showError(error); });
}

void TfmAudit::btJobRefreshClick()
{
    Panel1->RefreshJob([this](const oracle::OracleError& error) { showError(error); });
}

void TfmAudit::btStartClick()
{
    actions_->start(*quStart, text("Start of the audit server", "Zagon auditiranja"));
}

void TfmAudit::btStopClick()
{
    actions_->stop(*quStop, text("Stop of the audit server", "Ustavljanje auditiranja"));
}

void TfmAudit::btStopJobClick()
{
    // The callback calls the virtual StopServerJob, so the same button stops a numbered job here
    // and the scheduler job in TfmAuditOra19.
    actions_->stopJob(text("Stop of the job", "Ustavljanje procesa"), false,
                      [this](const QString& SurnameName, const QString& Reason) { StopServerJob(SurnameName, Reason); });
}

void TfmAudit::StopServerJob(const QString& SurnameName, const QString& Reason)
{
    actions_->stopJobByNumber(*quDyn, SurnameName, Reason);
}

// Reuses the whole window and replaces only the header columns and the statements that list, start
// and stop the job. Here the fourth member is used, by the StopServerJob override.
TfmAuditOra19::TfmAuditOra19(TfmMain& context, QWidget* parent)
    : TfmAudit(context,
               {jobsql::JobColumns::scheduler(), jobsql::audit::jobsSqlOra19(), jobsql::audit::startSqlOra19(),
                jobsql::audit::stopJobSqlOra19()},
               parent)
{
    // Replaces the object name fmAudit, which the base constructor has already set.
    setObjectName(QStringLiteral("fmAuditOra19"));
}

void TfmAuditOra19::StopServerJob(const QString& SurnameName, const QString& Reason)
{
    actions_->stopJobBy(*quStopJob, SurnameName, Reason);
}
