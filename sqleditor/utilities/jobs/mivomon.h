#pragma once

#include "sqleditor/utilities/jobs/jobwindow.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TThemedDBGrid;
class TfmMain;
class QCloseEvent;
class ToolParams;

namespace oracle {
class DataSet;
class OracleError;
class Query;
struct RunAnswer;
} // namespace oracle
namespace widgets {
class TDBEdit;
class TDBMemo;
} // namespace widgets

// The monitor job window ("MivoMon"): the tool schema's job that runs every five minutes, its settings, and
// the warnings, transactions and long queries it records. Every statement runs in the background on the
// main session; what an activation reads is automatic work that a busy session skips.
class TfmMivoMonitor : public JobWindow {
    Q_OBJECT
public:
    explicit TfmMivoMonitor(TfmMain& context, QWidget* parent = nullptr);

    // Every real activation reads the transactions, the long queries and the warnings.
    void FormActivate() override;
    void btJobRefreshClick();
    void btStartClick();
    void btStopClick();
    void btRefreshTransClick();
    void btOsveziDQClick();
    void btRFWarningsClick();

    QTabWidget* pcMon;
    QWidget* tsOpozorila;
    QWidget* tsNastavitve;
    QWidget* tsTransakcije;
    QWidget* tsDolgePoizvedbe;

    TThemedDBGrid* dbgWarnings;
    QComboBox* cbTip;
    QLineEdit* edDatumOD;
    QCheckBox* cbBrisani;
    QPushButton* btRFWarnings;

    QLabel* laLastDate;
    widgets::TDBEdit* dbeLastDate;
    widgets::TDBEdit* dbeTablespaces;
    widgets::TDBEdit* dbeMalaMeja;
    widgets::TDBEdit* dbeVelikaMeja;
    ToolParams* params;

    TThemedDBGrid* dbgTrans;
    widgets::TDBMemo* meTables;
    QPushButton* btRefreshTrans;

    TThemedDBGrid* dbgLongQU;
    widgets::TDBMemo* meQU;
    QRadioButton* rbQU;
    QRadioButton* rbExecutions;
    QRadioButton* rbRowsperexec;
    QRadioButton* rbBufferGets;
    QRadioButton* rbRowsProcessed;
    QLineEdit* edPogoj;
    QPushButton* btOsveziDQ;
    QPushButton* btKonec;

    oracle::DataSet* quWarnings;
    oracle::DataSet* quTrans;
    oracle::DataSet* quPLongQU;
    oracle::DataSet* quTime;
    oracle::Query* quStart;
    oracle::Query* quStopJob;

protected:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Step = std::function<void()>;
    // Reads `dataSet`; `then` after success. Errors are shown, except a busy session's when `automatic`.
    void read(oracle::DataSet& dataSet, bool automatic, const Step& then);
    void refreshTrans(bool automatic, const Step& then);
    void refreshLongQueries(bool automatic, const Step& then);
    void refreshWarnings(bool automatic, const Step& then);
    void refreshJob();
    void submit();

    bool activationPending_ = false;
};
