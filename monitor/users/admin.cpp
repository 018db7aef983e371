#include "monitor/users/admin.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/themeddbgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/users/adminparts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/debugdisplay.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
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

const QString kUserName = QStringLiteral("USERNAME");

// The hint of each page, shown in laAkcija when it is chosen.
const QStringList kPageHints = {QStringLiteral("Kreiranje novega uporabnika"), QStringLiteral("USER ROLES"),
                                QStringLiteral("CHANGE PASSWORD"), QStringLiteral("Brisanje uporabnika"),
                                QStringLiteral("DEFAULT TABLESPACE"), QStringLiteral("SISTEMSKI PRIVILEGI"),
                                QStringLiteral("SYSTEM ROLES")};

QStringList columnValues(oracle::DataSet& dataSet, int column = 0)
{
    QStringList values;
    dataSet.close();
    dataSet.open();
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        values.append(dataSet.field(column)->asString());
    dataSet.first();
    return values;
}

// Restores a query's debug flag when a statement with a display text has run.
class DebugFlagKeeper {
public:
    explicit DebugFlagKeeper(oracle::Query& query) : query_(query), debug_(query.debug()) {}
    ~DebugFlagKeeper() { query_.setDebug(debug_); }
    DebugFlagKeeper(const DebugFlagKeeper&) = delete;
    DebugFlagKeeper& operator=(const DebugFlagKeeper&) = delete;

private:
    oracle::Query& query_;
    bool debug_;
};

QLabel* label(const QString& name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

} // namespace

