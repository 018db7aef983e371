#include "sqleditor/core/shell/about.h"

#include "common/fileinfo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

struct HelpNode {
    HelpNode(const char* text, std::vector<HelpNode> children = {}) : text(text), children(std::move(children)) {}

    QString text;
    std::vector<HelpNode> children;
};

const std::vector<HelpNode>& versionHistory()
{
    static const std::vector<HelpNode> nodes{
        {"ver 7.0x",
         {{"7.02 - Linux edition: the Oracle client library is found in ORACLE_HOME/lib or on the loader path"},
          {"7.01 - external programs (import, trace formatter) run with their arguments as a list"},
          {"7.00 - new user interface; settings stay in MONITOR.INI beside the program"}}},
        {"ver 6.0x",
         {{"6.03 - lock and audit servers on scheduler jobs for servers of version 19 and later"},
          {"6.02 - hosting mode: one batch run per hosted installation (command files MU_...)"},
          {"6.01 - tenant installations and their users"},
          {"6.00 - replacement-procedure generator"}}},
        {"ver 5.0x",
         {{"5.03 - system check report (batch command SISTEM)"},
          {"5.02 - rights granting (batch command GRANT)"},
          {"5.01 - table refresh between databases with progress through the REFRESH pipe"},
          {"5.00 - structure comparison and structure scripts (.sfg, .dfr)"}}},
        {"ver 4.0x",
         {{"4.02 - version check of stored code (.VER, .COP)"},
          {"4.01 - projects and script building"},
          {"4.00 - batch command language on the command line or in a command file"}}},
        {"ver 3.0x",
         {{"3.02 - multi-statement window and master-detail windows"},
          {"3.01 - script store: statements and their outcome in MIVO_UTIL.MIVO_EXS"},
          {"3.00 - script runner"}}},
        {"ver 2.3x",
         {{"2.31 - explain plan and session statistics in the worksheet"},
          {"2.30 - SQL worksheet with statements run in the background, PL/SQL editor"}}},
    };
    return nodes;
}

const std::vector<HelpNode>& instalationHints()
{
    static const std::vector<HelpNode> nodes{
        {"Tables",
         {{"MIVO_UTIL.MIVO_EXS - script store: statements of the scripts and their state"},
          {"MIVO_UTIL.MIVO_HIST - saved worksheet statements"},
          {"MIVO_UTIL.MIVO_PLAN_TABLE - explain plan target"},
          {"MIVO_UTIL.MIVO_PL, MIVO_UTIL.MIVO_PL_TPL - projects and PL/SQL templates"},
          {"MIVO_UTIL.TARVELOSYS - tool parameters (key SYSSPREM, value SYSVRED)"},
          {"MIVO_UTIL.SISTEMSKI_PARAMETRI - system parameters per partner"},
          {"MIVO_UTIL.MIVO_INSTALATIONS, MIVO_UTIL.MIVO_INST_USERS - hosted installations and their users"},
          {"MIVO_UTIL.MIVO_INST - installation records"},
          {"MIVO_UTIL.MIVO_LOCK - log of the lock server"},
          {"MIVO_UTIL.MIVO_ERR - errors of the table refresh"},
          {"MIVO_UTIL.MIVO_STAT, MIVO_UTIL.MIVO_STAT_REZ - statistics and their collected values"},
          {"MIVO_UTIL.MIVO_DT_MAIN, MIVO_UTIL.MIVO_DT_COL - table sizes"},
          {"MIVO_UTIL.KVEL_PARAM, KVEL_TRANS, KVEL_LONGQU, KVEL_WARNING - data of the monitor job"}}},
        {"Procedures/Functions",
         {{"GETMEMOFILTEXS - search in the stored statements"},
          {"SHOWLOCK - lock report"},
          {"MIVO_PERFORM - performance test"},
          {"ACTIVATELARGERB - large rollback segment online or offline"},
          {"MIVO_MON - statistics jobs"},
          {"PCKSTRUKTURE - structure of tables for the comparison"},
          {"MIVO_MONITOR, MIVO_DT_COUNT - monitor and table-size jobs"},
          {"readPipe, sendtoPipe - in the owner's schema, for the table refresh"},
          {"DODELIPRAVICE - in the owner's schema, for rights granting"}}},
        {"Rights",
         {{"The user needs SELECT on the data dictionary (ALL_ views)"},
          {"The DBA utilities need SELECT on the DBA_ and V$ views"},
          {"MIVO_UTIL objects are used through the grants of the installation script"}}},
        {"Instalation",
         {{"Run the installation script MIVEXE33.SQL as a DBA (the monitor does it from its menu)"},
          {"Copy the program beside MONITOR.INI; the Oracle client must be installed"}}},
        {"Files",
         {{"MONITOR.INI - settings beside the program",
           {{"[PL/SQL] CURR_DATE_FORMAT=DD.MM.YYYY"},
            {"[PL/SQL] CURR_LANGUAGE=ANG (SLO for Slovenian texts)"},
            {"[PL/SQL] CURR_USER, CURR_SERVER - the last logon"},
            {"[PL/SQL] CURR_LOADER - the import program of the batch command IMPORT"},
            {"[PL/SQL] CURR_COMMENT_DIR - folder of comment and script files"},
            {"[ALIAS] CURR_TARVELO_DIR - folder of TNSNAMES.INI"},
            {"[MONITOR] CURR_SHRANI=ECM1 - passwords are saved"}}},
          {"Macro file - its path is the key CURR_MACRO_FILE of section [PL/SQL] in MONITOR.INI"}}},
    };
    return nodes;
}

