/*
 * Runs a script of SQL statements against the main window's shared Oracle session, one at a time
 * or all in a row, by hand or unattended into a report file. A run starts in startRun() and moves
 * from callback to callback: runNext() picks a statement, executeCurrent() sends it, stepEnded()
 * and stepWritten() take its outcome, and endRun() closes the run. The state of the run lives in
 * m_run, and the editor is read-only meanwhile because the run works with positions in its text.
 * Results go through addResult() to the memo and, when unattended, to the report. The last part
 * keeps the Commit and Rollback buttons in step with the session and settles unsaved text and open
 * work before the window closes.
 */
#include "sqleditor/core/querywindows/sqlpart.h"

#include "common/messagedlg.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/query.h"
#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/text/pathname.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/querywindows/querytoolbuttons.h"
#include "common/prompts.h"
#include "sqleditor/core/querywindows/reportfile.h"
#include "sqleditor/core/querywindows/rowlines.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rules of the result text, 80 characters wide: hashes above a statement, underscores below it,
// dashes under the column labels of its rows.
const QString kHashLine(80, u'#');
const QString kUnderLine(80, u'_');
const QString kDashLine(80, u'-');
constexpr int kReadBuffer = 50;
// Bytes the server may hold for dbms_output, bound to :buffer_size in the constructor.
constexpr int kServerOutputSize = 100000;
// Lines of the report that the result memo shows during an unattended run: the report's last ones.
constexpr int kShownReportLines = 1000;
// The rows as text fetch the rows still on the server in slices of at most this many rows or milliseconds.
constexpr int kRowsSlice = 5000;
constexpr int kRowsSliceMs = 100;

