/*
 * Runs batch command lines against the main window's Oracle session and collects an outcome for
 * each non-blank line in report_. run() leads either to IzvediCeloSkripto(), with one pass per
 * listed database, or to runHostedInstallations(), with one pass per table row; both log on
 * through logOn() and hand their lines to runCommandList(), which calls runLine(). main_ has to be
 * set, by attach() or run(), before commands are read or a logon is tried. The close event sets
 * programEnded_, which the loops test between steps because a logon or a command may end the
 * program. finish() prints the report and gives the exit code.
 */
#include "sqleditor/core/batch/batchinterpreter.h"

#include "common/kript.h"
#include "common/prompts.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/batch/batchfiles.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/serverhelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// A row of MIVO_UTIL.MIVO_INSTALATIONS.
struct Installation {
    // Key of the row; shraniMUStatus() uses it to write the result back.
    int userIndex = 0;
    QString instance;
    // This pair replaces the logon when the run's user is "VESK"; the pair below does the same for
    // "RUZIVI".
    QString userVesk;
    QString passVesk;
    QString userRuzivi;
    QString passRuzivi;
};

// Gives nullopt both for a path that is no regular file and for one that fails to load, so callers
// fall back in the same way for either.
std::optional<QStringList> linesOf(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        return TextFile::load(path).lines;
    } catch (const TextFileError&) {
        return std::nullopt;
    }
}

} // namespace

BatchInterpreter::BatchInterpreter(QObject* parent)
    : QObject(parent),
      programFolder(QCoreApplication::applicationDirPath())
{
}

void BatchInterpreter::attach(TfmMain& main)
{
    main_ = &main;
    main.installEventFilter(this);
    main.setBatchInterpreter([this](TfmMain& context, bool hostingRun) { run(context, hostingRun); });
}

bool BatchInterpreter::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the program window sends other events while it is being destroyed, when it can no
    // longer be looked at as the program window.
    if (event->type() == QEvent::Close && watched == main_)
        programEnded_ = true;
    return QObject::eventFilter(watched, event);
}

void BatchInterpreter::run(TfmMain& context, bool hostingRun)
{
    // A run may come from a window other than the attached one. Without the filter on it, its
    // closing would not set programEnded_ and the loops would go on.
    if (main_ != &context) {
        main_ = &context;
        context.installEventFilter(this);
    }
    // Tells finish() that a run began; otherwise it reports a failed pass.
    ran_ = true;
    if (hostingRun)
        runHostedInstallations();
    else
        IzvediCeloSkripto();
}

// Collects the passwords to be masked in the report. Callers ask again after logons and command
// lines instead of keeping the list, because the window's passwords may have changed by then.
// main_ may still be null when finish() reports a program that got no run.
QStringList BatchInterpreter::secrets() const
{
    QStringList all;
    if (main_) {
        all << main_->connPassword << main_->connPasswordUtil << main_->currPassAsVesk << main_->currPassAsRuzivi
            << main_->osOracle->logonPassword();
    }
    // The built-in passwords are masked whether or not this run uses them.
    for (const char* code : {"1", "2", "3", "4", "5"})
        all << builtInPassword(QString::fromLatin1(code));
    return all;
}

// Returns the messages recorded from index `first` on. Callers note recorded().size() before a
// step and pass it here afterwards: with 4 noted and 6 recorded now, the result is the last two.
// simplified() folds line breaks into blanks, which keeps each message on one report line.
QStringList BatchInterpreter::boxesSince(qsizetype first) const
{
    QStringList boxes = NoDisplay::recorded().mid(first);
    for (QString& box : boxes)
        box = box.simplified();
    return boxes;
}

// A readable command file gives its lines. When it cannot be read, `checkFileExists` decides: true
// turns the parameters themselves into one command line, false gives an empty list. Without a
// command file the parameters are that one line, cut to the first four, so "a b c d e" becomes "a
// b c d".
QStringList BatchInterpreter::commandListOfParameters(bool checkFileExists) const
{
    const QStringList& arguments = main_->runParameters();
    if (arguments.isEmpty())
        return {};
    if (isCommandFileForm(arguments)) {
        const QString name = commandFileName(arguments);
        if (const auto lines = linesOf(name))
            return *lines;
        if (checkFileExists)
            return {arguments.mid(0, 4).join(QLatin1Char(' '))};
        return {};
    }
    return {arguments.mid(0, 4).join(QLatin1Char(' '))};
}

