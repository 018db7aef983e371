/*
 * Maintains the tenant rows in mivo_util.mivo_instalations together with the database users behind
 * them, in one window with several tabs. Statements go through paWait, and each stage continues in
 * the answer callback of the one before it. runSteps executes chains of steps and gathers a
 * Record, which showRecord displays at the end. tracker_ knows whether the shown row is new,
 * edited or untouched, and this decides what saving does. Work on the tenant table uses the main
 * session, while rights are granted over osOracleTMP, logged on as the tenant's own users.
 */
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

using tenants::Chain;
using tenants::Step;

const QStringList kInstalSql = {
    QStringLiteral("select userIndex, userName, fullName, instance, user_Vesk, user_Ruzivi, lastScriptStatus,"),
    QStringLiteral("       lastScriptDate, lastScriptErrors"),
    QStringLiteral("from mivo_util.mivo_instalations"),
    QStringLiteral("order by userIndex")};
// An aggregate without grouping returns one row even from an empty table, with nulls in it, so
// btNovClick tests the field for null as well as the row count. The two maxima are taken
// separately and may come from different rows.
const QStringList kLastIndexSql = {QStringLiteral("select max(userIndex) userIndex , max(instance) instance"),
                                   QStringLiteral("from mivo_util.mivo_instalations")};
const QStringList kInstUsersSql = {QStringLiteral("select userName from mivo_util.mivo_inst_users"),
                                   QStringLiteral("where userIndex = :userIndex order by userName")};

// The bind names are the same as in kUpdateRow, which lets rowStep fill either statement from one
// map.
const QString kInsertRow = QStringLiteral(
    "insert into mivo_util.mivo_instalations (userIndex, userName, fullName, instance, user_Vesk, pass_Vesk, "
    "user_Ruzivi, pass_Ruzivi) values (:userIndex, :userName, :fullName, :instance, :userVesk, :passVesk, "
    ":userRuzivi, :passRuzivi)");
// An empty password leaves the stored one: the edits never show a stored password.
const QString kUpdateRow = QStringLiteral(
    "update mivo_util.mivo_instalations set userName = :userName, fullName = :fullName, instance = :instance, "
    "user_Vesk = :userVesk, user_Ruzivi = :userRuzivi, pass_Vesk = nvl(:passVesk, pass_Vesk), "
    "pass_Ruzivi = nvl(:passRuzivi, pass_Ruzivi) where userIndex = :userIndex");
const QString kDeleteUserRow =
    QStringLiteral("delete mivo_util.mivo_inst_users where userIndex = :userIndex and userName = :userName");
// Executed scripts are tied to the tenant by its name and not by its index, so the name has to be
// read before the tenant row is gone.
const QString kDeleteScripts = QStringLiteral("delete mivo_util.mivo_exs where script_owner = :upor");
const QString kDeleteTenant = QStringLiteral("delete mivo_util.mivo_instalations where userIndex = :userIndex");


constexpr int kTextMax = 40;

// The text shown in the record is the statement with its bind names, not their values, so a
// password passed as a bind does not appear in meKoraki through it.
Step plain(const QString& sql, const QMap<QString, QVariant>& binds = {})
{
    return {sql, sql, binds};
}

QString fieldText(const oracle::DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QLatin1String(name))->asString();
}

} // namespace

