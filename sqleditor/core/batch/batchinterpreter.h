#pragma once

#include "sqleditor/core/batch/batchreport.h"
#include "sqleditor/core/shell/commandline.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TfmMain;

// The editor's batch interpreter, given to `TfmMain::setBatchInterpreter`: on the first activation after the
// automatic logon it runs the command list once, once per database of "instance.txt" in the program folder,
// or, in hosting mode, once per hosted installation. Every command line gets an outcome in the run report,
// which the program writes to standard error when it ends, and the report decides the exit code.
//
// Without a display (`NoDisplay`) nothing waits for a user: a failed logon fails its pass, every box goes to
// the report, the windows the batch drives are closed once their work is done, and the program closes after
// the run, also after a hosting run.
class BatchInterpreter : public QObject {
    Q_OBJECT
public:
    explicit BatchInterpreter(QObject* parent = nullptr);

    // Hands the interpreter to the main window and watches it close.
    void attach(TfmMain& main);
    // What the main window calls on its first activation.
    void run(TfmMain& context, bool hostingRun);

    // The ordinary run: once, or once per database of "instance.txt".
    void IzvediCeloSkripto();
    // The hosting run: once per row of MIVO_UTIL.MIVO_INSTALATIONS.
    void runHostedInstallations();
    // One hosted installation's pass over the command list.
    void IzvediCeloSkriptoVecUserjev();
    // Records the outcome of a hosted installation's run.
    void shraniMUStatus(int userIndex, const QString& status);
    // True when "vecInstalacij" in the current folder marks `instanca` as hosting several installations.
    static bool aliJeVecInstacijNaTrenutniInstanci(const QString& instanca);

    // The report so far, and the exit code it gives. A program started with parameters whose batch never
    // ran (its logon failed) ends with 2.
    const BatchReport& report() const { return report_; }
    bool ran() const { return ran_; }
    // Writes the report to standard error and gives the exit code of a run with parameters.
    int finish();

    // The folder of "instance.txt" (the program folder unless a test sets another).
    QString programFolder;
    // RESTRICTEDLOGIN ... STOP without a display: the sessions are checked again every interval until none is
    // left, at most for the limit; then the command acts as if the user had answered Yes.
    int restrictedRecheckMs = 10 * 1000;
    int restrictedRecheckLimitMs = 10 * 60 * 1000;

    // Run state of the current pass.
    bool runDone = false;
    bool importFailed = false;
    bool stopList = false;
    int lineCounter = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A command's handler: `line` as the language reads it (upper case), `typed` in the letter case typed.
    using Handler = BatchOutcome (BatchInterpreter::*)(const BatchLine& line, const BatchLine& typed);
    static const QMap<QString, Handler>& commands();

    // The pass over the command list, shared by both kinds of run.
    void runCommandList(const QStringList& list);
    BatchOutcome runLine(const QString& text);
    QStringList commandListOfParameters(bool checkFileExists) const;
    bool logOn();
    void applyFirstConnectFor(const QString& database);
    // The program's logon data with `user` and `server`, a CONNECT line's password code applied to them.
    StartupLogon logonWithCode(const QString& user, const QString& server, const QString& code) const;
    void switchLargeRBBack();
    void closeProgram();
    QStringList secrets() const;
    QStringList boxesSince(qsizetype first) const;

    BatchOutcome cmdLargeRB(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdRestrictedLogin(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdConnect(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdOwner(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdScript(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdGrant(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdCompare(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdCheckTables(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdSistem(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdIzvediSql(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdRefresh(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdLastVersionCheck(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdImport(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdVersion(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdErrors(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdShowLog(const BatchLine& line, const BatchLine& typed);
    BatchOutcome cmdStartup(const BatchLine& line, const BatchLine& typed);

    QPointer<TfmMain> main_;
    BatchReport report_;
    bool ran_ = false;
    bool hosting_ = false;       // the pass belongs to a hosted installation
    bool programEnded_ = false;  // the main window closed during the run
    bool finished_ = false;
};