bool BatchInterpreter::logOn()
{
    TfmMain& m = *main_;
    const bool endProgram = m.endProgramWithoutLogon;
    // Without a display a pass that cannot log on fails alone; the next one goes on.
    m.endProgramWithoutLogon = !NoDisplay::active();
    // The guard puts the flag back on each way out, an exception included, so the setting holds
    // for this logon alone.
    const auto restore = qScopeGuard([&m, endProgram] { m.endProgramWithoutLogon = endProgram; });
    m.tbConnectClick();
    m.waitForLogonReads();
    // An ended program counts as a failed logon even with a session open. Callers therefore test
    // programEnded_ after a false result to tell the two cases apart.
    return m.osOracle->connected() && !programEnded_;
}

// Takes the logon for `database` from the first CONNECT line in meVhodParam, so that a pass over
// the database list can log on before its lines run. The server always comes from `database`, not
// from the line. Without a CONNECT line the logon data stay as they are.
void BatchInterpreter::applyFirstConnectFor(const QString& database)
{
    TfmMain& m = *main_;
    for (const QString& text : m.meVhodParam) {
        BatchLine line = splitBatchLine(text);
        if (line.command != QLatin1String("CONNECT"))
            continue;
        const QStringList& arguments = m.runParameters();
        if (isCommandFileForm(arguments)) {
            QString* parameters[] = {&line.p1, &line.p2};
            // Fills gaps in the CONNECT line from run parameters 1 and 2, counted from 0, in upper
            // case. A bare CONNECT with "scott" as parameter 1 gets the user SCOTT; a parameter
            // that is not there leaves the gap, and an empty user then falls back to connUser.
            for (int i = 0; i < 2; ++i) {
                if (parameters[i]->isEmpty())
                    *parameters[i] = arguments.value(i + 1).toUpper();
            }
        }
        const StartupLogon logon = logonWithCode(line.p1.isEmpty() ? m.connUser : line.p1, database, line.p2);
        m.connUser = logon.connUser;
        m.connPassword = logon.connPassword;
        m.connPasswordUtil = logon.connPasswordUtil;
        m.p_ScriptAudit = logon.p_ScriptAudit;
        m.pAutoG = true;
        return;
    }
}

// Works on a copy of the window's logon data and changes nothing in the window; the caller copies
// back what it needs.
StartupLogon BatchInterpreter::logonWithCode(const QString& user, const QString& server, const QString& code) const
{
    const TfmMain& m = *main_;
    StartupLogon logon;
    logon.connUser = user;
    logon.connPassword = m.connPassword;
    logon.connPasswordUtil = m.connPasswordUtil;
    logon.connServer = server;
    logon.bSaveLoginData = m.bSaveLoginData;
    logon.bUseLoginData = m.bUseLoginData;
    StartupServices services;
    services.storedPassword = [](const QString& storedUser, const QString& storedServer) {
        // The service receives user then server, while vzemiGeslo() takes server then user, so the
        // swap is needed.
        return TKript::vzemiGeslo(storedServer, storedUser);
    };
    applyPasswordCode(code, true, logon, services);
    return logon;
}

void BatchInterpreter::IzvediCeloSkripto()
{
    TfmMain& m = *main_;
    QStringList databases;
    if (const auto lines = linesOf(QDir(programFolder).filePath(QStringLiteral("instance.txt"))))
        databases = databaseList(*lines);
    // Without database names there is still one pass, on the server already set; three names give
    // three passes.
    const int passes = databases.isEmpty() ? 1 : int(databases.size());
    bool closeAfterRun = false;
    for (int pass = 0; pass < passes && !programEnded_; ++pass) {
        stopList = false;
        const bool withList = !databases.isEmpty();
        report_.setSecrets(secrets());
        report_.beginPass(withList ? QStringLiteral("database ") + databases.at(pass) : QString());
        if (withList) {
            m.connServer = databases.at(pass);
            try {
                // The session has to go first: the connected() test below would otherwise skip the
                // logon and run the lines on the previous database.
                m.osOracle->logOff();
            } catch (const oracle::OracleError&) {
                // The session is gone either way; the pass logs on afresh.
            }
            // With a display the logon starts from the window's present user and password instead.
            if (NoDisplay::active())
                applyFirstConnectFor(m.connServer);
        }
        runDone = false;
        if (m.currMinimizedMain == QLatin1String("D"))
            m.minimizeMain(true);
        // Without a database list, a session that is already open is used as it stands.
        if (!m.osOracle->connected()) {
            const qsizetype boxes = NoDisplay::recorded().size();
            if (!logOn()) {
                // The logon may have changed the passwords, so the mask is renewed before its
                // messages go into the report.
                report_.setSecrets(secrets());
                if (programEnded_) {
                    report_.runEnded(QStringLiteral("the logon ended the program: ") +
                                     boxesSince(boxes).join(QStringLiteral(" / ")));
                    return;
                }
                report_.passFailed(QStringLiteral("no session on ") + m.connServer +
                                   (boxesSince(boxes).isEmpty() ? QString()
                                                                : QStringLiteral(": ") + boxesSince(boxes).join(" / ")));
                closeAfterRun = false;
                // A failed logon costs this pass alone; the next database still gets its turn.
                continue;
            }
        }
        report_.passLoggedOn();
        // Both values belong to one pass: line numbers start again at 1 for each database, and an
        // earlier failed import does not count against this one.
        importFailed = false;
        lineCounter = 0;
        const QStringList list = commandListOfParameters(true);
        runDone = !list.isEmpty();
        runCommandList(list);
        if (programEnded_)
            return;
        switchLargeRBBack();
        // Each pass overwrites the value, so the last one decides whether the window closes. An
        // empty command list or a failed import in the last pass keeps it open when there is a
        // display.
        closeAfterRun = runDone && !importFailed;
    }
    if (programEnded_)
        return;
    if (!NoDisplay::active() && !report_.problems().isEmpty())
        m.prompts().error(&m, report_.problems().join(QLatin1Char('\n')));
    // Without a display nobody could close the window, so the program ends whatever the outcome.
    if (closeAfterRun || NoDisplay::active())
        closeProgram();
}

