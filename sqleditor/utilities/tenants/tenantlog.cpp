// The tenant window's page "Popravi napake iz LOG datoteke": the triggers the import program failed to create,
// rebuilt from its logs and run again, and the host application's special audit scripts.
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/legacyfolders.h"
#include "platform/text/linereader.h"
#include "platform/text/scriptfilepath.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Passwords are read only when a step needs them, for the one tenant whose userIndex is bound.
const QStringList kPasswordsSql = {QStringLiteral("select pass_Vesk, pass_Ruzivi from mivo_util.mivo_instalations"),
                                   QStringLiteral("where userIndex = :userIndex")};

// "Preberi" shows the head of a log, which may be hundreds of megabytes.
constexpr qsizetype kLogHeadLines = 5000;

// Reads from the current record, so callers check that the data set is not empty first.
QString fieldText(const oracle::DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QLatin1String(name))->asString();
}

} // namespace

// Builds the log page and also creates quInst, the tenant list that the page of invalid objects
// shows in its own grid. It therefore has to run before createInvalidPage.
QWidget* TfmMoreUsers::createLogPage()
{
    tsLog = new QWidget(pcMain);
    tsLog->setObjectName(QStringLiteral("tsLog"));
    quInst = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quInst"), tenants::tenantListSql(false), {"inst"});
    quInst->setVariable(QStringLiteral("inst"), QStringLiteral("%"));
    // The tenant list is read whole on the worker: the window finds a tenant in it with no fetch here.
    quInst->setQueryAllRecords(true);
    quGeslo = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quGeslo"), kPasswordsSql);
    quGeslo->declareVariable(QStringLiteral("userIndex"), oracle::VariableType::Integer);
    auto* page = new QVBoxLayout(tsLog);
    auto* top = new QHBoxLayout;
    dbgLog = windowparts::grid(tsLog, QStringLiteral("dbgLog"), quInst);
    top->addWidget(dbgLog, 1);
    meLogFile = new QPlainTextEdit(tsLog);
    meLogFile->setObjectName(QStringLiteral("meLogFile"));
    meLogFile->setReadOnly(true);
    meLogFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    top->addWidget(meLogFile, 2);
    page->addLayout(top, 1);
    meTrigg = new QPlainTextEdit(tsLog);
    meTrigg->setObjectName(QStringLiteral("meTrigg"));
    meTrigg->setReadOnly(true);
    meTrigg->setMaximumHeight(140);
    page->addWidget(meTrigg);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(windowparts::label(tsLog, QStringLiteral("laLogDir"), QStringLiteral("Log dir: ")));
    edLogFile = windowparts::lineEdit(tsLog, QStringLiteral("edLogFile"), QStringLiteral("c:\\importlog\\"));
    bottom->addWidget(edLogFile, 1);
    laUpor = windowparts::label(tsLog, QStringLiteral("laUpor"));
    bottom->addWidget(laUpor);
    btPreberi = windowparts::button(tsLog, QStringLiteral("btPreberi"), QStringLiteral("Preberi"));
    btIzvedi = windowparts::button(tsLog, QStringLiteral("btIzvedi"), QStringLiteral("&Popravi napake iz LOGa"),
                                   QStringLiteral("LOG datoteki morata imeti IME INSTANCE (npr. IKOR1.LOG, FKOR1.LOG)"));
    btKonecLog = windowparts::button(tsLog, QStringLiteral("btKonecLog"), QStringLiteral("Konec"));
    btPrevediSpecialneBloke = windowparts::button(tsLog, QStringLiteral("btPrevediSpecialneBloke"),
                                                  QStringLiteral("Prevedi posebnosti"),
                                                  QStringLiteral("prevedi AUDIT procedure(na poddirektoriju MU_proc)"));
    // applicationDirPath ends without a slash, so the text added here brings its own. The folder
    // lies beside the program and does not depend on the current directory.
    specialScriptsFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/MU_proc/");
    bottom->addWidget(btPreberi);
    bottom->addWidget(btIzvedi);
    bottom->addWidget(btPrevediSpecialneBloke);
    bottom->addWidget(btKonecLog);
    page->addLayout(bottom);
    return tsLog;
}

