#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class IniFile;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TfmMain;
struct MacroFile;

namespace oracle {
class Session;
}

// Writes the settings of the program context to "MONITOR.INI", in the order the settings dialog saves
// them; the window position and the language are written as the dialog's edits hold them.
void writeEditorSettings(IniFile& ini, const TfmMain& context, const QString& minTop, const QString& minLeft,
                         const QString& language);

// A folder text with a separator at its end: one already there stays; otherwise "\" for a folder written
// with "\" and "/" for any other. An empty folder becomes programFolder (with its separator).
QString withFolderSeparator(const QString& folder, const QString& programFolder);

// A column separator is valid unless it begins with "#" without a number in its next ten characters.
bool isValidDescriptor(const QString& descriptor);

// Stores one row of the tool's parameter table MIVO_UTIL.TARVELOSYS (values bound, then committed).
// Returns false when the table cannot be read; other errors raise OracleError.
bool writeTarveloSysParam(oracle::Session& session, const QString& key, const QString& value,
                          const QString& description);

// The settings dialog: edits the program context's settings, applies them at once and writes them to
// "MONITOR.INI"; it also edits the macro file and the "OracleVersion" row of the tool's parameter table.
// It frees itself when closed.
class TFmSetup : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TFmSetup(TfmMain& context, QWidget* parent = nullptr);
    ~TFmSetup() override;

    // Save at once and close, from a timer once the dialog shows.
    bool autoSave = false;

    // Copies the edits into the program context; the dialog closes when the server accepts the date
    // format. True when every value was taken.
    bool applySettings();
    void btSaveToDiskClick();
    void btReadClick();
    void spNewClick();
    void spDeleteClick();
    void spSaveClick();
    void edDescExit();
    // Stores the parameter; false (after the message) when the parameter table is missing.
    bool saveTarveloSysParam(const QString& key, const QString& value, const QString& description);

    // The macros as the grids hold them, in grid order (blank rows left out), after the lines of the
    // file read last that belong to no macro.
    MacroFile gridMacros() const;

    // ---- components ----
    QMenuBar* mmSetup;
    QStackedWidget* pcSetup;
    QWidget* TabParam;
    QWidget* TabSM;
    QWidget* tabMivoSys;

    QLineEdit* edUser;
    QLineEdit* edPassword;
    QLineEdit* edPasswordUtil;
    QLineEdit* edServer;
    QCheckBox* cbSavePassword;
    QLineEdit* edDateFormat;
    QLineEdit* edLanguage;
    QLineEdit* edTarveloUser;
    QLineEdit* edLastnik;
    QComboBox* cbEditPLFont;
    QComboBox* cbForceOCI;
    QLineEdit* edDesc;
    QLineEdit* edMDQDir;
    QLineEdit* edMDQFile;
    QLineEdit* edPartDir;
    QLineEdit* edPartFile;
    QLineEdit* edPLDir;
    QLineEdit* edPLFont;
    QLineEdit* edVerUser;
    QLineEdit* edVerType;
    QLineEdit* edVerFile;
    QLineEdit* edLastVer;
    QLineEdit* edPrProject;
    QLineEdit* edPrType;
    QLineEdit* edScriptDir;
    QLineEdit* edScriptFile;
    QLineEdit* edMacroFile;
    QLineEdit* edRefreshDir;
    QLineEdit* edCompareDir;
    QCheckBox* cbSmall;
    QLineEdit* edTop;
    QLineEdit* edLeft;
    QLineEdit* edComment;
    QLineEdit* edLargeRB;
    QLineEdit* edShowLog;
    QLineEdit* edLoader;
    QLineEdit* edTarveloDir;
    QCheckBox* cbUnicode;
    QComboBox* cbCharSet;
    QLineEdit* edCubeCompany;
    QPushButton* btChangeParam;
    QPushButton* btSaveToDisk;
    QPushButton* btExit;

    QLineEdit* edShortFile;
    QPushButton* btRead;
    QToolButton* spNew;
    QToolButton* spDelete;
    QToolButton* spSave;
    QLabel* laStat;
    QTabWidget* pcMacros;
    QWidget* tab1Short;
    QWidget* Tab1Macro;
    QTableWidget* sgMacro;
    QTableWidget* sgMC;
    QPlainTextEdit* meMacro;

    QLabel* laSysOpis;
    QLineEdit* edSysVersion;
    QToolButton* sysSysSave;
    QPushButton* btSysExit;

    QTimer* tiAutoSave;

    // ---- texts ----
    QString trenUser;
    QString nizTrenDir;
    QString nizTrenDat;
    QString nizShortcuts;
    QString nizMacro;
    QString nizMcrOK;
    QString nizMcrErr;
    QString nizMcrLine;   // a macro text line that would start another macro: name, line number, line
    QString nizMcrName;   // a key or caption holding a line break: name
    QString nizErrNiTabele;
    QString nizTabNOK;
    QString nizNotSaved;    // the settings file could not be written: its reason follows

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Copies every edit into the program context; a settings-file write that failed on the way leaves its
    // reason in `notSaved`. True when the server took the date format.
    bool applyFields(QString& notSaved);
    void reportNotSaved(const QString& reason);
    void buildLayout();
    QWidget* buildParamPage();
    QWidget* buildMacroPage();
    QWidget* buildSysPage();
    void setTexts() override;
    void fillFromContext();
    void showShortcuts();
    void showPopups();
    void showSpecial();
    void fillGrids(const MacroFile& file);
    void sgMCCurrentChanged();
    void meMacroChanged();
    void btChangeParamClick();
    void sysSysSaveClick();
    void cbSmallClick();

    bool shown_ = false;
    QStringList looseLines_; // lines of the macro file that belong to no macro
    QMenu* miFile_ = nullptr;
    QAction* miSave_ = nullptr;
    QAction* miParams_ = nullptr;
    QMenu* miMacros_ = nullptr;
    QAction* miShortcuts_ = nullptr;
    QAction* miPopups_ = nullptr;
    QAction* miSpecial_ = nullptr;
    QAction* miExit_ = nullptr;
    QGroupBox* gbOracle_ = nullptr;
    QGroupBox* gbWorkSheet_ = nullptr;
    QGroupBox* gbMasterDetail_ = nullptr;
    QGroupBox* gbPartSql_ = nullptr;
    QGroupBox* gbEditPl_ = nullptr;
    QGroupBox* gbVersion_ = nullptr;
    QGroupBox* gbProject_ = nullptr;
    QGroupBox* gbScript_ = nullptr;
    QLabel* laShortFile_ = nullptr;
};

// The dialog while it is open.
extern TFmSetup* FmSetup;
