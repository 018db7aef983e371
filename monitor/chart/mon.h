#pragma once

#include "monitor/chart/samples.h"
#include "monitor/shell/monitorchild.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class QWidget;
class TThemedDBGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}
namespace widgets {
class DataSource;
class PagedLineChart;
class TDBEdit;
class TDBNavigator;
}

// "Monitoring": samples statistics of the server at a fixed interval, keeps up to 1000 samples, and draws up to
// five of them on a paged chart; parameter files ".mon" keep the choice. Its server pages define statistics that
// a server job collects, start and stop those jobs, chart what they collected and delete old results.
class TfmMon : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmMon(TfmMonitor& context);
    ~TfmMon() override;

    // The sampling query may run this long before it is broken.
    static constexpr int kSampleCallLimitMs = 60000;
    static constexpr int p_maxMonSel = 20;
    static constexpr int p_maxGrafSel = 5;

    // ---- state ----
    int p_stevecVrst = 0;          // statistics listed in sgParams
    int p_stevecGraf = 1;          // the next sample to plot
    bool p_grafActive = false;
    int p_grafIzbir = 0;           // chart series in use
    QList<int> p_bufIzbira;        // for each series, its row of sgShow (1 = first row below the titles)
    samples::SampleBuffer samples; // the samples and their labels
    QString p_labDat = QStringLiteral("*");
    int p_ponovitve() const { return samples.count(); }

    // ---- pages ----
    QMenuBar* MainMenu1;
    QMenu* mnFile;
    QAction* mnLoad;
    QAction* mnSave;
    QAction* mnMonitor;
    QMenu* mnGraf;
    QAction* mnShow;
    QAction* mnClear;
    QAction* mnClearData;
    QAction* mnGrafSettings;
    QMenu* mnMonServer;
    QAction* mnView;
    QAction* mnServerSett;
    QAction* mnExit;
    QStackedWidget* pcMon;
    QWidget* tabMonitor;
    QWidget* tabGraf;
    QWidget* TabMonServer;
    QWidget* tabMonServerSettings;

    // ---- settings page ----
    QTableWidget* sgParams;
    QLineEdit* edIntMin;
    QLineEdit* edSession;
    QCheckBox* cbEachSession;
    QLabel* laAction;
    QLabel* laPonovitve;
    QPushButton* btStart;
    QPushButton* btStop;
    QTimer* tiSessInfo;
    oracle::DataSet* quStevec; // the server's statistics, listed in the background as the window opens
    oracle::DataSet* quMon;
    // The wait of the statistics list and of a sample being taken: the elapsed seconds and Break; ticks
    // meanwhile are dropped.
    WindowWait* paWait;

    // ---- chart page ----
    widgets::PagedLineChart* tcMon;
    QWidget* paGrafLeft;
    QTableWidget* sgShow;
    QLineEdit* edPix;
    QPushButton* btPaint;
    QToolButton* spFirst;
    QToolButton* spPrev;
    QToolButton* spNext;
    QToolButton* spLast;
    QLabel* laCurrPage;
    QCheckBox* cbSettings;
    QToolButton* spPrint;
    QLabel* laPrinting;
    QTimer* tiPrinting;

    // ---- server pages ----
    oracle::DataSet* quMonStat;
    widgets::DataSource* dsMonStat;
    TThemedDBGrid* DBGrid2;
    widgets::TDBNavigator* DBNavigator1;
    QList<widgets::TDBEdit*> definitionEdits;
    QCheckBox* cbActive;
    QPushButton* btStartServer;
    oracle::Query* spStartMonitor;
    oracle::DataSet* quJobs;
    widgets::DataSource* dsJobs;
    TThemedDBGrid* dbgJobs;
    QWidget* paJob;
    QPushButton* btStopJob;
    QPushButton* btRunJob;
    QPushButton* ntKillJob;
    QPushButton* btJobRefresh;
    oracle::DataSet* quMonStatJob;
    widgets::DataSource* dsMonStatJob;
    TThemedDBGrid* DBGrid1;
    oracle::Query* quStatStat;
    oracle::DataSet* quStatInfo;
    oracle::Query* quDyn;
    QCheckBox* vbPanelJob;
    QLineEdit* edStatOd;
    QLineEdit* edStatDO;
    QLineEdit* edStatStev;
    QLineEdit* edGrafOD;
    QLineEdit* edGrafDo;
    QToolButton* spCopyDat;
    QToolButton* spShowGraf;
    QToolButton* spClearStatDO;

    // Where files and the printer come from (tests answer them). A chooser returns an empty name when the
    // user cancels; without a display no dialog opens and nothing is chosen.
    using FileChooser = std::function<QString(const QString& folder, const QString& file)>;
    FileChooser chooseSaveFile;
    FileChooser chooseLoadFile;
    // Prints the chart; false when there is no printer (the print lock then stays off).
    std::function<bool(widgets::PagedLineChart&)> printChart;

    // ---- handlers: sampling and chart ----
    void FormCreate();
    void sgParamsClick(int row, int column);
    void sgShowClick(int row, int column);
    void edIntMinChange();
    void edSessionChange();
    void btStartClick();
    void btStopClick();
    void tiSessInfoTimer();
    void btPaintClick();
    void mnShowClick();
    void mnClearClick();
    void mnClearDataClick();
    void mnGrafSettingsClick();
    void cbSettingsClick();
    void spPrintClick();
    void tiPrintingTimer();
    void mnSaveClick();
    void mnLoadClick();
    void SaveParameters(const QString& fileName);
    // Loads a parameter file; false (and one message naming the file) when it cannot be used.
    bool LoadParameters(const QString& fileName);
    void ShowGraph();
    bool sampling() const;

    // ---- handlers: server pages ----
    void OpenDefinitions(std::function<void()> then = {});
    void cbActiveClick();
    void quMonStatAfterPost();
    void btStartServerClick();
    void btStopJobClick();
    void btRunJobClick();
    void ntKillJobClick();
    void btJobRefreshClick();
    void dsJobsDataChange();
    void vbPanelJobClick();
    void mnViewClick();
    void mnServerSettClick();
    void dsMonStatJobDataChange();
    void spCopyDatClick();
    void spShowGrafClick();
    void spClearStatDOClick();

