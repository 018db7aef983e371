/*
 * Builds a tabbed window over a filterable list of Oracle users and turns what is checked, typed
 * or chosen on its pages into DDL: creating and dropping users, granting and revoking roles and
 * privileges, changing passwords and tablespaces. The user under the list's cursor drives the
 * pages: a move to another user forgets what was loaded and asks for the visible page again.
 * Queries and statements go through paWait, and the steps that follow are passed along as
 * callbacks, so a sequence such as create, grant, refresh is a chain of answers. A page asked for
 * during a run is only flagged and is loaded when that run's answer has been handled. Save on the
 * roles page compares the checks with a snapshot, which must be renewed whenever the list is
 * refilled.
 */
#include "monitor/users/admin.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/themeddbgrid.h"
#include "common/windowlocate.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/users/adminparts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/debugdisplay.h"
#include "platform/oracle/field.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace adminparts;

namespace {

// The user list's column that currentUser reads and that a newly created user is located by.
const QString kUserName = QStringLiteral("USERNAME");

// The hint of each page, shown in laAkcija when it is chosen.
const QStringList kPageHints = {QStringLiteral("Kreiranje novega uporabnika"), QStringLiteral("USER ROLES"),
                                QStringLiteral("CHANGE PASSWORD"), QStringLiteral("Brisanje uporabnika"),
                                QStringLiteral("DEFAULT TABLESPACE"), QStringLiteral("SISTEMSKI PRIVILEGI"),
                                QStringLiteral("SYSTEM ROLES")};

// While a statement with a display text is handed to its run, the debug switch shows the display text;
// afterwards the query has its flag back and keeps no copy of the secret text.
class SecretStatement {
public:
    // A statement counts as secret exactly when its display text differs from its SQL, as when a
    // password is masked. The query's debug flag is remembered first, because the constructor may
    // switch it off.
    SecretStatement(oracle::Query& query, const userddl::Ddl& statement)
        : query_(query), debug_(query.debug()), secret_(statement.display != statement.sql)
    {
        // With debug on, the display text is shown by hand and the query's own debug output is
        // switched off before the real SQL is set, so the secret never reaches it. A plain
        // statement keeps the flag and is left to the query's normal debug handling.
        if (secret_) {
            if (debug_)
                oracle::showDebugText(statement.display);
            query_.setDebug(false);
        }
        query_.setSQL(QStringList{statement.sql});
    }
    // Runs also when handing over the statement throws, so the debug flag is never left off and
    // the secret does not stay in the query. A plain statement's SQL is left in place.
    ~SecretStatement()
    {
        query_.setDebug(debug_);
        if (secret_)
            query_.clearSQL();
    }
    // Not copyable: a second destructor would restore the flag and clear the query a second time,
    // possibly after another statement had been set.
    SecretStatement(const SecretStatement&) = delete;
    SecretStatement& operator=(const SecretStatement&) = delete;

private:
    // Held by reference, so the query must outlive this object.
    oracle::Query& query_;
    bool debug_;
    bool secret_;
};

// The object name is set apart from the visible text so that the label can be found by name.
QLabel* label(const QString& name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

} // namespace

// The order matters. The data sets come first because the pages attach grids to them, the pages
// come before the connections because the handlers touch their widgets, and FormCreate comes last
// because its answers fill the lists on those pages.
TfmAdmin::TfmAdmin(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmAdmin"));
    // One data set serves two purposes: its rows fill the role check lists, and it stays open as
    // the grid of the system roles page, where its current row is the role to delete.
    quRole = dataSet(this, QStringLiteral("quRole"), {QStringLiteral("select role from dba_roles")});
    quRole->setQueryAllRecords(true);
    quUpor = dataSet(this, QStringLiteral("quUpor"), {});
    // The user list is fetched in steps of 100 rows while scrolling, unlike the small lists, which
    // are read whole because their values are copied at once.
    quUpor->setReadBuffer(100);
    quUserRole = dataSet(this, QStringLiteral("quUserRole"),
                         {QStringLiteral("select granted_role Role from dba_role_privs"),
                          QStringLiteral(" where grantee=:UserName")});
    quUserRole->declareVariable(QStringLiteral("UserName"), oracle::VariableType::String);
    quUserRole->setQueryAllRecords(true);
    quTablespace = dataSet(this, QStringLiteral("quTablespace"),
                           {QStringLiteral("select tablespace_name from dba_tablespaces"), QStringLiteral("order by 1")});
    quTablespace->setQueryAllRecords(true);
    quUserSysPrivs = dataSet(this, QStringLiteral("quUserSysPrivs"),
                             {QStringLiteral("select privilege,admin_option from dba_sys_privs"),
                              QStringLiteral("  where grantee=:userName"), QStringLiteral("  order by privilege")});
    quUserSysPrivs->declareVariable(QStringLiteral("userName"), oracle::VariableType::String);
    quUserSysPrivs->setQueryAllRecords(true);
    // session_privs lists what the logged-on session itself holds, so the privileges page offers
    // just those privileges and not every one the database knows.
    quSysPrivs = dataSet(this, QStringLiteral("quSysPrivs"),
                         {QStringLiteral("select * from session_privs"), QStringLiteral("  order by privilege")});
    quSysPrivs->setQueryAllRecords(true);
    quUserObjekti = dataSet(this, QStringLiteral("quUserObjekti"),
                            {QStringLiteral("select  object_type,object_name from dba_objects"),
                             QStringLiteral("where owner=:lastnik"), QStringLiteral("group by object_type,object_name")});
    quUserObjekti->setReadBuffer(1000);
    quUserObjekti->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    // Has no fixed text: RunStatement sets its SQL anew for each DDL statement.
    quDyn = new oracle::DataSet(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    dsUserji = new widgets::DataSource(quUpor, this);

    auto* client = new QWidget;
    auto* splitter = new QSplitter(client);
    splitter->addWidget(createUserList());
    pcGlavni = new QTabWidget;
    pcGlavni->setObjectName(QStringLiteral("pcGlavni"));
    // The order of these calls fixes the page indexes. kPageHints, the captions in setTexts and
    // the page constants must follow it: the third page, index 2, has the hint "CHANGE PASSWORD"
    // and the caption "Geslo".
    pcGlavni->addTab(createNewUserPage(), QString());
    pcGlavni->addTab(createRolesPage(), QString());
    pcGlavni->addTab(createPasswordPage(), QString());
    pcGlavni->addTab(createDropPage(), QString());
    pcGlavni->addTab(createTablespacePage(), QString());
    pcGlavni->addTab(createPrivilegesPage(), QString());
    pcGlavni->addTab(createSystemRolesPage(), QString());
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    laAkcija = label(QStringLiteral("laAkcija"), QString());
    QFont bold = laAkcija->font();
    bold.setBold(true);
    laAkcija->setFont(bold);
    rightLayout->addWidget(laAkcija);
    rightLayout->addWidget(pcGlavni);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(splitter, 1);
    layout->addWidget(createBottomBar());
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btSQLRefresh, btShraniNov, cbAddRole, btShraniRole, btGesloShrani, btBrisiIme,
                                btDefTSSave, cbSysPrivs, btAll, btSysPrivsSave, btNewRoleSave, btNewRoleDelete,
                                spStart});