TfmAdmin::TfmAdmin(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmAdmin"));
    quRole = dataSet(this, QStringLiteral("quRole"), {QStringLiteral("select role from dba_roles")});
    quUpor = dataSet(this, QStringLiteral("quUpor"), {});
    quUpor->setReadBuffer(100);
    quUserRole = dataSet(this, QStringLiteral("quUserRole"),
                         {QStringLiteral("select granted_role Role from dba_role_privs"),
                          QStringLiteral(" where grantee=:UserName")});
    quUserRole->declareVariable(QStringLiteral("UserName"), oracle::VariableType::String);
    quTablespace = dataSet(this, QStringLiteral("quTablespace"),
                           {QStringLiteral("select tablespace_name from dba_tablespaces"), QStringLiteral("order by 1")});
    quUserSysPrivs = dataSet(this, QStringLiteral("quUserSysPrivs"),
                             {QStringLiteral("select privilege,admin_option from dba_sys_privs"),
                              QStringLiteral("  where grantee=:userName"), QStringLiteral("  order by privilege")});
    quUserSysPrivs->declareVariable(QStringLiteral("userName"), oracle::VariableType::String);
    quSysPrivs = dataSet(this, QStringLiteral("quSysPrivs"),
                         {QStringLiteral("select * from session_privs"), QStringLiteral("  order by privilege")});
    quSysPrivs->setReadBuffer(1000);
    quUserObjekti = dataSet(this, QStringLiteral("quUserObjekti"),
                            {QStringLiteral("select  object_type,object_name from dba_objects"),
                             QStringLiteral("where owner=:lastnik"), QStringLiteral("group by object_type,object_name")});
    quUserObjekti->setReadBuffer(1000);
    quUserObjekti->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quDyn = new oracle::DataSet(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    dsUserji = new widgets::DataSource(quUpor, this);

    auto* client = new QWidget;
    auto* splitter = new QSplitter(client);
    splitter->addWidget(createUserList());
    pcGlavni = new QTabWidget;
    pcGlavni->setObjectName(QStringLiteral("pcGlavni"));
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

    connect(dsUserji, &widgets::DataSource::recordMoved, this, &TfmAdmin::dsUserjiDataChange);
    connect(dsUserji, &widgets::DataSource::dataSetChanged, this, &TfmAdmin::dsUserjiDataChange);
    connect(dbgUser->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            &TfmAdmin::dbgUserColEnter);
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
    connect(edIme, &QLineEdit::editingFinished, this, &TfmAdmin::edImeExit);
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

void TfmAdmin::setTexts()
{
    setWindowTitle(QStringLiteral("Users,roles,rights"));
    const QStringList captions = {QStringLiteral("Novi upor."), QStringLiteral("Role"),     QStringLiteral("Geslo"),
                                  QStringLiteral("Brisanje"),   QStringLiteral("priv.TS"),  QStringLiteral("Sis.priv."),
                                  QStringLiteral("Sist.role")};
    for (int page = 0; page < captions.size(); ++page)
        pcGlavni->setTabText(page, captions[page]);
}

void TfmAdmin::FormCreate()
{
    fmMonitor.prompts().reportErrors(this, [this] {
        const QStringList privileges = columnValues(*quSysPrivs);
        quSysPrivs->close();
        filling_ = true;
        setCheckItems(cbSysPrivs, privileges);
        filling_ = false;
        privileges_.setPrivileges(privileges);
        edSQLGrupa->setText(fmMonitor.currRole);
        {
            const QSignalBlocker blocker(pcGlavni);
            pcGlavni->setCurrentIndex(tabRolePage);
        }
        fillRoleLists();
        btSQLRefreshClick();
        recTabZe = {};
        ShowUserRoles();
    });
}

void TfmAdmin::FormActivate()
{
    fmMonitor.prompts().reportErrors(this, [this] {
        const QStringList names = columnValues(*quTablespace);
        quTablespace->close();
        for (QComboBox* combo : {cbDefTS, cbTempTS, cbNewDefTS, cbNewTempTS}) {
            const QString chosen = combo->currentText();
            const QSignalBlocker blocker(combo);
            combo->clear();
            combo->addItem(QString());
            combo->addItems(names);
            chooseTablespace(combo, chosen);
        }
    });
    laAkcija->setText(QStringLiteral("UPORABNIKOVE ROLE"));
}

bool TfmAdmin::RunStatement(const QString& statement, const QString& hint)
{
    return RunStatement(userddl::Ddl{statement, statement}, hint);
}

bool TfmAdmin::RunStatement(const userddl::Ddl& statement, const QString& hint)
{
    const bool secret = statement.display != statement.sql;
    DebugFlagKeeper keeper(*quDyn);
    if (secret) {
        if (quDyn->debug())
            oracle::showDebugText(statement.display);
        quDyn->setDebug(false);
    }
    quDyn->setSQL(QStringList{statement.sql});
    try {
        quDyn->execute();
    } catch (const oracle::OracleError& error) {
        if (secret)
            quDyn->clearSQL();
        fmMonitor.prompts().error(this, QStringLiteral("SQL ERROR:") + statement.display +
                                            QStringLiteral("\r\n\r\n") + error.text() +
                                            QStringLiteral("\r\n\r\nHINT: ") + hint);
        return false;
    }
    if (secret)
        quDyn->clearSQL();
    return true;
}

void TfmAdmin::btSQLRefreshClick()
{
    const QString upor = edSQLUpor->text() + QLatin1Char('%');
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
    quUpor->deleteVariables();
    quUpor->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quUpor->setVariable(QStringLiteral("upor"), upor);
    if (grupa != QStringLiteral("%")) {
        quUpor->declareVariable(QStringLiteral("grupa"), oracle::VariableType::String);
        quUpor->setVariable(QStringLiteral("grupa"), grupa);
    }
    quUpor->open();
    widgets::DataSetModel* model = dbgUser->dataModel();
    model->setFieldVisible(QStringLiteral("DEFAULT_TABLESPACE"), false);
    model->setFieldVisible(QStringLiteral("TEMPORARY_TABLESPACE"), false);
}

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

void TfmAdmin::dsUserjiDataChange()
{
    const QString user = currentUser();
    if (user == shownUser_)
        return;
    shownUser_ = user;
    recTabZe = {};
    fmMonitor.prompts().reportErrors(this, [this] { loadPage(pcGlavni->currentIndex()); });
}

void TfmAdmin::pcGlavniChange()
{
    const int page = pcGlavni->currentIndex();
    laAkcija->setText(kPageHints.value(page));
    if (page == tabRolePage && recTabZe.Roles)
        return;
    fmMonitor.prompts().reportErrors(this, [this, page] { loadPage(page); });
}

void TfmAdmin::dbgUserColEnter()
{
    if (pcGlavni->currentIndex() == tabRolePage)
        fmMonitor.prompts().reportErrors(this, [this] { ShowUserRoles(); });
}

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
    default: break;
    }
}