private:
    void setTexts() override;
    void closeEvent(QCloseEvent* event) override;
    void buildSettingsPage();
    void buildChartPage();
    void buildServerPages();
    void createMenu();
    void prepareServerPages();

    void ToggleMark(QTableWidget* grid, int row, int limit, int rows);
    // Takes a sample in the background (every row of it is read there), then calls `then`; a sample that
    // fails stops the sampling and says why, one the user broke or that found the session busy goes to
    // `failed` with its answer.
    void TakeSample(std::function<void()> then);
    void PlotNewSamples();
    void PrepareSeries();
    void stopSampling(const QString& message);
    void setSampleQuery(const QList<qint64>& chosen, const QString& session);
    int markedRows(QTableWidget* grid, int rows) const;
    int showRows() const;
    // The session filter of the chart; false (with a message) when the session edit holds no number.
    bool chartFilter(qint64& filter);

    // A server page's read or statement in the background, on the window's wait: a failure is shown unless the
    // user broke it and ends the action; `then` follows one that worked. Lists chosen meanwhile follow.
    void serverStep(oracle::Query& query, bool open, std::function<void()> then);
    // A statement of a server page followed by a commit, then `then`.
    void runCommitted(oracle::Query& query, std::function<void()> then);
    void followServerPages();
    // Runs a job call and commits; `then` follows (the jobs are read again by default).
    void RunJobCall(const QString& call, qint64 job, std::function<void()> then = {});
    qint64 currentJob() const;
    void reopenDefinitionsOfJob(qint64 job);
    void markJobRemoved(qint64 job);
    // Charts the collected results read for the statistics `shown` (their rows of sgShow).
    void chartCollected(const QList<QStringList>& shown);
    void commitDefinitions();
    // A definition being edited, or changes an apply left behind, before the definitions are read again or
    // the window closes: saved (posted, applied and committed), dropped, or kept with the action given up.
    // True when the action may go on.
    bool askToKeepDefinitions();

    // The place of a sgShow row's statistic among the values of a sample line (1 = the first value).
    int valuePlace(int showRow) const;

    oracle::Query* quCommit;
    bool jobDefinitionsPending_ = false; // another job was chosen while a statement ran
    bool resultsPending_ = false;        // another definition was chosen while a statement ran
    std::function<void()> afterServerPages_; // the next step of an action once the lists it read are settled
    bool sampleRunning_ = false;             // the window's statement is a sample (Stop breaks it)
    QList<qint64> chosen_;   // the statistics being sampled, in sgShow order
    QList<int> showValues_;  // for each sgShow row, its value place
};