// The data sets are made before the pages because the grid takes one of them, and the pages before
// paWait and the connections because those need the controls. The first load comes last, when the
// answer has a complete window to fill.
TfmMoreUsers::TfmMoreUsers(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmMoreUsers"));
    setWindowFlag(Qt::Window);
    resize(900, 620);
    oracle::Session* session = fmMain.osOracle;
    quInstal = windowparts::dataSet(session, this, QStringLiteral("quInstal"), kInstalSql);
    quLastIndex = windowparts::dataSet(session, this, QStringLiteral("quLastIndex"), kLastIndexSql);
    quInstUsers = windowparts::dataSet(session, this, QStringLiteral("quInstUsers"), kInstUsersSql);
    // The variable is declared once here; brBrisanjeClick only sets its value before opening the
    // data set.
    quInstUsers->declareVariable(QStringLiteral("userIndex"), oracle::VariableType::Integer);
    // Both lists are read whole on the worker: the window walks them at once, with no fetch here.
    quInstal->setQueryAllRecords(true);
    quInstUsers->setQueryAllRecords(true);
    // This query has no text of its own: runSteps gives it a new statement and new variables for
    // each step, so it can serve only one run at a time.
    quStep = new oracle::Query(session, this);
    quStep->setObjectName(QStringLiteral("quStep"));
    // A second session lets the window log on as a tenant's user while the main session keeps its
    // own logon. The queries created on it below run as whichever user tenantLogon logged on last.
    osOracleTMP = new oracle::Session(this);
    osOracleTMP->setObjectName(QStringLiteral("osOracleTMP"));
    osOracleTMP->setThreadSafe(true);
    quInitParam = new oracle::Query(osOracleTMP, this);
    quInitParam->setObjectName(QStringLiteral("quInitParam"));
    quInitParam->setSQL(QStringLiteral("begin\n  pckLogParam.InitParam(:userIpl);\nend;"));
    quInitParam->declareVariable(QStringLiteral("userIpl"), oracle::VariableType::String);
    quTenantStep = new oracle::Query(osOracleTMP, this);
    quTenantStep->setObjectName(QStringLiteral("quTenantStep"));
    quPravice = new oracle::Query(osOracleTMP, this);
    quPravice->setObjectName(QStringLiteral("quPravice"));
    quPravice->setSQL(tenants::rightsBlock());
    quPravice->declareVariable(QStringLiteral("vUporabnik"), oracle::VariableType::String);
    quPravice->declareVariable(QStringLiteral("narediGrupe"), oracle::VariableType::String);

    auto* layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsNastavitev = new QWidget(pcMain);
    tsNastavitev->setObjectName(QStringLiteral("tsNastavitev"));
    auto* page = new QVBoxLayout(tsNastavitev);
    dbUsers = windowparts::grid(tsNastavitev, QStringLiteral("dbUsers"), quInstal);
    page->addWidget(dbUsers, 1);
    auto* form = new QFormLayout;
    edUserIndex = windowparts::lineEdit(tsNastavitev, QStringLiteral("edUserIndex"));
    edUserName = windowparts::upperEdit(tsNastavitev, QStringLiteral("edUserName"));
    edFullName = windowparts::lineEdit(tsNastavitev, QStringLiteral("edFullName"));
    edInstance = windowparts::upperEdit(tsNastavitev, QStringLiteral("edInstance"));
    edUserVesk = windowparts::upperEdit(tsNastavitev, QStringLiteral("edUserVesk"));
    edPassVesk = windowparts::lineEdit(tsNastavitev, QStringLiteral("edPassVesk"));
    edUserRuzivi = windowparts::upperEdit(tsNastavitev, QStringLiteral("edUserRuzivi"));
    edPassRuzivi = windowparts::lineEdit(tsNastavitev, QStringLiteral("edPassRuzivi"));
    // The stored passwords are never loaded into these edits. For an existing tenant an empty edit
    // therefore means unchanged, which is what the placeholder says.
    for (QLineEdit* password : {edPassVesk, edPassRuzivi}) {
        password->setEchoMode(QLineEdit::Password);
        password->setPlaceholderText(QStringLiteral("(nespremenjeno)"));
    }
    for (QLineEdit* text : {edUserName, edFullName})
        text->setMaxLength(kTextMax);
    form->addRow(QStringLiteral("Index:"), edUserIndex);
    form->addRow(QStringLiteral("Instalacija:"), edUserName);
    form->addRow(QStringLiteral("Ime:"), edFullName);
    form->addRow(QStringLiteral("Instanca:"), edInstance);
    auto* vesk = new QHBoxLayout;
    vesk->addWidget(edUserVesk);
    vesk->addWidget(windowparts::label(tsNastavitev, QStringLiteral("laPassVesk"), QStringLiteral("Geslo:")));
    vesk->addWidget(edPassVesk);
    form->addRow(QStringLiteral("Nadomestni VESK uporabnik: "), vesk);
    auto* ruzivi = new QHBoxLayout;
    ruzivi->addWidget(edUserRuzivi);
    ruzivi->addWidget(windowparts::label(tsNastavitev, QStringLiteral("laPassRuzivi"), QStringLiteral("Geslo:")));
    ruzivi->addWidget(edPassRuzivi);
    form->addRow(QStringLiteral("Nadomestni RUZIVI uporabnik: "), ruzivi);
    page->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btNov = windowparts::button(tsNastavitev, QStringLiteral("btNov"), QStringLiteral("&Nova"));
    btShrani = windowparts::button(tsNastavitev, QStringLiteral("btShrani"), QStringLiteral("&Shrani"));
    btPreklici = windowparts::button(tsNastavitev, QStringLiteral("btPreklici"), QStringLiteral("Prekliči"));
    btOsveziInstal = windowparts::button(tsNastavitev, QStringLiteral("btOsveziInstal"), QStringLiteral("&Osveži"));
    brBrisanje = windowparts::button(tsNastavitev, QStringLiteral("brBrisanje"), QStringLiteral("&Brisanje Instance"));
    btKonec = windowparts::button(tsNastavitev, QStringLiteral("btKonec"), QStringLiteral("Konec"));
    for (QPushButton* button : {btNov, btShrani, btPreklici, btOsveziInstal, brBrisanje})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(btKonec);
    page->addLayout(buttons);
    meKoraki = new QPlainTextEdit(tsNastavitev);
    meKoraki->setObjectName(QStringLiteral("meKoraki"));
    meKoraki->setReadOnly(true);
    meKoraki->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meKoraki->setMaximumHeight(140);
    page->addWidget(meKoraki);
    // Later inserts move the earlier pages, so the order of these calls matters. Settings and log
    // come first, users go in at 1, errors at 2, then executed scripts also at 2, which pushes
    // errors to 3 and the log to 4. The invalid objects and script pages follow at the end. The
    // titles stay empty until setTexts fills them.
    pcMain->addTab(tsNastavitev, QString());
    pcMain->addTab(createLogPage(), QString());
    pcMain->insertTab(1, createUsersPage(), QString());
    pcMain->insertTab(2, createErrorsPage(), QString());
    pcMain->insertTab(2, createExecutedPage(), QString());
    pcMain->addTab(createInvalidPage(), QString());
    pcMain->addTab(createScriptsPage(), QString());
    layout->addWidget(pcMain, 1);

    paWait = new WindowWait(this);
    // These are the controls that work with a session, given to paWait as one list; a new control
    // that starts a statement belongs here too. The closing buttons btKonec, btKonecLog and
    // btKonecSkripte are not in it.
    paWait->setSessionControls(
        {dbUsers, btNov, btShrani, btPreklici, btOsveziInstal, brBrisanje, btPrikaziSkripte, btBrisanjeSkript, dbgLog, btIzvedi, btPrevediSpecialneBloke, dbgInst, dbgUpor, btOsveziInst,
         btDodajUpor, btBrisiUpor, BtPravice, btPrepisi, DBGrid1, DBGrid2, btOsveziNapake, btPrevediUpor, btOsvezi,
         dbgInstall, dbgNapake, dbgPrevedi, DBGUserNapake, spInvalidVesk, spInvalidRuzivi, btPrevediInvalide,
         btOsveziInvalidne});

    // The handler runs inside reportErrors because an exception must not leave a Qt slot. This
    // covers the handler's own call; the answer callbacks test answer.failed() themselves.
    const auto on = [this](QPushButton* button, void (TfmMoreUsers::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btNov, &TfmMoreUsers::btNovClick);
    on(btShrani, &TfmMoreUsers::btShraniClick);
    on(btPreklici, &TfmMoreUsers::btPrekliciClick);
    on(btOsveziInstal, &TfmMoreUsers::btOsveziInstalClick);
    on(brBrisanje, &TfmMoreUsers::brBrisanjeClick);
    on(btPrikaziSkripte, &TfmMoreUsers::btPrikaziSkripteClick);
    on(btPreberi, &TfmMoreUsers::btPreberiClick);
    connectUsersPage();
    connectExecutedPage();
    connectErrorsPage();
    connectInvalidPage();
    on(btIzvedi, &TfmMoreUsers::btIzvediClick);
    on(btPrevediSpecialneBloke, &TfmMoreUsers::btPrevediSpecialneBlokeClick);
    connect(btKonecLog, &QPushButton::clicked, this, &QWidget::close);
    // The label follows the current row of quInst and is emptied when there is none, so it cannot
    // go on naming a user from an earlier list.
    connect(quInst, &oracle::DataSet::afterScroll, this, [this] {
        laUpor->setText(quInst->active() && !quInst->isEmpty() ? fieldText(*quInst, "USER_VESK") : QString());
    });
    on(btBrisanjeSkript, &TfmMoreUsers::btBrisanjeSkriptClick);
    connect(btKonec, &QPushButton::clicked, this, &QWidget::close);
    connect(btKonecSkripte, &QPushButton::clicked, this, &QWidget::close);
    // A page loads its data when it is entered, and only if no statement is running, since the
    // pages share paWait. A page entered during a run keeps what it showed until it is entered
    // again or refreshed. The connection is made after the tabs were added, so building them
    // starts no load.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        if (pcMain->currentWidget() == tsBrisiSkripte && !paWait->running())
            fmMain.prompts().reportErrors(this, [this] { btPrikaziSkripteClick(); });
        if (pcMain->currentWidget() == tsNapake && !paWait->running())
            fmMain.prompts().reportErrors(this, [this] { btOsveziNapakeClick(); });
        if (pcMain->currentWidget() == tsLog && !paWait->running())
            reloadTenants();
        // The tenant list is reloaded first and the users follow in its continuation, because they
        // depend on the tenant row that is current by then.
        if (pcMain->currentWidget() == tsUporabniki && !paWait->running())
            reloadTenants([this] { reloadTenantUsers(); });
        if (pcMain->currentWidget() == tsIzvedene && !paWait->running())
            fmMain.prompts().reportErrors(this, [this] { showExecutedScripts(); });
        if (pcMain->currentWidget() == tsInvalidni && !paWait->running())
            reloadTenants([this] { chooseTenantSide(); });
    });
    connect(edBrisiSkripteManjse, &QLineEdit::editingFinished, this, [this] {
        // Leaving the edit with "MU_12" in it sets the other edit to "M%". An empty text or a lone
        // % leaves the other edit as it is, although likeFromBelow alone would return an empty
        // text for the former.
        const QString below = edBrisiSkripteManjse->text();
        if (!below.isEmpty() && below != QStringLiteral("%"))
            edBrisiSkripteLike->setText(tenants::likeFromBelow(below));
    });
    connect(sbBrisaneSkripte, &QAbstractItemView::doubleClicked, this, [this] {
        if (quSkripte->active() && !quSkripte->isEmpty())
            edBrisiSkripteLike->setText(fieldText(*quSkripte, "SCRIPT_NAME"));
    });
    // While a new tenant is being entered, moving through the grid must not overwrite the values
    // typed for it, so the form follows the grid only outside the Insert state.
    connect(quInstal, &oracle::DataSet::afterScroll, this, [this] {
        if (tracker_.state() != tenants::PostState::Insert)
            showCurrentRow();
    });
    // textEdited comes from typing and not from setText, so filling the form from code does not
    // mark the row as edited. edUserIndex is left out because it is read-only for an existing row.
    for (QLineEdit* edit : {edUserName, edFullName, edInstance, edUserVesk, edPassVesk, edUserRuzivi, edPassRuzivi})
        connect(edit, &QLineEdit::textEdited, this, &TfmMoreUsers::rowEdited);
    createWindow();
    FormCreate();
}