void TfmAdmin::ShowUserRoles()
{
    if (pcGlavni->currentIndex() != tabRolePage)
        return;
    const QString user = currentUser();
    for (QLineEdit* edit : {edAddIme, edGesloIme, edBrisiIme, edDefTSName})
        edit->setText(user);
    const QString defaultTs = currentField(QStringLiteral("DEFAULT_TABLESPACE"));
    const QString temporaryTs = currentField(QStringLiteral("TEMPORARY_TABLESPACE"));
    edRoleDefTS->setText(defaultTs);
    edRoleTempTS->setText(temporaryTs);
    chooseTablespace(cbDefTS, defaultTs);
    chooseTablespace(cbTempTS, temporaryTs);
    filling_ = true;
    for (int row = 0; row < cbAddRole->count(); ++row)
        cbAddRole->item(row)->setCheckState(Qt::Unchecked);
    if (!user.isEmpty()) {
        quUserRole->close();
        quUserRole->setVariable(QStringLiteral("UserName"), user);
        for (const QString& role : columnValues(*quUserRole)) {
            const QList<QListWidgetItem*> found = cbAddRole->findItems(role, Qt::MatchExactly);
            for (QListWidgetItem* item : found)
                item->setCheckState(Qt::Checked);
        }
        quUserRole->close();
    }
    filling_ = false;
    roleSnapshot_ = roleChecks(cbAddRole);
    recTabZe.Roles = true;
}

void TfmAdmin::ShowUserPrivileges()
{
    const QString user = currentUser();
    QStringList held;
    if (!user.isEmpty()) {
        quUserSysPrivs->close();
        quUserSysPrivs->setVariable(QStringLiteral("userName"), user);
        held = columnValues(*quUserSysPrivs);
        quUserSysPrivs->close();
    }
    privileges_.showHeld(held);
    showPrivilegeChecks();
    recTabZe.SysPrivs = true;
}

