#pragma once

#include "platform/oracle/backgroundrun.h"
#include "sqleditor/utilities/jobs/jobwindow.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TThemedDBGrid;
class TfmMain;
class TimedRefresh;

namespace oracle {
class DataSet;
class OracleError;
class Query;
struct RunAnswer;
} // namespace oracle
namespace widgets {
class TDBEdit;
}

// The cube server window ("Kocka strežnik", Slovenian only): the daily cube load's job with its start and
// stop, the newest run with its live progress read from the load's pipe, the cooperative stop of the
// running load, and the load's history. Every statement runs in the background on the main session; the
// two timers of the automatic refresh drop their ticks while the window waits or shows a box, and a
// failing tick switches both off with one message.
class TfmKocka : public JobWindow {
    Q_OBJECT
public:
    explicit TfmKocka(TfmMain& context, QWidget* parent = nullptr);

    void btStartClick();
    void btJobRefreshClick();
    void btStopJobClick();
    void btRZadnjiClick();
    void btUstaviProcesClick();
    void btRefreshZgodClick();

    widgets::TDBEdit* DBELast_Date;
    widgets::TDBEdit* dbeTotalTime;
    QLineEdit* edPodjetje;
    QLineEdit* edDatum;
    QLineEdit* edID;
    QLineEdit* edStatus;
    QLineEdit* edAkcija;
    QLineEdit* edStevec;
    QPushButton* btRZadnji;
    QPushButton* btUstaviProces;
    QCheckBox* cbAutoOsvezi;
    QLineEdit* edDatOD;
    QLineEdit* edDatDO;
    QLineEdit* edCas;
    QLineEdit* edAktivnost;
    QCheckBox* cbStatus;
    QCheckBox* cbZadnjiProces;
    QPushButton* btRefreshZgod;
    QPushButton* btKonec;
    TThemedDBGrid* dbgZgod;
    QTimer* tiOsvezi;
    QTimer* tiPipe;

    oracle::Query* quStart;
    oracle::Query* quDyn;
    oracle::Query* quSetStatus;
    oracle::Query* quUstavi;
    oracle::Query* quBeriPipe;
    oracle::DataSet* quLog;
    oracle::DataSet* quZgod;
    oracle::DataSet* quRunning;
    oracle::DataSet* quDatum;

    int nJobZadnji = 0;

protected:
    void setTexts() override;

private:
    using Step = std::function<void()>;
    using Failed = std::function<void(const oracle::OracleError&)>;

    // The window's opening work: the start date, the header, the history, the newest run, the clean-up of
    // a run whose job has ended without closing it.
    void FormCreate();
    void cleanUpEndedRun();
    // Reads the newest run; `finish` gets the answer (a tick), else errors are shown.
    void readNewestRun(const std::function<void(const oracle::RunAnswer&)>& finish);
    void showNewestRun();
    void readPipe(const std::function<void(const oracle::RunAnswer&)>& finish);
    // Marks the newest run, still in progress, ended with errors and partly done, and commits.
    void SetProcessStatus(const QString& status, const QString& partial, const QString& step, const Step& then);
    void removeJob(qlonglong job);
    void commit(const Step& then, const Failed& failed);
    // A tick is dropped while the window waits for a statement or shows a box.
    bool tickDropped() const;
    oracle::RunAnswer skipped() const;
    // Starts an automatic read; one that cannot start is answered as failed.
    void startRead(const Step& read, const std::function<void(const oracle::RunAnswer&)>& answered);
    void refreshHistory(const Step& then);
    // A failed automatic refresh: both timers off, the box unticked, one message.
    void automaticFailed(TimedRefresh* other, const oracle::RunAnswer& answer,
                         const std::function<void(const oracle::RunAnswer&)>& finish);

    TimedRefresh* osvezi_;
    TimedRefresh* pipe_;
    oracle::Query* quCommit_;
};
