#pragma once

#include "monitor/shell/monitorchild.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}

// "Instalacija": creates the monitor's objects in the tool schema MIVO_UTIL by running the install script
// statement by statement on the monitor's session, each in the background after the last one's answer; a
// failure asks whether to go on once its statement has ended. Break, or a lost connection, ends the run
// incomplete. One run per window: the window closes after it.
class TfmInstall : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmInstall(TfmMonitor& context);

    // The install script: the file named by currSQLVersion, beside the program.
    static QString scriptPath(const QString& fileName);

    QLineEdit* edFile;
    QLineEdit* edUser;
    QPlainTextEdit* meMessage;
    QPlainTextEdit* meUkaz;
    QPlainTextEdit* meTemp;
    QPushButton* btInstall;
    oracle::Query* quDyn;
    oracle::DataSet* quUser;
    WindowWait* paWait;

    void FormActivate() override;
    void btInstallClick();

private:
    void setTexts() override;
    // Runs the statements from `at` on; `complete` stays true while only DROP statements failed.
    void runStatements(const QStringList& statements, int at, bool complete);
    void finish(bool complete);
};
