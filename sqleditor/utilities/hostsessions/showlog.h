#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QString>
#include <QWidget>

#include <functional>

class LoginGridModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TfmMain;
class WindowWait;

namespace oracle {
class DataSet;
class OracleError;
class Query;
} // namespace oracle

// The host application's login log ("Prijava/Odjava"): the logins the host package lists for the filter,
// one row per login or summed per host user or per workstation, and the check that marks logins whose
// session is gone as forcibly logged out. Statements run in the background on the main session.
class TfmShowLog : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmShowLog(TfmMain& context, QWidget* parent = nullptr);

    void btShowClick();
    void btCheckClick();
    void sgTerminateClick(int row);
    void edDolgoClick();

    QTableView* sgTerminate;
    LoginGridModel* grid;
    QLineEdit* edIpl;
    QLineEdit* edDatum;
    QLineEdit* edPostaja;
    QLineEdit* edModul;
    QComboBox* cbSort;
    QLineEdit* edDolgo;
    QCheckBox* cbUser;
    QCheckBox* cbPostaja;
    QRadioButton* rbX;
    QRadioButton* rbK;
    QRadioButton* rbO;
    QRadioButton* rbP;
    QRadioButton* rbVsi;
    QCheckBox* cbEQ;
    QPushButton* btShow;
    QPushButton* btCheck;
    QPushButton* btClose;
    WindowWait* paWait;
    oracle::Query* quProc;
    oracle::DataSet* cursorQuery;
    oracle::DataSet* quJeLogiran;
    oracle::Query* quLogOut;

    QString nNoConnection;

protected:
    void setTexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showList(const std::function<void()>& then);
    void fillGrid(QChar grouping);
    void IsSessionActive(int row, const std::function<void(bool active)>& answered);
    void checkRows(int row, int marked, QStringList badCounters);
    void showError(const oracle::OracleError& error);

    oracle::Query* quCommit_;
};
