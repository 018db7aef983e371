#pragma once

#include "common/openwork.h"
#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/structure/references.h"
#include "sqleditor/utilities/structure/selection.h"
#include "sqleditor/utilities/structure/structuresql.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfmMain;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
} // namespace oracle

namespace widgets {
class DataSource;
class TDBMemo;
class TDBNavigator;
} // namespace widgets

// The table structure browser: an owner's tables, optionally through a database link, and for the chosen
// table its rows (editable), columns, indexes, constraints, triggers and views. Every statement runs in
// the background on the main session; DDL and a close with posted rows go through the open-work guard.
// An ordinary window that frees itself when closed.
class TfmTableStru : public EditorWindow<QWidget>, public OpenWorkOwner {
    Q_OBJECT
public:
    explicit TfmTableStru(TfmMain& context, QWidget* parent = nullptr);
    ~TfmTableStru() override;

    // Owner and link.
    void cbUserChange();
    void cbDBLinkChange();
    // The table list (and the column search when "Search columns" is checked).
    void btStruClick();
    void btRefreshClick();
    void cbColClick();
    // The current table from the table list's row, and the pages it needs.
    void dsTablesDataChange();
    void dbgTablesCellClick();
    void pcTableChange();
    void cbColOrderChange();
    void sgColumnsToggle(int row);
    void spUpdateClick();
    void cbMaterlaizedViewClick();

    // DDL of the pages, each through execDyn.
    void pmEnDisClick();
    void pmDeleteClick();
    void pmDropClick();
    void mmDisableTriggerClick();
    void mmEnableTriggerClick();
    // Runs `statement` on the main session in the background once the open-work guard allows it; `done`
    // gets whether it worked (a failure was shown in a message box).
    void execDyn(const QString& statement, std::function<void(bool)> done = {});

    // References, Dependencies and Enable/Disable.
    void btPrepareClick();
    void btDisableClick();
    void btEnableClick();
    void cbDropClick();
    // Runs the statements of `memo` one by one (through the open-work guard first); `done` gets the
    // outcome text: successful only when every statement worked. The failures are shown together.
    void RunScript(QPlainTextEdit* memo, std::function<void(const QString&)> done);
    QString restoreFile() const;

    // The selection list.
    void spInsertClick();
    void spDeleteClick();
    void btSaveSelectedClick();
    void tvSelectedClick(QTreeWidgetItem* item);
    void SpeedButton1Click();
    void dbgKoloneDblClick();
    void AddSelection(const QString& label, const QString& filter, const QString& columns);
    QList<structure::SelectionEntry> selectionEntries() const;

    // The data page.
    void FillData();
    void btWhereClick();
    void edFilterEnter();
    void dbgDataTitleClick(int column);
    void dbCelMemoDblClick();
    void miAdjustColumnsClick();

    // The link the statements use: the combo's text when it is one of the listed links, else none.
    QString currentLink() const;
    structure::TableKey currentKey() const;
    // Names of the rows marked "+" on the Columns page, in grid order.
    QStringList markedColumns() const;

    // OpenWorkOwner: rows posted on the data page and not yet committed, or a row being edited.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void sendOpenWork() override;
    QList<oracle::DataSet*> openWorkDataSets() const override;
    void openWorkEnded(OpenWorkEnd end) override;

    // Top panel.
    QLabel* laOwner;
    QComboBox* cbUser;
    QLabel* laTable;
    QLineEdit* edTabela;
    QLabel* laCol;
    QLineEdit* edKolona;
    QCheckBox* cbCol;
    QLabel* Label2;
    QComboBox* cbDBLink;
    QPushButton* btStru;
    QPushButton* btRefresh;
    QToolButton* spUpdate;
    QLabel* laCurrTable;
    QPushButton* btExit;
    QToolButton* SpeedButton1;
    // The selection list.
    QWidget* paSelected;
    QLabel* laSelection;
    QTreeWidget* tvSelected;
    QToolButton* spInsert;
    QToolButton* spDelete;
    QPushButton* btSaveSelected;
    // Pages.
    QTabWidget* pcTable;
    QWidget* tabTables;
    QWidget* tabData;
    QWidget* TabColumns;
    QWidget* tabIndexs;
    QWidget* tabConstr;
    QWidget* tabTrigg;
    QWidget* tabView;
    QWidget* tabRef;
    QWidget* tabDep;
    QWidget* tabEnDis;
    QTreeWidget* tvRef;
    QTreeWidget* tvDep;
    QPlainTextEdit* meBrisi;
    QPlainTextEdit* meNazaj;
    QPushButton* btPrepare;
    QCheckBox* cbDrop;
    QPushButton* btDisable;
    QPushButton* btEnable;
    TThemedDBGrid* dbgTables;
    TThemedDBGrid* dbgKolone;
    widgets::TDBMemo* dbmCol;
    TThemedDBGrid* dbgData;
    widgets::TDBMemo* dbCelMemo;
    QLabel* Label1;
    QLineEdit* edFilter;
    QPushButton* btWhere;
    widgets::TDBNavigator* OracleNavigator1;
    QTableWidget* sgColumns;
    QLabel* Label3;
    QComboBox* cbColOrder;
    QTableWidget* sgIndex;
    QTableWidget* sgConstraint;
    TThemedDBGrid* dbgTrigger;
    widgets::TDBMemo* DBMemo1;
    TThemedDBGrid* dbgViews;
    widgets::TDBMemo* DBMemo2;
    QCheckBox* cbMaterlaizedView;