TfmMoreUsers::~TfmMoreUsers()
{
    // The edit loses the focus while the window is taken down: its editing-finished must not reach this
    // half-destroyed window.
    disconnect(edBrisiSkripteManjse, nullptr, this, nullptr);
    // Closed during a recreation: its statement is broken and dropped, the context is put back all the same.
    if (recreationBefore_)
        restoreContext(*recreationBefore_);
}

void TfmMoreUsers::setTexts()
{
    setWindowTitle(QStringLiteral("Več uporabnikov-hosting"));
    pcMain->setTabText(0, QStringLiteral("Nastavitev instalacij"));
    // The positions are looked up by page, as they result from the inserts in the constructor;
    // only the first page has a fixed index.
    pcMain->setTabText(pcMain->indexOf(tsUporabniki), QStringLiteral("Uporabniki"));
    pcMain->setTabText(pcMain->indexOf(tsIzvedene), QStringLiteral("Izvedene skripte"));
    pcMain->setTabText(pcMain->indexOf(tsNapake), QStringLiteral("Napake"));
    pcMain->setTabText(pcMain->indexOf(tsInvalidni), QStringLiteral("Invalidni objekti"));
    pcMain->setTabText(pcMain->indexOf(tsLog), QStringLiteral("Popravi napake iz LOG datoteke"));
    pcMain->setTabText(pcMain->indexOf(tsBrisiSkripte), QStringLiteral("Brisi skripte"));
    paWait->setTexts(QStringLiteral("Izvajanje %1 s"), QStringLiteral("Prekini"));
}

