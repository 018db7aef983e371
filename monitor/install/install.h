#pragma once

#include "monitor/shell/monitorchild.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace oracle {
class DataSet;
class Query;
}

// "Instalacija": creates the monitor's objects in the tool schema MIVO_UTIL by running the install script
// statement by statement on the monitor's session. One run per window: the window closes after it.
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

    void FormActivate() override;
    void btInstallClick();

private:
    void setTexts() override;
    // Runs the statements; false when an error other than a failing DROP occurred.
    bool runStatements(const QStringList& statements);
};