    // Data sets, all on the main session.
    oracle::DataSet* quUsers;
    oracle::DataSet* quTables;
    oracle::DataSet* quColumns;
    oracle::DataSet* quTabCol;
    oracle::DataSet* quData;
    oracle::DataSet* quIdx;
    oracle::DataSet* quIdxCol;
    oracle::DataSet* quConstraint;
    oracle::DataSet* quTrigg;
    oracle::DataSet* quViews;
    oracle::DataSet* quMViews;
    oracle::DataSet* quDBLinks;
    oracle::DataSet* quRef;
    oracle::DataSet* quPK;
    oracle::DataSet* quDepen;
    oracle::DataSet* quAllFK;
    oracle::Query* quDyn;
    widgets::DataSource* dsTables;
    widgets::DataSource* dsColumns;
    widgets::DataSource* dsData;
    widgets::DataSource* dsTrigg;
    widgets::DataSource* dsViews;

    WindowWait* wait;

    QString currOwner;
    QString currTableName;
    // The table each page was last filled for; a page is filled again only for another table.
    structure::TableKey ctIndexes, ctConstraints, ctTriggers, ctViews, ctTabCol, ctData, ctReferences, ctDependencies;
    bool p_viewAll = false;
    QStringList bDbaLinks_user; // the user of each link, in the order of cbDBLink's items
    QString nizLinkNotListed;
    QString nizSelectionNotSaved;
    QString nizSucc, nizUnSucc, nizDrop, nizCreate, nizDisable, nizEnable, nizBack, nizReplace, nizNotSaved;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTop();
    void buildTablesPage();
    void buildDataPage();
    void buildColumnsPage();
    void buildIndexPage();
    void buildConstraintPage();
    void buildTriggerPage();
    void buildViewPage();
    void buildReferencePages();
    void buildSelectionPanel();
    void LoadSelection();
    // The selected entry when it is the current table's (owner and table), else none.
    QTreeWidgetItem* currentEntry() const;
    void StoreSelectionColumns();
    void StoreSelectionFilter();
    void connectHandlers();

    // Creation: owners, the views probe, the links; each in the background after the previous one.
    void readOwners();
    void probeViews();
    void readLinks();
    // Runs `dataSet` in the background; `then` gets the answer after a failure was shown (unless broken).
    void openStep(oracle::DataSet& dataSet, std::function<void(const oracle::RunAnswer&)> then);
    void bindOwnerTable(oracle::DataSet& dataSet, const QString& ownerName, const QString& tableName) const;
    void chooseTable(const QString& owner, const QString& table);
    void fillColumns(const QString& sortColumn);
    void fillIndexes();
    void fillIndexColumns(QList<QStringList> pending, int row);
    void fillConstraints();
    void fillTriggers();
    void fillViews();
    // What the views page was read for: the current table, or without one the owner and table texts.
    structure::TableKey viewsKey() const;
    void FillReferences();
    void walkReferences();
    void FillDependencies();
    void fillDependents(QList<QStringList> keys, int at);
    void runStatements(QStringList statements, QString failures, std::function<void(const QString&)> done);
    void openData();
    void dataOpened(const oracle::RunAnswer& answer, const QString& statement);
    void setDataSelect(const QString& statement);
    void emptyPageKeys();
    void applyTexts();

    QString lastLink_;
    structure::ReferenceWalk walk_;
    QList<QTreeWidgetItem*> refItems_; // the references tree's items, one for each node of the walk
    bool pagesPending_ = false;
    bool listing_ = false;        // the table list is being read: its first row's pages wait for the list's end
    bool posted_ = false;         // rows posted on the data page since the last commit or rollback
    bool lobRetried_ = false;
    int savedMemoHeight_ = 89;
};