    // Moving to another row and reopening the list both lead to the same handler, which ignores a
    // signal that leaves the current user unchanged.
    connect(dsUserji, &widgets::DataSource::recordMoved, this, &TfmAdmin::dsUserjiDataChange);
    connect(dsUserji, &widgets::DataSource::dataSetChanged, this, &TfmAdmin::dsUserjiDataChange);
    connect(dbgUser->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            &TfmAdmin::dbgUserColEnter);
    // Connected only after the tabs are added, since adding the first tab already changes the
    // current index and would ask for a page too early.
    connect(pcGlavni, &QTabWidget::currentChanged, this, &TfmAdmin::pcGlavniChange);
    connect(btSQLRefresh, &QPushButton::clicked, this, &TfmAdmin::btSQLRefreshClick);
    connect(edSQLUpor, &QLineEdit::returnPressed, this, &TfmAdmin::btSQLRefreshClick);
    connect(edSQLGrupa, &QLineEdit::returnPressed, this, &TfmAdmin::btSQLRefreshClick);
    connect(btUserClose, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    FormCreate();
}

TfmAdmin::~TfmAdmin()
{
    // The data sets go before the window's members: the user list must not follow them.
    dsUserji->disconnect(this);
}

// Needs dsUserji to exist, because the grid is attached to it here. Both filter edits are read by
// refreshList when the list is next queried.
QWidget* TfmAdmin::createUserList()
{
    auto* page = new QWidget;
    edSQLUpor = upperEdit(page, QStringLiteral("edSQLUpor"));
    edSQLGrupa = upperEdit(page, QStringLiteral("edSQLGrupa"));
    btSQLRefresh = button(page, QStringLiteral("btSQLRefresh"), QStringLiteral("."));
    btSQLRefresh->setDefault(true);
    auto* filters = new QFormLayout;
    filters->addRow(QStringLiteral("Uporabnik:"), edSQLUpor);
    filters->addRow(QStringLiteral("Grupa:"), edSQLGrupa);
    auto* top = new QHBoxLayout;
    top->addLayout(filters, 1);
    top->addWidget(btSQLRefresh, 0, Qt::AlignBottom);
    dbgUser = new TThemedDBGrid(page);
    dbgUser->setObjectName(QStringLiteral("dbgUser"));
    dbgUser->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator);
    dbgUser->setDataSource(dsUserji);
    QPalette silver = dbgUser->palette();
    silver.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    dbgUser->setPalette(silver);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(dbgUser, 1);
    return page;
}

