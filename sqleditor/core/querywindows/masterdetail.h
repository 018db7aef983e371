#pragma once

#include "sqleditor/core/querywindows/masterdetaillogic.h"
#include "sqleditor/core/querywindows/mdqfile.h"
#include "common/openwork.h"
#include "sqleditor/core/shell/editorwindow.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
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
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}
namespace widgets {
class DataSource;
}

// The master-detail window ("Browse (Master-Detail)"): a master query and two detail queries, each detail
// following the current row of the query above it through the primary key of that query's table. The
// master may carry up to three variables typed by their first letter (I integer, S string), filled in below
// the grids. A query that selects ROWID is editable; its changes are kept until Commit. The definitions are
// kept in ".mdq" files; the last file is loaded when the window opens.
//
// Every read runs in the background (`wait`), one after another in the order asked: the lists of the
// definition page, the master's link, each query. A detail is read again when its master's current row
// changes, with the master's values of that moment; a row change while the detail is read breaks that read
// and reads it anew, so the last row wins. Break or Esc ends the read and drops the reads still asked for; a
// failing read shows its error and drops them too. Closing the window drops the answer.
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
    // A read is running or asked for.
    bool busy() const;
    // Open work on the main session: the rows posted in its grids, kept until they are applied.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void sendOpenWork() override;
    QList<oracle::DataSet*> openWorkDataSets() const override;
    void openWorkEnded(OpenWorkEnd end) override;

    void spCommitClick();
    void commitWork();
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
    oracle::DataSet* quUsers = nullptr;
    oracle::DataSet* quTabCol = nullptr;
    oracle::DataSet* quPKFields = nullptr;
    oracle::DataSet* quPK = nullptr;
    oracle::DataSet* quTables = nullptr;
    WindowWait* wait = nullptr;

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

    // The reads, one at a time. `query` is the grid a read opens (1 to 3), 0 for a list.
    struct Read {
        int query = 0;
        bool follow = false;         // a detail following its master: kept when a read fails or is broken
        std::function<void()> start; // starts the read through `wait`; its answer calls readEnded()
    };
    void ask(Read read);
    void startNextRead();
    // A read's answer: false (after its error, unless broken) when the read failed; the reads still asked
    // for are then dropped, except the details following their masters.
    bool readEnded(const oracle::RunAnswer& answer);
    // Reads every row of `list` with the values `bind` gives it as the read starts; `take` walks them.
    void readList(oracle::DataSet* list, const std::function<void()>& bind,
                  const std::function<void(oracle::DataSet&)>& take);
    // Opens query `n` in the background, a detail with its master's current values; `shown` follows a
    // successful answer.
    void readQuery(int n, bool follow, const std::function<void()>& shown = {});
    // Query `n`'s current row changed, or it opened or closed: its details follow.
    void masterMoved(int n);

    std::deque<Read> m_reads;
    int m_reading = 0;          // the grid whose read runs (0: none, or a list)
    bool m_superseded = false;  // the running read was broken because its master moved again
    std::array<int, 3> m_masterOf{};     // the query each query follows (0: none)
    std::array<QString, 3> m_linkFields; // the master fields it follows, separated by ";"
};
