#include "sqleditor/core/shell/mainwindow.h"

#include "common/fileinfo.h"
#include "common/interfacelanguage.h"
#include "common/kript.h"
#include "common/openwork.h"
#include "common/windowwait.h"
#include "common/prompts.h"
#include "platform/app/activationwatcher.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/commandline.h"
#include "sqleditor/core/shell/connect.h"
#include "sqleditor/core/shell/editorsettings.h"
#include "sqleditor/core/shell/logonreads.h"
#include "sqleditor/core/shell/macros.h"
#include "sqleditor/core/shell/serverhelpers.h"
#include "sqleditor/core/shell/texthelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

TfmMain* fmMain = nullptr;

namespace {

const QString kLoginDataKey = QStringLiteral("k7wTqGam");
const QString kLoginDataGroup = QStringLiteral("LoginData");

QString programFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
}

QRect screenGeometry(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Reads the lines of a text file; nullopt when it cannot be read.
std::optional<QStringList> readLines(const QString& path)
{
    try {
        return TextFile::load(path).lines;
    } catch (const TextFileError&) {
        return std::nullopt;
    }
}

// The stored login data: user and password enciphered, the database alias plain. False when any of the
// three is missing or cannot be read back.
bool readStoredLogin(QString& user, QString& password, QString& alias)
{
    QSettings store(TfmMain::loginDataPath(), QSettings::IniFormat);
    store.beginGroup(kLoginDataGroup);
    try {
        user = TKript::ADDecryptString(store.value(QStringLiteral("Username")).toString(), kLoginDataKey);
        password = TKript::ADDecryptString(store.value(QStringLiteral("Password")).toString(), kLoginDataKey);
    } catch (const std::exception&) {
        return false;
    }
    alias = store.value(QStringLiteral("Alias")).toString();
    return !user.isEmpty() && !password.isEmpty() && !alias.isEmpty();
}

void writeStoredLogin(const QString& user, const QString& password, const QString& alias)
{
    QSettings store(TfmMain::loginDataPath(), QSettings::IniFormat);
    store.beginGroup(kLoginDataGroup);
    store.setValue(QStringLiteral("Username"), user);
    store.setValue(QStringLiteral("Password"), password);
    store.setValue(QStringLiteral("Alias"), alias);
    store.endGroup();
    store.sync();
    if (store.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(store.fileName()).toStdString());
}

} // namespace