QWidget* TfmAdmin::createNewUserPage()
{
    auto* page = new QWidget;
    edIme = upperEdit(page, QStringLiteral("edIme"));
    edGeslo1 = upperEdit(page, QStringLiteral("edGeslo1"), true);
    edGeslo2 = upperEdit(page, QStringLiteral("edGeslo2"), true);
    cbNewDefTS = comboBox(page, QStringLiteral("cbNewDefTS"));
    cbNewTempTS = comboBox(page, QStringLiteral("cbNewTempTS"));
    cbGrupa = checkList(page, QStringLiteral("cbGrupa"));
    btPrekliciNov = button(page, QStringLiteral("btPrekliciNov"), QStringLiteral("Prekini"));
    btShraniNov = button(page, QStringLiteral("btShraniNov"), QStringLiteral("Shrani"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Ime:"), edIme);
    form->addRow(QStringLiteral("Geslo:"), edGeslo1);
    form->addRow(QStringLiteral("Geslo:"), edGeslo2);
    form->addRow(QStringLiteral("Privzet tableSpace :"), cbNewDefTS);
    form->addRow(QStringLiteral("Začasni tablespace:"), cbNewTempTS);
    form->addRow(QStringLiteral("Role:"), cbGrupa);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btPrekliciNov);
    buttons->addWidget(btShraniNov);
    form->addRow(buttons);
    // editingFinished comes when Enter is pressed or the field is left, so the presets for special
    // names are applied once the name is complete and not at each key.
    connect(edIme, &QLineEdit::editingFinished, this, &TfmAdmin::edImeExit);
    // textEdited reports typing only, not setText or clear, so emptying the fields from code after
    // a save does not switch the Save button on again.
    for (QLineEdit* edit : {edIme, edGeslo1, edGeslo2})
        connect(edit, &QLineEdit::textEdited, btShraniNov, [this] { btShraniNov->setEnabled(true); });
    connect(btPrekliciNov, &QPushButton::clicked, this, &TfmAdmin::btPrekliciNovClick);
    connect(btShraniNov, &QPushButton::clicked, this, &TfmAdmin::btShraniNovClick);
    return page;
}

QWidget* TfmAdmin::createRolesPage()
{
    auto* page = new QWidget;
    edAddIme = lineEdit(page, QStringLiteral("edAddIme"));
    edRoleDefTS = lineEdit(page, QStringLiteral("edRoleDefTS"));
    edRoleTempTS = lineEdit(page, QStringLiteral("edRoleTempTS"));
    // These fields only display. btShraniRoleClick takes the user to change from edAddIme, so its
    // text must come from the list and not from the keyboard.
    for (QLineEdit* edit : {edAddIme, edRoleDefTS, edRoleTempTS})
        edit->setEnabled(false);
    cbAddRole = checkList(page, QStringLiteral("cbAddRole"));
    btShraniRole = button(page, QStringLiteral("btShraniRole"), QStringLiteral("Shrani"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Uporabnik:"), edAddIme);
    form->addRow(QStringLiteral("Privzet tablespace:"), edRoleDefTS);
    form->addRow(QStringLiteral("Začasni tablespace:"), edRoleTempTS);
    form->addRow(QStringLiteral("Role :"), cbAddRole);
    form->addRow(btShraniRole);
    // itemChanged fires for checks set by code as well as for clicks. filling_ marks the former,
    // so loading a user's roles does not look like an edit waiting to be saved.
    connect(cbAddRole, &QListWidget::itemChanged, this, [this] {
        if (!filling_)
            btShraniRole->setEnabled(true);
    });
    connect(btShraniRole, &QPushButton::clicked, this, &TfmAdmin::btShraniRoleClick);
    return page;
}

QWidget* TfmAdmin::createPasswordPage()
{
    auto* page = new QWidget;
    edGesloIme = lineEdit(page, QStringLiteral("edGesloIme"));
    edGesloIme->setEnabled(false);
    edGesloGeslo1 = upperEdit(page, QStringLiteral("edGesloGeslo1"), true);
    edGesloGeslo2 = upperEdit(page, QStringLiteral("edGesloGeslo2"), true);
    btGesloShrani = button(page, QStringLiteral("btGesloShrani"), QStringLiteral("Shrani"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Uporabnik:"), edGesloIme);
    form->addRow(QStringLiteral("Geslo:"), edGesloGeslo1);
    form->addRow(QStringLiteral("Potrditev gesla:"), edGesloGeslo2);
    form->addRow(btGesloShrani);
    // Only the confirmation field enables Save, so the button wakes up when the user has got as
    // far as repeating the password.
    connect(edGesloGeslo2, &QLineEdit::textEdited, btGesloShrani, [this] { btGesloShrani->setEnabled(true); });
    connect(edGesloGeslo2, &QLineEdit::returnPressed, this, &TfmAdmin::btGesloShraniClick);
    connect(btGesloShrani, &QPushButton::clicked, this, &TfmAdmin::btGesloShraniClick);
    return page;
}

QWidget* TfmAdmin::createDropPage()
{
    auto* page = new QWidget;
    edBrisiIme = lineEdit(page, QStringLiteral("edBrisiIme"));
    edBrisiIme->setEnabled(false);
    cbDelUserCascade = new QCheckBox(QStringLiteral("Kaskadno"), page);
    cbDelUserCascade->setObjectName(QStringLiteral("cbDelUserCascade"));
    btBrisiIme = button(page, QStringLiteral("btBrisiIme"), QStringLiteral("Briši uporabnika"));
    DBGUserObjekti = new TThemedDBGrid(page);
    DBGUserObjekti->setObjectName(QStringLiteral("DBGUserObjekti"));
    DBGUserObjekti->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    // The grid of the user's objects is hidden until btBrisiImeClick has read them, and it is
    // hidden again once the question is answered.
    DBGUserObjekti->setDataSource(new widgets::DataSource(quUserObjekti, this));
    DBGUserObjekti->hide();
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Ime:"), edBrisiIme);
    form->addRow(cbDelUserCascade);
    form->addRow(btBrisiIme);
    form->addRow(DBGUserObjekti);
    connect(btBrisiIme, &QPushButton::clicked, this, &TfmAdmin::btBrisiImeClick);
    return page;
}

QWidget* TfmAdmin::createTablespacePage()
{
    auto* page = new QWidget;
    edDefTSName = lineEdit(page, QStringLiteral("edDefTSName"));
    edDefTSName->setEnabled(false);
    cbDefTS = comboBox(page, QStringLiteral("cbDefTS"));
    cbTempTS = comboBox(page, QStringLiteral("cbTempTS"));
    btDefTSSave = button(page, QStringLiteral("btDefTSSave"), QStringLiteral("Shrani"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Ime:"), edDefTSName);
    form->addRow(QStringLiteral("Privzet tableSpace :"), cbDefTS);
    form->addRow(QStringLiteral("Začasni tablespace:"), cbTempTS);
    form->addRow(btDefTSSave);
    // activated comes from a choice made by the user and not from setCurrentIndex, so
    // chooseTablespace can show another user's tablespaces without enabling Save.
    for (QComboBox* combo : {cbDefTS, cbTempTS})
        connect(combo, &QComboBox::activated, btDefTSSave, [this] { btDefTSSave->setEnabled(true); });
    connect(btDefTSSave, &QPushButton::clicked, this, &TfmAdmin::btDefTSSaveClick);
    return page;
}

QWidget* TfmAdmin::createPrivilegesPage()
{
    auto* page = new QWidget;
    cbSysPrivs = checkList(page, QStringLiteral("cbSysPrivs"));
    cbWithAdmin = new QCheckBox(QStringLiteral("Z Admin opcijo"), page);
    cbWithAdmin->setObjectName(QStringLiteral("cbWithAdmin"));
    btAll = button(page, QStringLiteral("btAll"), QStringLiteral("Vse"));
    btSysPrivsSave = button(page, QStringLiteral("btSysPrivsSave"), QStringLiteral("Shrani"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbWithAdmin);
    buttons->addStretch();
    buttons->addWidget(btAll);
    buttons->addWidget(btSysPrivsSave);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(cbSysPrivs, 1);
    layout->addLayout(buttons);
    // A click is passed on to privileges_, whose states are then written back to all rows. That
    // write fires itemChanged again, and filling_ stops it from being taken for another click.
    connect(cbSysPrivs, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_)
            cbSysPrivsClickCheck(cbSysPrivs->row(item));
    });
    connect(btAll, &QPushButton::clicked, this, &TfmAdmin::btAllClick);
    connect(btSysPrivsSave, &QPushButton::clicked, this, &TfmAdmin::btSysPrivsSaveClick);
    return page;
}

QWidget* TfmAdmin::createSystemRolesPage()
{
    auto* page = new QWidget;
    dgSysRoles = new TThemedDBGrid(page);
    dgSysRoles->setObjectName(QStringLiteral("dgSysRoles"));
    dgSysRoles->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    // The grid shows quRole itself, so fillRoleLists must leave that data set open after reading
    // it.
    dgSysRoles->setDataSource(new widgets::DataSource(quRole, this));
    edNewRole = upperEdit(page, QStringLiteral("edNewRole"));
    btNewRoleSave = button(page, QStringLiteral("btNewRoleSave"), QStringLiteral("Shrani"));
    btNewRoleDelete = button(page, QStringLiteral("btNewRoleDelete"), QStringLiteral("Briši"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nova rola:"), edNewRole);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btNewRoleSave);
    buttons->addWidget(btNewRoleDelete);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dgSysRoles, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(edNewRole, &QLineEdit::textEdited, btNewRoleSave, [this] { btNewRoleSave->setEnabled(true); });
    connect(btNewRoleSave, &QPushButton::clicked, this, &TfmAdmin::btNewRoleSaveClick);
    connect(btNewRoleDelete, &QPushButton::clicked, this, &TfmAdmin::btNewRoleDeleteClick);
    return page;
}

QWidget* TfmAdmin::createBottomBar()
{
    auto* bar = new QWidget;
    paImpExp = new QWidget(bar);
    paImpExp->setObjectName(QStringLiteral("paImpExp"));
    edImpExp = lineEdit(paImpExp, QStringLiteral("edImpExp"));
    edImpExp->setMinimumWidth(260);
    // Both radio buttons have paImpExp as parent, which makes them exclude each other. Import is
    // the starting choice.
    rbImport = new QRadioButton(QStringLiteral("Uvoz"), paImpExp);
    rbImport->setObjectName(QStringLiteral("rbImport"));
    rbImport->setChecked(true);
    rbExport = new QRadioButton(QStringLiteral("Izvoz"), paImpExp);
    rbExport->setObjectName(QStringLiteral("rbExport"));
    spStart = new QToolButton(paImpExp);
    spStart->setObjectName(QStringLiteral("spStart"));
    spStart->setText(QStringLiteral("Start"));
    auto* panel = new QHBoxLayout(paImpExp);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel(QStringLiteral("Datoteka:"), paImpExp));
    panel->addWidget(edImpExp, 1);
    panel->addWidget(rbImport);
    panel->addWidget(rbExport);
    panel->addWidget(spStart);
    paImpExp->hide();
    btUserClose = button(bar, QStringLiteral("btUserClose"), QStringLiteral("Zapri"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paImpExp, 1);
    layout->addStretch();
    layout->addWidget(btUserClose);
    connect(spStart, &QToolButton::clicked, this, &TfmAdmin::spStartClick);
    return bar;
}

// The captions are assigned by index, so a page added or moved in the constructor needs the same
// change in this list.
void TfmAdmin::setTexts()
{
    setWindowTitle(QStringLiteral("Users,roles,rights"));
    const QStringList captions = {QStringLiteral("Novi upor."), QStringLiteral("Role"),     QStringLiteral("Geslo"),
                                  QStringLiteral("Brisanje"),   QStringLiteral("priv.TS"),  QStringLiteral("Sis.priv."),
                                  QStringLiteral("Sist.role")};
    for (int page = 0; page < captions.size(); ++page)
        pcGlavni->setTabText(page, captions[page]);
}

// Starts the first load as a chain: privileges, then roles, then users, then the current user's
// roles. The role list must be filled before ShowUserRoles can check anything in it. When one read
// fails the later ones are not started.
void TfmAdmin::FormCreate()
{
    // The group filter starts as the monitor's current role and is read by refreshList further
    // down this chain.
    edSQLGrupa->setText(fmMonitor.currRole);
    {
        // Without the blocker pcGlavniChange would ask for the roles page before the lists behind
        // it have been read.
        const QSignalBlocker blocker(pcGlavni);
        pcGlavni->setCurrentIndex(tabRolePage);
    }
    fmMonitor.prompts().reportErrors(this, [this] {
        readValues(*quSysPrivs, [this](const QStringList& privileges) {
            // The values have already been copied into the list, so the data set can be closed
            // before they are used.
            quSysPrivs->close();
            filling_ = true;
            setCheckItems(cbSysPrivs, privileges);
            filling_ = false;
            // The check list and privileges_ are filled from the same list in the same order,
            // because a row number of cbSysPrivs is used directly as an index into privileges_.
            privileges_.setPrivileges(privileges);
            fillRoleLists([this] {
                refreshList(false, [this] {
                    // Opening the user list may already have asked for the page through
                    // dsUserjiDataChange. Everything is marked as not loaded and the roles are
                    // asked for again, now that all the lists are filled.
                    recTabZe = {};
                    ShowUserRoles();
                });
            });
        });
    });
}

// Reads the tablespaces at each activation, so new ones appear in the combo boxes. When a run is
// going on, the wish is noted in activatePending_ and followAsked carries it out later.
void TfmAdmin::FormActivate()
{
    laAkcija->setText(QStringLiteral("UPORABNIKOVE ROLE"));
    if (paWait->running()) {
        activatePending_ = true;
        return;
    }
    fmMonitor.prompts().reportErrors(this, [this] { readTablespaces(); });
}

// Refills the four tablespace boxes and keeps what each one showed. The blank first entry stands
// for no tablespace chosen.
void TfmAdmin::readTablespaces()
{
    readValues(*quTablespace, [this](const QStringList& names) {
        quTablespace->close();
        for (QComboBox* combo : {cbDefTS, cbTempTS, cbNewDefTS, cbNewTempTS}) {
            const QString chosen = combo->currentText();
            const QSignalBlocker blocker(combo);
            combo->clear();
            combo->addItem(QString());
            combo->addItems(names);
            // With the names SYSAUX and USERS and USERS chosen before, the box holds blank,
            // SYSAUX, USERS and index 2 is selected. A chosen name that is no longer among the
            // names is appended again instead of being lost.
            chooseTablespace(combo, chosen);
        }
    });
}

// Tells whether the answer can be used and reports an error if there is one. A run the user broke
// off is not reported, but both conditions must hold: an error that merely arrives after the break
// was pressed is still shown.
bool TfmAdmin::shown(const oracle::RunAnswer& answer)
{
    if (answer.failed() && !(answer.breakPressed && answer.broken()))
        fmMonitor.prompts().error(this, answer.error->text());
    return !answer.failed();
}

// The common frame for handling an answer: errors thrown by the steps are reported here, then any
// postponed page or tablespace read gets its turn. Handlers that bypass it would leave such
// requests waiting.
void TfmAdmin::afterAnswer(const std::function<void()>& steps)
{
    fmMonitor.prompts().reportErrors(this, steps);
    // The steps may have started the next run of a chain. The postponed requests then wait for
    // that run's answer, so they never cut into the chain.
    if (!paWait->running())
        followAsked();
}

// Carries out what was asked during a run, tablespaces before the page. A lost connection drops
// both requests, since neither could be read.
void TfmAdmin::followAsked()
{
    if (!fmMonitor.osOracle->connected()) {
        activatePending_ = pagePending_ = false;
        return;
    }
    if (activatePending_) {
        // The flag is cleared before the work starts, because the work may have to postpone itself
        // and set a flag again.
        activatePending_ = false;
        fmMonitor.prompts().reportErrors(this, [this] { readTablespaces(); });
        if (paWait->running())
            return; // the page follows the tablespaces' answer
    }
    if (pagePending_) {
        pagePending_ = false;
        // The page is taken as it is now, not as it was when asked for, so several tab changes
        // during one run lead to one load.
        const int page = pcGlavni->currentIndex();
        // The chain that just ended may have loaded the roles already, in which case the request
        // is met and they are not read a second time.
        if (page != tabRolePage || !recTabZe.Roles)
            fmMonitor.prompts().reportErrors(this, [this, page] { loadPage(page); });
    }
}

// Opens the data set and passes the first column of its rows, as text, to then. On a failed or
// broken read then is not called, so whatever was chained to it does not happen. The data set is
// captured by reference and must outlive the run.
void TfmAdmin::readValues(oracle::DataSet& dataSet, Values then)
{
    dataSet.close();
    paWait->open(dataSet, [this, &dataSet, then = std::move(then)](const oracle::RunAnswer& answer) {
        afterAnswer([&] {
            if (!shown(answer))
                return;
            QStringList values;
            for (dataSet.first(); !dataSet.eof(); dataSet.next())
                values.append(dataSet.field(0)->asString());
            // The loop leaves the data set behind its last row. Going back matters for quRole,
            // which stays open in a grid and whose current row is the role to delete.
            dataSet.first();
            then(values);
        });
    });
}

// Runs one DDL statement. then is called with true after success and with false after an error
// that has been shown. After a break or a lost connection then is not called and ended, if given,
// is told which of the two it was, so a chain built on then stops there.
void TfmAdmin::RunStatement(const Statement& statement, std::function<void(bool ok)> then,
                            std::function<void(bool broken)> ended)
{
    // Lives until this function returns, by which time the statement has been handed over. The
    // answer handler therefore works with its own copy of the statement and not with the text in
    // quDyn.
    const SecretStatement text(*quDyn, statement.ddl);
    paWait->execute(*quDyn, [this, statement, then = std::move(then),
                             ended = std::move(ended)](const oracle::RunAnswer& answer) {
        afterAnswer([&] {
            const bool broken = answer.breakPressed && answer.broken();
            // The message quotes the display text and not the SQL, which keeps a password out of
            // the error box.
            if (answer.failed() && !broken)
                fmMonitor.prompts().error(this, QStringLiteral("SQL ERROR:") + statement.ddl.display +
                                                    QStringLiteral("\r\n\r\n") + answer.error->text() +
                                                    QStringLiteral("\r\n\r\nHINT: ") + statement.hint);
            if (broken || !fmMonitor.osOracle->connected()) {
                if (ended)
                    ended(broken);
                return;
            }
            then(!answer.failed());
        });
    });
}

// Runs the statements one after another by taking the first and passing the rest to its answer. A
// failed statement does not stop the others: if a grant fails, the revoke behind it is still run
// and then is still called. A break or lost connection ends the sequence without then. An empty
// list calls then at once.
void TfmAdmin::RunStatements(QList<Statement> statements, std::function<void()> then)
{
    if (statements.isEmpty()) {
        then();
        return;
    }
    const Statement first = statements.takeFirst();
    RunStatement(first, [this, statements, then](bool) { RunStatements(statements, then); });
}

void TfmAdmin::btSQLRefreshClick()
{
    // The filter edits are not among the controls given to paWait, so Enter can arrive here while
    // a run is going on.
    if (paWait->running())
        return;
    fmMonitor.prompts().reportErrors(this, [this] { refreshList(false, [] {}); });
}

// Builds the user query from the two filters, both taken as prefixes: AN becomes AN% and an empty
// user filter becomes %, which matches every name.
void TfmAdmin::refreshList(bool allRecords, std::function<void()> then)
{
    const QString upor = edSQLUpor->text() + QLatin1Char('%');
    // An empty group filter and a lone % both mean no role condition at all. Asking for a granted
    // role like % instead would hide users who have been granted no role.
    const QString grupa = edSQLGrupa->text().isEmpty() || edSQLGrupa->text() == QStringLiteral("%")
                              ? QStringLiteral("%")
                              : edSQLGrupa->text() + QLatin1Char('%');
    QStringList sql = {QStringLiteral("select username UserName,created ,default_tablespace,temporary_tablespace    "
                                      "from dba_users au   WHERE userName like :upor ")};
    if (grupa != QStringLiteral("%"))
        sql.append(QStringLiteral(" and exists(select grantee  from dba_role_privs where grantee=au.username and     "
                                  "               granted_role like :grupa )"));
    sql.append(QStringLiteral("group by username ,created ,default_tablespace,temporary_tablespace"));
    sql.append(QStringLiteral("order by username"));
    quUpor->close();
    quUpor->setSQL(sql);
    // The variables are declared afresh to match the text just built. Oracle rejects a bind
    // variable the statement does not name, so grupa is declared only when the role condition is
    // present.
    quUpor->deleteVariables();
    quUpor->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quUpor->setVariable(QStringLiteral("upor"), upor);
    if (grupa != QStringLiteral("%")) {
        quUpor->declareVariable(QStringLiteral("grupa"), oracle::VariableType::String);
        quUpor->setVariable(QStringLiteral("grupa"), grupa);
    }
    openUsers(allRecords, std::move(then));
}

// Opens the prepared user query and calls then once the list is there. allRecords holds for this
// one opening only, after which the query returns to fetching in steps.
void TfmAdmin::openUsers(bool allRecords, std::function<void()> then)
{
    quUpor->close();
    quUpor->setQueryAllRecords(allRecords);
    const auto done = [this, then = std::move(then)](const oracle::RunAnswer& answer) {
        afterAnswer([&] {
            if (!shown(answer))
                return;
            widgets::DataSetModel* model = dbgUser->dataModel();
            // The two tablespace columns are hidden in the grid but stay in the query, because
            // currentField reads them for the roles and tablespace pages.
            model->setFieldVisible(QStringLiteral("DEFAULT_TABLESPACE"), false);
            model->setFieldVisible(QStringLiteral("TEMPORARY_TABLESPACE"), false);
            then();
        });
    };
    try {
        paWait->open(*quUpor, done);
    } catch (...) {
        // A failed start must not leave the setting on, or the next opening would inherit it.
        quUpor->setQueryAllRecords(false);
        throw;
    }
    // The run took its own copy of the setting; the grid fetches further rows a read buffer at a time.
    quUpor->setQueryAllRecords(false);
}

// Gives the field of the current user row as text. A closed or empty list and an unknown field all
// give an empty string, which callers treat as no user or no tablespace.
QString TfmAdmin::currentField(const QString& field) const
{
    if (!quUpor->active() || quUpor->isEmpty())
        return {};
    const oracle::Field* f = quUpor->findField(field);
    return f ? f->asString() : QString();
}

QString TfmAdmin::currentUser() const
{
    return currentField(kUserName);
}

// Loads the visible page now, or notes the request when a run is going on. Only one flag is kept,
// so repeated requests merge into one.
void TfmAdmin::askPage()
{
    if (paWait->running()) {
        pagePending_ = true;
        return;
    }
    fmMonitor.prompts().reportErrors(this, [this] { loadPage(pcGlavni->currentIndex()); });
}

void TfmAdmin::dsUserjiDataChange()
{
    const QString user = currentUser();
    // shownUser_ is the user the pages were last asked for. Signals that leave that user current,
    // such as a second one for the same move, are dropped here and cause no new query.
    if (user == shownUser_)
        return;
    shownUser_ = user;
    // What was loaded belonged to the previous user. The reset must come before askPage, so that
    // no page still counts as loaded.
    recTabZe = {};
    askPage();
}

void TfmAdmin::pcGlavniChange()
{
    const int page = pcGlavni->currentIndex();
    // value gives an empty text for an index outside the list, such as -1 when there is no current
    // page.
    laAkcija->setText(kPageHints.value(page));
    // The roles are kept while the user stays the same, so returning to this page costs no query.
    // The other pages are filled again each time they are chosen.
    if (page == tabRolePage && recTabZe.Roles)
        return;
    askPage();
}

// Moving to another column in the user list reads the roles again, though the user is the same. On
// the other pages a column change does nothing.
void TfmAdmin::dbgUserColEnter()
{
    if (pcGlavni->currentIndex() == tabRolePage)
        askPage();
}

// Fills one page for the current user. The password, drop and tablespace pages only copy values
// from the user list, while roles and system privileges need a query and mark themselves as loaded
// when its answer arrives.
void TfmAdmin::loadPage(int page)
{
    const QString user = currentUser();
    switch (page) {
    case tabRolePage: ShowUserRoles(); break;
    case tabGesloPage:
        edGesloIme->setText(user);
        recTabZe.Pass = true;
        break;
    case TabBrisiPage:
        edBrisiIme->setText(user);
        recTabZe.DelUser = true;
        break;
    case tabDefTSPage:
        edDefTSName->setText(user);
        chooseTablespace(cbDefTS, currentField(QStringLiteral("DEFAULT_TABLESPACE")));
        chooseTablespace(cbTempTS, currentField(QStringLiteral("TEMPORARY_TABLESPACE")));
        recTabZe.DefTS = true;
        break;
    case tabSysPrivsPage: ShowUserPrivileges(); break;
    // The new user and system roles pages do not depend on the current user.
    default: break;
    }
}

void TfmAdmin::ShowUserRoles()
{
    // Nothing is read for a page that is not visible. recTabZe.Roles keeps its value, so if it was
    // false, choosing the page later loads the roles.
    if (pcGlavni->currentIndex() != tabRolePage)
        return;
    if (paWait->running()) {
        pagePending_ = true;
        return;
    }
    const QString user = currentUser();
    // The name is passed to the other pages too, as their buttons take the user from these fields.
    for (QLineEdit* edit : {edAddIme, edGesloIme, edBrisiIme, edDefTSName})
        edit->setText(user);
    const QString defaultTs = currentField(QStringLiteral("DEFAULT_TABLESPACE"));
    const QString temporaryTs = currentField(QStringLiteral("TEMPORARY_TABLESPACE"));
    edRoleDefTS->setText(defaultTs);
    edRoleTempTS->setText(temporaryTs);
    chooseTablespace(cbDefTS, defaultTs);
    chooseTablespace(cbTempTS, temporaryTs);
    // Until the user's roles are read none is shown or taken as held, so that Save never revokes a role
    // the list showed for another user.
    filling_ = true;
    for (int row = 0; row < cbAddRole->count(); ++row)
        cbAddRole->item(row)->setCheckState(Qt::Unchecked);
    filling_ = false;
    roleSnapshot_ = roleChecks(cbAddRole);
    recTabZe.Roles = false;
    // With no user there is nothing to read, and the empty list is already the complete answer.
    if (user.isEmpty()) {
        recTabZe.Roles = true;
        return;
    }
    quUserRole->setVariable(QStringLiteral("UserName"), user);
    readValues(*quUserRole, [this](const QStringList& held) {
        quUserRole->close();
        filling_ = true;
        for (const QString& role : held) {
            // Matched on the exact name. A granted role that has no row in the list is passed
            // over, and since it is not in the snapshot either, Save leaves it alone.
            const QList<QListWidgetItem*> found = cbAddRole->findItems(role, Qt::MatchExactly);
            for (QListWidgetItem* item : found)
                item->setCheckState(Qt::Checked);
        }
        filling_ = false;
        // The snapshot is taken only after the checks are set. From here on a difference between
        // it and the list is an edit by the user.
        roleSnapshot_ = roleChecks(cbAddRole);
        recTabZe.Roles = true;
    });
}

// The counterpart of ShowUserRoles for system privileges, with privileges_ in place of a snapshot:
// what is held is stored there first and the checks are drawn from it.
void TfmAdmin::ShowUserPrivileges()
{
    if (paWait->running()) {
        pagePending_ = true;
        return;
    }
    const QString user = currentUser();
    // Until the user's privileges are read none is taken as held, so that Save never revokes a privilege
    // of another user.
    privileges_.showHeld({});
    showPrivilegeChecks();
    // Stays false until the answer has been shown, so a failed or broken read never counts as
    // loaded.
    recTabZe.SysPrivs = false;
    if (user.isEmpty()) {
        recTabZe.SysPrivs = true;
        return;
    }
    quUserSysPrivs->setVariable(QStringLiteral("userName"), user);
    readValues(*quUserSysPrivs, [this](const QStringList& held) {
        quUserSysPrivs->close();
        privileges_.showHeld(held);
        showPrivilegeChecks();
        recTabZe.SysPrivs = true;
    });
}

// Copies the states in privileges_ to the rows. filling_ keeps these changes from coming back as
// clicks, and the double bound covers a list and a model of different lengths.
void TfmAdmin::showPrivilegeChecks()
{
    filling_ = true;
    for (int row = 0; row < cbSysPrivs->count() && row < privileges_.size(); ++row)
        cbSysPrivs->item(row)->setCheckState(privileges_.checked(row) ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

// Reads the roles into both check lists and then continues. The refilled rows may differ in number
// and order, so the old snapshot no longer fits and is taken again at once.
void TfmAdmin::fillRoleLists(std::function<void()> then)
{
    readValues(*quRole, [this, then = std::move(then)](const QStringList& roles) {
        filling_ = true;
        setCheckItems(cbGrupa, roles);
        setCheckItems(cbAddRole, roles);
        filling_ = false;
        roleSnapshot_ = roleChecks(cbAddRole);
        then();
    });
}

// Used after a role was created or dropped. This happens on the system roles page, where
// ShowUserRoles returns at once, so clearing recTabZe.Roles is what makes the roles page read
// again when it is next chosen.
void TfmAdmin::refillRoles()
{
    fillRoleLists([this] {
        recTabZe.Roles = false;
        ShowUserRoles();
    });
}

// Selects the name and appends it first when the box does not have it. This also lets a user's
// tablespace be shown before readTablespaces has been answered: in an empty box USERS is added and
// becomes index 0.
void TfmAdmin::chooseTablespace(QComboBox* combo, const QString& name)
{
    int index = combo->findText(name);
    if (index < 0) {
        combo->addItem(name);
        index = combo->count() - 1;
    }
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

QStringList TfmAdmin::checkedRoles(QListWidget* list) const
{
    QStringList roles;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            roles.append(list->item(row)->text());
    }
    return roles;
}

// Gives one value per row in list order, so the result can be compared by position with a snapshot
// as long as the list has not been refilled.
QList<bool> TfmAdmin::roleChecks(QListWidget* list) const
{
    QList<bool> checks;
    for (int row = 0; row < list->count(); ++row)
        checks.append(list->item(row)->checkState() == Qt::Checked);
    return checks;
}

// Checks a name typed by the user before it is put into a statement. A name that does not pass is
// explained in a message and nothing is returned, on which callers stop.
std::optional<QString> TfmAdmin::typedName(const QString& what, const QLineEdit* edit)
{
    const std::optional<QString> name = userddl::checkedName(edit->text());
    if (!name)
        fmMonitor.prompts().information(this, simpleSqlNameMessage(what, edit->text().trimmed()));
    return name;
}

// Shows the problem, if there is one, and returns whether the password may be used. Callers need
// no message of their own.
bool TfmAdmin::passwordUsable(const QString& password)
{
    const std::optional<QString> problem = userddl::passwordProblem(password);
    if (problem)
        fmMonitor.prompts().information(this, *problem);
    return !problem;
}

// For these two names all roles are checked and fixed tablespaces are chosen. This is only a
// preset, which can still be changed before Save.
void TfmAdmin::edImeExit()
{
    const QString name = edIme->text().trimmed();
    if (name != QStringLiteral("VESK") && name != QStringLiteral("MIVO_UTIL"))
        return;
    // No filling_ guard is needed, because no handler is connected to the changes of cbGrupa.
    for (int row = 0; row < cbGrupa->count(); ++row)
        cbGrupa->item(row)->setCheckState(Qt::Checked);
    chooseTablespace(cbNewDefTS, QStringLiteral("VESK_PR"));
    chooseTablespace(cbNewTempTS, QStringLiteral("VESK_TEMP"));
}

// Empties the name and both passwords. The chosen tablespaces and the checked roles stay for the
// next attempt.
void TfmAdmin::btPrekliciNovClick()
{
    edIme->clear();
    edGeslo1->clear();
    edGeslo2->clear();
    dbgUser->setFocus();
    btShraniNov->setEnabled(false);
}

// Creates the user, then grants the checked roles and, for two special names, the system
// privileges, and at last refreshes the list and moves to the new user. The grants depend on the
// user existing, so they are queued behind a successful creation.
void TfmAdmin::btShraniNovClick()
{
    if (paWait->running())
        return;
    if (edGeslo1->text() != edGeslo2->text()) {
        fmMonitor.prompts().information(this, QStringLiteral("GESLO NI OK"));
        return;
    }
    const std::optional<QString> name = typedName(QStringLiteral("User"), edIme);
    if (!name || !passwordUsable(edGeslo1->text()))
        return;
    const QString clause = userddl::tablespaceClause(cbNewDefTS->currentText(), cbNewTempTS->currentText());
    const Statement create{userddl::createUser(*name, edGeslo1->text(), clause),
                           QStringLiteral("USER EXISTS or CHECK RIGHTS")};
    // Collected before the creation starts, because the answer may come after this function has
    // returned. The inner handler keeps its own copies of the name and this list.
    QList<Statement> then;
    const QStringList roles = checkedRoles(cbGrupa);
    if (!roles.isEmpty())
        then.append({userddl::grant(userddl::dictionaryNames(roles), *name),
                     QStringLiteral("PERMISSON FOR ADDING GROUPS IS MISSING!")});
    if (*name == QStringLiteral("VESK") || *name == QStringLiteral("MIVO_UTIL"))
        then.append(everyPrivilege(*name));
    fmMonitor.prompts().reportErrors(this, [&] {
        RunStatement(create, [this, user = *name, then](bool created) {
            // After a failure the fields keep their contents, so the entry can be corrected and
            // saved again. They are emptied only once the user exists.
            if (!created)
                return;
            edGeslo1->clear();
            edGeslo2->clear();
            edIme->clear();
            btShraniNov->setEnabled(false);
            // A grant that fails is reported, but the list is refreshed all the same, because the
            // user has been created by then.
            RunStatements(then, [this, user] {
                refreshList(false, [this, user] {
                    // The new user is chosen also when it is past the rows the grid has fetched.
                    windowlocate::locate(*paWait, *quUpor, kUserName, {user}, oracle::LocateOptions{true, false},
                                         [this](const oracle::RunAnswer& answer, bool) {
                                             afterAnswer([&] { shown(answer); });
                                         });
                });
            });
        });
    });
}

// Builds one grant of all the listed privileges for a new user. It works on its own
// PrivilegeStates, so the checks shown for the current user stay untouched.
QList<TfmAdmin::Statement> TfmAdmin::everyPrivilege(const QString& user) const
{
    PrivilegeStates none;
    QStringList names;
    for (int index = 0; index < privileges_.size(); ++index)
        names.append(privileges_.name(index));
    none.setPrivileges(names);
    none.all();
    const QStringList grants = none.toGrant();
    // A grant that names no privilege is not valid SQL, so an empty list gives no statement.
    if (grants.isEmpty())
        return {};
    // The admin option follows the check box on the privileges page, although the user is created
    // on another page.
    return {{userddl::grant(grants, user, cbWithAdmin->isChecked()),
             QStringLiteral("PREVERI PRAVICE ZA DODAJANJE SISTEMSKIH PRIVILEGIJEV")}};
}

// Grants the roles that were newly checked and revokes those that were unchecked, then reads the
// roles again so that the list shows what the database really holds, even after a statement
// failed.
void TfmAdmin::btShraniRoleClick()
{
    if (paWait->running())
        return;
    const QString user = edAddIme->text();
    if (isProtectedUser(user)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA ") + user + QStringLiteral(" NI DOVOLJENA!"));
        return;
    }
    btShraniRole->setEnabled(false);
    if (user.isEmpty())
        return;
    QStringList roles;
    for (int row = 0; row < cbAddRole->count(); ++row)
        roles.append(cbAddRole->item(row)->text());
    // The three lists go together by row. For CONNECT, DBA and RESOURCE with a snapshot of yes,
    // no, no and checks of no, yes, no, DBA is granted, CONNECT is revoked and RESOURCE is left
    // alone.
    const RoleChanges changes = roleChanges(roles, roleSnapshot_, roleChecks(cbAddRole));
    // This name was read from the database and not typed, so it goes through dictionaryUserName
    // instead of the check in typedName.
    const QString grantee = dictionaryUserName(user);
    QList<Statement> statements;
    if (!changes.grants.isEmpty())
        statements.append({userddl::grant(userddl::dictionaryNames(changes.grants), grantee),
                           QStringLiteral("  PREVERI PRAVICE!")});
    if (!changes.revokes.isEmpty())
        statements.append({userddl::revoke(userddl::dictionaryNames(changes.revokes), grantee),
                           QStringLiteral("  PREVERI PRAVICE!")});
    // With no changes the list of statements is empty, and RunStatements goes straight on to
    // reading the roles.
    fmMonitor.prompts().reportErrors(this, [&] { RunStatements(statements, [this] { ShowUserRoles(); }); });
}

// Both fields are read before they are emptied, and they are emptied whatever the outcome, so a
// password does not stay in the window after a mismatch or an error.
void TfmAdmin::btGesloShraniClick()
{
    if (paWait->running())
        return;
    const QString user = edGesloIme->text();
    const QString password = edGesloGeslo1->text();
    const bool confirmed = password == edGesloGeslo2->text();
    edGesloGeslo1->clear();
    edGesloGeslo2->clear();
    btGesloShrani->setEnabled(false);
    if (!confirmed)
        fmMonitor.prompts().information(this, QStringLiteral("WRONG PASSWORD"));
    else if (!user.isEmpty() && passwordUsable(password))
        fmMonitor.prompts().reportErrors(this, [&] {
            RunStatement({userddl::alterPassword(dictionaryUserName(user), password), QStringLiteral("RESTRICTED RIGHTS")},
                         [](bool) {});
        });
}

// Reads and shows the user's objects, asks with the exact DROP statement as the question, and runs
// it only after a yes. The user is copied at the start, so a later change of the field cannot
// redirect the drop.
void TfmAdmin::btBrisiImeClick()
{
    if (paWait->running())
        return;
    const QString user = edBrisiIme->text();
    if (user.isEmpty())
        return;
    // The data set may still be open from an earlier attempt, so it is closed before its variable
    // gets a new value.
    quUserObjekti->close();
    quUserObjekti->setVariable(QStringLiteral("lastnik"), user);
    fmMonitor.prompts().reportErrors(this, [&] {
        // The user's objects are shown while the drop is asked for.
        paWait->open(*quUserObjekti, [this, user](const oracle::RunAnswer& answer) {
            afterAnswer([&] {
                // An error in reading the objects is shown but does not end the drop, as the list
                // is only information. Breaking off the read does end it, before anything is
                // asked.
                shown(answer);
                if (answer.breakPressed && answer.broken())
                    return;
                DBGUserObjekti->show();
                if (isProtectedUser(user)) {
                    fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA UPORABNIKU ") + user +
                                                              QStringLiteral(" NI DOVOLJENA!"));
                    DBGUserObjekti->hide();
                    quUserObjekti->close();
                    return;
                }
                const QString statement = userddl::dropUser(dictionaryUserName(user), cbDelUserCascade->isChecked());
                const bool drop = fmMonitor.prompts().question(this, statement);
                // The grid is put away before the answer is looked at, so it goes for a no as well
                // as for a yes.
                DBGUserObjekti->hide();
                quUserObjekti->close();
                if (!drop)
                    return;
                RunStatement({statement, QStringLiteral("  NAPAKA PRI BRISANJU UPORABNIKA")},
                             [this](bool dropped) {
                                 // The dropped user is gone from the refreshed list, so the field
                                 // takes the user who is current now. After a failed drop the
                                 // field and the list stay as they are.
                                 if (dropped)
                                     refreshList(false, [this] { edBrisiIme->setText(currentUser()); });
                             });
            });
        });
    });
}

// Changes the user's default and temporary tablespaces and reads the user list again, because the
// tablespace page takes its values from the list's hidden columns.
void TfmAdmin::btDefTSSaveClick()
{
    if (paWait->running())
        return;
    const QString user = edDefTSName->text();
    if (isProtectedUser(user)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA UPORABNIKU ") + user +
                                                  QStringLiteral(" NI DOVOLJENA!"));
        return;
    }
    btDefTSSave->setEnabled(false);
    const QString clause = userddl::tablespaceClause(cbDefTS->currentText(), cbTempTS->currentText());
    QList<Statement> statements;
    // Without a user or without a clause there is nothing to alter. The empty list then leads
    // straight to the refresh.
    if (!user.isEmpty() && !clause.isEmpty())
        statements.append({userddl::alterTablespaces(dictionaryUserName(user), clause),
                           QStringLiteral("NE MOREM DODATI TABLESPACA")});
    fmMonitor.prompts().reportErrors(this, [&] {
        RunStatements(statements, [this] { refreshList(false, [] {}); });
    });
}

// privileges_ decides what a click does to a row, so the check state that Qt has already set is
// overwritten by drawing all the rows again.
void TfmAdmin::cbSysPrivsClickCheck(int index)
{
    if (index < 0 || index >= privileges_.size())
        return;
    privileges_.click(index);
    showPrivilegeChecks();
    btSysPrivsSave->setEnabled(true);
}

// Changes only the states on screen. Nothing is granted before Save.
void TfmAdmin::btAllClick()
{
    privileges_.all();
    showPrivilegeChecks();
    btSysPrivsSave->setEnabled(true);
}

// Turns the states in privileges_ into at most one grant and one revoke, then reads the privileges
// again. Unlike the role and tablespace pages it takes the user from the list itself, as this page
// has no name field.
void TfmAdmin::btSysPrivsSaveClick()
{
    if (paWait->running())
        return;
    const QString user = currentUser();
    // Whether the change is allowed depends on the logged-on user as well as on the user being
    // changed.
    if (!mayChangePrivilegesOf(user, fmMonitor.logUser)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA UPORABIKU ") + user +
                                                  QStringLiteral(" NI DOVOLJENA !"));
        return;
    }
    btSysPrivsSave->setEnabled(false);
    if (user.isEmpty())
        return;
    const QString grantee = dictionaryUserName(user);
    const QStringList grants = privileges_.toGrant();
    const QStringList revokes = privileges_.toRevoke();
    QList<Statement> statements;
    // The admin option applies to the whole grant, so it cannot differ between the privileges
    // saved together. The revoke does not use it.
    if (!grants.isEmpty())
        statements.append({userddl::grant(grants, grantee, cbWithAdmin->isChecked()),
                           QStringLiteral("PREVERI PRAVICE ZA DODAJANJE SISTEMSKIH PRIVILEGIJEV")});
    if (!revokes.isEmpty())
        statements.append({userddl::revoke(revokes, grantee),
                           QStringLiteral("PREVERI PRAVICE ZA BRISANJE SISTEMSKIH PRIVILEGIJEV")});
    fmMonitor.prompts().reportErrors(this, [&] { RunStatements(statements, [this] { ShowUserPrivileges(); }); });
}

void TfmAdmin::btNewRoleSaveClick()
{
    if (paWait->running())
        return;
    // The name is taken before the field is emptied. An empty field ends quietly, while a name
    // that does not pass the check gets a message from typedName.
    const std::optional<QString> role =
        edNewRole->text().isEmpty() ? std::nullopt : typedName(QStringLiteral("Role"), edNewRole);
    edNewRole->clear();
    btNewRoleSave->setEnabled(false);
    if (!role)
        return;
    fmMonitor.prompts().reportErrors(this, [&] {
        RunStatement({userddl::createRole(*role), QStringLiteral("NE MOREM DODATI ROLE")}, [this](bool created) {
            if (created)
                refillRoles();
        });
    });
}

// Drops the role in the current row of the grid. The protected roles are refused before the
// question is asked, and the role lists are read again only when the drop succeeded.
void TfmAdmin::btNewRoleDeleteClick()
{
    if (paWait->running())
        return;
    // A closed or empty role list gives an empty name, which stops the action below before the
    // question.
    const QString role = quRole->active() && !quRole->isEmpty() ? quRole->field(0)->asString() : QString();
    edNewRole->clear();
    btNewRoleSave->setEnabled(false);
    if (isProtectedRole(role)) {
        fmMonitor.prompts().information(this, QStringLiteral("CANNOT DROP SYSTEM ROLE!"));
        return;
    }
    if (role.isEmpty() || !fmMonitor.prompts().question(this, QStringLiteral("DROP ROLE :") + role))
        return;
    fmMonitor.prompts().reportErrors(this, [&] {
        RunStatement({userddl::dropRole(dictionaryName(role)), QStringLiteral("NE MOREM BRISATI ROLE")},
                     [this](bool dropped) {
                         if (dropped)
                             refillRoles();
                     });
    });
}
