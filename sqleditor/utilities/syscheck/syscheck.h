#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/syscheck/sysreport.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class WindowWait;

namespace oracle {
class DataSet;
}

// "Oracle check": writes the health report of the database server and of the host application's data (backup
// history, archiving, file systems, tablespaces, disabled foreign keys, scripts run, row counts) and a copy of
// the newest backup history under the same head. Each section's caption is red while it is built. Run
// unattended by the batch command SISTEM. Closing hides the window.
class TfmSysCheck : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfmSysCheck(TfmMain& context, QWidget* parent = nullptr);

    // How a run ended.
    struct RunOutcome {
        bool finished = false;
        bool reportWritten = false;
        bool copyWritten = false;
        QString reportFile;
        QString copyFile;
        QString message; // why the run stopped
    };
    // The batch's run: shows the window modally with the two file names, which starts on its own; without a
    // display the window closes after the run, otherwise the user closes it.
    static RunOutcome runUnattended(TfmMain& context, const QString& report, const QString& copy,
                                    QWidget* parent = nullptr);

    void btSistemClick();
    void tiStartTimer();
    bool running() const;
    const RunOutcome& outcome() const { return outcome_; }

    static constexpr int kCountBatch = 100; // tables counted by one statement

    bool pAuto = false;
    QStringList meVhod; // the report being built

    // Where the file systems come from (tests give their own): the mount folder of a path, and its space.
    std::function<QString(const QString&)> fileSystemOf;
    std::function<sysreport::DiskSpace(const QString&)> spaceOf;
    QString oracleHome; // the environment's ORACLE_HOME when the window is made

    QLabel *laNaslov, *laShrani, *laShraniSHR;
    QLineEdit *edShrani, *edShraniSHR;
    QPushButton *btSistem, *btKonec;
    QTimer* tiStart;
    QLabel *laDatotekaShr, *laOracle, *laZasedenost, *laUkinjeniKonstrainti, *laZapisi;
    QLabel *laDatotekaShrOpoz, *laOracleOpoz, *laZasedenostOpoz, *laUkinjeniKonstraintiOpoz, *laZapisiOpoz, *laKonec;
    oracle::DataSet* quDynSistem;
    oracle::DataSet* quDynSistem1;
    WindowWait* wait;

signals:
    // The run has ended: both files written, or stopped (outcome()).
    void runEnded();

protected:
    void setTexts() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using Rows = std::function<void(oracle::DataSet&)>;
    // Opens `sql` with string binds on `set`, every row fetched, then `then`; a failure stops the report with
    // the server's error unless `ignoreErrors`, when `then` gets the data set closed.
    void read(oracle::DataSet& set, const QString& sql, const QList<QPair<QString, QString>>& binds, bool ignoreErrors,
              Rows then);
    void start(oracle::DataSet& set, const QString& sql, const QList<QPair<QString, QString>>& binds, bool ignoreErrors,
               Rows then);
    void readParameter(const QString& name, std::function<void(const QString&)> then);
    void section(QLabel* caption, const QString& heading);
    void sectionDone(QLabel* caption);
    void showResult(QLabel* label, const QString& text, bool good, bool background = false);

    void readHead(int index, QStringList values);
    void historyStep();
    void oracleSection();
    void archivingLines(const QStringList& dataFileSystems);
    void diskSection(const QStringList& dataFileSystems);
    void tablespaceSection();
    void constraintSection();
    void scriptSection();
    void countSection();
    // Counts the rows of the tables from `index` on, `batch` tables a statement.
    void countNext(int index, int batch);
    void finish();
    // Stops the report: nothing more is written; a failure (not a Break) is shown.
    void stop(const QString& message, bool broken = false);

    RunOutcome outcome_;
    bool failed_ = false;           // the report shows a failure: its name gets "!"
    QStringList head_;
    QList<QPair<QString, QString>> tables_; // owner, table
    QList<TTableInfo> counts_;
};
