#include "sqleditor/core/batch/batchinterpreter.h"

#include "common/iexec.h"
#include "common/prompts.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/batch/batchfiles.h"
#include "sqleditor/core/mivolog/mivolog.h"
#include "sqleditor/core/plsql/errors.h"
#include "sqleditor/core/querywindows/sqlpart.h"
#include "sqleditor/core/scripts/script.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/serverhelpers.h"
#include "sqleditor/core/versioncheck/checkversion.h"
#include "sqleditor/core/versioncheck/versionfile.h"
#include "sqleditor/utilities/checks/valistru.h"
#include "sqleditor/utilities/compare/cmpstru.h"
#include "sqleditor/utilities/refresh/refresh.h"
#include "sqleditor/utilities/rights/grantall.h"
#include "sqleditor/utilities/syscheck/syscheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

// Waits, processing events, until `window` is gone or `done` says the work has ended.
void waitFor(QObject* window, const std::function<bool()>& done)
{
    QPointer<QObject> alive(window);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!alive || done())
            loop.quit();
    });
    poll.start(20);
    if (alive && !done())
        loop.exec();
}

// Closes a window the run leaves open for the user, when there is no user.
void closeWithoutDisplay(QWidget* window)
{
    if (window && NoDisplay::active()) {
        QPointer<QWidget> alive(window);
        window->close();
        if (alive)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString orDefault(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

const QMap<QString, BatchInterpreter::Handler>& BatchInterpreter::commands()
{
    static const QMap<QString, Handler> table{
        {QStringLiteral("LARGERB"), &BatchInterpreter::cmdLargeRB},
        {QStringLiteral("RESTRICTEDLOGIN"), &BatchInterpreter::cmdRestrictedLogin},
        {QStringLiteral("CONNECT"), &BatchInterpreter::cmdConnect},
        {QStringLiteral("OWNER"), &BatchInterpreter::cmdOwner},
        {QStringLiteral("SCRIPT"), &BatchInterpreter::cmdScript},
        {QStringLiteral("GRANT"), &BatchInterpreter::cmdGrant},
        {QStringLiteral("COMPARE"), &BatchInterpreter::cmdCompare},
        {QStringLiteral("CHECK_TABLES"), &BatchInterpreter::cmdCheckTables},
        {QStringLiteral("SISTEM"), &BatchInterpreter::cmdSistem},
        {QStringLiteral("IZVEDISQL"), &BatchInterpreter::cmdIzvediSql},
        {QStringLiteral("REFRESH"), &BatchInterpreter::cmdRefresh},
        {QStringLiteral("LASTVERSIONCHECK"), &BatchInterpreter::cmdLastVersionCheck},
        {QStringLiteral("IMPORT"), &BatchInterpreter::cmdImport},
        {QStringLiteral("VERSION"), &BatchInterpreter::cmdVersion},
        {QStringLiteral("ERRORS"), &BatchInterpreter::cmdErrors},
        {QStringLiteral("SHOWLOG"), &BatchInterpreter::cmdShowLog},
        {QStringLiteral("SAVELOGINDATA"), &BatchInterpreter::cmdStartup},
        {QStringLiteral("USELOGINDATA"), &BatchInterpreter::cmdStartup},
        {QStringLiteral("CLEARLOGINDATA"), &BatchInterpreter::cmdStartup},
        {QStringLiteral("LANGUAGE"), &BatchInterpreter::cmdStartup},
    };
    return table;
}

BatchOutcome BatchInterpreter::cmdStartup(const BatchLine&, const BatchLine&)
{
    return BatchOutcome::ignored(QStringLiteral("applied at start-up"));
}

BatchOutcome BatchInterpreter::cmdLargeRB(const BatchLine& line, const BatchLine&)
{
    TfmMain& m = *main_;
    if (!line.p2.isEmpty())
        m.currLargeRBName = line.p2;
    const bool off = line.p1 == QLatin1String("OFF");
    m.setLargeRBChecked(off);
    m.currLargeRB = off ? QStringLiteral("N") : QStringLiteral("D");
    m.mmActivateLargeRBClick();
    if (m.largeRBChecked() == off)
        return BatchOutcome::failed(QStringLiteral("the large rollback segment ") + m.currLargeRBName +
                                    QStringLiteral(" was not switched ") + (off ? "offline" : "online"));
    return BatchOutcome::ok(m.currLargeRBName + (off ? QStringLiteral(" offline") : QStringLiteral(" online")));
}

BatchOutcome BatchInterpreter::cmdRestrictedLogin(const BatchLine& line, const BatchLine&)
{
    TfmMain& m = *main_;
    try {
        serverhelpers::setRestrictedSession(*m.osOracle, line.p1);
    } catch (const oracle::OracleError& error) {
        m.prompts().error(&m, m.napakaRestricted);
        return BatchOutcome::failed(m.napakaRestricted + QStringLiteral(": ") + error.text());
    }
    if (line.p1 != QLatin1String("ENABLE") || line.p2 != QLatin1String("STOP"))
        return BatchOutcome::ok();
    const QDeadlineTimer limit(restrictedRecheckLimitMs);
    for (;;) {
        const QString sessions = serverhelpers::unrestrictedSessions(*m.osOracle);
        if (sessions.trimmed().isEmpty())
            return BatchOutcome::ok(QStringLiteral("no sessions outside the privileged group"));
        bool stop = false;
        if (NoDisplay::active()) {
            // Nobody answers: look again after a while, and give up as if the answer were Yes at the limit.
            stop = limit.hasExpired();
            if (!stop) {
                QEventLoop pause;
                QTimer::singleShot(std::min<qint64>(restrictedRecheckMs, std::max<qint64>(limit.remainingTime(), 0)),
                                   &pause, &QEventLoop::quit);
                pause.exec();
                continue;
            }
        } else {
            stop = m.prompts().question(&m, m.nizRestricted + QStringLiteral("\r\n\r\n") + sessions);
        }
        if (stop) {
            serverhelpers::setRestrictedSession(*m.osOracle, QStringLiteral("DISABLE"));
            stopList = true;
            return BatchOutcome::failed(QStringLiteral("sessions outside the privileged group remained, restricted "
                                                       "session disabled and the list ended: ") +
                                        QString(sessions).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
        }
    }
}

BatchOutcome BatchInterpreter::cmdConnect(const BatchLine& line, const BatchLine&)
{
    TfmMain& m = *main_;
    if (lineCounter < 3)
        return BatchOutcome::ignored(QStringLiteral("applied at start-up"));
    if (hosting_) {
        if (!line.p1.isEmpty())
            m.connUser = line.p1;
        if (m.connUser == QLatin1String("VESK")) {
            m.connUser = m.currUserAsVesk;
            m.connPassword = m.currPassAsVesk;
        } else if (m.connUser == QLatin1String("RUZIVI")) {
            m.connUser = m.currUserAsRuzivi;
            m.connPassword = m.currPassAsRuzivi;
        }
    } else {
        if (line.p3 == QLatin1String("MIVOAUDT") && m.osOracle->connected()) {
            QString count;
            try {
                oracle::DataSet check(m.osOracle);
                check.setSQL(QStringLiteral(
                    "SELECT SUM(NUM) NUM FROM (SELECT COUNT(*) AS NUM FROM DBA_DB_LINKS WHERE owner = 'VESK' AND "
                    "DB_LINK = 'MIVOAUDT' UNION ALL SELECT COUNT(*) AS NUM FROM vesk.audit_params WHERE dblink_n IS "
                    "NOT NULL)"));
                check.open();
                count = check.eof() ? QString() : check.fieldByName(QStringLiteral("NUM"))->asString();
            } catch (const oracle::OracleError& error) {
                count = error.text();
            }
            if (count != QLatin1String("2")) {
                report_.runEnded(QStringLiteral("the audit database link MIVOAUDT is not set up (") + count + ")");
                programEnded_ = true;
                m.close();
                return BatchOutcome::failed(QStringLiteral("the audit database link MIVOAUDT is not set up"));
            }
            m.connServer = QStringLiteral("MIVOAUDT");
        }
        if (!line.p1.isEmpty())
            m.connUser = line.p1;
        const StartupLogon logon = logonWithCode(m.connUser, m.connServer, line.p2);
        m.connPassword = logon.connPassword;
        m.connPasswordUtil = logon.connPasswordUtil;
        m.p_ScriptAudit = logon.p_ScriptAudit;
        m.bHaveToSaveLoginData = logon.bHaveToSaveLoginData;
    }
    m.pAutoG = true;
    if (!logOn())
        return BatchOutcome::failed(QStringLiteral("no session as ") + m.connUser + QLatin1Char('@') + m.connServer);
    return BatchOutcome::ok(m.connUser + QLatin1Char('@') + m.connServer);
}

BatchOutcome BatchInterpreter::cmdOwner(const BatchLine& line, const BatchLine&)
{
    main_->currOwner = line.p1;
    return BatchOutcome::ok();
}

BatchOutcome BatchInterpreter::cmdScript(const BatchLine& line, const BatchLine& typed)
{
    TfmMain& m = *main_;
    if (hosting_) {
        oracle::DataSet count(m.osOracle);
        count.setSQL(QStringList{QStringLiteral("select count(*)  stevilo"), QStringLiteral("from mivo_util.mivo_exs"),
                                 QStringLiteral("where script_name=:skripta and script_owner=:upor")});
        count.declareVariable(QStringLiteral("skripta"), oracle::VariableType::String);
        count.declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
        count.setVariable(QStringLiteral("skripta"), line.p1);
        count.setVariable(QStringLiteral("upor"), m.connUser);
        count.open();
        if (count.fieldByName(QStringLiteral("STEVILO"))->asInteger() != 0)
            return BatchOutcome::ok(QStringLiteral("already in the script store of ") + m.connUser + ": not run again");
    }
    const ScriptRunOutcome outcome = TfmScript::runUnattended(m, line.p1, typed.p2);
    return outcome.failed ? BatchOutcome::failed(outcome.text) : BatchOutcome::ok(outcome.text);
}

BatchOutcome BatchInterpreter::cmdGrant(const BatchLine& line, const BatchLine&)
{
    QString grantee = line.p2;
    if (hosting_ && grantee == QLatin1String("PLV"))
        grantee = QStringLiteral("G") + line.p1.mid(1, 10);
    const TfmGrantAll::RunOutcome run = TfmGrantAll::runUnattended(*main_, line.p1, grantee, main_);
    const QString what = QStringLiteral("rights of ") + line.p1 + QStringLiteral(" to ") + grantee;
    if (!run.finished)
        return BatchOutcome::failed(what + QStringLiteral(": the window closed before its run ended"));
    if (run.outcome.ok)
        return BatchOutcome::ok(what + QStringLiteral(" granted"));
    const QStringList& failed = run.outcome.failedObjects;
    return BatchOutcome::failed(what + QStringLiteral(": ") +
                                (failed.isEmpty() ? QString(run.outcome.text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                                                  : QStringLiteral("failed on ") + failed.join(QStringLiteral(", "))));
}

BatchOutcome BatchInterpreter::cmdCompare(const BatchLine&, const BatchLine& typed)
{
    if (hosting_)
        return BatchOutcome::ignored(QStringLiteral("not run for a hosted installation"));
    TfmMain& m = *main_;
    m.userVhodniParametri();
    const QString differences = reportFileName(orDefault(typed.p3, QStringLiteral("a:\\razlike.txt")), QStringLiteral("DF"),
                                               m.GetParam107(QStringLiteral("aiOrganizationBPI")));
    const TfmCmpStru::RunOutcome run = TfmCmpStru::runUnattended(m, typed.p1, typed.p2, differences, &m);
    const QString notes = run.notes.isEmpty() ? QString() : QStringLiteral("; ") + run.notes.join(QStringLiteral("; "));
    if (!run.ok)
        return BatchOutcome::failed(QStringLiteral("structure comparison: ") +
                                    (run.message.isEmpty() ? QStringLiteral("stopped") : run.message) + notes);
    if (run.differences == 0)
        return BatchOutcome::ok(QStringLiteral("no differences") + notes);
    return BatchOutcome::ok(QString::number(run.differences) + QStringLiteral(" differences written to ") + run.file +
                            notes);
}

BatchOutcome BatchInterpreter::cmdCheckTables(const BatchLine& line, const BatchLine&)
{
    if (hosting_)
        return BatchOutcome::ignored(QStringLiteral("not run for a hosted installation"));
    auto given = [](const QString& value) { return value.isEmpty() || value == QLatin1String("NULL") ? QString() : value; };
    TfmMain& m = *main_;
    auto* window = new TfmValiStru(m, &m);
    window->pAuto = true;
    if (!given(line.p1).isEmpty())
        window->edUser->setText(line.p1);
    if (!given(line.p2).isEmpty())
        window->edTabFilter->setText(line.p2);
    window->cbCascade->setChecked(line.p3 == QLatin1String("CASCADE"));
    const QString user = window->edUser->text();
    bool ended = false;
    TfmValiStru::Outcome outcome;
    connect(window, &TfmValiStru::runEnded, this, [&ended, &outcome, window] {
        ended = true;
        outcome = window->outcome();
    });
    QPointer<TfmValiStru> alive(window);
    window->tiStart->start();
    window->show();
    waitFor(window, [&ended] { return ended; });
    if (!ended)
        return BatchOutcome::failed(QStringLiteral("the structure check of ") + user +
                                    QStringLiteral(" was closed before its run ended"));
    if (outcome.clean)
        return BatchOutcome::ok(QStringLiteral("tables of ") + user + QStringLiteral(": no damaged row, no error"));
    closeWithoutDisplay(alive);
    QString text = QStringLiteral("tables of ") + user;
    if (!outcome.failedTables.isEmpty())
        text += QStringLiteral(" damaged or not validated: ") + outcome.failedTables.join(QStringLiteral(", "));
    if (!outcome.message.isEmpty())
        text += QStringLiteral("; ") + outcome.message;
    return BatchOutcome::failed(text);
}

BatchOutcome BatchInterpreter::cmdSistem(const BatchLine&, const BatchLine& typed)
{
    TfmMain& m = *main_;
    const QString registration = m.GetParam107(QStringLiteral("aiOrganizationBPI"));
    const QString name = orDefault(typed.p1, QStringLiteral("a:\\sistem.txt"));
    const TfmSysCheck::RunOutcome run =
        TfmSysCheck::runUnattended(m, reportFileName(name, QStringLiteral("SI"), registration),
                                   reportFileName(name, QStringLiteral("SH"), registration), &m);
    if (run.reportWritten && run.copyWritten)
        return BatchOutcome::ok(QStringLiteral("report ") + run.reportFile + QStringLiteral(", copy ") + run.copyFile);
    return BatchOutcome::failed(QStringLiteral("system report: ") + run.message +
                                (run.copyWritten ? QStringLiteral("; copy ") + run.copyFile : QString()));
}

BatchOutcome BatchInterpreter::cmdRefresh(const BatchLine&, const BatchLine& typed)
{
    TfmMain& m = *main_;
    auto* window = new TfmRefresh(m, &m);
    window->runSkripta = typed.p1;
    bool finished = false;
    connect(window, &TfmRefresh::scriptFinished, this, [&finished] { finished = true; });
    QPointer<TfmRefresh> alive(window);
    window->show();
    waitFor(window, [&finished] { return finished; });
    if (!finished)
        return BatchOutcome::failed(QStringLiteral("the refresh window closed before the script ") + typed.p1 +
                                    QStringLiteral(" ended"));
    const refresh::ScriptOutcome outcome = alive->scriptOutcome();
    closeWithoutDisplay(alive);
    if (!outcome.ok())
        return BatchOutcome::failed(QStringLiteral("refresh script ") + typed.p1 + QStringLiteral(": ") + outcome.problems());
    QStringList tables;
    for (const refresh::TableResult& table : outcome.tables)
        tables << table.table + QStringLiteral(" (") + table.text + QLatin1Char(')');
    return BatchOutcome::ok(QStringLiteral("refresh script ") + typed.p1 + QStringLiteral(": ") +
                            (tables.isEmpty() ? QStringLiteral("no table") : tables.join(QStringLiteral("; "))));
}

BatchOutcome BatchInterpreter::cmdIzvediSql(const BatchLine&, const BatchLine& typed)
{
    TfmMain& m = *main_;
    const QString result =
        reportFileName(typed.p1, QStringLiteral("QU"), m.GetParam107(QStringLiteral("aiOrganizationBPI"))) +
        QStringLiteral(".txt");
    auto* window = new TfmSQLPart(m);
    window->setObjectName(QStringLiteral("fmSQLPart"));
    window->pAuto = true;
    window->pFile = typed.p1;
    window->pShraniFile = result;
    bool completed = false;
    bool failed = false;
    int warned = 0;
    connect(window, &TfmSQLPart::runCompleted, this, [&completed, &failed, &warned, window](bool runFailed) {
        completed = true;
        failed = runFailed;
        warned = window->warnedStatements;
    });
    QPointer<TfmSQLPart> alive(window);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->FormActivate();
    waitFor(window, [&completed] { return completed; });
    if (!completed)
        return BatchOutcome::failed(QStringLiteral("the statements window closed before its run ended"));
    if (failed) {
        closeWithoutDisplay(alive);
        return BatchOutcome::failed(QStringLiteral("the run of ") + typed.p1 + QStringLiteral(" stopped; report ") + result);
    }
    if (warned > 0)
        return BatchOutcome::ok(QStringLiteral("report ") + result + QStringLiteral(", compiled with errors: %1").arg(warned));
    return BatchOutcome::ok(QStringLiteral("report ") + result);
}

BatchOutcome BatchInterpreter::cmdLastVersionCheck(const BatchLine& line, const BatchLine&)
{
    TfmMain& m = *main_;
    oracle::DataSet count(m.osOracle);
    count.setSQL(QStringList{
        QStringLiteral("select count(*) nasel from"),
        QStringLiteral(" (select script_name  from mivo_util.mivo_exs where script_stat='X' group by script_name) aa"),
        QStringLiteral("where instr(:dovoljeno,script_name||',')>0")});
    count.declareVariable(QStringLiteral("dovoljeno"), oracle::VariableType::String);
    count.setVariable(QStringLiteral("dovoljeno"), line.p1 + QLatin1Char(','));
    count.open();
    const qint64 found = count.fieldByName(QStringLiteral("NASEL"))->asInteger();
    if (found != 0)
        return BatchOutcome::ok(QStringLiteral("%1 of the scripts ran").arg(found));
    // An earlier failed IMPORT stays failed: the check only ends the list.
    runDone = true;
    stopList = true;
    const QString file = lastVersionErrorFile();
    QString written = QStringLiteral("written to ") + file;
    try {
        writeBatchFile(file, {line.p1});
    } catch (const TextFileError& error) {
        written = QStringLiteral("the error file cannot be written: ") + QString::fromLocal8Bit(error.what());
    }
    return BatchOutcome::failed(QStringLiteral("no statement of ") + line.p1 +
                                QStringLiteral(" has run; the rest of the list is skipped; ") + written);
}

BatchOutcome BatchInterpreter::cmdImport(const BatchLine&, const BatchLine& typed)
{
    TfmMain& m = *main_;
    const QString commandLine = m.currLoader + QLatin1Char(' ') + typed.p1;
    const QString shown = maskSecrets(maskCommandLine(QStringLiteral("IMPORT ") + commandLine).mid(7), secrets());
    QString why;
    try {
        const int code = IExecAndWait(commandLine);
        if (code == 0)
            return BatchOutcome::ok(shown);
        why = QStringLiteral("exit code %1").arg(code);
    } catch (const ExecError& error) {
        why = maskSecrets(maskCommandLine(QStringLiteral("IMPORT ") + QString::fromLocal8Bit(error.what())).mid(7),
                          secrets());
    }
    importFailed = true;
    m.prompts().error(&m, QStringLiteral("NAPAČEN LOAD UKAZ: ") + shown);
    return BatchOutcome::failed(shown + QStringLiteral(": ") + why);
}

BatchOutcome BatchInterpreter::cmdVersion(const BatchLine& line, const BatchLine& typed)
{
    TfmMain& m = *main_;
    m.VersionOK = false;
    auto* window = new TfmCheckVersion(m);
    window->setObjectName(QStringLiteral("fmCheckVersion"));
    window->pFile = typed.p1 + QStringLiteral(".VER");
    window->pUser = line.p2;
    window->pObjects = orDefault(line.p3, QStringLiteral("ALL"));
    window->pAuto = true;
    const QString file = window->pFile;
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->FormActivate();
    QPointer<TfmCheckVersion> alive(window);
    waitFor(window, [&alive] { return !alive->busy(); });
    if (alive && alive->vseOK)
        waitFor(window, [] { return false; });
    if (!m.VersionOK) {
        runDone = false;
        const QString shown = alive ? alive->laStat->text() : QString();
        closeWithoutDisplay(alive);
        return BatchOutcome::failed(QStringLiteral("the versions of ") + file + QStringLiteral(" differ from the database") +
                                    (shown.isEmpty() ? QString() : QStringLiteral(": ") + shown));
    }
    const QString copy = renameCheckedFile(file);
    return BatchOutcome::ok(QStringLiteral("versions agree; ") + file + QStringLiteral(" renamed to ") + copy);
}

BatchOutcome BatchInterpreter::cmdErrors(const BatchLine& line, const BatchLine&)
{
    TfmMain& m = *main_;
    TfmErrors* opened = openErrors(m);
    QPointer<TfmErrors> window(opened);
    QString owner = line.p1.isEmpty() || line.p1 == QLatin1String("AUDIT") ? m.connUser : line.p1;
    if (hosting_ && owner == QLatin1String("VESK"))
        owner = m.currUserAsVesk;
    else if (hosting_ && owner == QLatin1String("RUZIVI"))
        owner = m.currUserAsRuzivi;
    // The window lists the program's owner as it opens; then the run's owner.
    waitFor(window, [&window] { return !window->busy(); });
    if (!window)
        return BatchOutcome::failed(QStringLiteral("the invalid-objects window closed during its run"));
    window->edOwner->setText(owner);
    window->tbInvalidClick();
    waitFor(window, [&window] { return !window->busy(); });
    for (int pass = 0; pass < 3 && window; ++pass) {
        if (!window->quInvalid->active() || window->quInvalid->isEmpty())
            break;
        bool finished = false;
        window->tbCompileAllClick([&finished] { finished = true; });
        waitFor(window, [&finished] { return finished; });
    }
    if (!window)
        return BatchOutcome::failed(QStringLiteral("the invalid-objects window closed during its run"));
    const int left = window->quInvalid->active() ? window->quInvalid->recordCount() : 0;
    if (left == 0 || hosting_ || NoDisplay::active())
        window->close();
    if (left == 0)
        return BatchOutcome::ok(QStringLiteral("no invalid objects of ") + owner);
    runDone = false;
    return BatchOutcome::failed(QStringLiteral("%1 invalid objects of %2 remain after three recompilations").arg(left).arg(owner));
}

BatchOutcome BatchInterpreter::cmdShowLog(const BatchLine& line, const BatchLine&)
{
    if (hosting_)
        return BatchOutcome::ignored(QStringLiteral("not run for a hosted installation"));
    if (!TfmMivoLog::runUnattended(*main_, line.p1))
        return BatchOutcome::failed(QStringLiteral("the log of kind ") + line.p1 + QStringLiteral(" could not be read"));
    return BatchOutcome::ok(QStringLiteral("log of kind ") + line.p1 + QStringLiteral(" read"));
}
