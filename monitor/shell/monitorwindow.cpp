#include "monitor/shell/monitorwindow.h"

#include "common/fileinfo.h"
#include "common/openwork.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/filedialogs.h"
#include "monitor/shell/about.h"
#include "monitor/shell/active.h"
#include "monitor/shell/connecton.h"
#include "monitor/shell/gesla.h"
#include "platform/app/activationwatcher.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <utility>

TfmMonitor* fmMonitor = nullptr;

TfmMonitor::TfmMonitor(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      osOracle(new oracle::Session(this)),
      quVersion(new oracle::DataSet(osOracle, this)),
      paWait(nullptr),
      mdiArea_(new QMdiArea(this)),
      activation_(new ActivationWatcher(this)),
      prompts_(std::make_unique<Prompts>()),
      fileDialogs_(std::make_unique<MonitorFileDialogs>()),
      arguments_(arguments)
{
    setObjectName(QStringLiteral("fmMonitor"));
    // Windows run their statements in the background on this session (oracle::BackgroundRun).
    osOracle->setThreadSafe(true);
    setWindowTitle(QStringLiteral("SQL MONITOR/ADMINISTRATOR"));
    setCentralWidget(mdiArea_);
    paWait = new WindowWait(this);
    paWait->setTexts(QStringLiteral("Branje po prijavi ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    resize(1000, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    quVersion->setObjectName(QStringLiteral("quVersion"));
    quVersion->setSQL(QStringLiteral("select value from v$parameter where name='compatible'"));
    createMenu();
    createToolBar();
    connect(activation_, &ActivationWatcher::activated, this, &TfmMonitor::FormActivate);
    // A lost connection disables what needs one.
    connect(osOracle, &oracle::Session::connectedChanged, this, &TfmMonitor::openButtons);
    FormCreate();
    openButtons();
}

TfmMonitor::~TfmMonitor()
{
    // The child windows go while the session they use is still there; the session's last signals find
    // no frame to update.
    disconnect(osOracle, nullptr, this, nullptr);
    delete mdiArea_;
    if (fmMonitor == this)
        fmMonitor = nullptr;
}

void TfmMonitor::setPrompts(std::unique_ptr<Prompts> prompts)
{
    prompts_ = std::move(prompts);
}

void TfmMonitor::setFileDialogs(std::unique_ptr<MonitorFileDialogs> dialogs)
{
    fileDialogs_ = std::move(dialogs);
}

void TfmMonitor::createMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mmGlavni"));
    const auto item = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    const auto topItem = [this, bar](const QString& name, const QString& caption) {
        QAction* action = bar->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    const auto menu = [bar](const QString& name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        return m;
    };

    mnPrijava = menu(QStringLiteral("mnPrijava"), QStringLiteral("&Prijava/Nastavitve"));
    mnConnect = item(mnPrijava, QStringLiteral("mnConnect"), QStringLiteral("&Prijava"));
    mnDisconnect = item(mnPrijava, QStringLiteral("mnDisconnect"), QStringLiteral("&Odjava"));
    mmActive = item(mnPrijava, QStringLiteral("mmActive"), QStringLiteral("&Nastavitve"));
    mmdebug = item(mnPrijava, QStringLiteral("mmdebug"), QStringLiteral("Vklop prikaza SQL stavkov"));
    mmdebug->setCheckable(true);
    Install1 = item(mnPrijava, QStringLiteral("Install1"), QStringLiteral("Instalacija"));
    mnSistem = topItem(QStringLiteral("mnSistem"), QStringLiteral("Sistem"));
    mmPerformance = topItem(QStringLiteral("mmPerformance"), QStringLiteral("Performance"));
    mnUserGroup = topItem(QStringLiteral("mnUserGroup"), QStringLiteral("&Uporabniki"));
    mnPravice = menu(QStringLiteral("mnPravice"), QStringLiteral("&Pravice"));
    UserRole1 = item(mnPravice, QStringLiteral("UserRole1"), QStringLiteral("&Uporabik,grupa"));
    mnObject = item(mnPravice, QStringLiteral("mnObject"), QStringLiteral("&Objektne pravice"));
    mnStoragemanager1 = topItem(QStringLiteral("mnStoragemanager1"), QStringLiteral("&Upravljalec uskladiščenja"));
    mnMonitoring = topItem(QStringLiteral("mnMonitoring"), QStringLiteral("Monitoring"));
    mnMonitoring->setVisible(false);
    mnAnalize = menu(QStringLiteral("mnAnalize"), QStringLiteral("Analize"));
    Sistem1 = item(mnAnalize, QStringLiteral("Sistem1"), QStringLiteral("Sistem"));
    Table1 = item(mnAnalize, QStringLiteral("Table1"), QStringLiteral("Tabele"));
    TableSpace1 = item(mnAnalize, QStringLiteral("TableSpace1"), QStringLiteral("TableSpace"));
    UserTableStructures1 = item(mnAnalize, QStringLiteral("UserTableStructures1"), QStringLiteral("Kontrola struktur"));
    MemoryObjects1 = item(mnAnalize, QStringLiteral("MemoryObjects1"), QStringLiteral("Spomin (objekti)"));
    mnSplosno = menu(QStringLiteral("mnSplosno"), QStringLiteral("Splošno"));
    RBSUNUSED1 = item(mnSplosno, QStringLiteral("RBSUNUSED1"), QStringLiteral("RBS-transakcije"));
    Getblocksunused1 = item(mnSplosno, QStringLiteral("Getblocksunused1"), QStringLiteral("Bloki"));
    Getblocksunused1->setVisible(false);
    mmUsedOracle = item(mnSplosno, QStringLiteral("mmUsedOracle"), QStringLiteral("Oracle datoteke"));
    InportExportUsers1 =
        item(mnSplosno, QStringLiteral("InportExportUsers1"), QStringLiteral("Uvoz/Izvoz Oracle uporabnikov"));
    mmGesla = item(mnSplosno, QStringLiteral("mmGesla"), QStringLiteral("Gesla"));
    mmGesla->setVisible(false);
    BackupCold1 = topItem(QStringLiteral("BackupCold1"), QStringLiteral("Shranjevanje"));
    BackupCold1->setVisible(false);
    About1 = topItem(QStringLiteral("About1"), QStringLiteral("O programu"));
    mnEnd = topItem(QStringLiteral("mnEnd"), QStringLiteral("&Izhod"));

    connect(mnConnect, &QAction::triggered, this, &TfmMonitor::mnConnectClick);
    connect(mnDisconnect, &QAction::triggered, this, &TfmMonitor::mnDisconnectClick);
    connect(mmActive, &QAction::triggered, this, &TfmMonitor::mmActiveClick);
    connect(mmdebug, &QAction::triggered, this, &TfmMonitor::mmdebugClick);
    connect(mmGesla, &QAction::triggered, this, &TfmMonitor::mmGeslaClick);
    connect(BackupCold1, &QAction::triggered, this, &TfmMonitor::BackupCold1Click);
    connect(About1, &QAction::triggered, this, &TfmMonitor::About1Click);
    connect(mnEnd, &QAction::triggered, this, &TfmMonitor::mnEndClick);

    // Window items wait for the openers the program registers; some of them also for a connection.
    windowItems_ = {Install1, mnSistem, mmPerformance, mnUserGroup, UserRole1, mnObject, mnStoragemanager1,
                    mnMonitoring, Sistem1, Table1, TableSpace1, UserTableStructures1, MemoryObjects1, RBSUNUSED1,
                    mmUsedOracle, InportExportUsers1};
    connectionItems_ = {mnDisconnect, mnSistem, mnUserGroup, mnPravice->menuAction(), mnStoragemanager1,
                        mnMonitoring, mnAnalize->menuAction(), mnSplosno->menuAction()};
}

void TfmMonitor::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    const auto button = [this](const QString& name, const QString& caption, QAction* same) {
        QAction* action = ToolBar1->addAction(caption);
        action->setObjectName(name);
        action->setEnabled(same->isEnabled());
        connect(action, &QAction::triggered, same, &QAction::trigger);
        connect(same, &QAction::enabledChanged, action, &QAction::setEnabled);
        return action;
    };
    tbConnect = button(QStringLiteral("tbConnect"), QStringLiteral("Connect "), mnConnect);
    tbSistem = button(QStringLiteral("tbSistem"), QStringLiteral("System"), mnSistem);
    tbStorage = button(QStringLiteral("tbStorage"), QStringLiteral("Storage Manager"), mnStoragemanager1);
    tbRights = button(QStringLiteral("tbRights"), QStringLiteral("Rights for User/Role"), UserRole1);
    tbUsers = button(QStringLiteral("tbUsers"), QStringLiteral("Users/Roles ...."), mnUserGroup);
    tbExit = button(QStringLiteral("tbExit"), QStringLiteral("Exit"), mnEnd);
}

void TfmMonitor::setWindowOpener(QAction* item, std::function<void()> open)
{
    if (!openers_.contains(item))
        connect(item, &QAction::triggered, this, [this, item] { openers_.value(item)(); });
    openers_.insert(item, std::move(open));
    openButtons();
}

void TfmMonitor::FormCreate()
{
    currSQLVersion = QStringLiteral("MIVEXE33.SQL");
    prvicNaFormi = true;
    monitorsettings::read(SettingsFile::open(), *this);
    const TIFileInfo info(QCoreApplication::applicationFilePath());
    currFormCaption =
        windowTitle() + QStringLiteral("     Ver.%1 (%2) ").arg(info.aiFileVersion(), info.aiFileDateString());
    debugFlag = false;
    lBackupForce = !arguments_.isEmpty() && arguments_.first().toUpper() == QLatin1String("-B");
}

void TfmMonitor::FormActivate()
{
    if (!prvicNaFormi)
        return;
    prvicNaFormi = false;
    runLogonDialog();
    if (!osOracle->connected()) {
        close();
        return;
    }
    showLogonCaption();
    showPasswordsItem();
    ReadOracleVersion(*osOracle, [this] {
        if (lBackupForce)
            BackupAction();
    });
}

void TfmMonitor::runLogonDialog()
{
    TfmConnectOn dialog(*this, this);
    dialog.exec();
}

void TfmMonitor::showLogonCaption()
{
    setWindowTitle(currFormCaption + QStringLiteral("    (") + currUser + QLatin1Char('@') + currServer +
                   QLatin1Char(')'));
}

void TfmMonitor::showPasswordsItem()
{
    mmGesla->setVisible(osOracle->connected() && seesStoredPasswords(currUser));
}

void TfmMonitor::openButtons()
{
    const bool connected = osOracle->connected() && !paWait->running();
    for (QAction* item : std::as_const(connectionItems_))
        item->setEnabled(connected);
    for (QAction* item : std::as_const(windowItems_))
        item->setEnabled(openers_.contains(item) && (connected || !connectionItems_.contains(item)));
}

void TfmMonitor::ReadOracleVersion(oracle::Session& session, std::function<void()> then)
{
    const auto finish = [this, then](const oracle::RunAnswer& answer) {
        try {
            if (answer.failed())
                setUnknownOracleVersion();
            else
                setOracleVersion(quVersion->fieldByName(QStringLiteral("value"))->asString());
        } catch (const oracle::OracleError&) {
            setUnknownOracleVersion();
        }
        quVersion->close();
        openButtons();
        if (then)
            then();
    };
    quVersion->setSession(&session);
    try {
        paWait->open(*quVersion, finish);
    } catch (const oracle::OracleError& error) {
        finish({error, false});
        return;
    }
    openButtons(); // what needs the session waits for the reads
}

void TfmMonitor::FileDirName(const QString& niz, QString& fileName, QString& fileDir) const
{
    splitFileName(niz, fileName, fileDir);
}

void TfmMonitor::mnConnectClick()
{
    if (!settleOpenWork(this, prompts(), *osOracle, {QStringLiteral("Prijava"), true}))
        return;
    currPassword.clear();
    runLogonDialog();
    showLogonCaption();
    openButtons();
    showPasswordsItem();
    if (osOracle->connected()) {
        ReadOracleVersion(*osOracle);
        return;
    }
    OracleVersion = QStringLiteral("8");
    oracleVersionDod = QStringLiteral("0");
}

void TfmMonitor::mnDisconnectClick()
{
    if (!settleOpenWork(this, prompts(), *osOracle, {QStringLiteral("Odjava"), true}))
        return;
    osOracle->logOff();
    openButtons();
    showPasswordsItem();
}

void TfmMonitor::closeEvent(QCloseEvent* event)
{
    // Work left open on the session is committed or rolled back as the user says before the program ends.
    if (!settleOpenWork(this, prompts(), *osOracle, {QStringLiteral("Zapiranje programa"), true})) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfmMonitor::mmActiveClick()
{
    (new TfmActive(*this))->show();
}

void TfmMonitor::mmdebugClick()
{
    debugFlag = mmdebug->isChecked();
}

void TfmMonitor::mmGeslaClick()
{
    auto* window = new TfmGesla(*this, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void TfmMonitor::BackupCold1Click()
{
    BackupAction();
}

void TfmMonitor::BackupAction()
{
    if (backupOpener_)
        backupOpener_();
    else
        prompts().error(this, QStringLiteral("Shranjevanje v tej izvedbi programa ni na voljo."));
    if (lBackupForce)
        close();
    if (osOracle->connected())
        return;
    // Logged off by an earlier check: logged on again in the background.
    try {
        paWait->logOn(*osOracle, [this](const oracle::RunAnswer& answer) {
            if (answer.failed() && !(answer.breakPressed && answer.broken()))
                prompts().error(this, answer.error->text());
            openButtons();
        });
    } catch (const oracle::OracleError& error) {
        prompts().error(this, error.text());
    }
}

void TfmMonitor::About1Click()
{
    new TfmAbout(*this);
}

void TfmMonitor::mnEndClick()
{
    close();
}