const std::vector<HelpNode>& startParameters()
{
    static const std::vector<HelpNode> nodes{
        {"Mivo_sql COMMAND p1 p2 p3  or  Mivo_sql @commandfile [user] [password code] [database]",
         {{"One command per line of the command file; parameters are separated by blanks"},
          {"A parameter in double quotes keeps its blanks; parameters are upper-cased"},
          {"Password codes 1 to 5, X (stored password) and Y (stored MIVO_UTIL password); A audits"},
          {"instance.txt beside the program: the run is repeated for each database in it"},
          {"A command file named MU_... runs once per hosted installation"},
          {"After a successful run the program closes itself"}}},
        {"CONNECT user passwordcode database", {{"Logs on again (from the third line of the list on)"}}},
        {"OWNER owner", {{"Default owner of the utility windows"}}},
        {"SCRIPT script folder", {{"Runs a stored script unattended"}}},
        {"GRANT owner grantee", {{"Grants the rights on the owner's objects to the grantee"}}},
        {"COMPARE reference current differences",
         {{"Compares two structure files; differences go to DF<registration number>!.txt"}}},
        {"CHECK_TABLES user tablefilter CASCADE", {{"Validates the structure of the tables (NULL: all)"}}},
        {"SISTEM reportfile", {{"System check report SI... with a copy SH..."}}},
        {"IZVEDISQL statementsfile", {{"Runs the statements of the file; results go to QU<registration number>.txt"}}},
        {"REFRESH refreshscript", {{"Refreshes tables by the refresh script (.RFS)"}}},
        {"LASTVERSIONCHECK script1,script2,...",
         {{"Stops the list when none of the scripts was run; the names go to the error file"}}},
        {"IMPORT arguments", {{"Runs the import program (CURR_LOADER) with the arguments"}}},
        {"VERSION file user objects", {{"Checks stored code against file.VER; a good check renames it to .COP"}}},
        {"ERRORS owner", {{"Recompiles the invalid objects of the owner (empty or AUDIT: the logged-on user)"}}},
        {"SHOWLOG kind", {{"Shows the host application's log of the kind"}}},
        {"LARGERB OFF|ON segment", {{"Switches the large rollback segment offline or online"}}},
        {"RESTRICTEDLOGIN ENABLE|DISABLE STOP", {{"Restricted session; STOP waits until other users are gone"}}},
        {"SAVELOGINDATA", {{"Saves the login data of the next logon (start-up only)"}}},
        {"USELOGINDATA", {{"Logs on with the saved login data (start-up only)"}}},
        {"CLEARLOGINDATA", {{"Clears the saved login data (start-up only)"}}},
        {"LANGUAGE SLO|ANG", {{"Interface language (start-up only)"}}},
    };
    return nodes;
}

void addNodes(QTreeWidgetItem* parent, const std::vector<HelpNode>& nodes)
{
    for (const HelpNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{node.text});
        addNodes(item, node.children);
    }
}

QTreeWidget* helpTree(const char* name, const std::vector<HelpNode>& nodes)
{
    auto* tree = new QTreeWidget;
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    for (const HelpNode& node : nodes) {
        auto* item = new QTreeWidgetItem(tree, QStringList{node.text});
        addNodes(item, node.children);
    }
    return tree;
}

// The maker's logo, drawn: two letters on a navy disc.
class Logo : public QWidget {
public:
    Logo()
    {
        setObjectName("imLogo");
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(Qt::darkBlue));
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, "KT");
    }
};

} // namespace

TfmAbout::TfmAbout(QWidget* parent) : ProgramWindow(WindowClose::Free, parent)
{
    setObjectName("fmAbout");
    setWindowFlag(Qt::Window);

    auto* paTop = new QWidget;
    paTop->setObjectName("paTop");
    laMaker = new QLabel("KvoTarvelo, Slovenia");
    laMaker->setObjectName("laMaker");
    QFont makerFont = laMaker->font();
    makerFont.setPixelSize(16);
    makerFont.setBold(true);
    laMaker->setFont(makerFont);
    QPalette makerPalette = laMaker->palette();
    makerPalette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    laMaker->setPalette(makerPalette);
    const TIFileInfo info(QCoreApplication::applicationFilePath());
    laVersion = new QLabel("PL/SQL Editor   Ver. " + info.aiFileVersion());
    laVersion->setObjectName("laVersion");
    auto* makerLines = new QVBoxLayout;
    makerLines->addWidget(laMaker);
    makerLines->addWidget(laVersion);
    auto* topLayout = new QHBoxLayout(paTop);
    topLayout->addWidget(new Logo);
    topLayout->addSpacing(8);
    topLayout->addLayout(makerLines, 1);

    pcAbout = new QTabWidget;
    pcAbout->setObjectName("pcAbout");
    tvVersion = helpTree("tvVersion", versionHistory());
    tvInstalation = helpTree("tvInstalation", instalationHints());
    tvParameters = helpTree("tvParameters", startParameters());
    pcAbout->addTab(tvVersion, QString());
    pcAbout->addTab(tvInstalation, QString());
    pcAbout->addTab(tvParameters, QString());

    btExit = new QPushButton;
    btExit->setObjectName("btExit");
    connect(btExit, &QPushButton::clicked, this, &TfmAbout::btExitClick);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paTop);
    layout->addWidget(pcAbout, 1);
    layout->addLayout(bottom);

    createWindow();
    resize(622, 515);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
}

void TfmAbout::setTexts()
{
    setWindowTitle("About PL-SQL Editor");
    pcAbout->setTabText(0, "Version");
    pcAbout->setTabText(1, "Instalation Hints");
    pcAbout->setTabText(2, "Start Parameters");
    btExit->setText("&Exit");
}

void TfmAbout::btExitClick()
{
    close();
}