void TfmAdmin::showPrivilegeChecks()
{
    filling_ = true;
    for (int row = 0; row < cbSysPrivs->count() && row < privileges_.size(); ++row)
        cbSysPrivs->item(row)->setCheckState(privileges_.checked(row) ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

void TfmAdmin::fillRoleLists()
{
    const QStringList roles = columnValues(*quRole);
    filling_ = true;
    setCheckItems(cbGrupa, roles);
    setCheckItems(cbAddRole, roles);
    filling_ = false;
    roleSnapshot_ = roleChecks(cbAddRole);
}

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

QList<bool> TfmAdmin::roleChecks(QListWidget* list) const
{
    QList<bool> checks;
    for (int row = 0; row < list->count(); ++row)
        checks.append(list->item(row)->checkState() == Qt::Checked);
    return checks;
}

std::optional<QString> TfmAdmin::typedName(const QString& what, const QLineEdit* edit)
{
    const std::optional<QString> name = userddl::checkedName(edit->text());
    if (!name)
        fmMonitor.prompts().information(this, simpleSqlNameMessage(what, edit->text().trimmed()));
    return name;
}

bool TfmAdmin::passwordUsable(const QString& password)
{
    const std::optional<QString> problem = userddl::passwordProblem(password);
    if (problem)
        fmMonitor.prompts().information(this, *problem);
    return !problem;
}

void TfmAdmin::edImeExit()
{
    const QString name = edIme->text().trimmed();
    if (name != QStringLiteral("VESK") && name != QStringLiteral("MIVO_UTIL"))
        return;
    for (int row = 0; row < cbGrupa->count(); ++row)
        cbGrupa->item(row)->setCheckState(Qt::Checked);
    chooseTablespace(cbNewDefTS, QStringLiteral("VESK_PR"));
    chooseTablespace(cbNewTempTS, QStringLiteral("VESK_TEMP"));
}

void TfmAdmin::btPrekliciNovClick()
{
    edIme->clear();
    edGeslo1->clear();
    edGeslo2->clear();
    dbgUser->setFocus();
    btShraniNov->setEnabled(false);
}

void TfmAdmin::btShraniNovClick()
{
    if (edGeslo1->text() != edGeslo2->text()) {
        fmMonitor.prompts().information(this, QStringLiteral("GESLO NI OK"));
        return;
    }
    const std::optional<QString> name = typedName(QStringLiteral("User"), edIme);
    if (!name || !passwordUsable(edGeslo1->text()))
        return;
    const QString clause = userddl::tablespaceClause(cbNewDefTS->currentText(), cbNewTempTS->currentText());
    if (!RunStatement(userddl::createUser(*name, edGeslo1->text(), clause),
                      QStringLiteral("USER EXISTS or CHECK RIGHTS")))
        return;
    const QStringList roles = checkedRoles(cbGrupa);
    if (!roles.isEmpty())
        RunStatement(userddl::grant(userddl::dictionaryNames(roles), *name),
                     QStringLiteral("PERMISSON FOR ADDING GROUPS IS MISSING!"));
    fmMonitor.prompts().reportErrors(this, [this, &name] {
        btSQLRefreshClick();
        quUpor->locate(kUserName, *name, oracle::LocateOptions{true, false});
    });
    edGeslo1->clear();
    edGeslo2->clear();
    btShraniNov->setEnabled(false);
    if (*name == QStringLiteral("VESK") || *name == QStringLiteral("MIVO_UTIL"))
        grantEveryPrivilege(*name);
    edIme->clear();
}

void TfmAdmin::grantEveryPrivilege(const QString& user)
{
    PrivilegeStates none;
    QStringList names;
    for (int index = 0; index < privileges_.size(); ++index)
        names.append(privileges_.name(index));
    none.setPrivileges(names);
    none.all();
    const QStringList grants = none.toGrant();
    if (!grants.isEmpty())
        RunStatement(userddl::grant(grants, user, cbWithAdmin->isChecked()),
                     QStringLiteral("PREVERI PRAVICE ZA DODAJANJE SISTEMSKIH PRIVILEGIJEV"));
}

void TfmAdmin::btShraniRoleClick()
{
    const QString user = edAddIme->text();
    if (isProtectedUser(user)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA ") + user + QStringLiteral(" NI DOVOLJENA!"));
        return;
    }
    if (!user.isEmpty()) {
        QStringList roles;
        for (int row = 0; row < cbAddRole->count(); ++row)
            roles.append(cbAddRole->item(row)->text());
        const RoleChanges changes = roleChanges(roles, roleSnapshot_, roleChecks(cbAddRole));
        const QString grantee = dictionaryUserName(user);
        if (!changes.grants.isEmpty())
            RunStatement(userddl::grant(userddl::dictionaryNames(changes.grants), grantee),
                         QStringLiteral("  PREVERI PRAVICE!"));
        if (!changes.revokes.isEmpty())
            RunStatement(userddl::revoke(userddl::dictionaryNames(changes.revokes), grantee),
                         QStringLiteral("  PREVERI PRAVICE!"));
        fmMonitor.prompts().reportErrors(this, [this] { ShowUserRoles(); });
    }
    btShraniRole->setEnabled(false);
}

void TfmAdmin::btGesloShraniClick()
{
    const QString user = edGesloIme->text();
    const QString password = edGesloGeslo1->text();
    if (password != edGesloGeslo2->text())
        fmMonitor.prompts().information(this, QStringLiteral("WRONG PASSWORD"));
    else if (!user.isEmpty() && passwordUsable(password))
        RunStatement(userddl::alterPassword(dictionaryUserName(user), password), QStringLiteral("RESTRICTED RIGHTS"));
    edGesloGeslo1->clear();
    edGesloGeslo2->clear();
    btGesloShrani->setEnabled(false);
}

void TfmAdmin::btBrisiImeClick()
{
    const QString user = edBrisiIme->text();
    if (user.isEmpty())
        return;
    fmMonitor.prompts().reportErrors(this, [this, &user] {
        quUserObjekti->close();
        quUserObjekti->setVariable(QStringLiteral("lastnik"), user);
        quUserObjekti->open();
    });
    DBGUserObjekti->show();
    if (isProtectedUser(user)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA UPORABNIKU ") + user +
                                                  QStringLiteral(" NI DOVOLJENA!"));
    } else {
        const QString statement = userddl::dropUser(dictionaryUserName(user), cbDelUserCascade->isChecked());
        if (fmMonitor.prompts().question(this, statement) &&
            RunStatement(statement, QStringLiteral("  NAPAKA PRI BRISANJU UPORABNIKA"))) {
            fmMonitor.prompts().reportErrors(this, [this] {
                btSQLRefreshClick();
                edBrisiIme->setText(currentUser());
            });
        }
    }
    DBGUserObjekti->hide();
    quUserObjekti->close();
}

void TfmAdmin::btDefTSSaveClick()
{
    const QString user = edDefTSName->text();
    if (isProtectedUser(user)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA UPORABNIKU ") + user +
                                                  QStringLiteral(" NI DOVOLJENA!"));
        return;
    }
    const QString clause = userddl::tablespaceClause(cbDefTS->currentText(), cbTempTS->currentText());
    if (!user.isEmpty() && !clause.isEmpty())
        RunStatement(userddl::alterTablespaces(dictionaryUserName(user), clause),
                     QStringLiteral("NE MOREM DODATI TABLESPACA"));
    fmMonitor.prompts().reportErrors(this, [this] { btSQLRefreshClick(); });
    btDefTSSave->setEnabled(false);
}

