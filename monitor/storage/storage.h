#pragma once

#include "monitor/shell/monitorchild.h"
#include "monitor/storage/storagelogic.h"

#include <QColor>
#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TThemedDBGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}

// "Upravljalec uskladiščenja": the database's tablespaces, data files and rollback segments in a tree, a
// list of each kind with sizes, and pages that create, change and drop them through DDL built from what
// they show. Each statement is shown under the tree while it runs and, while the monitor's SQL display is
// switched on, in a message box before it runs. Every read and statement runs in the background (`paWait`),
// the steps of one action one after another; the tree and the Apply buttons wait for the answer.
class TfmStorage : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmStorage(TfmMonitor& context);

    // ---- tree, statement and pages
    QTreeWidget* tvStorage;
    QTreeWidgetItem* tnTS;
    QTreeWidgetItem* tnDF;
    QTreeWidgetItem* tnRB;
    QPlainTextEdit* meSQL;
    QStackedWidget* pcStorage;
    QWidget* tabShow;
    QWidget* TabDatafile;
    QWidget* TabRollback;
    QWidget* TabTablespace;
    QWidget* TabEmpty;
    TThemedDBGrid* dbgShow;

    // ---- "TABLESPACE"
    QTabWidget* pcTablespace;
    QLineEdit* edTSName;
    QRadioButton* rbTSOnline;
    QRadioButton* rbTSOffline;
    QCheckBox* cbTSReadOnly;
    QRadioButton* rbTSPermanent;
    QRadioButton* rbTSTemporary;
    QTableWidget* sgTSDataFiles;
    QPushButton* btTSDFAdd;
    QLineEdit* edTSIniSize;
    QToolButton* spTSKIni;
    QToolButton* spTSMIni;
    QLineEdit* edTSNextSize;
    QToolButton* spTSKNext;
    QToolButton* spTSMNext;
    QLineEdit* edTSInc;
    QLineEdit* edTSMin;
    QRadioButton* rbTSUnlimited;
    QRadioButton* rbTSValue;
    QLineEdit* edTSValue;
    QPushButton* btTSApply;

    // ---- "DATAFILE"
    QTabWidget* pcDatafile;
    QLineEdit* edDFName;
    QComboBox* cbDFTS;
    QRadioButton* rbDFOnline;
    QRadioButton* rbDFOffline;
    QRadioButton* rbDFFileSize;
    QRadioButton* rbDFUseExFile;
    QLineEdit* edDFSize;
    QToolButton* spDFKNewFS;
    QToolButton* spDFMNewFS;
    QCheckBox* cbDFEnableAuto;
    QLineEdit* edDFIncrement;
    QToolButton* spDFKIncrement;
    QToolButton* spDFMIncrement;
    QRadioButton* rbDFUnlimited;
    QRadioButton* rbDFValue;
    QLineEdit* edDFValue;
    QToolButton* spDFKExtent;
    QToolButton* spDFMExtent;
    QPushButton* btDFApply;

    // ---- "ROLLBACK SEGMENT"
    QTabWidget* pcRollback;
    QLineEdit* edRBName;
    QComboBox* cbRBTableSpace;
    QRadioButton* rbRBOnline;
    QRadioButton* rbRBOffline;
    QLineEdit* edRBInitSize;
    QToolButton* spRBKIniS;
    QToolButton* spRBMIniS;
    QLineEdit* edRBNextSize;
    QToolButton* spRBKNextS;
    QToolButton* spRbMNextS;
    QLineEdit* edRBOptSize;
    QToolButton* spRBKOptimal;
    QToolButton* spRBMOptimal;
    QLineEdit* edRBMinNum;
    QLineEdit* edRBMax;
    QPushButton* btRBApply;

    // ---- data
    oracle::DataSet* quDyn;
    oracle::DataSet* quTS;
    oracle::DataSet* quDF;
    oracle::DataSet* quRB;
    oracle::DataSet* quTSDF;
    oracle::DataSet* quAllTS;
    oracle::Query* quTemp;
    WindowWait* paWait;

    // ---- menu and popup
    QMenuBar* mmStorage;
    QAction* mnIzhod;
    QAction* mnTSKreiranje;
    QAction* mnTSBrisanje;
    QAction* mnDFKreiranje;
    QAction* mnDFBrisanje;
    QAction* mnRBKreiranje;
    QAction* mnRBBrisanje;
    QMenu* pmCreateDelete;
    QAction* ppmCreate;
    QAction* ppmDelete;

    // ---- state
    storage::TaTS rTS;
    storage::TaDF rDF;
    storage::TaRB rRB;
    QString currAction;    // "Tablespace", "Datafile" or "RollbackSegment": the page last loaded
    QString currNewUpdate; // "New" or "Modify"
    QString currName;
    QString currDFNiz;     // the data file clause collected for a new tablespace
    QString mCurrTDR;      // kind of the selected node
    QString mCurrTDRName;  // name of the selected child node
    QColor barvaForma;     // a disabled entry edit
    QColor barvaVnos;      // an enabled entry edit

    void FormCreate();
    // Lists the three roots again in the background, keeps the selected node, then calls `then`.
    void FillTree(std::function<void()> then = {});
    // Runs the statements one after another in the background on the monitor's session, each shown in
    // meSQL; `done` gets false (after the server's message was shown) when one failed or was broken.
    void ExecuteDDL(QStringList statements, std::function<void(bool)> done);

    void tvStorageClick();
    void ShowTablespace(const QString& name, const QString& mode);
    void ShowDatafile(const QString& name, const QString& mode);
    void ShowRollback(const QString& name, const QString& mode);

    void btTSApplyClick();
    void btDFApplyClick();
    void btRBApplyClick();
    void btTSDFAddClick();
    void ppmCreateClick();
    void ppmDeleteClick();

    // The pages as records.
    storage::TaTS tablespacePage() const;
    storage::TaDF datafilePage() const;
    storage::TaRB rollbackPage() const;

