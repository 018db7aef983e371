#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/checks/repairlogic.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}

// "Repair table": checks and counts a table (also through its key's index when a full scan fails). The COPY
// method finds its first unreadable record by halving, moves the readable head into a new table and then the
// rows its key's index still reaches, each row copied and deleted together, with the counts shown. The
// DBMS_REPAIR method has the server search for damaged blocks (SYS only) and mark them to be skipped.
class TfmRepairTable : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmRepairTable(TfmMain& context, QWidget* parent = nullptr);

    qint64 p_zapisov = -1; // the record count; -1 when no count read the table
    qint64 p_napaka = 0;   // the first unreadable record; 0 when none was found
    bool p_tabelaOK = true;
    bool p_pkOK = true;

    QLineEdit* edUser;
    QLineEdit* edTabela;
    QPushButton* btOsvezi;
    QPushButton* btKonec;
    QLabel* laTrenutna;
    QLabel* laPK;
    QLabel* laPKKljuc;
    QLabel* laZapisi;
    QLabel* laNapaka;
    QLabel* laStatus;
    QTabWidget* pcRepair;
    QWidget* TabPrazno;
    QWidget* tabDBMS;
    QLabel* laPoprZap;
    QLabel* laPoprIndex;
    QPushButton* btFix;
    QPushButton* btFIndErrorRepair;
    QWidget* tabRocno;
    QLineEdit* edNewTable;
    QPushButton* btCreateNew;
    QLineEdit* edUseIndex;
    QLineEdit* edIndexFields;
    QPushButton* btAddRec;
    QLineEdit* edRownum;
    QPushButton* btFindError;
    WindowWait* paWait;
    oracle::DataSet* quPK;
    oracle::DataSet* quPKKljuc;
    oracle::DataSet* quDSDyn;
    oracle::Query* quDyn;

    void btOsveziClick();
    void btFindErrorClick();
    void btCreateNewClick();
    void btAddRecClick();
    void btFIndErrorRepairClick();
    void btFixClick();
    bool busy() const;

protected:
    void setTexts() override;

private:
    void readKey();
    void count();
    void countThroughKey();
    void checked();
    void probeNext();
    void commitMove(const QString& done, const QString& counts);
    // Shows a failed answer (not a break); true when the answer failed.
    bool failed(const oracle::RunAnswer& answer);
    void setWorking(bool working);
    // Runs one DBMS_REPAIR block on the checked table (after the repair tables are made for SYS); `then` gets
    // its answer.
    void runRepairBlock(const char* block, const QStringList& outs, std::function<void()> then);
    void executeRepairBlock(const char* block, const QStringList& outs, std::function<void()> then);

    QString nizNotExists, nizCount, nizDel, nizNiNi, nizCopy, nizCopyEnd, nizCrEnd, nizPoprIndex;
    QLabel* laRepaired_;
    bool sys_ = false;          // connected as SYS: the repair tables are made and damage can be searched for
    bool adminTables_ = false;  // the repair tables were made in this window
    QLabel* laOwner_;
    QLabel* laTabela_;
    QLabel* laNovaTabela_;
    QLabel* laUseIndex_;
    QLabel* laRownum_;
    QString owner_; // the owner and table of the last check
    QString table_;
    QString key_;   // its primary key's index
    std::optional<repair::Bisection> bisection_;
    bool working_ = false;
};