bool TfmMoreUsers::busy() const
{
    return paWait->running();
}

void TfmMoreUsers::FormCreate()
{
    refresh();
}

// The continuation runs only after a successful open, so callers can locate a row in it without
// testing again. After a failure the message is shown and the form keeps its contents.
void TfmMoreUsers::refresh(const std::function<void()>& then)
{
    paWait->open(*quInstal, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // The form is filled here explicitly because the scroll handler does nothing in the Insert
        // state.
        showCurrentRow();
        if (then)
            then();
    });
}

// Fills the form from the current row of quInstal, or empties it when there is no row. filling_ is
// raised meanwhile so that rowEdited cannot take these changes for the user's.
void TfmMoreUsers::showCurrentRow()
{
    filling_ = true;
    const bool row = quInstal->active() && !quInstal->isEmpty();
    edUserIndex->setText(row ? fieldText(*quInstal, "USERINDEX") : QString());
    edUserName->setText(row ? fieldText(*quInstal, "USERNAME") : QString());
    edFullName->setText(row ? fieldText(*quInstal, "FULLNAME") : QString());
    edInstance->setText(row ? fieldText(*quInstal, "INSTANCE") : QString());
    edUserVesk->setText(row ? fieldText(*quInstal, "USER_VESK") : QString());
    edUserRuzivi->setText(row ? fieldText(*quInstal, "USER_RUZIVI") : QString());
    // The password edits are cleared for each row, so a password typed for one tenant is not
    // carried over to the next.
    edPassVesk->clear();
    edPassRuzivi->clear();
    // The index is the key kUpdateRow searches by; changed in the form, it would direct the update
    // at another tenant. Only btNovClick opens the edit for input.
    edUserIndex->setReadOnly(true);
    filling_ = false;
}

void TfmMoreUsers::rowEdited()
{
    // Only the first change of an untouched row starts an edit; a new tenant stays in the Insert
    // state while its fields are typed. An empty index means that no row is shown, so there is
    // nothing to edit.
    if (!filling_ && tracker_.state() == tenants::PostState::None && !edUserIndex->text().isEmpty())
        tracker_.editStarted({QString(), QString()});
}

void TfmMoreUsers::btOsveziInstalClick()
{
    // The pending insert or edit is given up before the reload, so the scroll handler fills the
    // form again.
    tracker_.cancelled();
    refresh();
}

// Drops the typed values without asking the server: the current grid row is shown again, which
// also locks the index after a cancelled insert.
void TfmMoreUsers::btPrekliciClick()
{
    tracker_.cancelled();
    showCurrentRow();
}

