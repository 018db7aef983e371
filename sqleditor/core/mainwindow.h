#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QMdiArea;
class QTimer;

namespace oracle {
class DataSet;
class Query;
class Session;
}

// The editor program's main window: an MDI frame that owns the program's session `osOracle` and serves
// every other window as the program context, reached through the global `fmMain`. Other windows read and
// write its public fields directly.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // `arguments` are the command-line parameters after the program name.
    explicit TfmMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfmMain() override;

    QMdiArea* mdiArea() const { return mdiArea_; }

    // ---- components other windows use ----
    oracle::Session* osOracle = nullptr;      // the program's main session
    oracle::DataSet* quDynSistem = nullptr;   // scratch queries: callers replace the SQL and open them
    oracle::DataSet* quDynSistem1 = nullptr;
    oracle::Query* quDyn = nullptr;           // statement runner of execDyn
    oracle::Query* quTemporary = nullptr;     // scratch statements of the logon and the helpers
    QStringList meVhod;                       // report head of batch reports; scratch lists of the batch
    QStringList meVhodParam;                  // the batch command list, one command per line
    QStringList meMU;                         // scratch copy of "vecInstalacij"
    QTimer* tiCloseForm = nullptr;            // closes the main window after a batch run

    // ---- logon ----
    QString connUser;          // user of the main logon (upper case unless taken from the stored login data)
    QString connPassword;      // password of the main logon
    QString connPasswordUtil;  // password of the tool schema user MIVO_UTIL on connServer
    QString connServer;        // database alias of the main logon

    // ---- settings (section PL/SQL of "MONITOR.INI" unless noted) ----
    QString currOwner;
    QString currOwnerFile;
    QString currLanguage;      // "SLO" selects Slovenian texts, anything else English
    QString currentDateFormat;
    QString currShrani;        // section MONITOR; "ECM1" = passwords are saved
    QString CurrentEditInitDir;
    QString TmpCurrentEditInitDir;
    QString currEditPLFont;
    int currEditWidth = 0;
    int currEditHeight = 0;
    QString CurrentMDQInitDir;
    QString CurrentMDQLast;
    QString CurrentPartInitDir;
    QString CurrentPartFile;
    QString CurrentCheckInitDir;
    QString CurrentActiveProject;
    QString CurrentActiveType;
    QString currentScript;
    QString currentScriptDir;
    QString currentRefreshDir;
    QString CurrStructureSelected;  // "D" or "N"
    QString CurrentUserIpl;
    QString currVerOwner;
    QString currVerFile;
    QString currVerType;
    QString currLastVer;
    QString currMacroFile;
    QString currLargeRBName;   // upper case
    QString currLargeRB;       // "0" at start, "D" while switched online by a batch command, "N" after
    QString currDescriptor;    // text export column separator: "#" + character code, or the separator itself
    QString currTARVELODir;    // section ALIAS; folder of "TNSNAMES.INI"
    QString currCommentsFile;  // folder of comment and script files, always ending in a separator
    QString currShowLogType;
    QString currLoader;
    QString currForceOCI;
    bool currUnicode = false;
    QString currCharset;
    QString currCubeCompany;
    QString currMinimizedMain; // "D" = start reduced to the tool bar
    int currMinTop = 0;
    int currMinLeft = 0;

    // ---- hosted installations ----
    bool currMoreInstall = false;
    int currUserIndex = -1;
    QString currInstanceAs;
    QString currUserAsVesk;
    QString currPassAsVesk;
    QString currUserAsRuzivi;
    QString currPassAsRuzivi;

    // ---- connected server ----
    QString ORACLEVersion;     // major version, e.g. "19"
    QString ORACLEVersionDod;  // minor part
    QString ORACLEVersionAll;  // whole version text

    // ---- run state ----
    bool pAutoG = false;           // an unattended logon is under way
    bool p_ScriptAudit = false;    // audit mode requested by the password code
    QString p_hostAudit;           // "Z", "L" or "N"
    QString p_hostAuditUpor;
    QString p_hostAuditHost;
    bool pExecuteScriptNapaka = false;
    bool VersionOK = false;
    bool bSaveLoginData = false;
    bool bUseLoginData = false;
    bool bClearLoginData = false;
    int workSheetStevec = 0;
    int datasetStevec = 0;
    QString mainString;            // the caption before start-up changed it

    // ---- texts in the interface language ----
    QString nizError;
    QString nizStart;
    QString nizStop;
    QString nizCommit;
    QString nizRollback;
    QString nizExit;
    QString nizSave;
    QString nizRefresh;
    QString nizDone;
    QString nizErrorRB;
    QString nizMissingRights;

    // ---- macros ----
    QString p_newLine;             // line break of inserted macro texts: one carriage return
    QStringList currMacros;        // the loaded macro file, one line per entry
    QString mcKeys;                // keys of the shortcut macros, one character each, in file order
    QStringList mcMacro;           // texts of the shortcut macros, same order as mcKeys
    QStringList mcMacroHeader;     // captions of the pop-up macros
    QStringList stMacro;           // texts of the pop-up macros
    int nrMacros = 0;

private:
    QMdiArea* mdiArea_;
};

// The program context, set while the main window exists.
extern TfmMain* fmMain;
