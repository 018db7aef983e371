/*
 * Finds, shows and clears an Oracle trace file and runs the external TKPROF formatter on it. The
 * first activation settles the trace folder, from the settings or by a query to the server, and
 * then searches it by process number. The chosen path is kept in currTraceFile, which reloading,
 * clearing and formatting all work from, while the loader fills the viewer. The box cbAll decides
 * whether the file comes from the entry fields or from a file dialog, and code that cannot settle
 * on one file ticks it to send the user to the dialog.
 */
#include "monitor/trace/trace.h"

#include "common/iexec.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/filedialogs.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/trace/tkprofsort.h"
#include "monitor/trace/traceloader.h"
#include "monitor/trace/tracelogic.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

QLineEdit* lineEdit(QWidget* owner, const char* name)
{
    auto* edit = new QLineEdit(owner);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* button(QWidget* owner, const char* name)
{
    auto* b = new QPushButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* owner, const char* name)
{
    auto* box = new QCheckBox(owner);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// Members are initialised in the order the class declares them, so wrTrace has to be declared
// ahead of loader_, which receives it.
TfmTrace::TfmTrace(TfmMonitor& context)
    : ProgramWindow<QWidget>(WindowClose::Free, &context),
      edTraceFile(lineEdit(this, "edTraceFile")),
      edTraceDIR(lineEdit(this, "edTraceDIR")),
      edPid(lineEdit(this, "edPid")),
      cbAll(checkBox(this, "cbAll")),
      spGetTrace(button(this, "spGetTrace")),
      spReload(button(this, "spReload")),
      wrTrace(new QsciScintilla(this)),
      edFind(lineEdit(this, "edFind")),
      spFind(button(this, "spFind")),
      spPrintTrace(button(this, "spPrintTrace")),
      edSort(lineEdit(this, "edSort")),
      spSort(button(this, "spSort")),
      edPrint(lineEdit(this, "edPrint")),
      cbExplain(checkBox(this, "cbExplain")),
      cbAgregate(checkBox(this, "cbAgregate")),
      cbSys(checkBox(this, "cbSys")),
      cbRecord(checkBox(this, "cbRecord")),
      spClear(button(this, "spClear")),
      btTkprof(button(this, "btTkprof")),
      btZapri(button(this, "btZapri")),
      quDest(new oracle::DataSet(context.osOracle, this)),
      context_(context),
      loader_(new TraceLoader(wrTrace, this))
{
    setObjectName(QStringLiteral("fmTrace"));
    // A QWidget with a parent would otherwise be drawn inside that parent instead of being a
    // window of its own.
    setWindowFlag(Qt::Window);
    wrTrace->setObjectName(QStringLiteral("wrTrace"));
    wrTrace->setReadOnly(true);
    wrTrace->setUtf8(true);
    wrTrace->setFont(QFont(QStringLiteral("Monospace"), 9));
    // Makes the horizontal scroll range follow the widest line displayed, as trace lines vary
    // greatly in length.
    wrTrace->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    edSort->setReadOnly(true);
    edSort->setMinimumWidth(220);
    for (QPushButton* small : {spGetTrace, spReload, spSort})
        small->setMaximumWidth(36);
    edPrint->setText(QStringLiteral("ALL"));
    cbAgregate->setChecked(true);
    quDest->setObjectName(QStringLiteral("quDest"));
    quDest->setSQL(QStringList{QStringLiteral("select value from v$parameter "),
                               QStringLiteral("where name='user_dump_dest'")});
    quDest->setReadOnly(true);

    auto* file = new QGridLayout;
    file->addWidget(new QLabel(QStringLiteral("Trace dat.:"), this), 0, 0);
    file->addWidget(edTraceFile, 0, 1);
    file->addWidget(spGetTrace, 0, 2);
    file->addWidget(spReload, 0, 3);
    file->addWidget(new QLabel(QStringLiteral("PID:"), this), 0, 4);
    file->addWidget(edPid, 0, 5);
    file->addWidget(new QLabel(QStringLiteral("Trace DIR:"), this), 1, 0);
    file->addWidget(edTraceDIR, 1, 1, 1, 3);
    file->addWidget(cbAll, 1, 4, 1, 2);
    file->setColumnStretch(1, 1);

    auto* tools = new QHBoxLayout;
    tools->addWidget(edFind, 1);
    tools->addWidget(spFind);
    tools->addWidget(spPrintTrace);

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Uredi:"), this));
    options->addWidget(edSort, 2);
    options->addWidget(spSort);
    options->addWidget(new QLabel(QStringLiteral("Izpis:"), this));
    options->addWidget(edPrint);
    for (QCheckBox* box : {cbExplain, cbAgregate, cbSys, cbRecord})
        options->addWidget(box);
    options->addWidget(spClear);
    options->addStretch();
    options->addWidget(btTkprof);
    options->addWidget(btZapri);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(tools);
    layout->addWidget(wrTrace, 1);
    layout->addLayout(options);
    resize(900, 650);

    connect(spGetTrace, &QPushButton::clicked, this, &TfmTrace::spGetTraceClick);
    connect(spReload, &QPushButton::clicked, this, &TfmTrace::spReloadClick);
    connect(spClear, &QPushButton::clicked, this, &TfmTrace::spClearClick);
    connect(spSort, &QPushButton::clicked, this, &TfmTrace::spSortClick);
    connect(btTkprof, &QPushButton::clicked, this, &TfmTrace::btTkprofClick);
    connect(btZapri, &QPushButton::clicked, this, &QWidget::close);
    connect(spFind, &QPushButton::clicked, this, &TfmTrace::spFindClick);
    connect(edFind, &QLineEdit::returnPressed, this, &TfmTrace::spFindClick);
    connect(spPrintTrace, &QPushButton::clicked, this, &TfmTrace::spPrintTraceClick);
    paWait = new WindowWait(this);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({spGetTrace});
    // Takes the failures the loader reports by signal; those known at the start of a load come
    // back through start() and are shown by loadIntoViewer.
    connect(loader_, &TraceLoader::failed, this, [this](const QString& message) {
        context_.prompts().error(this, message);
    });
    createWindow();
}

TfmTrace::~TfmTrace()
{
    // Done here because the viewer is a child widget, deleted only later by the base class; the
    // loader is stopped while its target still exists.
    loader_->stop();
}

void TfmTrace::setTexts()
{
    setWindowTitle(QStringLiteral("TkProf pregled"));
    cbAll->setText(QStringLiteral("Vse trace dat."));
    spGetTrace->setText(QStringLiteral("..."));
    spGetTrace->setToolTip(QStringLiteral("Open a trace file"));
    spReload->setText(QStringLiteral("."));
    spReload->setToolTip(QStringLiteral("Reload"));
    edFind->setPlaceholderText(QStringLiteral("Find"));
    spFind->setText(QStringLiteral("Find"));
    spPrintTrace->setText(QStringLiteral("Print"));
    spSort->setText(QStringLiteral("..."));
    edPrint->setToolTip(QStringLiteral("Number of SQL statements"));
    cbExplain->setText(QStringLiteral("Explain"));
    cbAgregate->setText(QStringLiteral("Agregate"));
    cbSys->setText(QStringLiteral("Sys"));
    cbRecord->setText(QStringLiteral("Record"));
    spClear->setText(QStringLiteral("Briši"));
    spClear->setToolTip(QStringLiteral("Briši Trace datoteko"));
    btTkprof->setText(QStringLiteral("&TKPROF"));
    btZapri->setText(QStringLiteral("&Zapri"));
}

// Does its work once per window: activated_ is set only in showProcessTrace, so an attempt that
// ends before that is repeated at the next activation. The running check keeps a second activation
// from starting another query during the wait.
void TfmTrace::FormActivate()
{
    if (activated_ || paWait->running())
        return;
    edPid->setText(tracePid);
    // A folder in the settings wins and needs no query; otherwise the search continues from the
    // query's answer.
    if (context_.currTraceDir.isEmpty()) {
        readTraceFolder();
        return;
    }
    edTraceDIR->setText(tracelogic::traceFolder(context_.currTraceDisk, context_.currTraceDir, QString()));
    showProcessTrace();
}

void TfmTrace::readTraceFolder()
{
    // Reading the server's folder is automatic work: a session busy elsewhere is asked again next time.
    if (context_.osOracle->busyElsewhere())
        return;
    // Captured by value in the answer callback, so it remains usable there even after this
    // function has returned.
    const auto cannotRead = [this](const oracle::OracleError& error) {
        context_.prompts().error(this, QStringLiteral("The server's trace folder (user_dump_dest) cannot be read; "
                                                      "set \"Dir. za sledenje\" in the settings.\n\n") +
                                           error.text());
        // Without a folder there is nothing to search: the file is chosen in the dialog.
        cbAll->setChecked(true);
    };
    try {
        paWait->open(*quDest, [this, cannotRead](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                quDest->close();
                // Leaves activated_ false, so a session that turned out to be busy is asked again
                // at the next activation, without a message.
                if (answer.error->isSessionBusy())
                    return;
                // An interruption by the user is not an error and gets no message; other failures
                // are reported. Either way cbAll ends up ticked, which makes showProcessTrace skip
                // the search.
                if (answer.breakPressed && answer.broken())
                    cbAll->setChecked(true); // the user chooses the file in the dialog
                else
                    cannotRead(*answer.error);
            } else {
                // No row gives an empty folder text rather than a read from an empty result. The
                // value is taken out before the data set is closed.
                const QString dest =
                    quDest->isEmpty() ? QString() : quDest->fieldByName(QStringLiteral("value"))->asString();
                quDest->close();
                edTraceDIR->setText(tracelogic::traceFolder(context_.currTraceDisk, QString(), dest));
            }
            showProcessTrace();
        });
    } catch (const oracle::OracleError& error) {
        // The same ending as a failure reported through the callback, so a query that cannot even
        // start still leaves the window usable.
        cannotRead(error);
        showProcessTrace();
    }
}

void TfmTrace::showProcessTrace()
{
    activated_ = true;
    if (!context_.currTkprofSort.isEmpty())
        edSort->setText(context_.currTkprofSort);
    // Starts with an empty viewer; a search that finds exactly one file then loads it.
    loader_->show({});
    if (!cbAll->isChecked())
        findTraceByPid();
}

// Loads the file at once when exactly one matches. With none or several it ticks cbAll, so the
// next click on the file button opens the dialog, and tells the user about a search problem,
// several candidates or unreadable files. No match without unreadable files passes silently.
void TfmTrace::findTraceByPid()
{
    const tracelogic::TraceSearch search = tracelogic::findTraceFiles(edTraceDIR->text(), edPid->text());
    if (search.matches.size() == 1) {
        // The name must be set and cbAll cleared before the call, because spGetTraceClick opens
        // its dialog unless both hold.
        edTraceFile->setText(search.matches.constFirst());
        cbAll->setChecked(false);
        spGetTraceClick();
        return;
    }
    cbAll->setChecked(true);
    if (!search.problem.isEmpty()) {
        context_.prompts().error(this, search.problem);
        return;
    }
    if (search.matches.size() > 1) {
        QStringList names;
        for (const QString& name : search.matches)
            names.append(name.toUpper());
        context_.prompts().information(this, QStringLiteral("Obstaja več TRACE datotek za vnešeni PID:  \n\n") +
                                                 names.join(QStringLiteral(", ")));
    } else if (!search.unreadable.isEmpty()) {
        context_.prompts().error(this, QStringLiteral("No readable trace file names the process %1; these could "
                                                      "not be read: %2")
                                           .arg(edPid->text(), search.unreadable.join(QStringLiteral(", "))));
    }
}

void TfmTrace::spGetTraceClick()
{
    if (!edTraceFile->text().isEmpty() && !cbAll->isChecked()) {
        // QDir::filePath returns an absolute name unchanged, so a full path typed into the field
        // bypasses the folder.
        currTraceFile = QDir(edTraceDIR->text()).filePath(edTraceFile->text());
    } else {
        currTraceFile = context_.fileDialogs().openFileName(this, edTraceDIR->text(),
                                                            QStringLiteral("TRC (*.trc *.TRC)"));
    }
    if (!currTraceFile.isEmpty())
        loadIntoViewer(currTraceFile);
}

void TfmTrace::spReloadClick()
{
    if (!currTraceFile.isEmpty())
        loadIntoViewer(currTraceFile);
}

// A false answer from start() means the load did not begin, and the loader's error text says why.
void TfmTrace::loadIntoViewer(const QString& path)
{
    if (!loader_->start(path))
        context_.prompts().error(this, loader_->error());
}

// Either deletes the file or empties it down to its head, depending on whether the version text
// contains "I". Both ways ask first, and both stop the loader before touching the file, so that no
// load is still reading what is being changed.
void TfmTrace::spClearClick()
{
    if (currTraceFile.isEmpty()) {
        context_.prompts().information(this, QStringLiteral("No trace file is shown."));
        return;
    }
    if (context_.oracleVersionDod.contains(QLatin1Char('I'))) {
        if (!context_.prompts().question(this, QStringLiteral("Briši Trace datoteko ?")))
            return;
        loader_->stop();
        // On failure currTraceFile is kept, so the user can try again or reload.
        if (!QFile::remove(currTraceFile)) {
            context_.prompts().error(this, QStringLiteral("Delete failed!"));
            return;
        }
        // The file is gone: nothing may go on showing it or offer it to the formatter.
        loader_->show({});
        currTraceFile.clear();
        edTraceFile->clear();
        cbAll->setChecked(true);
        return;
    }
    if (!context_.prompts().question(this, QStringLiteral("Izprazni Trace datoteko (obdrži glavo)?")))
        return;
    loader_->stop();
    try {
        // Three outcomes: the kept head, which is then shown; no value when the "pid:" line is
        // absent, which is reported as information; or an exception with the reason, shown as an
        // error.
        const std::optional<QByteArray> head = tracelogic::emptyTraceFile(currTraceFile);
        if (!head) {
            context_.prompts().information(this, QStringLiteral("The trace file %1 has no line with \"pid:\"; it "
                                                                "was left as it was.")
                                                     .arg(currTraceFile));
            return;
        }
        loader_->show(*head);
    } catch (const std::runtime_error& error) {
        context_.prompts().error(this, QString::fromUtf8(error.what()));
    }
}

void TfmTrace::spSortClick()
{
    showTkprofSort(context_, this, edSort->text());
    // Taken from the setting, not from the dialog: saving has updated it, and after a cancelled
    // dialog it still holds the earlier list.
    edSort->setText(context_.currTkprofSort);
}

// Collects the options, finds the program, runs it and shows its output in the viewer. Each check
// returns before the button is disabled, so a refused run needs no clean-up.
void TfmTrace::btTkprofClick()
{
    if (currTraceFile.isEmpty()) {
        context_.prompts().information(this, QStringLiteral("Choose a trace file first."));
        return;
    }
    tracelogic::FormatterOptions options;
    options.traceFile = currTraceFile;
    options.outputFile = context_.currTkprofDir;
    options.recordFile = context_.currTkprofRecord;
    options.record = cbRecord->isChecked();
    options.explain = cbExplain->isChecked();
    options.server = context_.currServer;
    options.sort = context_.currTkprofSort;
    options.print = edPrint->text();
    options.sys = cbSys->isChecked();
    options.aggregate = cbAgregate->isChecked();
    // No value means the statement count in edPrint was not accepted; the message asks for a
    // number or the choice of all, which is the "ALL" the constructor enters.
    const std::optional<QStringList> arguments = tracelogic::formatterArguments(options);
    if (!arguments) {
        context_.prompts().information(this, QStringLiteral("Vtipkaj številko ali izberi VSE"));
        return;
    }
    // The configured program, the Oracle home and the search path are all handed over; an empty
    // path in the answer comes with the text to show.
    const tracelogic::FormatterProgram program = tracelogic::findFormatter(
        context_.currTkprofEXE, qEnvironmentVariable("ORACLE_HOME"), qEnvironmentVariable("PATH"));
    if (program.path.isEmpty()) {
        context_.prompts().error(this, program.problem);
        return;
    }
    // The file expected from this run: the record file when recording is chosen, otherwise the
    // report.
    const QString output = options.record ? options.recordFile : options.outputFile;
    const QFileInfo before(output);
    // Read before the run, as QFileInfo would otherwise look the time up only when asked. An
    // invalid stamp means the file did not exist yet.
    const QDateTime stampBefore = before.exists() ? before.lastModified() : QDateTime();

    // The wait answers events: the window may be closed meanwhile, and the button must not start a second run.
    QPointer<TfmTrace> alive(this);
    btTkprof->setEnabled(false);
    int exitCode = 0;
    try {
        exitCode = IExecAndWait(program.path, *arguments, ExecFailureText::Plain);
    } catch (const ExecError& error) {
        // The program may fail to run after the window was closed, so members are touched only if
        // it is still there.
        if (alive) {
            btTkprof->setEnabled(true);
            context_.prompts().error(this, QString::fromUtf8(error.what()));
        }
        return;
    }
    // Must stand before any use of a member: past this point the window is known to exist.
    if (!alive)
        return;
    btTkprof->setEnabled(true);
    if (exitCode != 0) {
        context_.prompts().error(this, QStringLiteral("napaka pri izvrševanju programa TKPROF !\n\n%1 ended with exit "
                                                      "code %2.")
                                           .arg(program.path)
                                           .arg(exitCode));
        return;
    }
    const QFileInfo after(output);
    // An exit code of 0 does not prove that a report was written. If the file was stamped 10:00
    // before the run and still is, the old report would be shown as new; a file that was absent
    // before only has to exist now.
    if (!after.exists() || (stampBefore.isValid() && after.lastModified() == stampBefore)) {
        context_.prompts().error(this, QStringLiteral("The trace formatter ended without writing %1.").arg(output));
        return;
    }
    // currTraceFile still names the raw trace, so Reload brings that back and another run formats
    // the trace, not this report.
    loadIntoViewer(output);
}

void TfmTrace::spFindClick()
{
    const QString text = edFind->text();
    if (text.isEmpty())
        return;
    // Plain text, ignoring case, not limited to whole words, wrapping at the end and going
    // forward. The search starts at the cursor, so repeating it steps on to the next match.
    if (!wrTrace->findFirst(text, false, false, false, true, true)) {
        context_.prompts().information(this, QStringLiteral("\"%1\" was not found.").arg(text));
    }
}

void TfmTrace::spPrintTraceClick()
{
    // Without a display nobody could answer the print dialog, so nothing is printed.
    if (NoDisplay::active())
        return;
    QsciPrinter printer;
    QPrintDialog dialog(&printer, this);
    // With no line range given, the viewer's whole text is printed.
    if (dialog.exec() == QDialog::Accepted)
        printer.printRange(wrTrace);
}