// Proposes a new tenant from the highest index and instance in use. Nothing is written yet, so the
// proposed number is not reserved and insertPosted has to cope with one taken meanwhile.
void TfmMoreUsers::btNovClick()
{
    paWait->open(*quLastIndex, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // For an empty table the proposal gets nullopt in place of a number, so that a null
        // maximum is not read as an index.
        const bool none = quLastIndex->isEmpty() || quLastIndex->fieldByName(QStringLiteral("USERINDEX"))->isNull();
        const tenants::NewTenant row = tenants::newTenantDefaults(
            none ? std::nullopt : std::optional<int>(int(quLastIndex->fieldByName(QStringLiteral("USERINDEX"))->asInteger())),
            quLastIndex->isEmpty() ? QString() : fieldText(*quLastIndex, "INSTANCE"));
        quLastIndex->close();
        filling_ = true;
        edUserIndex->setReadOnly(false);
        edUserIndex->setText(QString::number(row.userIndex));
        edUserName->setText(row.userName);
        edFullName->clear();
        edInstance->setText(row.instance);
        edUserVesk->setText(row.userVesk);
        edUserRuzivi->setText(row.userRuzivi);
        edPassVesk->clear();
        edPassRuzivi->clear();
        filling_ = false;
        // The state changes only after the form is filled. If the query failed, the method has
        // already returned and both the form and the earlier state are as they were.
        tracker_.inserted();
        edPassVesk->setFocus();
    });
}

// The order is part of the contract: VESK at 0 and RUZIVI at 1. insertPosted, editPosted and
// rowStep pick passwords and users by these positions.
QList<tenants::SchemaAccount> TfmMoreUsers::accounts() const
{
    return {{edUserVesk->text(), edPassVesk->text()}, {edUserRuzivi->text(), edPassRuzivi->text()}};
}

// Returns the first thing that keeps the row from being saved, or nullopt. toInt refuses texts
// such as "12a" and numbers too large for an int, and the test after it refuses 0 and negative
// ones.
std::optional<QString> TfmMoreUsers::rowProblem() const
{
    bool number = false;
    const int index = edUserIndex->text().trimmed().toInt(&number);
    if (!number || index <= 0)
        return QStringLiteral("Index mora biti pozitivno celo število.");
    if (edUserName->text().trimmed().isEmpty() || edInstance->text().trimmed().isEmpty())
        return QStringLiteral("Instalacija in instanca morata biti vpisani.");
    for (const tenants::SchemaAccount& account : accounts())
        if (const std::optional<QString> problem = tenants::accountProblem(account))
            return problem;
    return std::nullopt;
}

// Builds the insert or the update from the edits and the passwords given in the order of
// accounts(). The passwords come as an argument because editPosted stores only those the server
// accepted. An empty string reaches Oracle as null, so on an update nvl keeps the stored password.
// User names, the tenant name and the instance are trimmed and put in capitals; the full name is
// stored as typed.
Step TfmMoreUsers::rowStep(bool insert, const QStringList& passwords) const
{
    const auto user = [](const QLineEdit* edit) { return edit->text().trimmed().toUpper(); };
    return plain(insert ? kInsertRow : kUpdateRow,
                 {{QStringLiteral("USERINDEX"), edUserIndex->text().trimmed().toInt()},
                  {QStringLiteral("USERNAME"), user(edUserName)},
                  {QStringLiteral("FULLNAME"), edFullName->text()},
                  {QStringLiteral("INSTANCE"), user(edInstance)},
                  {QStringLiteral("USERVESK"), user(edUserVesk)},
                  {QStringLiteral("PASSVESK"), passwords.value(0)},
                  {QStringLiteral("USERRUZIVI"), user(edUserRuzivi)},
                  {QStringLiteral("PASSRUZIVI"), passwords.value(1)}});
}

bool TfmMoreUsers::mayChange(const QString& what)
{
    // Users' DDL and the commit of the tenant rows settle the main session's transaction.
    return fmMain.settleOpenWork(*fmMain.osOracle, {what, false, nullptr});
}

void TfmMoreUsers::btShraniClick()
{
    // Saving an untouched row does nothing. The input is checked before mayChange, so a typing
    // error is reported before the user's open transaction has to be settled.
    if (tracker_.state() == tenants::PostState::None)
        return;
    if (const std::optional<QString> problem = rowProblem()) {
        fmMain.prompts().error(this, *problem);
        return;
    }
    if (!mayChange(QStringLiteral("Shranjevanje instalacije")))
        return;
    if (tracker_.state() == tenants::PostState::Insert)
        insertPosted();
    else
        editPosted();
}

