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

// "Repair table", the COPY method: checks and counts a table (also through its key's index when a full scan
// fails), finds its first unreadable record by halving, moves the readable head into a new table and then the
// rows its key's index still reaches, each row copied and deleted together, with the counts shown.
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

    QString nizNotExists, nizCount, nizDel, nizNiNi, nizCopy, nizCopyEnd, nizCrEnd;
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