TfmMain::TfmMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), prompts_(std::make_unique<Prompts>()), runParameters_(arguments)
{
    setObjectName(QStringLiteral("fmMain"));
    resize(1000, 700);

    osOracle = new oracle::Session(this);
    osOracle->setObjectName(QStringLiteral("osOracle"));
    osOracle->setThreadSafe(true);
    quDynSistem = new oracle::DataSet(osOracle, this);
    quDynSistem1 = new oracle::DataSet(osOracle, this);
    quDyn = new oracle::Query(osOracle, this);
    quTemporary = new oracle::Query(osOracle, this);
    tiCloseForm = new QTimer(this);
    tiCloseForm->setInterval(1000);
    connect(tiCloseForm, &QTimer::timeout, this, [this] {
        tiCloseForm->stop();
        close();
    });

    paMain = new QWidget(this);
    paMain->setObjectName(QStringLiteral("paMain"));
    slika_ = new QLabel(paMain);
    slika_->setObjectName(QStringLiteral("Slika"));
    slika_->setAlignment(Qt::AlignCenter);
    slika_->setAutoFillBackground(true);
    slika_->setStyleSheet(QStringLiteral("QLabel#Slika { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                         "stop:0 #1d3a5f, stop:1 #5d8cc0); color: white; font-size: 28pt; }"));
    auto* picture = new QVBoxLayout(paMain);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->addWidget(slika_);
    setCentralWidget(paMain);

    createMenu();
    createToolBar();
    createPopups();
    paWait = new WindowWait(this);
    paWait->setObjectName(QStringLiteral("paWait"));
    logonReads_ = new LogonReads(*osOracle, *paWait, this);
    enableConnectionTools(false);
    // A session the server dropped (killed, the network gone) disables at once what needs one and lights the
    // connect button; the failing window has said what happened, and the next activation offers the logon.
    connect(osOracle, &oracle::Session::connectedChanged, this, [this](bool connected) {
        enableConnectionTools(connected && !readingAfterLogon_);
        if (!connected)
            tbConnect->setChecked(true);
    });
    FormCreate();

    // Every activation counts, also the one after a modal dialog closed over the window.
    activation_ = new ActivationWatcher(this, ActivationWatcher::ModalReturns::Count);
    connect(activation_, &ActivationWatcher::activated, this, &TfmMain::FormActivate);
}

TfmMain::~TfmMain()
{
    // The session logs off as the window's children go; the tools it would disable are gone by then.
    disconnect(osOracle, &oracle::Session::connectedChanged, this, nullptr);
    if (fmMain == this)
        fmMain = nullptr;
}

void TfmMain::setPrompts(std::unique_ptr<Prompts> prompts)
{
    prompts_ = std::move(prompts);
}

// ---------------------------------------------------------------------------------------------------------
// Menu and tool bar

QAction* TfmMain::menuItem(QMenu* menu, const char* name, const QString& english, const QString& slovenian)
{
    QAction* item = menu->addAction(english);
    item->setObjectName(QLatin1String(name));
    item->setEnabled(false);
    texts_.append({item, english, slovenian});
    return item;
}

QMenu* TfmMain::topMenu(const char* name, const QString& english, const QString& slovenian)
{
    QMenu* menu = menuBar()->addMenu(english);
    menu->setObjectName(QLatin1String(name));
    texts_.append({menu->menuAction(), english, slovenian});
    return menu;
}

QAction* TfmMain::topItem(const char* name, const QString& english, const QString& slovenian)
{
    QAction* item = menuBar()->addAction(english);
    item->setObjectName(QLatin1String(name));
    item->setEnabled(false);
    texts_.append({item, english, slovenian});
    return item;
}

void TfmMain::createMenu()
{
    mmConnectSetup = topMenu("mmConnectSetup", QStringLiteral("&Connect/Setup"), QStringLiteral("&Prijava/Odjava"));
    mmConnect = menuItem(mmConnectSetup, "mmConnect", QStringLiteral("&Connect"), QStringLiteral("Prijava"));
    mmDisconnect = menuItem(mmConnectSetup, "mmDisconnect", QStringLiteral("&Disconnect"), QStringLiteral("Odjava"));
    mmSetup = menuItem(mmConnectSetup, "mmSetup", QStringLiteral("Setup"), QStringLiteral("Nastavitve"));
    mmUserComments = menuItem(mmConnectSetup, "mmUserComments", QStringLiteral("User Comments"),
                              QStringLiteral("Komentarji"));

    mmWorkSheet = topMenu("mmWorkSheet", QStringLiteral("&WorkSheet"), QStringLiteral("P&oizvedbe"));
    mmNormal = menuItem(mmWorkSheet, "mmNormal", QStringLiteral("&Normal"), QStringLiteral("Klasične"));
    mmMasterDetail = menuItem(mmWorkSheet, "mmMasterDetail", QStringLiteral("Master-Detail"), QStringLiteral("Oče/otrok"));
    mmScript = menuItem(mmWorkSheet, "mmScript", QStringLiteral("&Script"), QStringLiteral("Skripta"));

    mmProject = topMenu("mmProject", QStringLiteral("&Version"), QStringLiteral("&Verzije"));
    Project1 = menuItem(mmProject, "Project1", QStringLiteral("Project"), QStringLiteral("Projekt"));
    Project1->setVisible(false);
    mmVersionCheck = menuItem(mmProject, "mmVersionCheck", QStringLiteral("Version Check"), QStringLiteral("Verzije"));
    mmInstalations = menuItem(mmProject, "mmInstalations", QStringLiteral("Instalations"), QStringLiteral("Instalacije"));
    mmInstalations->setVisible(false);

    mmEditPL = topItem("mmEditPL", QStringLiteral("Edit P&L "), QStringLiteral("&Urejevalnik"));
    mmExecScript = topItem("mmExecScript", QStringLiteral("execute &Script"), QStringLiteral("&Skripte"));

    mmStructures = topMenu("mmStructures", QStringLiteral("Stru&ctures"), QStringLiteral("S&trukture"));
    mmTabStru = menuItem(mmStructures, "mmTabStru", QStringLiteral("&Tables"), QStringLiteral("Tabele"));
    mmPLSQLStru = menuItem(mmStructures, "mmPLSQLStru", QStringLiteral("PL/SQL blocks"), QStringLiteral("PL/SQL bloki"));
    mmGrantRevokerights = menuItem(mmStructures, "mmGrantRevokerights", QStringLiteral("Grant/Revoke rigjts"),
                                   QStringLiteral("Pravice"));

    mmStatus = topItem("mmStatus", QStringLiteral("&Errors"), QStringLiteral("&Napake"));

    mmCompare = topMenu("mmCompare", QStringLiteral("&Utilities"), QStringLiteral("Ra&zno"));
    mmActivateLargeRB = menuItem(mmCompare, "mmActivateLargeRB", QStringLiteral("Large RB Online"),
                                 QStringLiteral("Velik RB Online"));
    mmActivateLargeRB->setCheckable(true);
    mmShowLog = menuItem(mmCompare, "mmShowLog", QStringLiteral("Tarvelo LOG activities"), QStringLiteral("Prijava/Odjava"));
    mmMivoLog = menuItem(mmCompare, "mmMivoLog", QStringLiteral("Show TARVELO log"), QStringLiteral("Prikaži TARVELO log"));
    mmShowOraclesfile = menuItem(mmCompare, "mmShowOraclesfile", QStringLiteral("Show Oracle's file"),
                                 QStringLiteral("Prikaži Oracle datoteko"));
    mmPipe = menuItem(mmCompare, "mmPipe", QStringLiteral("Pipes"), QStringLiteral("Pipe"));
    mmSistemskiParametri = menuItem(mmCompare, "mmSistemskiParametri", QStringLiteral("System Params"),
                                    QStringLiteral("Sistemski parametri"));
    mmSistemskiParametri->setVisible(false);
    mmRestrictedEnable = menuItem(mmCompare, "mmRestrictedEnable", QStringLiteral("Restricted Session ON"),
                                  QStringLiteral("Omejitev prijav na Oracle"));
    mmRestrictedDisable = menuItem(mmCompare, "mmRestrictedDisable", QStringLiteral("Restricted Session OFF"),
                                   QStringLiteral("Sprostitev prijav na Oracle"));
    mmShowSession = menuItem(mmCompare, "mmShowSession", QStringLiteral("Show Unrestricted sessions"),
                             QStringLiteral("Prikaz nedovoljenih prijav"));
    mmLongLogin = menuItem(mmCompare, "mmLongLogin", QStringLiteral("Show logins under..."), QStringLiteral("Predolge prijave"));
    mmRefreshTables = menuItem(mmCompare, "mmRefreshTables", QStringLiteral("Refresh &Tables"),
                               QStringLiteral("Osveževanje tabel"));
    mmCompare2 = menuItem(mmCompare, "mmCompare2", QStringLiteral("C&ompare"), QStringLiteral("Primerjava struktur"));
    mmChecktables = menuItem(mmCompare, "mmChecktables", QStringLiteral("C&heck tables"), QStringLiteral("Preveri tabele"));
    mmRepairtables = menuItem(mmCompare, "mmRepairtables", QStringLiteral("&Repair table"), QStringLiteral("Popravi Tabelo"));
    mmConstraints = menuItem(mmCompare, "mmConstraints", QStringLiteral("Search for disabled constraints"),
                             QStringLiteral("Iskanje ukinjenih konstraintov"));
    mmSearchfordisabledtriggers = menuItem(mmCompare, "mmSearchfordisabledtriggers",
                                           QStringLiteral("Search for disabled triggers"),
                                           QStringLiteral("Search for disabled triggers"));
    mmSQLUtil = menuItem(mmCompare, "mmSQLUtil", QStringLiteral("&SQLUtil"), QStringLiteral("Razni programi"));
    mmSQLUtil->setVisible(false);
    mmTablesreccount = menuItem(mmCompare, "mmTablesreccount", QStringLiteral("Tables-reccount"),
                                QStringLiteral("Tabele-pomožni progami"));
    mmSistem = menuItem(mmCompare, "mmSistem", QStringLiteral("Oracle-view "), QStringLiteral("Oracle-pregled"));
    mmGenerateProc = menuItem(mmCompare, "mmGenerateProc", QStringLiteral("Generate Replace procedure"),
                              QStringLiteral("generiraj Replace proceduro"));
    mmMoreUsersSeparator = mmCompare->addSeparator();
    mmMoreUsersSeparator->setVisible(false);
    mmInstalationsformoreusers = menuItem(mmCompare, "mmInstalationsformoreusers",
                                          QStringLiteral("Instalations for more users"),
                                          QStringLiteral("Več uporabnikov-hosting"));
    mmInstalationsformoreusers->setVisible(false);

    mmSystemJobs = topMenu("mmSystemJobs", QStringLiteral("System Jobs"), QStringLiteral("Sistemska opravila"));
    mmLock = menuItem(mmSystemJobs, "mmLock", QStringLiteral("Lock"), QStringLiteral("Zaklepanje"));
    mmAudit = menuItem(mmSystemJobs, "mmAudit", QStringLiteral("Auditing"), QStringLiteral("Auditing"));
    mmKocka = menuItem(mmSystemJobs, "mmKocka", QStringLiteral("Cube"), QStringLiteral("Kocka"));
    mmMonitor = menuItem(mmSystemJobs, "mmMonitor", QStringLiteral("Monitor"), QStringLiteral("Monitor"));
    mmTableLength = menuItem(mmSystemJobs, "mmTableLength", QStringLiteral("Table's length"), QStringLiteral("Dolžine tabel"));
    mmAnalyzeTable = menuItem(mmSystemJobs, "mmAnalyzeTable", QStringLiteral("Analyze table"), QStringLiteral("Analyze table"));
    mmAnalyzeTable->setVisible(false);

    mmAbout = topItem("mmAbout", QStringLiteral("About"), QStringLiteral("Pomoč"));
    mmExit = topItem("mmExit", QStringLiteral("E&xit"), QStringLiteral("&Konec"));

    // Items this window runs itself.
    for (QAction* item : {mmConnect, mmDisconnect, mmActivateLargeRB, mmRestrictedEnable, mmRestrictedDisable,
                          mmShowSession, mmExit})
        item->setEnabled(true);
    connect(mmConnect, &QAction::triggered, this, &TfmMain::mmConnectClick);
    connect(mmDisconnect, &QAction::triggered, this, &TfmMain::mmDisconnectClick);
    connect(mmActivateLargeRB, &QAction::triggered, this, [this] {
        mmActivateLargeRB->setChecked(largeRBChecked_);
        runChecked([this] { mmActivateLargeRBClick(); });
    });
    connect(mmRestrictedEnable, &QAction::triggered, this, [this] {
        if (sporocilo(QStringLiteral("Si prepričan, da želiš preprečiti prijave na bazo?")))
            setRestrictedSession(QStringLiteral("ENABLE"));
    });
    connect(mmRestrictedDisable, &QAction::triggered, this, [this] {
        if (sporocilo(QStringLiteral("Si prepričan, da želiš omogočiti vsem uporabnikom prijavo na bazo?")))
            setRestrictedSession(QStringLiteral("DISABLE"));
    });
    connect(mmShowSession, &QAction::triggered, this, [this] {
        runChecked([this] {
            QString list;
            listUnrestrictedSessions(QStringLiteral("P"), list);
        });
    });
    connect(mmExit, &QAction::triggered, this, &QWidget::close);
}

QAction* TfmMain::toolButton(const char* name, QStyle::StandardPixmap icon, const QString& english,
                             const QString& slovenian)
{
    QAction* button = tbMain->addAction(style()->standardIcon(icon), english);
    button->setObjectName(QLatin1String(name));
    hints_.append({button, english, slovenian});
    return button;
}

void TfmMain::createToolBar()
{
    tbMain = addToolBar(QStringLiteral("ToolBar1"));
    tbMain->setObjectName(QStringLiteral("ToolBar1"));
    tbMain->setMovable(false);
    tbConnect = toolButton("tbConnect", QStyle::SP_DriveNetIcon, QStringLiteral("Connect to Database"),
                           QStringLiteral("Prijava"));
    tbConnect->setCheckable(true);
    tbWorkSheet = toolButton("tbWorkSheet", QStyle::SP_FileDialogDetailedView, QStringLiteral("Work Sheet"),
                             QStringLiteral("Poizvedbe"));
    tbMasterDetail = toolButton("tbMasterDetail", QStyle::SP_FileDialogListView, QStringLiteral("Master/Detail Form"),
                                QStringLiteral("Poizvedbe-Oče/otrok"));
    tbWSPart = toolButton("tbWSPart", QStyle::SP_FileDialogContentsView, QStringLiteral("WorkSheet-SCRIPT"),
                          QStringLiteral("Poizvedbe-skripta"));
    tbEditPL = toolButton("tbEditPL", QStyle::SP_FileIcon, QStringLiteral("Edit PL/SQL Script"),
                          QStringLiteral("Urejevalnik PL/SQL skript"));
    tbOpenProject = toolButton("tbOpenProject", QStyle::SP_FileDialogInfoView, QStringLiteral("Version"),
                               QStringLiteral("Verzije"));
    tbExecScript = toolButton("tbExecScript", QStyle::SP_MediaPlay, QStringLiteral("Execute Script"),
                              QStringLiteral("Izvajanje Skript"));
    tbErrors = toolButton("tbErrors", QStyle::SP_MessageBoxWarning, QStringLiteral("Errors"),
                          QStringLiteral("Pregled napak"));
    tbStructures = toolButton("tbStructures", QStyle::SP_DirIcon, QStringLiteral("Table Structures"),
                              QStringLiteral("Strukture tabel,podatki,odvisnosti,indeksi"));
    tbPLBlocks = toolButton("tbPLBlocks", QStyle::SP_DirLinkIcon, QStringLiteral("PL/SQL structures"),
                            QStringLiteral("Strukture PL/SQL blokov"));
    tbMin = toolButton("tbMin", QStyle::SP_TitleBarShadeButton, QStringLiteral("Minimize/Maximize Main Form"),
                       QStringLiteral("Zmanjševanje glavne forme"));
    tbOkna = toolButton("tbOkna", QStyle::SP_TitleBarNormalButton, QStringLiteral("Select Window"),
                        QStringLiteral("Prikaz odprtih oken"));
    ToolButton4 = toolButton("ToolButton4", QStyle::SP_DialogSaveButton, QStringLiteral("Setup"),
                             QStringLiteral("Nastavitve"));
    tbExit = toolButton("tbExit", QStyle::SP_DialogCloseButton, QStringLiteral("Exit"),
                        QStringLiteral("Izhod iz programa"));

    // Buttons that open a window through a picker, with the menu item that opens a new one.
    pickers_ = {{tbWorkSheet, mmNormal, QStringLiteral("WorkSheet")},
                {tbMasterDetail, mmMasterDetail, QStringLiteral("fmMasterDetail")},
                {tbWSPart, mmScript, QStringLiteral("fmSQLPart")},
                {tbEditPL, mmEditPL, QStringLiteral("fmEdit")},
                {tbOpenProject, mmVersionCheck, QString()},
                {tbExecScript, mmExecScript, QStringLiteral("fmScript")},
                {tbErrors, mmStatus, QStringLiteral("fmErrors")},
                {tbStructures, mmTabStru, QStringLiteral("fmTableStru")},
                {tbPLBlocks, mmPLSQLStru, QStringLiteral("fmplSQLStru")}};
    for (const Picker& picker : pickers_) {
        picker.button->setEnabled(false);
        connect(picker.button, &QAction::triggered, this, [this, picker] {
            const std::function<void()> opener = [item = picker.newItem] { item->trigger(); };
            if (picker.prefix.isEmpty() || showWindowPicker(picker.prefix, toolButtonLeft(picker.button), opener))
                opener();
        });
    }
    ToolButton4->setEnabled(false);
    connect(tbConnect, &QAction::triggered, this, [this] {
        if (!settleOpenWork(*osOracle, {openWorkAction("Connect", "Prijava"), true})) {
            tbConnect->setChecked(false);
            return;
        }
        runChecked([this] { tbConnectClick(); });
    });
    connect(tbMin, &QAction::triggered, this, [this] { minimizeMain(false); });
    connect(tbOkna, &QAction::triggered, this, &TfmMain::tbOknaClick);
    connect(tbExit, &QAction::triggered, this, &QWidget::close);
}

void TfmMain::createPopups()
{
    popMain = new QMenu(this);
    popMain->setObjectName(QStringLiteral("popMain"));
    popMain->addAction(QStringLiteral("ORACLE:"));
    popMain->addSeparator();
    miVersion = popMain->addAction(QStringLiteral("Oracle Version"));
    miVersion->setObjectName(QStringLiteral("miVersion"));
    miServer = popMain->addAction(QStringLiteral("Oracle server"));
    miServer->setObjectName(QStringLiteral("miServer"));
    miUser = popMain->addAction(QStringLiteral("OracleUser"));
    miUser->setObjectName(QStringLiteral("miUser"));
    pmOkna = new QMenu(this);
    pmOkna->setObjectName(QStringLiteral("pmOkna"));
}

void TfmMain::contextMenuEvent(QContextMenuEvent* event)
{
    const QRect frame = geometry();
    const QSize size = popMain->sizeHint();
    popMain->popup(frame.center() - QPoint(size.width() / 2, size.height() / 2));
    event->accept();
}

int TfmMain::toolButtonLeft(QAction* button) const
{
    const QWidget* widget = tbMain->widgetForAction(button == mmGrantRevokerights ? tbStructures : button);
    return widget ? widget->mapTo(this, QPoint(0, 0)).x() : 0;
}

void TfmMain::setWindowOpener(QAction* item, std::function<void()> open)
{
    connect(item, &QAction::triggered, this, [this, open] { runChecked(open); });
    if (!openedItems_.contains(item))
        openedItems_.append(item);
    item->setEnabled(true);
    enableConnectionTools(osOracle->connected());
}

void TfmMain::enableConnectionTools(bool on)
{
    // Master/Detail is not one of the tools that wait for the main session.
    for (const Picker& picker : pickers_)
        picker.button->setEnabled((on || picker.button == tbMasterDetail) && openedItems_.contains(picker.newItem));
    for (QMenu* menu : {mmWorkSheet, mmProject, mmCompare, mmStructures})
        menu->setEnabled(on);
    for (QAction* item : {mmEditPL, mmExecScript, mmStatus})
        item->setEnabled(on && openedItems_.contains(item));
}

void TfmMain::runChecked(const std::function<void()>& work)
{
    prompts().reportErrors(this, work);
}

void TfmMain::runAutomatic(const std::function<void()>& work)
{
    prompts().reportErrorsUnlessBusy(this, work);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up

void TfmMain::FormCreate()
{
    workSheetStevec = 0;
    rememberHeights();
    currLargeRB = QStringLiteral("0");
    largeRBChecked_ = false;
    currMoreInstall = false;
    bHaveToSaveLoginData = false;
    bSaveLoginData = false;
    bUseLoginData = false;
    bClearLoginData = false;
    mcKeys.clear();
    mcMacro.clear();
    mcMacroHeader.clear();
    stMacro.clear();
    nrMacros = 0;
    p_newLine = QStringLiteral("\r");
    prvicNaFormi = true;
    paMain->show();

    readStartupSettings(*this, SettingsFile::open(), screenGeometry(this).size(), width(), programFolder());
    if (currShrani == QLatin1String("ECM1")) {
        connPassword = TKript::vzemiGeslo(connServer, connUser);
        connPasswordUtil = TKript::vzemiGeslo(connServer, QStringLiteral("MIVO_UTIL"));
    }
    readCommandLine(runParameters_);
    applyStartupPass();
    datasetStevec = 0;

    if (isHostingRun(runParameters_)) {
        meVhod.clear();
        const auto lines = readLines(QStringLiteral("vecInstalacij"));
        currMoreInstall = lines.has_value();
        if (lines)
            meVhod = *lines;
    }

    setLanguageTexts();
    mainString = windowTitle();
    setWindowTitle(nizMain + QStringLiteral("    ") + p_verzijaPLSQL);
    if (currLanguage == QLatin1String("SLO"))
        mmRefreshTables->setVisible(false);
    if (currMinimizedMain == QLatin1String("D"))
        minimizeMain(true);
}

void TfmMain::readCommandLine(const QStringList& arguments)
{
    declRunParam = !arguments.isEmpty();
    runParamType = arguments.value(0);
    runParamValue1 = arguments.value(1);
    runParamValue2 = arguments.value(2);
    runParamValue3 = arguments.value(3);
    meVhodParam = buildCommandList(arguments, readLines);
}

void TfmMain::applyStartupPass()
{
    StartupLogon logon;
    logon.connUser = connUser;
    logon.connPassword = connPassword;
    logon.connPasswordUtil = connPasswordUtil;
    logon.connServer = connServer;
    logon.currLanguage = currLanguage;
    StartupServices services;
    services.storedPassword = [](const QString& user, const QString& server) {
        return TKript::vzemiGeslo(server, user);
    };
    services.readLoginData = [](StartupLogon& l) {
        QString user;
        QString password;
        QString alias;
        if (readStoredLogin(user, password, alias)) {
            l.connUser = user;
            l.connPassword = password;
            l.connServer = alias;
        }
    };
    ::applyStartupCommands(meVhodParam, runParameters_, logon, services);
    connUser = logon.connUser;
    connPassword = logon.connPassword;
    connPasswordUtil = logon.connPasswordUtil;
    connServer = logon.connServer;
    currLanguage = logon.currLanguage;
    pAutoG = logon.pAutoG;
    p_ScriptAudit = logon.p_ScriptAudit;
    bSaveLoginData = logon.bSaveLoginData;
    bUseLoginData = logon.bUseLoginData;
    bClearLoginData = logon.bClearLoginData;
    bHaveToSaveLoginData = logon.bHaveToSaveLoginData;
}

void TfmMain::setLanguageTexts()
{
    setInterfaceLanguage(currLanguage);
    const bool slo = currLanguage == QLatin1String("SLO");
    auto pick = [slo](const char* english, const char* slovenian) {
        return QString::fromUtf8(slo ? slovenian : english);
    };
    nizError = pick("ERROR", "NAPAKA");
    nizStart = pick("Start", "Začni");
    nizStop = pick("STOP", "STOP");
    nizCommit = pick("COMMIT", "POTRDI");
    nizRollback = pick("ROLLBACK", "NAZAJ");
    nizExit = pick("E&xit", "&Izhod");
    nizSave = pick("&Save", "&Shrani");
    nizRefresh = pick("&Refresh", "&Osveži");
    nizDone = pick("Done", "Narejeno.");
    nizMain = pick("PL/SQL Editor", "PL/SQL urejevalnik");
    nizErrorRB = pick("ERROR ON PUTING", "NAPAKA PRI POSTAVLJANJU");
    napakaRestricted = pick("ERROR ON RESTRICTED SESSION", "NAPAKA PRI DOVOLJENJU ZA PRIJAVO!");
    nizRestricted = pick("There are non restricted sessions!  Terminate script execution?",
                         "Obstajajo nezaželjene prijave! Prekinitev izvajanja skripte?");
    oracle::OracleError::setSessionBusyText(pick("A statement is running in %1; wait for it or break it.",
                                                 "V oknu %1 se izvaja stavek; počakajte, da se konča, ali ga prekinite."));
    nizMissingRights = pick("CHECK  SELECT ANY DICTIONARY(FROM 10G)  or  SELECT ANY TABLE(TILL 10G)  rights !",
                            "Preveri  SELECT ANY DICTIONARY(OD 10G)  ali  SELECT ANY TABLE(DO 10G)  pravico !");
    for (const Text& text : texts_)
        text.action->setText(slo ? text.slovenian : text.english);
    for (const Text& hint : hints_)
        hint.action->setToolTip(slo ? hint.slovenian : hint.english);
    slika_->setText(nizMain);

    const TIFileInfo info(QCoreApplication::applicationFilePath());
    p_verzijaPLSQL = QStringLiteral("     Ver.%1 (%2) ").arg(info.aiFileVersion(), info.aiFileDateString());
}

// ---------------------------------------------------------------------------------------------------------
// Activation

void TfmMain::FormActivate()
{
    if (activating_ || readingAfterLogon_)
        return;
    if (osOracle->connected()) {
        continueActivation();
        return;
    }
    activating_ = true;
    tbConnectClick([this] {
        activating_ = false;
        if (osOracle->connected())
            continueActivation();
    });
    // The unattended start-up hands its command list over before this returns, as its callers expect: it
    // waits for the reads, processing events meanwhile.
    if (prvicNaFormi && !runParamType.isEmpty() && batchInterpreter_)
        waitForLogonReads();
}

void TfmMain::continueActivation()
{
    if (activating_)
        return;
    activating_ = true;
    const auto done = qScopeGuard([this] { activating_ = false; });

    const auto marker = readLines(QStringLiteral("vecInstalacij"));
    bool hosting = false;
    if (marker && hostsSeveralInstallations(*marker, connServer)) {
        try {
            quDynSistem->setSQL(QStringLiteral("select * from MIVO_UTIL.MIVO_INSTALATIONS"));
            quDynSistem->open();
            quDynSistem->close();
            hosting = true;
        } catch (const oracle::OracleError& error) {
            // Another window's statement holds the session: the mark stays as the last activation found it.
            hosting = error.isSessionBusy() && hostingMarked_;
        }
    }
    hostingMarked_ = hosting;
    mmMoreUsersSeparator->setVisible(hosting);
    mmInstalationsformoreusers->setVisible(hosting);
    updateCaption(hosting ? QStringLiteral("  (MULTIUSER)") : QString());

    if (prvicNaFormi && !runParamType.isEmpty() && osOracle->connected() && batchInterpreter_) {
        if (!currMoreInstall)
            currUserIndex = -1;
        batchInterpreter_(*this, currMoreInstall);
    }
    prvicNaFormi = false;
    loadMacroFile();
    declRunParam = false;
    if (currMoreInstall)
        runAutomatic([this] { findHostedInstallation(); });
    mmKocka->setVisible(!currCubeCompany.isEmpty());
}

void TfmMain::updateCaption(const QString& mark)
{
    setWindowTitle(nizMain + QStringLiteral("  ") + connUser + QLatin1Char('@') + connServer +
                   QStringLiteral("  Oracle:") + ORACLEVersionAll + mark + p_verzijaPLSQL);
}

void TfmMain::loadMacroFile()
{
    currMacros.clear();
    if (QFileInfo::exists(currMacroFile))
        currMacros = readLines(currMacroFile).value_or(QStringList());
}

void TfmMain::findHostedInstallation()
{
    oracle::DataSet quMoreInstall(osOracle);
    quMoreInstall.setSQL(QStringList{
        QStringLiteral("select instance,userIndex,user_VESK,USER_RUZIVI,pass_vesk,pass_ruzivi"),
        QStringLiteral("  from  MIVO_UTIL.MIVO_INSTALATIONS "), QStringLiteral("  where userIndex in"),
        QStringLiteral("       (select userindex from MIVO_UTIL.MIVO_INST_USERS  where username=:upor )"),
        QString(), QStringLiteral("union"), QString(),
        QStringLiteral("select instance,userIndex,user_VESK,USER_RUZIVI,pass_vesk,pass_ruzivi"),
        QStringLiteral("  from  MIVO_UTIL.MIVO_INSTALATIONS"),
        QStringLiteral("        where (user_vesk=:upor or user_ruzivi=:upor)")});
    quMoreInstall.declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quMoreInstall.setVariable(QStringLiteral("upor"), connUser);
    quMoreInstall.open();
    if (quMoreInstall.eof())
        return;
    currInstanceAs = quMoreInstall.fieldByName(QStringLiteral("INSTANCE"))->asString();
    currUserIndex = int(quMoreInstall.fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    currUserAsVesk = quMoreInstall.fieldByName(QStringLiteral("USER_VESK"))->asString();
    currPassAsVesk = quMoreInstall.fieldByName(QStringLiteral("PASS_VESK"))->asString();
    currUserAsRuzivi = quMoreInstall.fieldByName(QStringLiteral("USER_RUZIVI"))->asString();
    currPassAsRuzivi = quMoreInstall.fieldByName(QStringLiteral("PASS_RUZIVI"))->asString();
}

// ---------------------------------------------------------------------------------------------------------
// Logon

bool TfmMain::runLogonDialog(bool automatic)
{
    TfmConnect dialog(*this, this);
    dialog.doaOracle = osOracle;
    dialog.connForm = this;
    dialog.cbConnect->setEnabled(!automatic);
    dialog.FSaveLoginData = bHaveToSaveLoginData;
    if (automatic)
        dialog.tiAuto->start();
    const int result = dialog.exec();
    bHaveToSaveLoginData = false;
    pAutoG = false;
    return result == QDialog::Accepted;
}

void TfmMain::tbConnectClick(std::function<void()> then)
{
    if (readingAfterLogon_) // the logon before this one is still being read: it ends as it is
        return;
    const QString rememberedPassword = connPassword;
    tbConnect->setChecked(true);
    if (!runLogonDialog(pAutoG)) {
        if (endProgramWithoutLogon)
            close();
        if (then)
            then();
        return;
    }
    readAfterLogon(rememberedPassword, std::move(then));
}

void TfmMain::readAfterLogon(const QString& rememberedPassword, std::function<void()> then)
{
    readingAfterLogon_ = true;
    enableConnectionTools(false);
    for (QAction* item : {mmConnect, mmDisconnect, tbConnect})
        item->setEnabled(false);
    logonReads_->checkDictionary([this, rememberedPassword, then](const LogonReads::Outcome& dictionary) {
        if (dictionary.error) {
            if (dictionary.error->code() == oracle::OracleError::UserCancelled) {
                // Broken before the logon was checked: it is no logon, and the next activation offers another.
                runChecked([this] { oracle::BackgroundRun::logOff(*osOracle); });
            } else if (dictionary.error->isSessionBusy() || dictionary.error->isConnectionLost()) {
                showLogonReadFailure(dictionary.failedStep, *dictionary.error);
            } else {
                prompts().error(this, nizMissingRights);
                close();
            }
            endLogonReads(then);
            return;
        }
        logonReads_->readAudit([this, rememberedPassword, then](const LogonReads::Outcome& outcome,
                                                                const LogonReads::Audit& audit) {
            p_hostAuditUpor = audit.linkUser;
            p_hostAuditHost = audit.linkHost;
            if (outcome.error) {
                showLogonReadFailure(outcome.failedStep, *outcome.error);
                endLogonReads(then);
                return;
            }
            p_hostAudit = audit.kind;
            if (p_ScriptAudit) {
                if (p_hostAudit == QLatin1String("N")) {
                    close();
                    endLogonReads(then);
                    return;
                }
                if (p_hostAudit == QLatin1String("Z")) {
                    connPassword = !rememberedPassword.isEmpty() && connUser == p_hostAuditUpor
                                       ? rememberedPassword
                                       : builtInPassword("5");
                    connUser = p_hostAuditUpor;
                    connServer = p_hostAuditHost;
                }
                tbConnect->setChecked(true);
                pAutoG = true;
                if (!runLogonDialog(true)) {
                    if (endProgramWithoutLogon)
                        close();
                    endLogonReads(then);
                    return;
                }
            }
            setToolTip(QString());
            if (!osOracle->connected()) {
                endLogonReads(then);
                return;
            }
            tbConnect->setChecked(false);
            readSetupAfterLogon(then);
        });
    });
}

void TfmMain::readSetupAfterLogon(std::function<void()> then)
{
    logonReads_->readSetup(currentDateFormat, CurrentUserIpl, currMoreInstall ? connUser : QStringLiteral("VESK"),
                           !currMoreInstall, [this, then](const LogonReads::Outcome& outcome, const LogonReads::Setup& setup) {
        if (!setup.version.all.isEmpty()) {
            ORACLEVersionAll = setup.version.all;
            ORACLEVersionDod = setup.version.minor;
            ORACLEVersion = setup.version.major;
        }
        if (setup.dateFormatSet) {
            dateSeparator = QLatin1Char('.');
            shortDateFormat = qtDateFormat(currentDateFormat);
        } else if (!outcome.error) {
            prompts().error(this, QStringLiteral("Wrong DATE FORMAT"));
        }
        miVersion->setText(QStringLiteral("Version : ") + ORACLEVersionAll + QLatin1Char('(') + ORACLEVersionDod +
                           QLatin1Char(')'));
        miServer->setText(QStringLiteral("Server  : ") + connServer.toUpper());
        miUser->setText(QStringLiteral("User    : ") + connUser.toUpper());
        mmSistemskiParametri->setVisible(setup.systemParameters);
        if (outcome.error)
            showLogonReadFailure(outcome.failedStep, *outcome.error);
        endLogonReads(then);
    });
}

void TfmMain::endLogonReads(const std::function<void()>& then)
{
    readingAfterLogon_ = false;
    for (QAction* item : {mmConnect, mmDisconnect, tbConnect})
        item->setEnabled(true);
    enableConnectionTools(osOracle->connected());
    emit logonReadsEnded();
    if (then)
        then();
}

void TfmMain::showLogonReadFailure(const QString& step, const oracle::OracleError& error)
{
    const bool slo = currLanguage == QLatin1String("SLO");
    prompts().error(this, (slo ? QStringLiteral("Branje po prijavi ni uspelo (%1):") : QStringLiteral("Reading %1 after the logon failed:"))
                              .arg(step) +
                              QStringLiteral("\r\n\r\n") + error.text());
}

void TfmMain::waitForLogonReads()
{
    if (!readingAfterLogon_)
        return;
    QEventLoop loop;
    connect(this, &TfmMain::logonReadsEnded, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TfmMain::mmConnectClick()
{
    if (!settleOpenWork(*osOracle, {openWorkAction("Connect", "Prijava"), true}))
        return;
    connPassword.clear();
    runChecked([this] {
        tbConnectClick([this] {
            if (currMoreInstall && osOracle->connected())
                runChecked([this] { findHostedInstallation(); });
        });
    });
}

void TfmMain::mmDisconnectClick()
{
    if (!settleOpenWork(*osOracle, {openWorkAction("Disconnect", "Odjava"), true}))
        return;
    runChecked([this] { oracle::BackgroundRun::logOff(*osOracle); });
    enableConnectionTools(false);
}

QString TfmMain::loginDataPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KvoTarvelo/Mivo_Sql.conf");
}

void TfmMain::SaveLoginData(const QString& AUser, const QString& APassword, const QString& AAlias)
{
    writeStoredLogin(TKript::ADEncryptString(AUser, kLoginDataKey), TKript::ADEncryptString(APassword, kLoginDataKey),
                     AAlias);
}

void TfmMain::ReadLoginData()
{
    QString user;
    QString password;
    QString alias;
    if (!readStoredLogin(user, password, alias))
        return;
    connUser = user;
    connPassword = password;
    connServer = alias;
}

void TfmMain::ClearLoginData()
{
    writeStoredLogin(QString(), QString(), QString());
}

QString TfmMain::getOracleVersion(oracle::Session& session, QString& minor)
{
    const ServerVersion version = serverhelpers::getOracleVersion(session);
    ORACLEVersionAll = version.all;
    minor = version.minor;
    return version.major;
}

QString TfmMain::auditHostKind()
{
    return serverhelpers::auditHostKind(*osOracle, p_hostAuditUpor, p_hostAuditHost);
}

// ---------------------------------------------------------------------------------------------------------
// Public helpers

bool TfmMain::sporocilo(const QString& niz)
{
    return prompts().question(this, niz);
}

bool TfmMain::execDyn(const QString& niz)
{
    try {
        quDyn->setSQL(niz);
        quDyn->execute();
        return true;
    } catch (const oracle::OracleError& error) {
        prompts().error(this, error.text());
        return false;
    }
}

void TfmMain::FileDirName(const QString& niz, QString& fileName, QString& FileDir) const
{
    ::FileDirName(niz, fileName, FileDir);
}

QString TfmMain::zamenjave(const QString& niz, const QString& tip) const
{
    return ::zamenjave(niz, tip, currUserAsVesk, currUserAsRuzivi);
}

QString TfmMain::zamenjaj(const QString& text, const QString& oldWord, const QString& newWord) const
{
    return ::zamenjaj(text, oldWord, newWord);
}

void TfmMain::userVhodniParametri()
{
    const QString stars(48, QLatin1Char('*'));
    meVhod = QStringList{stars,
                         GetParam107(QStringLiteral("aiOrganization")).toUpper(),
                         GetParam107(QStringLiteral("aiAddress")) + QLatin1Char(',') + GetParam107(QStringLiteral("aiCity")),
                         GetParam107(QStringLiteral("aiPhone")),
                         stars,
                         QString(),
                         QString(),
                         QString()};
}

bool TfmMain::changeDateFormat(oracle::Session& session, const QString& format)
{
    bool changed = false;
    try {
        changed = serverhelpers::setSessionDateFormat(session, *osOracle, format);
    } catch (const oracle::OracleError& error) {
        if (error.isSessionBusy()) {
            prompts().error(this, error.text());
            return false;
        }
        changed = false;
    }
    if (!changed) {
        prompts().error(this, QStringLiteral("Wrong DATE FORMAT"));
        return false;
    }
    dateSeparator = QLatin1Char('.');
    shortDateFormat = qtDateFormat(format);
    return true;
}

QString TfmMain::postaviLiveQuery(const QString& text)
{
    const LiveQuery live = postaviLiveQueryText(text);
    if (live.groupBy)
        prompts().information(this, QStringLiteral("SQL stavek z GROUP BY ukazom ne morem pretvoriti v LIVE"));
    return live.text;
}

void TfmMain::pretvoriDescriptor(QString& separator) const
{
    separator = ::pretvoriDescriptor(currDescriptor);
}

QString TfmMain::f_venPodpicje(const QString& text) const
{
    return ::f_venPodpicje(text);
}

void TfmMain::BeriParameter(const QString& key, QString& value, QString& description)
{
    serverhelpers::BeriParameter(*osOracle, key, value, description);
}

QString TfmMain::GetParam107(const QString& name)
{
    return serverhelpers::GetParam107(*osOracle, name);
}

bool TfmMain::tableExists(const QString& owner, const QString& table)
{
    return serverhelpers::tableExists(*osOracle, owner, table);
}

void TfmMain::setLargeRBChecked(bool checked)
{
    largeRBChecked_ = checked;
    mmActivateLargeRB->setChecked(checked);
}

void TfmMain::mmActivateLargeRBClick()
{
    const QString state = largeRBChecked_ ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE");
    if (!serverhelpers::canUseLargeRB(*osOracle))
        return;
    try {
        serverhelpers::activateLargeRB(*osOracle, currLargeRBName, state);
    } catch (const oracle::OracleError& error) {
        if (error.isSessionBusy())
            throw;
        prompts().error(this, nizErrorRB + QLatin1Char(' ') + currLargeRBName + QLatin1Char(' ') + state);
        return;
    }
    setLargeRBChecked(!largeRBChecked_);
    if (!declRunParam)
        prompts().information(this, currLargeRBName + QStringLiteral(" :") + state);
}

void TfmMain::setRestrictedSession(const QString& mode)
{
    try {
        serverhelpers::setRestrictedSession(*osOracle, mode);
    } catch (const oracle::OracleError& error) {
        prompts().error(this, error.isSessionBusy() ? error.text() : napakaRestricted);
    }
}

void TfmMain::listUnrestrictedSessions(const QString& mode, QString& list)
{
    list = serverhelpers::unrestrictedSessions(*osOracle);
    if (mode != QLatin1String("K"))
        prompts().information(this, list);
}

void TfmMain::rememberHeights()
{
    // The heights are read after the layout has placed the bars and the picture panel, also before the
    // window is first shown.
    layout()->activate();
    visinaCela = height();
    visinaSlika = paMain->height();
}

void TfmMain::minimizeMain(bool force)
{
    if (force || paMain->isVisibleTo(this)) {
        if (paMain->isVisibleTo(this))
            rememberHeights();
        paMain->hide();
        setFixedHeight(visinaCela - visinaSlika + 1);
        move(currMinLeft, currMinTop);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), visinaCela);
    paMain->show();
    const int screenHeight = screenGeometry(this).height();
    if (y() + visinaCela > screenHeight)
        move(x(), screenHeight - visinaCela - 30);
}

// ---------------------------------------------------------------------------------------------------------
// Macro helpers

void TfmMain::preberiMacroTipke(QObject* editForma, QMenu* pmMacros, const std::function<void(int)>& onMacro)
{
    ::preberiMacroTipke({mcKeys, mcMacro, mcMacroHeader, stMacro, nrMacros}, currMacros, editForma, pmMacros,
                        onMacro);
}

QString TfmMain::prepareInsertTemplate(bool newline, const QString& niz) const
{
    return ::prepareInsertTemplate(newline, niz, ::getClipboard(), p_newLine);
}

QString TfmMain::getClipboard() const
{
    return ::getClipboard();
}

QString TfmMain::brezNL(const QString& niz) const
{
    return ::brezNL(niz);
}

// ---------------------------------------------------------------------------------------------------------
// Windows

void TfmMain::addWindowItems(const QString& prefix, bool skipMain)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const QString name = window->objectName();
        const Qt::WindowType type = window->windowType();
        if (name.isEmpty() || (type != Qt::Window && type != Qt::Dialog) || !name.startsWith(prefix))
            continue;
        if (skipMain && window == this)
            continue;
        QAction* item = pmOkna->addAction(window->windowTitle());
        item->setObjectName(name);
        QPointer<QWidget> target(window);
        connect(item, &QAction::triggered, this, [target] {
            if (!target)
                return;
            target->show();
            target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
            target->raise();
            target->activateWindow();
        });
        ++trenOkna;
    }
}

bool TfmMain::showWindowPicker(const QString& prefix, int offset, std::function<void()> opener)
{
    QCoreApplication::processEvents();
    pmOkna->clear();
    trenOkna = 0;
    addWindowItems(prefix, false);
    if (trenOkna == 0)
        return true;
    lastPMFunction = std::move(opener);
    QAction* item = pmOkna->addAction(QStringLiteral("New"));
    item->setObjectName(QStringLiteral("New"));
    connect(item, &QAction::triggered, this, [this] {
        if (lastPMFunction)
            runChecked(lastPMFunction);
    });
    pmOkna->popup(QPoint(x() + offset, y() + 50));
    return false;
}

void TfmMain::tbOknaClick()
{
    pmOkna->clear();
    trenOkna = 0;
    addWindowItems(QString(), true);
    if (trenOkna > 0)
        pmOkna->popup(QPoint(x() + 400, y() + 50));
}

// ---------------------------------------------------------------------------------------------------------
// Closing

void TfmMain::FormCloseQuery()
{
    if (bClearLoginData)
        runChecked([this] { ClearLoginData(); });
}

void TfmMain::FormClose()
{
    if (currLargeRB != QLatin1String("D"))
        return;
    currLargeRB = QStringLiteral("N");
    setLargeRBChecked(true);
    runChecked([this] { mmActivateLargeRBClick(); });
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // Work on the worksheets' own sessions first, then on the main session, then every window's close.
    const OpenWorkAction closing{openWorkAction("Closing the program", "Zapiranje programa"), true};
    QList<oracle::Session*> sessions = sessionsWithOpenWork();
    sessions.removeAll(osOracle);
    sessions.append(osOracle);
    for (oracle::Session* session : sessions) {
        if (!settleOpenWork(*session, closing)) {
            event->ignore();
            return;
        }
    }
    if (!closeProgramWindows()) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    FormClose();
    event->accept();
    emit closed();
}

namespace {

// The program's other top-level windows, in the order of their names.
QList<QPointer<QWidget>> otherWindows(const QWidget* mainWindow)
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != mainWindow && window->parentWidget() == nullptr && (type == Qt::Window || type == Qt::Dialog))
            windows.append(window);
    }
    std::sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return a->objectName() < b->objectName();
    });
    QList<QPointer<QWidget>> guarded;
    for (QWidget* window : windows)
        guarded.append(window);
    return guarded;
}

} // namespace

bool TfmMain::settleOpenWork(oracle::Session& session, const OpenWorkAction& action)
{
    return ::settleOpenWork(this, prompts(), session, action);
}

QString TfmMain::openWorkAction(const char* english, const char* slovenian) const
{
    return QString::fromUtf8(currLanguage == QLatin1String("SLO") ? slovenian : english);
}

bool TfmMain::closeProgramWindows()
{
    for (const QPointer<QWidget>& window : otherWindows(this)) {
        if (window && window->isVisible() && !window->close())
            return false;
    }
    return true;
}