void TfmMoreUsers::insertPosted()
{
    // The row first: a tenant number taken meanwhile stops here with the server's error, nothing created.
    const QList<tenants::SchemaAccount> typed = accounts();
    // Title and accounts are taken from the form now, because the later stages run in callbacks
    // and the final refresh overwrites the edits.
    const QString title = QStringLiteral("Nova instalacija ") + edUserName->text().trimmed().toUpper();
    runSteps({{rowStep(true, {typed[0].password, typed[1].password}), plain(QStringLiteral("commit"))}},
             [this, typed, title](const Record& rowRecord) {
                 // The insert and the commit form one chain, so a failed insert skips the commit.
                 // Returning before tracker_.posted leaves the Insert state in place, and the user
                 // can correct the row and save again.
                 if (!tenants::allOk(rowRecord)) {
                     fmMain.prompts().error(this, rowRecord.last().error);
                     return;
                 }
                 const int index = edUserIndex->text().trimmed().toInt();
                 const QString instance = edInstance->text().trimmed().toUpper();
                 const tenants::PostTracker::AfterPost after = tracker_.posted(typed);
                 // The user chains start only once the row is committed. Their failures do not
                 // stop the rights pass; they are kept in the record and shown with the rest.
                 runSteps(after.chains, [this, rowRecord, title, index, instance, typed](const Record& users) {
                     // This last stage joins the records of the row, the users and the rights in
                     // the order they ran, then reloads the list and moves to the new tenant.
                     // groupRights calls it after a refused logon too, so the result is shown in
                     // that case as well.
                     const auto shown = [this, rowRecord, users, title, index](const Record& rights) {
                         showRecord(title, rowRecord + users + rights);
                         refresh([this, index] { quInstal->locate(QStringLiteral("USERINDEX"), index); });
                     };
                     const auto user = [](const tenants::SchemaAccount& a) {
                         return tenants::SchemaAccount{a.user.trimmed().toUpper(), a.password};
                     };
                     groupRights(instance, user(typed[0]), user(typed[1]), shown);
                 });
             });
}

// Works in the opposite order to insertPosted: the password changes go to the server first and the
// row is written after them, because the row may hold only what the server accepted.
void TfmMoreUsers::editPosted()
{
    const QList<tenants::SchemaAccount> typed = accounts();
    const QString title = QStringLiteral("Sprememba instalacije ") + edUserName->text().trimmed().toUpper();
    const int index = edUserIndex->text().trimmed().toInt();
    const tenants::PostTracker::AfterPost after = tracker_.posted(typed);
    runSteps(after.chains, [this, typed, title, index](const Record& alters) {
        // A password is stored only when the server took it for the user.
        QStringList stored;
        // next walks the results separately from the accounts, since an unchanged account has
        // none. If only the RUZIVI password was typed, alters holds one result, next is still 0
        // when RUZIVI is reached, and stored becomes an empty text and the new password. This
        // relies on posted() giving one step for each changed account, in the order of accounts().
        // A result missing after a break counts as not taken.
        qsizetype next = 0;
        for (const tenants::SchemaAccount& account : typed) {
            const bool changed = !account.user.trimmed().isEmpty() && !account.password.isEmpty();
            const bool taken = changed && next < alters.size() && alters.at(next++).ok();
            stored.append(taken ? account.password : QString());
        }
        // The row is saved even when a password change failed; the empty entry in stored keeps the
        // old password while the other fields are updated.
        runSteps({{rowStep(false, stored), plain(QStringLiteral("commit"))}},
                 [this, alters, title, index](const Record& rowRecord) {
                     showRecord(title, alters + rowRecord);
                     refresh([this, index] { quInstal->locate(QStringLiteral("USERINDEX"), index); });
                 });
    });
}