// Gives the folder typed by the user, mapped by LegacyFolders and ending in a separator. Either
// kind of slash is accepted at the end: a mapped /data/log becomes /data/log/, while one ending in
// a backslash stays as it is.
QString TfmMoreUsers::logFolder() const
{
    QString folder = LegacyFolders::map(edLogFile->text().trimmed());
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// Shows the start of the tenant's Vesk log; the Ruzivi log is not shown. The view is emptied
// first, so a tenant without a log does not leave the previous tenant's text standing.
void TfmMoreUsers::btPreberiClick()
{
    meLogFile->clear();
    if (!quInst->active() || quInst->isEmpty())
        return;
    const QString vesk = fieldText(*quInst, "USER_VESK");
    QStringList head;
    try {
        LineReader reader(scriptFilePath(logFolder(), tenants::veskLogFile(QString(), vesk)));
        QString line;
        // A negative length marks the end of the file, while 0 is an empty line and is kept. After
        // 5000 lines have been added one more is read, but the size test stops the loop before it
        // is appended.
        for (qsizetype length = reader.readLine(line, 0); length >= 0 && head.size() < kLogHeadLines;
             length = reader.readLine(line, 0))
            head.append(line.left(length));
    } catch (const TextFileError&) {
        return;  // no log for this tenant
    }
    meLogFile->setPlainText(head.join(QLatin1Char('\n')));
}

// Repairs the current tenant from its two logs: it reads the passwords, sets the main window's
// users, then hands both sides to repairPass, which works on through callbacks.
void TfmMoreUsers::btIzvediClick()
{
    if (!quInst->active() || quInst->isEmpty())
        return;
    if (!mayChange(QStringLiteral("Popravi napake iz LOGa")))
        return;
    // The tenant's fields are copied before the wait, so a move in the grid cannot mix two tenants
    // in one repair.
    const int index = int(quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    const QString vesk = fieldText(*quInst, "USER_VESK");
    const QString ruzivi = fieldText(*quInst, "USER_RUZIVI");
    const QString instance = fieldText(*quInst, "INSTANCE");
    quGeslo->setVariable(QStringLiteral("userIndex"), index);
    paWait->open(*quGeslo, [this, vesk, ruzivi, instance](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // A tenant without a password row gets empty passwords, and the logon then decides what
        // happens. Both texts are copied before quGeslo is closed.
        const QString passVesk = quGeslo->isEmpty() ? QString() : fieldText(*quGeslo, "PASS_VESK");
        const QString passRuzivi = quGeslo->isEmpty() ? QString() : fieldText(*quGeslo, "PASS_RUZIVI");
        quGeslo->close();
        // The scripts' schema names are renamed to this tenant's users.
        fmMain.currUserAsVesk = vesk;
        fmMain.currPassAsVesk = passVesk;
        fmMain.currUserAsRuzivi = ruzivi;
        fmMain.currPassAsRuzivi = passRuzivi;
        meTrigg->clear();
        const QString folder = logFolder();
        // Both file names are made from the Vesk user, the Ruzivi log's too; user and password
        // differ between the passes. The Vesk side goes first.
        repairPass({{scriptFilePath(folder, tenants::veskLogFile(QString(), vesk)), vesk, passVesk},
                    {scriptFilePath(folder, tenants::ruziviLogFile(QString(), vesk)), ruzivi, passRuzivi}},
                   instance);
    });
}

// Drops the old audit objects through the main session and runs the scripts on the tenant's
// session. Steps are prepared only after a successful logon, so a refused or broken one leaves the
// database untouched.
void TfmMoreUsers::btPrevediSpecialneBlokeClick()
{
    if (!quInst->active() || quInst->isEmpty())
        return;
    // Every script is read first: one that cannot be read stops the step before anything is dropped.
    const tenants::SpecialScripts scripts = tenants::readSpecialScripts(specialScriptsFolder);
    if (!scripts.problem.isEmpty()) {
        fmMain.prompts().error(this, scripts.problem);
        return;
    }
    if (!mayChange(QStringLiteral("Prevedi posebnosti")))
        return;
    const int index = int(quInst->fieldByName(QStringLiteral("USERINDEX"))->asInteger());
    const QString vesk = fieldText(*quInst, "USER_VESK");
    const QString ruzivi = fieldText(*quInst, "USER_RUZIVI");
    const QString instance = fieldText(*quInst, "INSTANCE");
    quGeslo->setVariable(QStringLiteral("userIndex"), index);
    paWait->open(*quGeslo, [this, vesk, ruzivi, instance, scripts](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // Must be set before the scripts go through zamenjave, which puts this tenant's users in
        // place of the schema names.
        fmMain.currUserAsVesk = vesk;
        fmMain.currPassAsVesk = quGeslo->isEmpty() ? QString() : fieldText(*quGeslo, "PASS_VESK");
        fmMain.currUserAsRuzivi = ruzivi;
        fmMain.currPassAsRuzivi = quGeslo->isEmpty() ? QString() : fieldText(*quGeslo, "PASS_RUZIVI");
        quGeslo->close();
        tenantLogon(instance, vesk, fmMain.currPassAsVesk, [this, vesk, scripts](Logon logon) {
            if (logon != Logon::Done)
                return;
            // A schema name cannot be a bind variable, so it is joined into the DROP statements in
            // the form dictionaryUserName gives.
            const QString owner = dictionaryUserName(vesk);
            QList<SpecialStep> steps{{false, QStringLiteral("DROP TRIGGER ") + owner + QStringLiteral(".BTPR107PAR")}};
            // The flag says whether a step runs on the tenant session. Two scripts give four
            // steps: drop the trigger (false), first script (true), drop the package (false),
            // second script (true).
            for (qsizetype i = 0; i < scripts.texts.size(); ++i) {
                steps.append({true, fmMain.zamenjave(scripts.texts.at(i), QStringLiteral("SKRIPTA"))});
                if (i == 0)
                    steps.append({false, QStringLiteral("drop package ") + owner + QStringLiteral(".PCKAUDITSERVER")});
            }
            runSpecial(steps, std::make_shared<int>(0));
        });
    });
}

// Runs the first step and calls itself from the callback with the rest, so the steps keep their
// order and never overlap. A failed step does not stop the others. The empty list closes the run
// with the summary and a fresh tenant list.
void TfmMoreUsers::runSpecial(QList<SpecialStep> steps, std::shared_ptr<int> failures)
{
    if (steps.isEmpty()) {
        osOracleTMP->logOff();
        QString done = QStringLiteral("Prevedene procedure in triggerji za Audit  ");
        if (*failures > 0)
            done += QStringLiteral(" z %1 napak").arg(*failures);
        fmMain.prompts().information(this, done);
        paWait->open(*quInst, [this](const oracle::RunAnswer& answer) {
            // A reload broken off by the user is not reported as an error.
            if (answer.failed() && !(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
        });
        return;
    }
    const SpecialStep step = steps.takeFirst();
    oracle::Query* query = step.onTenant ? quTenantStep : quStep;
    query->setSQL(step.sql);
    query->deleteVariables();
    paWait->execute(*query, [this, steps, failures, step](const oracle::RunAnswer& answer) {
        // Failed drops are not counted, since DROP also fails when the object does not exist. If
        // the trigger drop and one script fail, the summary says 1.
        if (answer.failed() && step.onTenant)
            ++*failures;
        // A break ends the run without the summary and without the remaining steps. A drop that
        // has already run stays in effect, because Oracle commits DDL by itself.
        if (answer.breakPressed && answer.broken()) {
            osOracleTMP->logOff();
            return;
        }
        runSpecial(steps, failures);
    });
}

// Takes one side: opens its log, checks its logon and lets repairNext work through the statements.
// repairNext calls back here with the remaining sides, and the empty list brings the closing
// message.
void TfmMoreUsers::repairPass(QList<LogPass> passes, const QString& instance)
{
    if (passes.isEmpty()) {
        fmMain.prompts().information(this, QStringLiteral("KONEC PREVAJANJA NAPAK IZ LOG DATOTEKE!"));
        return;
    }
    const LogPass pass = passes.takeFirst();
    std::shared_ptr<tenants::ImportLogReader> reader;
    try {
        // Opened before the logon, so a side without a log costs no connection. The reader is
        // shared because it keeps its place in the log between the callbacks.
        reader = std::make_shared<tenants::ImportLogReader>(pass.file);
    } catch (const TextFileError&) {
        repairPass(passes, instance);  // no log for this side
        return;
    }
    // The side's logon is checked; the statements run on the main session. Break ends the repair.
    tenantLogon(instance, pass.user, pass.password, [this, reader, passes, instance](Logon logon) {
        if (logon == Logon::Broken)
            return;
        // A refused logon skips just this side: with a wrong Vesk password the Ruzivi log is still
        // repaired. A break ends everything without the closing message.
        if (logon == Logon::Refused) {
            repairPass(passes, instance);
            return;
        }
        osOracleTMP->logOff();
        repairNext(reader, passes, instance);
    });
}

// Runs the next statement from the log and calls itself until the reader has no more, then returns
// to repairPass. meTrigg receives failures only, so an empty list means that nothing failed.
void TfmMoreUsers::repairNext(std::shared_ptr<tenants::ImportLogReader> reader, QList<LogPass> rest,
                              const QString& instance)
{
    std::optional<tenants::LogStatement> statement;
    try {
        statement = reader->next();
    } catch (const TextFileError& error) {
        // A log that cannot be read further ends this side alone; the failure is listed and the
        // next side still gets its turn.
        meTrigg->appendPlainText(QStringLiteral("NOK:  ") + QString::fromUtf8(error.what()));
        repairPass(rest, instance);
        return;
    }
    if (!statement) {
        // A title the reader still holds at the end of the log is listed as failed too, so that it
        // does not vanish from the report.
        if (!reader->openTitle().isEmpty())
            meTrigg->appendPlainText(QStringLiteral("NOK:  ") + reader->openTitle());
        repairPass(rest, instance);
        return;
    }
    const QString title = statement->title;
    // The renaming uses the users that btIzvediClick stored in the main window, so they must stay
    // unchanged until the repair ends.
    quStep->setSQL(fmMain.zamenjave(statement->text, QStringLiteral("SKRIPTA")));
    quStep->deleteVariables();
    paWait->execute(*quStep, [this, reader, rest, instance, title](const oracle::RunAnswer& answer) {
        // The statement that was broken off is listed as well, before the break ends the repair.
        // Any other failure is noted and the next statement follows.
        if (answer.failed())
            meTrigg->appendPlainText(QStringLiteral("NOK:  ") + title);
        if (answer.breakPressed && answer.broken())
            return;
        repairNext(reader, rest, instance);
    });
}