void TfmAdmin::cbSysPrivsClickCheck(int index)
{
    if (index < 0 || index >= privileges_.size())
        return;
    privileges_.click(index);
    showPrivilegeChecks();
    btSysPrivsSave->setEnabled(true);
}

void TfmAdmin::btAllClick()
{
    privileges_.all();
    showPrivilegeChecks();
    btSysPrivsSave->setEnabled(true);
}

void TfmAdmin::btSysPrivsSaveClick()
{
    const QString user = currentUser();
    if (!mayChangePrivilegesOf(user, fmMonitor.logUser)) {
        fmMonitor.prompts().information(this, QStringLiteral("AKCIJA NA UPORABIKU ") + user +
                                                  QStringLiteral(" NI DOVOLJENA !"));
        return;
    }
    if (!user.isEmpty()) {
        const QString grantee = dictionaryUserName(user);
        const QStringList grants = privileges_.toGrant();
        const QStringList revokes = privileges_.toRevoke();
        if (!grants.isEmpty())
            RunStatement(userddl::grant(grants, grantee, cbWithAdmin->isChecked()),
                         QStringLiteral("PREVERI PRAVICE ZA DODAJANJE SISTEMSKIH PRIVILEGIJEV"));
        if (!revokes.isEmpty())
            RunStatement(userddl::revoke(revokes, grantee),
                         QStringLiteral("PREVERI PRAVICE ZA BRISANJE SISTEMSKIH PRIVILEGIJEV"));
        fmMonitor.prompts().reportErrors(this, [this] { ShowUserPrivileges(); });
    }
    btSysPrivsSave->setEnabled(false);
}

void TfmAdmin::btNewRoleSaveClick()
{
    if (!edNewRole->text().isEmpty()) {
        const std::optional<QString> role = typedName(QStringLiteral("Role"), edNewRole);
        if (role && RunStatement(userddl::createRole(*role), QStringLiteral("NE MOREM DODATI ROLE"))) {
            fmMonitor.prompts().reportErrors(this, [this] {
                fillRoleLists();
                recTabZe.Roles = false;
                ShowUserRoles();
            });
        }
    }
    edNewRole->clear();
    btNewRoleSave->setEnabled(false);
}

void TfmAdmin::btNewRoleDeleteClick()
{
    const QString role = quRole->active() && !quRole->isEmpty() ? quRole->field(0)->asString() : QString();
    if (isProtectedRole(role)) {
        fmMonitor.prompts().information(this, QStringLiteral("CANNOT DROP SYSTEM ROLE!"));
    } else if (!role.isEmpty() && fmMonitor.prompts().question(this, QStringLiteral("DROP ROLE :") + role) &&
               RunStatement(userddl::dropRole(dictionaryName(role)), QStringLiteral("NE MOREM BRISATI ROLE"))) {
        fmMonitor.prompts().reportErrors(this, [this] {
            fillRoleLists();
            recTabZe.Roles = false;
            ShowUserRoles();
        });
    }
    edNewRole->clear();
    btNewRoleSave->setEnabled(false);
}
