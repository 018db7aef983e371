#pragma once

#include "sqleditor/core/querywindows/masterdetaillogic.h"
#include "sqleditor/core/querywindows/mdqfile.h"
#include "common/openwork.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TfmMain;
class TThemedDBGrid;

namespace oracle {
class DataSet;
class Query;
}
namespace widgets {
class DataSource;
}

// The master-detail window ("Browse (Master-Detail)"): a master query and two detail queries, each detail
// following the current row of the query above it through the primary key of that query's table. The
// master may carry up to three variables typed by their first letter (I integer, S string), filled in below
// the grids. A query that selects ROWID is editable; its changes are kept until Commit. The definitions are
// kept in ".mdq" files; the last file is loaded when the window opens.
class TfmMasterDetail : public EditorWindow<QMainWindow>, public OpenWorkOwner {
    Q_OBJECT
public:
    explicit TfmMasterDetail(TfmMain& context, QWidget* parent = nullptr);
    ~TfmMasterDetail() override;

    // ---- handlers ----
    void editQueryDefinition(int n);
    void cbTabelaEnter();
    void BtKoloneClick();
    void sgMastColClick(int row);
    void linkToMaster(bool leaving);
    void executeQuery();
    void btRefreshClick();
    void spLiveClick();
    // Open work on the main session: the rows posted in its grids, kept until they are applied.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void sendOpenWork() override;
    void openWorkEnded(OpenWorkEnd end) override;

    void spCommitClick();
    void spRollbackClick();
    void tbCloseQueryClick();
    void tbClearClick();
    void tbSaveClick();
    void tbLoadClick();

    // Files without their dialogs: the folder and name go to the program context.
    void saveMdqFile(const QString& path);
    // Reads and checks the whole file first: a bad file changes nothing and raises its error.
    void loadMdqFile(const QString& path);
    void applyDefinitions();

    // ---- state ----
    MdqDefinitions aQuerry;
    QStringList aQVariables;
    int iQVariables = 0;
    int currQuery = 1;
    QString currMastCol = QStringLiteral("*");
    QString currWherePogoj;
    QString nizErrVar;
    QString nizTooManyVar;
    QString nizNoKey;
    QString nizDrop;    // the question before pending changes are dropped

    // ---- components ----
    QToolButton* tbLoad = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbClear = nullptr;
    QToolButton* tbGrid = nullptr;
    QToolButton* tbD1 = nullptr;
    QToolButton* tbD2 = nullptr;
    QToolButton* tbD3 = nullptr;
    QToolButton* tbHelp = nullptr;
    QToolButton* tbExit = nullptr;
    QStackedWidget* pcPages = nullptr;
    QWidget* tabGrid = nullptr;
    QWidget* tabDefinition = nullptr;
    QWidget* tabEmpty = nullptr;
    QWidget* tabHelp = nullptr;
    TThemedDBGrid* dbgD1 = nullptr;
    TThemedDBGrid* dbgD2 = nullptr;
    TThemedDBGrid* dbgD3 = nullptr;
    QWidget* paD1Ost = nullptr;
    QWidget* paD2Ost = nullptr;
    QComboBox* cbUser = nullptr;
    QComboBox* cbTabela = nullptr;
    QToolButton* BtKolone = nullptr;
    QLabel* laMaster = nullptr;
    QComboBox* cbMaster = nullptr;
    QTableWidget* sgMastCol = nullptr;
    QPlainTextEdit* meMastQuery = nullptr;
    QToolButton* spLive = nullptr;
    QPushButton* btMastExecute = nullptr;
    QPushButton* tbCloseQuery = nullptr;
    QWidget* paBott = nullptr;
    std::array<QLabel*, 3> laGet{};
    std::array<QLineEdit*, 3> edGet{};
    QToolButton* btRefresh = nullptr;
    QToolButton* spCommit = nullptr;
    QToolButton* spRollback = nullptr;
    std::array<oracle::DataSet*, 3> quD{};
    std::array<widgets::DataSource*, 3> dsD{};
    oracle::Query* quUsers = nullptr;
    oracle::Query* quTabCol = nullptr;
    oracle::Query* quPKFields = nullptr;
    oracle::Query* quPK = nullptr;
    oracle::Query* quTables = nullptr;

    TThemedDBGrid* grid(int n) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setTexts() override;

private:
    void buildLayout();
    void fillUsers();
    void fillTables(const QString& keyColumn);
    void loadColumns();
    void setEditable(int n, const QString& text);
    void closeQuery(int n);
    void updatePanels();
    void updateBottomPanel();
    bool pendingChanges() const;
    void enableCommit(bool on);
    // Posts the grids' edits; the data sets that keep their rows until applied.
    QList<oracle::DataSet*> postEdits();
    // Drops the rows posted or being edited in the grids.
    void dropChanges();
    void checked(const std::function<void()>& work);
    QString ownerText() const;
};