private:
    void setTexts() override;
    QWidget* createTree();
    QWidget* createShowPage();
    QWidget* createTablespacePage();
    QWidget* createDatafilePage();
    QWidget* createRollbackPage();
    void createMenu();
    void connectControls();

    void readAllTablespaces(std::function<void()> then = {});
    // Reads `dataSet` in the background; `filled` runs when it worked (a failure is shown, a Break not).
    void read(oracle::DataSet& dataSet, std::function<void()> filled);
    void fillRoots(QList<QPair<QTreeWidgetItem*, QString>> roots, std::function<void()> then);
    // Selects the child of `root` with this name (the root itself when the name is empty), or no node.
    void selectNode(QTreeWidgetItem* root, const QString& name);
    // Kind and name of the selected node (mCurrTDR, mCurrTDRName); false when no node is selected.
    bool takeSelectedNode();
    void showList(const QStringList& sql);
    void clearDatafilePage();
    void clearState();

    // Control rules.
    void tablespaceStatusChosen();
    void tablespaceMaximumChosen();
    void fileSizeChosen();
    void enableAutoExtendChanged();
    void datafileMaximumChosen();

    // Runs what an Apply of a page planned: its statement, then its status change; a new object goes into the
    // tree. `succeeded` runs after the last statement worked; nothing runs when the plan runs nothing (which
    // is said) or a statement failed (its error shown).
    void runPlan(const storage::Plan& plan, std::function<void()> succeeded);

    QButtonGroup* tsStatus_;
    QButtonGroup* tsContents_;
    QButtonGroup* tsMaximum_;
    QButtonGroup* dfStatus_;
    QButtonGroup* dfSize_;
    QButtonGroup* dfMaximum_;
    QButtonGroup* rbStatus_;
    oracle::DataSet* quTree_;
};