// The memo's selection with its paragraph separators as line feeds.
QString selectedText(const QPlainTextEdit* memo)
{
    // QTextCursor joins selected lines with U+2029 rather than a line feed. Left so, the statement
    // would reach the server and the report's split into lines as one long line.
    QString text = memo->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace

TfmSQLPart::TfmSQLPart(TfmMain& context, QWidget* parent)
    : EditorWindow(context, WindowClose::Free, parent)
{
    quDyn = new oracle::DataSet(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    quDyn->setReadBuffer(kReadBuffer);
    quDyn->setQueryAllRecords(false);
    dsDyn = new widgets::DataSource(quDyn, this);
    quOutputOn = new oracle::Query(context.osOracle, this);
    // Without enable, the server drops whatever a statement puts to dbms_output, so
    // executeCurrent() runs this block before each statement it sends.
    quOutputOn->setSQL(QStringLiteral("begin dbms_output.enable(:buffer_size); end;"));
    quOutputOn->declareVariable(QStringLiteral("buffer_size"), oracle::VariableType::Integer);
    quOutputOn->setVariable(QStringLiteral("buffer_size"), kServerOutputSize);
    quOutputLine = new oracle::Query(context.osOracle, this);
    // Fetches one line per execution through the two bind variables; readOutputLine() repeats it
    // until status tells that the buffer is empty.
    quOutputLine->setSQL(QStringLiteral("begin dbms_output.get_line(:line, :status); end;"));
    quOutputLine->declareVariable(QStringLiteral("line"), oracle::VariableType::String);
    quOutputLine->declareVariable(QStringLiteral("status"), oracle::VariableType::Integer);
    tiStart = new QTimer(this);
    tiStart->setInterval(1000);
    connect(tiStart, &QTimer::timeout, this, &TfmSQLPart::tiStartTimer);
    buildLayout();
    createWindow();

    showResultPage(tabMemo);
    // Appended to the title set so far, as setTexts() writes the bare title without the
    // connection.
    setWindowTitle(windowTitle() + QStringLiteral("  (") + fmMain.connUser + u'@' + fmMain.connServer + u')');
    // Brings back the script that loadFile() or saveFile() last recorded in the main window. A
    // file that cannot be read leaves the editor empty and puts the reason in the result memo, so
    // the window still opens.
    if (!fmMain.CurrentPartFile.isEmpty()) {
        const QString path = PathName::join(fmMain.CurrentPartInitDir, fmMain.CurrentPartFile);
        try {
            mePart->setPlainText(TextFile::load(path).lines.join(u'\n'));
        } catch (const TextFileError& error) {
            MeResult->setPlainText(QString::fromLocal8Bit(error.what()));
        }
    }
    // setChecked() emits toggled just when the state changes; the direct call sets up edit mode
    // whatever state the button had.
    spEdit->setChecked(true);
    spEditClick(true);
    // The session is shared with other windows, so a transaction may be open before this window
    // has sent anything.
    updateTransactionButtons();
    resize(760, 620);
}

// Defaulted here, where ReportFile is a complete type, as deleting m_report requires. A report
// still held at this point is discarded uncommitted.
TfmSQLPart::~TfmSQLPart() = default;

// Creates the widgets and menus without captions, which setTexts() supplies, and connects them.
// quDyn, dsDyn and the main window's context must exist before the call.
void TfmSQLPart::buildLayout()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QHBoxLayout;
    spExe = queryToolButton(central, "spExe", QStyle::SP_MediaPlay);
    spExe->setCheckable(true);
    spBack = queryToolButton(central, "spBack", QStyle::SP_ArrowUp);
    spNext = queryToolButton(central, "spNext", QStyle::SP_ArrowDown);
    spEdit = queryToolButton(central, "spEdit", QStyle::SP_FileDialogDetailedView);
    spEdit->setCheckable(true);
    spClearMemo = queryToolButton(central, "spClearMemo", QStyle::SP_DialogResetButton);
    spAll = queryToolButton(central, "spAll", QStyle::SP_MediaSeekForward);
    for (QToolButton* button : {spExe, spBack, spNext, spEdit, spClearMemo, spAll})
        bar->addWidget(button);
    bar->addStretch();
    layout->addLayout(bar);

    auto* splitter = new QSplitter(Qt::Vertical, central);
    mePart = new QPlainTextEdit(splitter);
    mePart->setObjectName(QStringLiteral("mePart"));
    mePart->setLineWrapMode(QPlainTextEdit::NoWrap);
    mePart->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mePart->installEventFilter(this);
    // The filter sits on both objects because key presses arrive at the editor itself, while mouse
    // events of a scroll area arrive at its viewport.
    mePart->viewport()->installEventFilter(this);
    // Any edit drops the parsed statements, whose ranges are offsets into the old text;
    // statements() parses again when next asked.
    connect(mePart->document(), &QTextDocument::contentsChanged, this, [this] { m_statements.reset(); });

    pcPart = new QStackedWidget(splitter);
    pcPart->setObjectName(QStringLiteral("pcPart"));
    tabResult = new QWidget(pcPart);
    tabResult->setObjectName(QStringLiteral("tabResult"));
    auto* resultLayout = new QVBoxLayout(tabResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    dgResult = new TThemedDBGrid(tabResult);
    dgResult->setObjectName(QStringLiteral("dgResult"));
    dgResult->setDataSource(dsDyn);
    dgResult->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::Editing);
    spShraniVText = queryToolButton(tabResult, "spShraniVText", QStyle::SP_FileDialogContentsView);
    resultLayout->addWidget(spShraniVText, 0, Qt::AlignLeft);
    resultLayout->addWidget(dgResult);
    tabMemo = new QWidget(pcPart);
    tabMemo->setObjectName(QStringLiteral("tabMemo"));
    auto* memoLayout = new QVBoxLayout(tabMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    MeResult = new QPlainTextEdit(tabMemo);
    MeResult->setObjectName(QStringLiteral("MeResult"));
    MeResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    MeResult->setReadOnly(true);
    MeResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memoLayout->addWidget(MeResult);
    pcPart->addWidget(tabResult);
    pcPart->addWidget(tabMemo);
    splitter->addWidget(mePart);
    splitter->addWidget(pcPart);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    btCommit = new QPushButton(central);
    btCommit->setObjectName(QStringLiteral("btCommit"));
    btRollback = new QPushButton(central);
    btRollback->setObjectName(QStringLiteral("btRollback"));
    dbNavigator = new widgets::TDBNavigator(central);
    dbNavigator->setObjectName(QStringLiteral("dbNavigator"));
    dbNavigator->setDataSource(dsDyn);
    dbNavigator->setVisibleButtons({widgets::TDBNavigator::Button::Insert, widgets::TDBNavigator::Button::Delete,
                                    widgets::TDBNavigator::Button::Edit, widgets::TDBNavigator::Button::Refresh});
    bottom->addWidget(btCommit);
    bottom->addWidget(btRollback);
    bottom->addStretch();
    bottom->addWidget(dbNavigator);
    layout->addLayout(bottom);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu(QString());
    mmFile = file->menuAction();
    mmFile->setObjectName(QStringLiteral("mmFile"));
    mmLoad = file->addAction(QString());
    mmLoad->setObjectName(QStringLiteral("mmLoad"));
    mmSaveAs = file->addAction(QString());
    mmSaveAs->setObjectName(QStringLiteral("mmSaveAs"));
    mmNew = file->addAction(QString());
    mmNew->setObjectName(QStringLiteral("mmNew"));
    mmExecute = menuBar()->addAction(QString());
    mmExecute->setObjectName(QStringLiteral("mmExecute"));
    mmExit = menuBar()->addAction(QString());
    mmExit->setObjectName(QStringLiteral("mmExit"));

    wait = new WindowWait(this);
    // spBack and spNext are not in the list: they move the selection and send nothing to the
    // session.
    wait->setSessionControls({spExe, spAll, spEdit, spClearMemo, spShraniVText, btCommit, btRollback, dbNavigator});

    // Handlers that may throw go through checked(), because an exception must not leave a slot and
    // enter Qt's event loop.
    connect(spExe, &QToolButton::clicked, this, [this] { checked([this] { spExeClick(); }); });
    connect(spBack, &QToolButton::clicked, this, &TfmSQLPart::spBackClick);
    connect(spNext, &QToolButton::clicked, this, &TfmSQLPart::spNextClick);
    connect(spEdit, &QToolButton::toggled, this, &TfmSQLPart::spEditClick);
    connect(spClearMemo, &QToolButton::clicked, this, &TfmSQLPart::spClearMemoClick);
    connect(spAll, &QToolButton::clicked, this, [this] { checked([this] { spAllClick(); }); });
    connect(spShraniVText, &QToolButton::clicked, this, [this] { checked([this] { spShraniVTextClick(); }); });
    connect(btCommit, &QPushButton::clicked, this, [this] { checked([this] { btCommitClick(); }); });
    connect(btRollback, &QPushButton::clicked, this, &TfmSQLPart::btRollbackClick);
    connect(mmLoad, &QAction::triggered, this, [this] { checked([this] { mmLoadClick(); }); });
    connect(mmSaveAs, &QAction::triggered, this, [this] { checked([this] { mmSaveAsClick(); }); });
    connect(mmNew, &QAction::triggered, this, &TfmSQLPart::mmNewClick);
    connect(mmExecute, &QAction::triggered, this, [this] { checked([this] { spExeClick(); }); });
    connect(mmExit, &QAction::triggered, this, &QWidget::close);
    // Insert, Delete and Edit turn the buttons on without asking the session; after the other
    // buttons, such as Refresh, the session's own state decides.
    connect(dbNavigator, &widgets::TDBNavigator::clicked, this, [this](widgets::TDBNavigator::Button button) {
        using Button = widgets::TDBNavigator::Button;
        if (button == Button::Insert || button == Button::Delete || button == Button::Edit)
            enableTransactionButtons(true);
        else
            updateTransactionButtons();
    });
    // Typing straight into the grid starts an edit without the navigator, so the state change has
    // to enable the buttons as well.
    connect(quDyn, &oracle::DataSet::stateChanged, this, [this](oracle::DataSet::State state) {
        if (state == oracle::DataSet::State::Edit || state == oracle::DataSet::State::Insert)
            enableTransactionButtons(true);
    });
}

// Sets every caption in the current language; text() takes the English wording first and the
// Slovenian second. Exit, Commit and Rollback borrow their Slovenian wording from the main window.
void TfmSQLPart::setTexts()
{
    setWindowTitle(QStringLiteral("WorkSheet-SCRIPT"));
    nizClear = text("Clear text buffer?", "Brisanje teksta ?");
    nizSaveText = text("The statements were changed. Save them?", "Stavki so spremenjeni. Jih shranim?");
    nizEnd = text("END", "KONEC");
    mmFile->setText(text("&File", "&Datoteka"));
    mmLoad->setText(text("&Load", "Naloži"));
    mmSaveAs->setText(text("&Save As", "Shrani kot"));
    mmNew->setText(text("&New", "Nova"));
    mmExecute->setText(text("&Execute", "&Izvedi"));
    mmExit->setText(slovenian() ? fmMain.nizExit : QStringLiteral("E&xit"));
    btCommit->setText(slovenian() ? fmMain.nizCommit : QStringLiteral("Commit"));
    btRollback->setText(slovenian() ? fmMain.nizRollback : QStringLiteral("Rollback"));
    spExe->setToolTip(text("Execute Current Statement", "Izvedi"));
    spBack->setToolTip(text("Previous", "Prejšnji ukaz"));
    spNext->setToolTip(text("Next", "Naslednji ukaz"));
    spEdit->setToolTip(text("Edit SQL Statements", "Ažuriranje"));
    spClearMemo->setToolTip(text("Clear Text", "Brisanje"));
    spAll->setToolTip(text("Execute all scripts", "Izvajanje vseh ukazov"));
    spShraniVText->setToolTip(text("Rows as Text", "Vrstice v tekst"));
    // The %1 is the place for the elapsed seconds and has to stay in both wordings.
    wait->setTexts(text("Running ... %1 s (Esc breaks)", "Izvajanje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// Wrapper for what the user starts directly. Answers that arrive later from the background run
// under guarded() instead, which also ends the run.
void TfmSQLPart::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

// ---------------------------------------------------------------------------------------------------------
// Statements

const StatementText& TfmSQLPart::statements()
{
    // Parsed on first use and kept until the text changes. The reference returned is therefore
    // good only until the next edit of mePart.
    if (!m_statements)
        m_statements.emplace(mePart->toPlainText());
    return *m_statements;
}

// Leaves the caret at the end of the range and the anchor at its start: for 10 to 25 the caret
// stands at 25. The next move between statements begins from that caret.
void TfmSQLPart::selectRange(const StatementRange& range)
{
    QTextCursor cursor = mePart->textCursor();
    cursor.setPosition(range.start);
    cursor.setPosition(range.end, QTextCursor::KeepAnchor);
    mePart->setTextCursor(cursor);
}

void TfmSQLPart::showResultPage(QWidget* page)
{
    pcPart->setCurrentWidget(page);
}

// The report is written first. When the disk refuses the lines, the exception leaves before the
// memo is touched, and the caller's handling ends the run.
void TfmSQLPart::addResult(const QStringList& lines)
{
    if (m_report)
        m_report->addLines(lines);
    MeResult->appendPlainText(lines.join(u'\n'));
}

// Sends the selected statement, or the one at the caret, and returns before the server has
// answered. The outcome reaches done later from a callback, or at once when there is nothing to
// send. It is not called when the window has closed or a step has thrown; in the latter case
// runRaised() ends the run.
void TfmSQLPart::executeCurrent(const OutcomeDone& done)
{
    QString statement = selectedText(mePart);
    // A selection that passes as a statement is run exactly as selected. Otherwise the statement
    // around the caret is selected first, which also shows the user what is being run.
    if (!selectionIsStatement(statement)) {
        const StatementRange range = selectCurrentStatement(statements(), mePart->textCursor().position());
        selectRange(range);
        // Offsets into the parsed text equal document positions, since toPlainText() gives one
        // character for each paragraph break.
        statement = statements().text().mid(range.start, range.length());
    }
    statement = statementToSend(statement);
    // Checked after statementToSend(), so text that it reduces to blanks counts as nothing to run.
    // stepWritten() does not treat Nothing as a failure, and a run of all statements goes on.
    if (statement.trimmed().isEmpty()) {
        done(Outcome::Nothing);
        return;
    }

    // Kept as a member because the error block is composed in a later callback, when the local
    // copy is gone.
    m_statement = statement;
    // Unattended, the statement is written before it is sent, so the report shows it even when the
    // server rejects it.
    if (pAuto)
        addResult(QStringList{kHashLine} + statement.split(u'\n') + QStringList{kUnderLine});
    // The previous result is closed before the new text is set, so the old rows are gone even if
    // the new statement fails.
    quDyn->close();
    quDyn->setSQL(statement);
    // The output buffer first, then the statement: one user action, so the statement waits for the session
    // rather than lose it to another window between the two.
    wait->execute(*quOutputOn, [this, done](const oracle::RunAnswer& enabled) {
        // The answer can arrive after closeEvent() let the window go; it is then dropped, with no
        // outcome reported.
        if (m_closed)
            return;
        guarded([&] {
            if (enabled.failed()) {
                statementFailed(enabled, done);
                return;
            }
            oracle::RunOptions options;
            options.waitForSession = true;
            wait->open(*quDyn, [this, done](const oracle::RunAnswer& answer) {
                if (!m_closed)
                    guarded([&] { statementAnswered(answer, done); });
            }, options);
        });
    });
}

// Common end for a failed enable block and a failed statement. The outcome Busy means nothing was
// executed, while Failed leaves an error block in the result.
void TfmSQLPart::statementFailed(const oracle::RunAnswer& answer, const OutcomeDone& done)
{
    // Only an attended run treats a busy session as its own outcome. Unattended there is nobody to
    // read a message, so it falls through and is reported as a failure.
    if (answer.error->isSessionBusy() && !pAuto) {
        // Another window's statement holds the session: nothing was sent, one message says so.
        fmMain.prompts().error(this, answer.error->text());
        done(Outcome::Busy);
        return;
    }
    // Remembered for stepWritten(), which stops a run of all statements after a break but lets an
    // attended one go on after an ordinary error.
    m_broken = answer.breakPressed;
    showResultPage(tabMemo);
    // By hand the memo shows the latest statement; unattended the text accumulates as the report
    // does.
    if (!pAuto)
        MeResult->clear();
    addResult(errorBlock(answer.error->text(), m_statement));
    done(Outcome::Failed);
}

// Chooses what to show after a success: a statement with a result set opens the grid, any other
// shows its dbms_output lines in the memo.
void TfmSQLPart::statementAnswered(const oracle::RunAnswer& answer, const OutcomeDone& done)
{
    if (answer.failed()) {
        statementFailed(answer, done);
        return;
    }
    // An active data set means the statement returned rows. Its dbms_output lines are not read in
    // this case.
    if (quDyn->active()) {
        showResultPage(tabResult);
        done(Outcome::Done);
        return;
    }
    showResultPage(tabMemo);
    if (!pAuto)
        MeResult->clear();
    // The warning is taken now and handed along, so that it can be shown after the output lines,
    // several callbacks later. The list is shared because each callback appends to the same one.
    readOutputLine(std::make_shared<QStringList>(), quDyn->warning(), done);
}

// Reads the server's output buffer a line at a time, each answer asking for the next. With two
// lines waiting there are three calls: status 0, 0 and then 1, and the two lines are shown
// together after the third.
void TfmSQLPart::readOutputLine(const std::shared_ptr<QStringList>& lines,
                                const std::optional<oracle::OracleError>& warning, const OutcomeDone& done)
{
    oracle::RunOptions options;
    // Another window may take the session between two lines; waiting keeps the rest of the output
    // from being lost to a busy error.
    options.waitForSession = true;
    wait->execute(*quOutputLine, [this, lines, warning, done](const oracle::RunAnswer& answer) {
        if (m_closed)
            return;
        guarded([&] {
            if (answer.failed()) {
                // A failure here drops the lines gathered so far and shows the error block
                // instead, though the statement itself had succeeded.
                m_broken = answer.breakPressed;
                addResult(errorBlock(answer.error->text(), m_statement));
                done(Outcome::Failed);
                return;
            }
            // Status 0 means that get_line delivered a line, which may be empty; any other value
            // means the buffer held no more.
            if (quOutputLine->getVariable(QStringLiteral("status")).toLongLong() == 0) {
                lines->append(quOutputLine->getVariable(QStringLiteral("line")).toString());
                readOutputLine(lines, warning, done);
                return;
            }
            // A statement without output still gets a line, so the user sees that it ran.
            addResult(lines->isEmpty() ? QStringList{QStringLiteral("Done")} : *lines);
            if (warning) {
                // A unit compiled with errors: a success, with the server's warning after its "Done".
                ++warnedStatements;
                addResult({warning->text()});
            }
            done(Outcome::Done);
        });
    }, options);
}

// Wrapper for the steps of a run that continue in a callback. Nobody up the stack could handle
// their exceptions, so these are turned into the end of the run.
void TfmSQLPart::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const oracle::OracleError& error) {
        // Caught apart from other exceptions because the text of an Oracle error is already a
        // QString and needs no decoding from the local code page.
        runRaised(error.text());
    } catch (const std::exception& error) {
        runRaised(QString::fromLocal8Bit(error.what()));
    }
}

// Reports an error that broke a step and closes the run. Since the step's done is skipped, this is
// where the run gets its end; otherwise the editor would stay read-only and the file menu
// disabled.
void TfmSQLPart::runRaised(const QString& message)
{
    spExe->setChecked(false);
    if (pAuto) {
        // The report holds the error block, unless the report itself is what failed.
        runFailed = true;
        // If the report is what failed, this write throws again. The report is then dropped
        // uncommitted, the message goes to the memo alone, and finishReport() finds nothing to
        // commit.
        try {
            addResult(errorBlock(message, m_statement));
        } catch (const std::exception&) {
            // The report cannot be written: the file keeps what it held before.
            m_report.reset();
            MeResult->appendPlainText(message);
        }
    } else {
        fmMain.prompts().error(this, message);
    }
    // There may be no run, for example when the rows were asked for with the button.
    if (m_run) {
        m_run->all = false; // the run ends here, without its closing box
        endRun();
    }
}

// Sets up the run and starts its first statement. A single statement passes no ranges, as
// executeCurrent() finds it from the selection. When ended is given, endRun() calls it last.
void TfmSQLPart::startRun(bool all, QList<StatementRange> ranges, std::function<void()> ended)
{
    m_run.emplace();
    m_run->all = all;
    m_run->ranges = std::move(ranges);
    m_run->ended = std::move(ended);
    m_busy = false;
    // Left from an earlier run, a break would stop this one at its first failure and suppress the
    // closing box.
    m_broken = false;
    lIzvediVse = all;
    lLastPoz = -1;
    // Loading or clearing the text during the run would move the statements away from the ranges
    // computed for them.
    mmFile->setEnabled(false);
    mmExecute->setEnabled(false);
    mePart->setReadOnly(true); // the statements' places hold until the run ends
    runNext();
}

// Starts the next statement or ends the run. For a single statement, next is 0 on the first call
// and 1 on the second, which ends it. For three ranges the fourth call ends the run.
void TfmSQLPart::runNext()
{
    if (m_run->all) {
        if (m_run->next >= m_run->ranges.size()) {
            endRun();
            return;
        }
        const StatementRange range = m_run->ranges.at(m_run->next);
        selectRange(range);
        lLastPoz = range.end;
    } else if (m_run->next > 0) {
        endRun();
        return;
    }
    // Advanced before the call, because executeCurrent() can finish at once and come back here
    // through stepWritten(). The run may even be over when it returns, so m_run must not be used
    // after it.
    ++m_run->next;
    spExe->setChecked(true);
    // Catches an error raised while the statement is being started; errors in the answers are
    // caught by guarded().
    try {
        executeCurrent([this](Outcome outcome) { stepEnded(outcome); });
    } catch (const oracle::OracleError& error) {
        runRaised(error.text());
    }
}

// Takes the outcome of one statement. Busy ends the run at once, even with statements left, since
// nothing was sent and the following ones would meet the same session.
void TfmSQLPart::stepEnded(Outcome outcome)
{
    m_busy = outcome == Outcome::Busy;
    if (m_busy) {
        spExe->setChecked(false);
        m_run->ok = false;
        endRun();
        return;
    }
    // The statement may have opened or ended a transaction, so the session is asked again before
    // the next one starts.
    updateTransactionButtons();
    // Leaves edit mode after the first statement. Through toggled this calls spEditClick(false),
    // after which the arrow keys step between statements.
    if (spEdit->isChecked())
        spEdit->setChecked(false);
    // Unattended, the rows belong in the report, and the next statement must wait for them because
    // it would close the data set they are read from.
    if (pAuto && outcome == Outcome::Done) {
        writeRowsAsText([this, outcome](const std::optional<oracle::OracleError>& error) {
            if (error) {
                // A break while rows are fetched is noted as a break; the run ends either way.
                m_broken = error->code() == oracle::OracleError::UserCancelled;
                runRaised(error->text());
                return;
            }
            guarded([this, outcome] {
                // Two empty lines part this statement's section from the next. The write can fail
                // like any other, hence guarded().
                addResult({QString(), QString()});
                stepWritten(outcome);
            });
        });
        return;
    }
    stepWritten(outcome);
}

// Decides whether the run goes on. In an attended run of all statements a failure is passed over,
// and ok then tells about the latest statement, not about the run as a whole.
void TfmSQLPart::stepWritten(Outcome outcome)
{
    spExe->setChecked(false);
    m_run->ok = outcome != Outcome::Failed;
    // Unattended a failure ends the run; Break ends it always.
    if (!m_run->ok && (pAuto || m_broken)) {
        endRun();
        return;
    }
    runNext();
}

void TfmSQLPart::endRun()
{
    // The run is taken out of m_run before anything else, so the message box, which runs its own
    // event loop, and the ended callback both find no run in progress.
    const StatementRun run = *std::exchange(m_run, std::nullopt);
    lIzvediVse = false;
    mmFile->setEnabled(true);
    mmExecute->setEnabled(true);
    // The editor goes back to what the edit button says: usually read-only, as stepEnded() has
    // switched edit mode off.
    mePart->setReadOnly(!spEdit->isChecked());
    // Shown after an attended run of all statements that got to its end. A busy session, a break
    // or a raised error leaves it out, as each has already shown its own message or block.
    if (run.all && !pAuto && !m_busy && !m_broken)
        IMessageDlg(nizEnd, mtInformation, {mbOK}, 0);
    // runRaised() clears all before coming here and sets runFailed itself, so this line is for a
    // statement that failed in the ordinary way.
    if (run.all && !run.ok && pAuto)
        runFailed = true;
    // Called last, because for an unattended run it commits the report and may close the window.
    if (run.ended)
        run.ended();
}

void TfmSQLPart::spExeClick()
{
    // The menu, the keyboard and a double click lead here too, so the check cannot rest on the
    // state of the button.
    if (running())
        return;
    startRun(false, {});
}

void TfmSQLPart::spAllClick()
{
    if (running())
        return;
    // The ranges are fixed before the first statement starts, and the read-only editor keeps them
    // true to the text.
    startRun(true, executeAllRanges(statements(), mePart->textCursor().position()));
}

void TfmSQLPart::spBackClick()
{
    // Two steps: the caret is moved to the neighbouring statement, then the whole statement around
    // that place is selected, ready for executeCurrent().
    const int caret = moveToStatement(statements(), mePart->textCursor().position(), ScanDirection::Backward);
    selectRange(selectCurrentStatement(statements(), caret));
}

void TfmSQLPart::spNextClick()
{
    const int caret = moveToStatement(statements(), mePart->textCursor().position(), ScanDirection::Forward);
    selectRange(selectCurrentStatement(statements(), caret));
}

void TfmSQLPart::spEditClick(bool on)
{
    // Reached from the button's signal and from direct calls. Setting the button emits toggled and
    // enters here once more with equal states, so it goes no deeper.
    if (spEdit->isChecked() != on)
        spEdit->setChecked(on);
    mePart->setReadOnly(!on);
    // Clearing the text is offered only while it may be edited.
    spClearMemo->setVisible(on);
}

void TfmSQLPart::spClearMemoClick()
{
    if (IMessageDlg(nizClear, mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
        mePart->clear();
}

// Writes the column labels, a dashed line and all rows of the current result, fetching those still
// on the server. The end is told through then, with an error or without one; it is not called if
// the window closes meanwhile.
void TfmSQLPart::writeRowsAsText(const RowsWritten& then)
{
    QStringList labels;
    if (quDyn->active()) {
        for (const oracle::Field* field : quDyn->fields())
            labels.append(field->displayLabel());
    }
    addResult({rowsHeaderLine(labels), kDashLine});
    // After a statement without a result set the section consists of the header and the dashed
    // line alone.
    if (!quDyn->active()) {
        then({});
        return;
    }
    // Shared between the slices: it carries the separator, the number of rows already written and
    // the text gathered for the memo.
    auto text = std::make_shared<RowsAsText>();
    fmMain.pretvoriDescriptor(text->separator);
    quDyn->first(); // posts a record being edited
    writeFetchedRows(text, then);
}

// Writes what has been fetched, asks for the next slice and returns; the answer calls it again.
// With 12000 rows left and no slice cut short by its time limit, the slices bring 5000, 5000 and
// 2000 rows.
void TfmSQLPart::writeFetchedRows(const std::shared_ptr<RowsAsText>& text, const RowsWritten& then)
{
    // writeRows() has already shown the written rows when it returns an error, so nothing is shown
    // here.
    if (const std::optional<oracle::OracleError> error = writeRows(*text)) {
        then(error);
        return;
    }
    if (!quDyn->canFetchMore()) {
        quDyn->last(); // the record cursor ends on the last row, as after a walk through the records
        showRowsWritten(*text);
        then({});
        return;
    }
    // The rows still on the server come in slices in the background; unattended, the run waits for a
    // session busy with another window's statement.
    oracle::RunOptions options;
    options.waitForSession = pAuto;
    try {
        wait->fetch(*quDyn, kRowsSlice, kRowsSliceMs, [this, text, then](const oracle::RunAnswer& answer) {
            if (m_closed)
                return;
            // Each pass starts from the callback of the one before, so the window stays responsive
            // between slices.
            if (!answer.failed()) {
                writeFetchedRows(text, then);
                return;
            }
            // The rows that came before the failure or the break are written.
            const std::optional<oracle::OracleError> written = writeRows(*text);
            if (!written)
                showRowsWritten(*text);
            // A failure to write comes before the fetch error, as it means that rows already
            // fetched are missing from the text.
            then(written ? written : answer.error);
        }, options);
    } catch (const oracle::OracleError& error) {
        // The fetch could not even be started; the rows written before it still appear in the
        // memo.
        showRowsWritten(*text);
        then(error);
    }
}

// Writes the rows from text.rows up to the last one fetched. The counter lives in text, so after
// 5000 written rows the next call begins at row 5000 and no row is written twice.
std::optional<oracle::OracleError> TfmSQLPart::writeRows(RowsAsText& text)
{
    try {
        // Built anew for each slice; it refers to the data set's row store and must not outlive
        // the result.
        const RowLines lines(*quDyn, text.separator);
        QString line;
        for (; text.rows < quDyn->recordCount(); ++text.rows) {
            lines.write(text.rows, line);
            // Rows for the report go to disk one by one. By hand they are gathered and put in the
            // memo at once when the work ends.
            if (m_report) {
                m_report->addLine(line);
            } else {
                text.shown += line;
                text.shown += u'\n';
            }
        }
    } catch (const std::exception& error) {
        // The counter advances after a row is written, so the row that failed is not among those
        // shown.
        showRowsWritten(text);
        return oracle::OracleError::client(QString::fromLocal8Bit(error.what()));
    }
    return std::nullopt;
}

// Puts the rows in the memo at the end of the work, not per slice. With a report, text.shown is
// empty and the last rows are composed again from the row store.
void TfmSQLPart::showRowsWritten(const RowsAsText& text)
{
    QString shown = text.shown;
    if (m_report) {
        const RowLines lines(*quDyn, text.separator);
        QString line;
        // With 2500 rows written the loop shows rows 1500 to 2499; with 300 it begins at 0 and
        // shows them all. Earlier rows would be pushed out by the memo's limit anyway.
        for (int row = std::max(0, text.rows - kShownReportLines); row < text.rows; ++row) {
            lines.write(row, line);
            shown += line;
            shown += u'\n';
        }
    }
    if (!shown.isEmpty()) {
        // appendPlainText() starts a new paragraph itself, so the last line feed would show as an
        // empty line.
        shown.chop(1);
        MeResult->appendPlainText(shown);
    }
}

void TfmSQLPart::spShraniVTextClick()
{
    showResultPage(tabMemo);
    writeRowsAsText([this](const std::optional<oracle::OracleError>& error) {
        // A break was the user's own wish and needs no message; the rows written before it stay in
        // the memo.
        if (error && error->code() != oracle::OracleError::UserCancelled)
            fmMain.prompts().error(this, error->text());
    });
}

// ---------------------------------------------------------------------------------------------------------
// Transactions

void TfmSQLPart::enableTransactionButtons(bool on)
{
    // The flag goes with the buttons because openWork() answers from it without asking the
    // session.
    m_transaction = on;
    btCommit->setEnabled(on);
    btRollback->setEnabled(on);
}

// Sets the buttons from the session itself. An error other than a busy session is passed on, so
// callers need checked(), guarded() or a catch of their own.
void TfmSQLPart::updateTransactionButtons()
{
    const oracle::Session& session = *fmMain.osOracle;
    try {
        // inTransaction() is asked only when connected.
        enableTransactionButtons(session.connected() && session.inTransaction());
    } catch (const oracle::OracleError& error) {
        // Another window's statement took the session after this window's answer: the buttons keep what
        // they showed (the guard asks the session itself before anything would end its transaction).
        if (!error.isSessionBusy())
            throw;
    }
}

oracle::Session* TfmSQLPart::openWorkSession() const
{
    return fmMain.osOracle;
}

OpenWork TfmSQLPart::openWork() const
{
    // Tested first: while the flag is set, a row still being edited is reported as part of the
    // sent work, not as waiting.
    if (m_transaction)
        return OpenWork::Sent;
    const bool editing = quDyn->state() == oracle::DataSet::State::Edit
                         || quDyn->state() == oracle::DataSet::State::Insert;
    return editing ? OpenWork::Waiting : OpenWork::None;
}

void TfmSQLPart::sendOpenWork()
{
    // post() is called only in an editing state, as there is no record to send otherwise.
    if (quDyn->state() == oracle::DataSet::State::Edit || quDyn->state() == oracle::DataSet::State::Insert)
        quDyn->post();
}

QList<oracle::DataSet*> TfmSQLPart::openWorkDataSets() const
{
    return {quDyn};
}

// Brings the window in line after its open work was committed, rolled back or refused.
void TfmSQLPart::openWorkEnded(OpenWorkEnd end)
{
    // The row in the editor belongs to the work just given up, so the edit is dropped too.
    if (end == OpenWorkEnd::RolledBack) {
        try {
            quDyn->cancel();
        } catch (const oracle::OracleError&) {
            // the row goes with the rolled-back transaction all the same
        }
    }
    if (end != OpenWorkEnd::Refused) {
        enableTransactionButtons(false);
        return;
    }
    // After a refusal the transaction may still be open, so the session decides. If it cannot be
    // asked, the buttons go off.
    try {
        updateTransactionButtons();
    } catch (const oracle::OracleError&) {
        enableTransactionButtons(false);
    }
}

void TfmSQLPart::btCommitClick()
{
    // Other open work on the same session is settled first, since a commit would take it along.
    // The callback commits only when that succeeded.
    settleOpenWorkInBackground(this, fmMain.prompts(), *fmMain.osOracle,
                               {text("Commit in ", "Potrditev v oknu ") + windowTitle(), false, this}, *wait,
                               [this](bool settled) {
                                   if (settled)
                                       commitWork();
                               });
}

void TfmSQLPart::commitWork()
{
    // The row being edited goes in and the transaction is committed in the background; a failure or a break
    // commits nothing and leaves the row and the buttons as they were.
    wait->applyUpdates(*fmMain.osOracle, {quDyn}, true, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A break needs no message, as the user asked for it.
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        enableTransactionButtons(false);
    });
}

void TfmSQLPart::btRollbackClick()
{
    // A rollback would undo other windows' work on this session as well, so the question comes
    // first; a refusal leaves everything as it was.
    if (!fmMain.settleOpenWork(*fmMain.osOracle,
                               {text("Rollback in ", "Preklic v oknu ") + windowTitle(), false, this}))
        return;
    try {
        // The edited row is dropped before the rollback, so that no edit stays open over data that
        // has been undone.
        quDyn->cancel();
        fmMain.osOracle->rollback();
    } catch (const oracle::OracleError&) {
        // A rollback that fails leaves nothing more to undo here; the buttons follow the session below.
    }
    enableTransactionButtons(false);
}

// ---------------------------------------------------------------------------------------------------------
// Files

void TfmSQLPart::loadFile(const QString& path)
{
    // Read in full before the editor is touched: a file that cannot be read throws here and leaves
    // the text and the remembered name unchanged.
    const TextList file = TextFile::load(path);
    mePart->setPlainText(file.lines.join(u'\n'));
    mePart->document()->setModified(false);
    // The next window of this kind opens with the file remembered here, and the file dialogs start
    // in its folder.
    fmMain.CurrentPartInitDir = PathName::folder(QFileInfo(path).absoluteFilePath());
    fmMain.CurrentPartFile = PathName::fileName(path);
}

void TfmSQLPart::saveFile(const QString& path)
{
    TextFile::save(path, mePart->toPlainText().split(u'\n'));
    // Reached only when the save did not throw, so a failed save leaves the text marked as changed
    // and the question is asked again later.
    mePart->document()->setModified(false);
    fmMain.CurrentPartInitDir = PathName::folder(QFileInfo(path).absoluteFilePath());
    fmMain.CurrentPartFile = PathName::fileName(path);
}

// Asks about unsaved statements before they would be lost. True means the caller may go on; an
// unattended run is not asked.
bool TfmSQLPart::settleEditedText()
{
    if (pAuto || !mePart->document()->isModified())
        return true;
    switch (fmMain.prompts().askYesNoCancel(this, nizSaveText)) {
    case Prompts::Answer::Yes:
        mmSaveAsClick();
        // Text still marked as changed means the save dialog was cancelled, and the caller then
        // stops too.
        return !mePart->document()->isModified();
    case Prompts::Answer::No:
        return true;
    default:
        return false;
    }
}

void TfmSQLPart::mmLoadClick()
{
    if (!settleEditedText())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setDirectory(fmMain.CurrentPartInitDir);
    dialog.setNameFilter(QStringLiteral("*.SQL *.sql"));
    dialog.setDefaultSuffix(QStringLiteral("SQL"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The dialog takes one existing file, so the first name is the one chosen.
    loadFile(dialog.selectedFiles().constFirst());
}

void TfmSQLPart::mmSaveAsClick()
{
    currentFile.clear();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setDirectory(fmMain.CurrentPartInitDir);
    dialog.setNameFilter(QStringLiteral("*.sql"));
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveFile(dialog.selectedFiles().constFirst());
}

void TfmSQLPart::mmNewClick()
{
    if (!settleEditedText())
        return;
    mePart->clear();
    mePart->document()->setModified(false);
    // With no file remembered, the next window opens empty. The folder is kept for the dialogs.
    fmMain.CurrentPartFile.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Activation, the unattended run and closing

void TfmSQLPart::FormActivate()
{
    // The window can be activated many times, but the unattended run starts on the first one. The
    // timer puts it off by a second, so the activation itself returns at once.
    if (pAuto && !m_activated) {
        m_activated = true;
        tiStart->start();
    }
}

void TfmSQLPart::tiStartTimer()
{
    // A QTimer repeats by default; stopping it first keeps a second run from starting while this
    // one lasts.
    tiStart->stop();
    runUnattended([this] {
        // The result is announced before the window may close. After a failure the window stays
        // open with the error in its memo.
        emit runCompleted(runFailed);
        if (!runFailed)
            close();
    });
}

// Opens the report, writes the input parameters, loads the script and runs all of its statements.
// Whatever happens, ended is called once, unless the window is closed during the run.
void TfmSQLPart::runUnattended(const std::function<void()>& ended)
{
    MeResult->clear();
    // Older lines fall out of the memo beyond this number, so a long run does not grow it without
    // limit; the report has them all.
    MeResult->setMaximumBlockCount(kShownReportLines);
    try {
        // Opened before anything is run: without a place for the results no statement is sent.
        m_report = std::make_unique<ReportFile>(pShraniFile);
    } catch (const TextFileError& error) {
        runFailed = true;
        MeResult->setPlainText(QString::fromLocal8Bit(error.what()));
        ended();
        return;
    }
    try {
        fmMain.userVhodniParametri();
        addResult(fmMain.meVhod);
        mePart->setPlainText(TextFile::load(pFile).lines.join(u'\n'));
        QTextCursor cursor = mePart->textCursor();
        cursor.setPosition(0);
        mePart->setTextCursor(cursor);
    } catch (const oracle::OracleError& error) {
        runFailed = true;
        addResult(errorBlock(error.text(), m_statement));
    } catch (const TextFileError& error) {
        // The statements file cannot be read (a report that cannot be written fails again here).
        runFailed = true;
        try {
            // With the report on a full disk this write throws as well; the report is then given
            // up and the reason goes to the memo.
            addResult(errorBlock(QString::fromLocal8Bit(error.what()), m_statement));
        } catch (const TextFileError& again) {
            m_report.reset();
            MeResult->appendPlainText(QString::fromLocal8Bit(again.what()));
        }
    }
    // A failed preparation still passes through finishReport(), so the report with its error block
    // is put in place.
    if (runFailed) {
        finishReport(ended);
        return;
    }
    // The report is finished from the run's end callback, because startRun() returns while
    // statements are still being answered.
    startRun(true, executeAllRanges(statements(), 0), [this, ended] { finishReport(ended); });
}

void TfmSQLPart::finishReport(const std::function<void()>& ended)
{
    try {
        // No report is left here if writing it failed earlier. A run that failed for another
        // reason does commit, so its error block can be read in the file.
        if (m_report)
            m_report->commit();
    } catch (const std::exception& error) {
        // The report could not be written: the file keeps what it held before.
        runFailed = true;
        MeResult->appendPlainText(QString::fromLocal8Bit(error.what()));
    }
    // Releases the file; after a commit that failed, this discards what had been written.
    m_report.reset();
    ended();
}

void TfmSQLPart::closeEvent(QCloseEvent* event)
{
    // Asked before a running statement is broken, so cancelling the question leaves the run
    // untouched.
    if (!settleEditedText()) {
        event->ignore();
        return;
    }
    if (running()) {
        // A statement runs: the window closes at once, its statement is broken and its answer dropped. The
        // session's transaction cannot be settled meanwhile; it stays for the guard of the next action that
        // would end it.
        m_closed = true;
        wait->breakRun();
        // Dropped without endRun(), so neither the closing box nor the ended callback follows, and
        // the report is not committed.
        m_run.reset();
        event->accept();
        return;
    }
    // The window's own work and whatever else its commit or rollback would settle: one question for all.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Closing ", "Zapiranje okna ") + windowTitle(), false, this,
                                                  true})) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TfmSQLPart::eventFilter(QObject* watched, QEvent* event)
{
    // The keys act on statements only outside edit mode; while editing, the arrows and Ctrl+Enter
    // belong to the text.
    if (watched == mePart && event->type() == QEvent::KeyPress && !spEdit->isChecked()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        if (key->key() == Qt::Key_F9 || (ctrl && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
            checked([this] { spExeClick(); });
            return true;
        }
        // With Ctrl held the arrows keep the editor's own behaviour.
        if (!ctrl && key->key() == Qt::Key_Down) {
            spNextClick();
            return true;
        }
        if (!ctrl && key->key() == Qt::Key_Up) {
            spBackClick();
            return true;
        }
    }
    if (watched == mePart->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QMainWindow::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The caret goes to the character under the mouse first, since the statement is looked up
        // by position.
        QTextCursor cursor = mePart->cursorForPosition(mouse->position().toPoint());
        mePart->setTextCursor(cursor);
        selectRange(selectCurrentStatement(statements(), cursor.position()));
        checked([this] { spExeClick(); });
        // Taking the event keeps the editor from selecting the word under the mouse, which would
        // replace the statement's selection.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