// Runs the lines in order and reports each one that is not blank. After the program ends, the
// connection is lost or stopList is set, the remaining lines are still walked through and recorded
// as skipped with the reason, so the report shows what did not run. A line that merely fails does
// not stop the list.
void BatchInterpreter::runCommandList(const QStringList& list)
{
    TfmMain& m = *main_;
    QString lostReason;
    for (const QString& text : list) {
        // Blank lines count too, so the reported number matches the line in the command file: a
        // command after one command and one blank line is number 3.
        ++lineCounter;
        if (text.trimmed().isEmpty())
            continue;
        const bool logonForm = !isCommandFileForm(m.runParameters());
        const QString shown = maskCommandLine(text, logonForm);
        if (programEnded_) {
            report_.add(lineCounter, shown, BatchOutcome::skipped(QStringLiteral("the program was ended")));
            continue;
        }
        if (!lostReason.isEmpty()) {
            report_.add(lineCounter, shown, BatchOutcome::skipped(lostReason));
            continue;
        }
        if (stopList) {
            report_.add(lineCounter, shown, BatchOutcome::skipped(QStringLiteral("an earlier line ended the list")));
            continue;
        }
        const qsizetype boxes = NoDisplay::recorded().size();
        BatchOutcome outcome = runLine(text);
        const QStringList shownBoxes = boxesSince(boxes);
        if (!shownBoxes.isEmpty())
            outcome.text += (outcome.text.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("messages: ") +
                            shownBoxes.join(QStringLiteral(" / "));
        // A line that leaves no session behind cannot stay Ok or Ignored; it becomes failed and
        // keeps its text after the reason. One that failed by itself keeps its own outcome, and
        // the loss shows on the lines after it.
        if (!m.osOracle->connected() && !programEnded_) {
            lostReason = QStringLiteral("the connection was lost");
            if (outcome.state == BatchState::Ok || outcome.state == BatchState::Ignored)
                outcome = BatchOutcome::failed(lostReason + (outcome.text.isEmpty() ? QString() : "; " + outcome.text));
        }
        // The mask is built again after the line has run, because the line may have brought in a
        // password that was unknown when `shown` was made.
        report_.setSecrets(secrets());
        report_.add(lineCounter, maskSecrets(shown, secrets()), outcome);
    }
}

// Finds the handler by the command word and turns Oracle errors and standard exceptions into a
// failed outcome, so that one bad line does not break off the list. In a hosting run the text
// first goes through zamenjave().
BatchOutcome BatchInterpreter::runLine(const QString& text)
{
    const QString prepared = hosting_ ? main_->zamenjave(text, QStringLiteral("UKAZ")) : text;
    const BatchLine line = splitBatchLine(prepared);
    // The line is split a second time with its parameters as typed, for handlers to which upper
    // and lower case matter.
    const BatchLine typed = splitBatchLine(prepared, ParameterCase::AsTyped);
    const auto handler = commands().constFind(line.command);
    if (handler == commands().constEnd()) {
        // Without a command file the single line is made of the start parameters, which may be
        // plain logon data. "scott orcl" is then no mistyped command and is ignored; in a command
        // file or a hosting run the same text is reported as unknown.
        if (!isCommandFileForm(main_->runParameters()) && !hosting_)
            return BatchOutcome::ignored(QStringLiteral("the logon form: no command to run"));
        return BatchOutcome::unknown();
    }
    try {
        return (this->*handler.value())(line, typed);
    } catch (const oracle::OracleError& error) {
        return BatchOutcome::failed(error.text());
    } catch (const std::exception& error) {
        return BatchOutcome::failed(QString::fromLocal8Bit(error.what()));
    }
}

// Acts only while currLargeRB is "D". The box is set as checked before the click handler runs, and
// a box still checked afterwards is taken as a failed switch and noted in the report. Both kinds
// of run call it once their lines are done.
void BatchInterpreter::switchLargeRBBack()
{
    TfmMain& m = *main_;
    if (m.currLargeRB != QLatin1String("D"))
        return;
    m.currLargeRB = QStringLiteral("N");
    m.setLargeRBChecked(true);
    m.prompts().reportErrors(&m, [&m] { m.mmActivateLargeRBClick(); });
    if (m.largeRBChecked())
        report_.note(QStringLiteral("the large rollback segment ") + m.currLargeRBName + " could not be switched back offline");
}

void BatchInterpreter::closeProgram()
{
    // Starts tiCloseForm instead of closing at once, which lets the batch code on the call stack
    // return first.
    main_->tiCloseForm->start();
}

// ---------------------------------------------------------------------------------------------------------
// Hosting run

bool BatchInterpreter::aliJeVecInstacijNaTrenutniInstanci(const QString& instanca)
{
    // The name is relative, so the file is looked up in the working directory, unlike
    // "instance.txt", which is read from programFolder. Without the file the answer is false.
    const auto lines = linesOf(QStringLiteral("vecInstalacij"));
    return lines && hostsSeveralInstallations(*lines, instanca);
}

// Runs the command list once for each installation, in userIndex order, and stores a status for
// each one that could be logged on. A failed logon moves on to the next row; a status that cannot
// be saved ends the loop.
void BatchInterpreter::runHostedInstallations()
{
    TfmMain& m = *main_;
    // The rows are copied out before the first logOn(), because the data set reads through
    // m.osOracle, the same session object that each row logs on with.
    QList<Installation> installations;
    report_.setSecrets(secrets());
    try {
        oracle::DataSet list(m.osOracle);
        list.setSQL(QStringLiteral("select * from MIVO_UTIL.MIVO_INSTALATIONS order by userIndex"));
        list.open();
        list.fetchAll();
        for (list.first(); !list.eof(); list.next()) {
            Installation row;
            row.userIndex = int(list.fieldByName(QStringLiteral("USERINDEX"))->asInteger());
            row.instance = list.fieldByName(QStringLiteral("INSTANCE"))->asString();
            row.userVesk = list.fieldByName(QStringLiteral("USER_VESK"))->asString();
            row.passVesk = list.fieldByName(QStringLiteral("PASS_VESK"))->asString();
            row.userRuzivi = list.fieldByName(QStringLiteral("USER_RUZIVI"))->asString();
            row.passRuzivi = list.fieldByName(QStringLiteral("PASS_RUZIVI"))->asString();
            installations.append(row);
        }
    } catch (const oracle::OracleError& error) {
        m.prompts().error(&m, QStringLiteral("The list of hosted installations cannot be read: ") + error.text());
        report_.runEnded(QStringLiteral("the list of hosted installations cannot be read: ") + error.text());
        if (NoDisplay::active())
            closeProgram();
        return;
    }
    // secrets() knows one current pair of passwords, so those of all rows are added before any row
    // is reported.
    QStringList hostedSecrets = secrets();
    for (const Installation& row : installations)
        hostedSecrets << row.passVesk << row.passRuzivi;
    report_.setSecrets(hostedSecrets);

    for (const Installation& row : installations) {
        // A program ended by the previous row's lines is noticed here, after that row's status has
        // been handled.
        if (programEnded_)
            return;
        m.currUserIndex = row.userIndex;
        m.currInstanceAs = row.instance;
        m.currUserAsVesk = row.userVesk;
        m.currPassAsVesk = row.passVesk;
        m.currUserAsRuzivi = row.userRuzivi;
        m.currPassAsRuzivi = row.passRuzivi;
        // These four values are changed for the row and needed again after it.
        const QString user = m.connUser;
        const QString server = m.connServer;
        const bool automatic = m.pAutoG;
        const QString password = m.connPassword;
        report_.beginPass(QStringLiteral("installation %1 on %2").arg(row.userIndex).arg(row.instance));
        m.connServer = row.instance;
        // The run's user acts as a role: "VESK" with a row holding "VESK7" logs on as VESK7 with
        // the row's password. A user that is neither role keeps name and password, and just the
        // server changes.
        if (m.connUser == QLatin1String("VESK")) {
            m.connUser = row.userVesk;
            m.connPassword = row.passVesk;
        } else if (m.connUser == QLatin1String("RUZIVI")) {
            m.connUser = row.userRuzivi;
            m.connPassword = row.passRuzivi;
        }
        m.pAutoG = true;
        const qsizetype boxes = NoDisplay::recorded().size();
        if (logOn()) {
            report_.passLoggedOn();
            // Cleared before the lines and read after them, so that an error in one installation
            // does not mark the next: set gives "E", clear gives "X".
            m.pExecuteScriptNapaka = false;
            hosting_ = true;
            IzvediCeloSkriptoVecUserjev();
            hosting_ = false;
            const QString status = m.pExecuteScriptNapaka ? QStringLiteral("E") : QStringLiteral("X");
            try {
                shraniMUStatus(row.userIndex, status);
            } catch (const oracle::OracleError& error) {
                m.prompts().error(&m, QStringLiteral("The status of installation %1 cannot be saved: ").arg(row.userIndex) +
                                          error.text());
                report_.runEnded(QStringLiteral("the status of installation %1 cannot be saved: ").arg(row.userIndex) +
                                 error.text());
                break;
            }
            report_.note(QStringLiteral("status ") + status);
        } else if (programEnded_) {
            report_.runEnded(QStringLiteral("the logon ended the program"));
            return;
        } else {
            report_.passFailed(QStringLiteral("no session for installation %1 on %2").arg(row.userIndex).arg(row.instance) +
                               (boxesSince(boxes).isEmpty() ? QString() : QStringLiteral(": ") + boxesSince(boxes).join(" / ")));
        }
        // The role name must be back before the next row. With "VESK7" left in connUser, neither
        // comparison above would match and the next installation would get the wrong user.
        m.connUser = user;
        m.connServer = server;
        m.pAutoG = automatic;
        if (!m.osOracle->connected())
            m.connPassword = password;
    }
    if (!NoDisplay::active() && !report_.problems().isEmpty())
        m.prompts().error(&m, report_.problems().join(QLatin1Char('\n')));
    if (NoDisplay::active())
        closeProgram();
}

void BatchInterpreter::IzvediCeloSkriptoVecUserjev()
{
    stopList = false;
    lineCounter = 0;
    // Passing false means that an unreadable command file runs nothing here, instead of its
    // parameters being taken as a command.
    runCommandList(commandListOfParameters(false));
    switchLargeRBBack();
}

// Writes through the session left open by the installation's lines, so a connection lost there
// surfaces here as an OracleError, which the caller handles. The commit also makes permanent any
// work those lines left uncommitted in that session.
void BatchInterpreter::shraniMUStatus(int userIndex, const QString& status)
{
    TfmMain& m = *main_;
    oracle::Query update(m.osOracle);
    update.setSQL(QStringList{QStringLiteral("update mivo_util.mivo_instalations"),
                              QStringLiteral("   set  lastScriptStatus=:status, lastScriptDate=:datum"),
                              QStringLiteral("where userIndex=:upor")});
    update.declareVariable(QStringLiteral("upor"), oracle::VariableType::Integer);
    update.declareVariable(QStringLiteral("status"), oracle::VariableType::String);
    update.declareVariable(QStringLiteral("datum"), oracle::VariableType::Date);
    update.setVariable(QStringLiteral("upor"), userIndex);
    update.setVariable(QStringLiteral("status"), status);
    const QDateTime now = QDateTime::currentDateTime();
    // An Oracle DATE holds whole seconds, so the fraction is dropped: 14:05:09.730 is stored as
    // 14:05:09.
    update.setVariable(QStringLiteral("datum"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                                                           now.time().second())));
    update.execute();
    m.osOracle->commit();
}

// Prints the report to stderr on the first call; later calls just return the exit code. If no run
// ever began, a failed pass is added first, so that the report is not empty.
int BatchInterpreter::finish()
{
    if (!finished_) {
        finished_ = true;
        if (!ran_) {
            report_.beginPass(QString());
            // The logon's own message says why (refused, unreachable, no rights).
            const QStringList boxes = boxesSince(0);
            report_.setSecrets(secrets());
            report_.passFailed(QStringLiteral("the program ended before its batch run: no logon") +
                               (boxes.isEmpty() ? QString() : QStringLiteral(": ") + boxes.join(QStringLiteral(" / "))));
        }
        for (const QString& line : report_.lines())
            std::fprintf(stderr, "Mivo_sql batch: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    return report_.exitCode();
}