// Asks first, then settles open work, reads the tenant's users and drops them. The table rows are
// deleted only afterwards, in usersDropped, when it is known which users are really gone.
void TfmMoreUsers::brBrisanjeClick()
{
    if (!quInstal->active() || quInstal->isEmpty())
        return;
    // Index and name are copied before anything runs, as the callbacks come later and must not
    // depend on the grid's current row.
    const int index = int(quInstal->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    const QString tenantName = fieldText(*quInstal, "USERNAME");
    if (!fmMain.prompts().question(this, QStringLiteral("BRISANJE UPORABNIKA - PAZITE !!!")))
        return;
    if (!mayChange(QStringLiteral("Brisanje instalacije")))
        return;
    quInstUsers->setVariable(QStringLiteral("userIndex"), index);
    paWait->open(*quInstUsers, [this, index, tenantName](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // The names are copied out so that the data set can be closed before the drops begin; the
        // same list is later compared with their results.
        QStringList users;
        for (quInstUsers->first(); !quInstUsers->eof(); quInstUsers->next())
            users.append(fieldText(*quInstUsers, "USERNAME"));
        quInstUsers->close();
        runSteps(tenants::dropUserChains(users), [this, index, tenantName, users](const Record& drops) {
            usersDropped(index, tenantName, users, drops);
        });
    });
}

// Deletes the rows of the users that were dropped, and those of the tenant itself only when the
// outcome allows it. If users A and C were dropped and B was not, only the rows of A and C are
// deleted here, and B is named in the message at the end.
void TfmMoreUsers::usersDropped(int userIndex, const QString& tenantName, const QStringList& users, const Record& drops)
{
    const tenants::DeleteOutcome outcome = tenants::deleteOutcome(users, drops);
    Chain rows;
    for (const QString& user : outcome.dropped)
        rows.append(plain(kDeleteUserRow, {{QStringLiteral("USERINDEX"), userIndex}, {QStringLiteral("USERNAME"), user}}));
    if (outcome.deleteTenant()) {
        rows.append(plain(kDeleteScripts, {{QStringLiteral("UPOR"), tenantName}}));
        rows.append(plain(kDeleteTenant, {{QStringLiteral("USERINDEX"), userIndex}}));
    }
    // All deletes and the commit are one chain: the first failure skips everything after it, the
    // commit included, and the rollback below then undoes the deletes that had succeeded.
    rows.append(plain(QStringLiteral("commit")));
    runSteps({rows}, [this, drops, outcome, userIndex](const Record& deletes) {
        // A failed delete leaves none of them: the rows still name every user that may remain.
        const auto finish = [this, drops, outcome, userIndex, deletes](const Record& rollback) {
            showRecord(QStringLiteral("Brisanje instalacije ") + QString::number(userIndex), drops + deletes + rollback);
            if (!outcome.kept.isEmpty())
                fmMain.prompts().error(this, QStringLiteral("Uporabniki, ki niso bili brisani, ostanejo pri instalaciji %1: %2")
                                                 .arg(userIndex)
                                                 .arg(outcome.kept.join(QStringLiteral(", "))));
            tracker_.deleted();
            refresh();
        };
        // With no failure finish gets an empty record. Otherwise it runs after the rollback, whose
        // result is shown with the other steps.
        if (tenants::allOk(deletes))
            finish({});
        else
            runSteps({{plain(QStringLiteral("rollback"))}}, finish);
    });
}

// Logs osOracleTMP on as the given user and hands the outcome to then, so that the caller decides
// how to go on. A refusal is reported here; a logon the user broke off gives no message.
void TfmMoreUsers::tenantLogon(const QString& instance, const QString& user, const QString& password,
                               std::function<void(Logon)> then)
{
    osOracleTMP->setLogonUsername(user);
    osOracleTMP->setLogonPassword(password);
    osOracleTMP->setLogonDatabase(instance);
    // Shared by both ways a logon can fail: an error in the answer and an OracleError thrown while
    // starting it.
    const auto refused = [this, instance, user, then] {
        fmMain.prompts().error(this, QStringLiteral("Neuspešna prijava na instanco:") + instance
                                         + QStringLiteral("  uporabnik:") + user);
        then(Logon::Refused);
    };
    try {
        paWait->logOn(*osOracleTMP, [then, refused](const oracle::RunAnswer& answer) {
            // The break is tested before failed(), so a stop the user asked for is not reported as
            // a refused logon.
            if (answer.breakPressed && answer.broken())
                then(Logon::Broken);
            else if (answer.failed())
                refused();
            else
                then(Logon::Done);
        });
    } catch (const oracle::OracleError&) {
        refused();
    }
}

// Runs the rights block twice over osOracleTMP: logged on as the VESK user, then as the RUZIVI
// user. If the VESK logon does not succeed, the RUZIVI pass is skipped too. Both the full path and
// the early exits go through finish, which logs the session off and calls done with what was
// recorded up to then.
void TfmMoreUsers::groupRights(const QString& instance, const tenants::SchemaAccount& vesk,
                               const tenants::SchemaAccount& ruzivi, std::function<void(const Record&)> done)
{
    // The record is shared because the callbacks go on filling it after this method has returned.
    auto record = std::make_shared<Record>();
    const auto finish = [this, record, done] {
        osOracleTMP->logOff();
        done(*record);
    };
    // The stages are written last to first, since each one captures the next by value and needs it
    // to exist already.
    const auto ruziviPass = [this, instance, ruzivi, record, finish] {
        tenantLogon(instance, ruzivi.user, ruzivi.password, [this, ruzivi, record, finish](Logon logon) {
            if (logon != Logon::Done) {
                finish();
                return;
            }
            runRights(ruzivi.user, QStringLiteral("X"), record, finish);
        });
    };
    const auto veskPass = [this, vesk, record, ruziviPass] { runRights(vesk.user, QStringLiteral("GX"), record, ruziviPass); };
    tenantLogon(instance, vesk.user, vesk.password, [this, finish, veskPass](Logon logon) {
        if (logon != Logon::Done) {
            finish();
            return;
        }
        // Without a logged-on application user there is no value for the parameter block, so the
        // rights pass starts at once.
        if (fmMain.CurrentUserIpl.isEmpty()) {
            veskPass();
            return;
        }
        // The host application's parameters for the logged-on user; a failure is passed over.
        quInitParam->setVariable(QStringLiteral("userIpl"), fmMain.CurrentUserIpl);
        paWait->execute(*quInitParam, [veskPass](const oracle::RunAnswer&) { veskPass(); });
    });
}

// Executes the rights block for one user and adds its result to the record. next is called after a
// failure as well, so an error in the VESK pass does not keep the RUZIVI pass from running.
void TfmMoreUsers::runRights(const QString& user, const QString& mode, std::shared_ptr<Record> record,
                             std::function<void()> next)
{
    quPravice->setVariable(QStringLiteral("vUporabnik"), user);
    quPravice->setVariable(QStringLiteral("narediGrupe"), mode);
    paWait->execute(*quPravice, [user, mode, record, next](const oracle::RunAnswer& answer) {
        QString error = answer.failed() ? answer.error->text() : QString();
        // An empty error text stands for success in a record, so a failure that brings no text
        // gets a question mark to remain visible as one.
        if (answer.failed() && error.isEmpty())
            error = QStringLiteral("?");
        record->append({QStringLiteral("Pravice (%1): %2").arg(mode, user), error});
        next();
    });
}

// Runs the chains on quStep and so on the main session; the other overload takes a query that may
// belong to another session.
void TfmMoreUsers::runSteps(const QList<Chain>& chains, std::function<void(const Record&)> done)
{
    runSteps(quStep, chains, std::move(done));
}

// Executes the chains one after another, one statement at a time. A failed step skips the rest of
// its own chain only: with chains A1, A2 and B1, a failing A1 leaves A2 out and B1 still runs, so
// the record holds two results. A break by the user ends the whole run. Either way done gets the
// record of the steps that were tried.
void TfmMoreUsers::runSteps(oracle::Query* query, const QList<Chain>& chains, std::function<void(const Record&)> done)
{
    struct Progress {
        QList<Chain> chains;
        qsizetype chain = 0;
        qsizetype step = 0;
        Record record;
        std::function<void(const Record&)> done;
        std::function<void()> next;
    };
    auto progress = std::make_shared<Progress>();
    progress->chains = chains;
    progress->done = std::move(done);
    // next is stored inside progress, so a shared pointer captured in it would keep the object
    // alive forever. The callback given to execute holds the strong reference while a statement is
    // running.
    std::weak_ptr<Progress> weak = progress;
    progress->next = [this, weak, query] {
        const std::shared_ptr<Progress> p = weak.lock();
        if (!p)
            return;
        // A loop and not a single test, because several empty chains may follow one another; they
        // are passed over without an entry in the record.
        while (p->chain < p->chains.size() && p->step >= p->chains.at(p->chain).size()) {
            ++p->chain;
            p->step = 0;
        }
        if (p->chain >= p->chains.size()) {
            // The record is copied and done is moved out before the call, so neither depends on p
            // afterwards. done may start another run on the same query, which gets its own
            // Progress.
            const Record record = p->record;
            const auto finished = std::move(p->done);
            finished(record);
            return;
        }
        const Step step = p->chains.at(p->chain).at(p->step);
        query->setSQL(step.sql);
        // The query is shared by the steps, so the binds of the previous statement have to go
        // before those of this one are declared.
        query->deleteVariables();
        for (auto bind = step.binds.cbegin(); bind != step.binds.cend(); ++bind) {
            // The type of the value chooses the type of the bind: an int becomes Integer, a
            // QDateTime Date and anything else String. A step that needs a numeric bind therefore
            // has to hold an int and not, for example, a qint64.
            const int type = bind.value().typeId();
            query->declareVariable(bind.key(), type == QMetaType::Int         ? oracle::VariableType::Integer
                                                : type == QMetaType::QDateTime ? oracle::VariableType::Date
                                                                               : oracle::VariableType::String);
            query->setVariable(bind.key(), bind.value());
        }
        paWait->execute(*query, [p, step](const oracle::RunAnswer& answer) {
            p->record.append({step.shown, answer.failed() ? answer.error->text() : QString()});
            if (answer.failed() && p->record.last().error.isEmpty())
                p->record.last().error = QStringLiteral("?");
            if (answer.breakPressed && answer.broken()) {
                // Setting the chain index to the end makes the next call finish the run, so done
                // is still called with the results so far.
                p->chain = p->chains.size();
            } else if (answer.failed()) {
                ++p->chain;
                p->step = 0;
            } else {
                ++p->step;
            }
            p->next();
        });
    };
    // Starts the first step. If the chains contain no step at all, done is called right here,
    // before runSteps returns, so a caller must be ready for that.
    progress->next();
}

// Replaces the text in meKoraki with the title and the steps of this action. The failures are
// collected into a single message, so that several failed steps do not open a window each; without
// failures no message appears.
void TfmMoreUsers::showRecord(const QString& title, const Record& record)
{
    meKoraki->setPlainText(title + QLatin1Char('\n') + tenants::recordLines(record).join(QLatin1Char('\n')));
    QStringList failures;
    for (const tenants::StepResult& step : record)
        if (!step.ok())
            failures.append(QStringLiteral("NAPAKA: ") + step.shown + QStringLiteral("\n") + step.error);
    if (!failures.isEmpty())
        fmMain.prompts().error(this, failures.join(QStringLiteral("\n\n")));
}
