/*
 * Builds a PL/SQL block that refreshes one table from another and runs it on a session of its own,
 * while a second session reads its progress from a pipe. A button leads through buildRefresh to
 * startRun, which creates the shared run state and two threads. A timer then drains the messages
 * on the window's thread until both threads have ended, and finishRun reports the result. The
 * transaction can stay open afterwards, to be settled by Commit, Rollback or the close. Tables of
 * a script end in the same finishRun, which adds their results to the script's outcome.
 */
#include "sqleditor/utilities/refresh/refresh.h"
#include "sqleditor/utilities/refresh/refreshsql.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using refresh::TableResult;

namespace refresh {

QString scriptFilter()
{
    // Each letter is given in both cases, so that .rfs and .RFS files both match where file names
    // are case sensitive.
    return QStringLiteral("REFRESH SCRIPTS (*.[Rr][Ff][Ss])");
}

bool ScriptOutcome::ok() const
{
    // An outcome without tables counts as ok, because all_of holds for an empty list.
    return std::all_of(tables.begin(), tables.end(),
                       [](const TableResult& t) { return t.kind == TableResult::Kind::Refreshed; });
}

QString ScriptOutcome::problems() const
{
    QStringList parts;
    for (const TableResult& t : tables) {
        const char* word = nullptr;
        switch (t.kind) {
        // This continues the outer loop, so a refreshed table adds no part, and the other cases
        // have set `word` by the time it is used.
        case TableResult::Kind::Refreshed: continue;
        case TableResult::Kind::Refused: word = "refused"; break;
        case TableResult::Kind::Failed: word = "failed"; break;
        case TableResult::Kind::NotCommitted: word = "not committed"; break;
        case TableResult::Kind::NotRun: word = "not run"; break;
        }
        // A part reads like "SCOTT.EMP: failed (ORA-00942)". The three texts go in with one arg
        // call, so a percent sign inside an error text is not taken for a placeholder.
        parts << QStringLiteral("%1: %2 (%3)").arg(t.table, QLatin1String(word), t.text);
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace refresh

namespace {

QLabel* counter(QWidget* owner, const char* name)
{
    QLabel* label = windowparts::label(owner, QLatin1String(name), QStringLiteral("XXXXX"));
    label->setStyleSheet(QStringLiteral("color: olive; font-weight: bold"));
    return label;
}

} // namespace

TfmRefresh::TfmRefresh(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmRefresh"));
    setWindowFlag(Qt::Window);
    resize(760, 560);

    // The refresh session and the pipe reader's session: clones of the main logon, logged on by their threads.
    const auto clone = [this](const char* name) {
        auto* session = new oracle::Session(this);
        session->setObjectName(QLatin1String(name));
        session->setDriver(fmMain.osOracle->driver());
        session->setLogonUsername(fmMain.osOracle->logonUsername());
        session->setLogonPassword(fmMain.osOracle->logonPassword());
        session->setLogonDatabase(fmMain.osOracle->logonDatabase());
        session->setConnectAs(fmMain.osOracle->connectAs());
        session->setThreadSafe(true);
        return session;
    };
    osOracleThread = clone("osOracleThread");
    osPipeRead = clone("osPipeRead");
    // The block runs on the refresh session, so its changes belong to that session's transaction
    // and stay apart from work on the main logon. The lists below are read over the main session.
    quDyn = new oracle::Query(osOracleThread, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    oracle::Session* main = fmMain.osOracle;
    quUser = windowparts::dataSet(main, this, QStringLiteral("quUser"), refresh::kUserSql);
    quTabele = windowparts::dataSet(main, this, QStringLiteral("quTabele"), refresh::kTablesSql, {"upor"});
    quCol = windowparts::dataSet(main, this, QStringLiteral("quCol"), refresh::kColumnsSql, {"upor", "tabela"});
    quPKeyColumn = windowparts::dataSet(main, this, QStringLiteral("quPKeyColumn"), refresh::kKeySql, {"upor", "tabela"});
    quLinks = windowparts::dataSet(main, this, QStringLiteral("quLinks"), refresh::kLinksSql);
    quSequence = windowparts::dataSet(main, this, QStringLiteral("quSequence"), refresh::kSequenceSql, {"upor", "ime"});
    // Read whole on the worker: the lists are walked at once, with no fetch on the window's thread.
    for (oracle::DataSet* list : {quUser, quTabele, quCol, quPKeyColumn, quLinks, quSequence})
        list->setQueryAllRecords(true);

    auto* layout = new QVBoxLayout(this);
    pcRefresh = new QTabWidget(this);
    pcRefresh->setObjectName(QStringLiteral("pcRefresh"));
    layout->addWidget(pcRefresh, 1);
    tsRefresh = createRefreshPage();
    tsOptions = createOptionsPage();
    // The memo is taken as a reference to the pointer, so the call sets the window's own field as
    // well as returning the page.
    const auto memoPage = [this](const char* name, QPlainTextEdit*& memo) {
        auto* page = new QWidget(pcRefresh);
        auto* pageLayout = new QVBoxLayout(page);
        memo = new QPlainTextEdit(page);
        memo->setObjectName(QLatin1String(name));
        pageLayout->addWidget(memo);
        return page;
    };
    tsErrors = memoPage("meErr", meErr);
    tsBlock = memoPage("meBlock", meBlock);
    tsScriptErrors = memoPage("meScriptErr", meScriptErr);
    tsHelp = memoPage("meHelp", meHelp);
    meHelp->setReadOnly(true);
    meHelp->setStyleSheet(QStringLiteral("background: silver"));
    meHelp->setPlainText(refresh::scriptHelp().join(QLatin1Char('\n')));
    // setTexts names the tabs by position, so this order and its list of titles must change
    // together.
    for (QWidget* page : {tsRefresh, tsOptions, tsErrors, tsBlock, tsScriptErrors, tsHelp})
        pcRefresh->addTab(page, QString());

    paWait = new WindowWait(this);
    // These buttons and boxes are created by createRefreshPage and createOptionsPage, so the wait
    // can be set up only after both have run.
    paWait->setSessionControls({btRefresh, btSkript, btRunSkript, cbDBLDest, cbUserSource, cbUserDest, cbSequence});

    dlgLoad = new QFileDialog(this);
    dlgLoad->setObjectName(QStringLiteral("dlgLoad"));
    dlgLoad->setDefaultSuffix(QStringLiteral("RFS"));
    dlgLoad->setNameFilter(refresh::scriptFilter());
    dlgLoad->setFileMode(QFileDialog::ExistingFile);

    tmColumns = new QTimer(this);
    tmColumns->setObjectName(QStringLiteral("tmColumns"));
    // Each change of the source table starts the second anew, so a name typed quickly costs one
    // read of its columns, a second after the last key.
    tmColumns->setInterval(1000);
    tmColumns->setSingleShot(true);
    connect(tmColumns, &QTimer::timeout, this, [this] {
        // A list still being read keeps the window's wait: the columns are read once it has its answer.
        if (paWait->running()) {
            tmColumns->start();
            return;
        }
        fmMain.prompts().reportErrors(this, [this] { loadColumns(); });
    });
    tmDrain = new QTimer(this);
    tmDrain->setObjectName(QStringLiteral("tmDrain"));
    // The window learns what the threads are doing through this poll, about 50 times a second. It
    // runs from startRun to finishRun.
    tmDrain->setInterval(20);
    connect(tmDrain, &QTimer::timeout, this, &TfmRefresh::drainRun);

    // The handler is copied into the connection, which outlives this call. Each click runs inside
    // reportErrors, so a handler can let an error pass out of it.
    const auto click = [this](QPushButton* b, void (TfmRefresh::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    click(btRefresh, &TfmRefresh::btRefreshClick);
    click(btSkript, &TfmRefresh::btSkriptClick);
    click(btCommit, &TfmRefresh::btCommitClick);
    click(btRollback, &TfmRefresh::btRollbackClick);
    click(btRunSkript, &TfmRefresh::btRunSkriptClick);
    // Exit goes through close, so closeEvent gets to ask about a running refresh or uncommitted
    // rows.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

TfmRefresh::~TfmRefresh()
{
    // A window freed without its close (the program's end): its threads are broken and joined first.
    if (execThread_)
        execThread_->breakRun();
    if (reader_)
        reader_->stop();
    // Both threads have been told to stop before this wait. They were given quDyn and osPipeRead,
    // which are children of the window and are freed after this body, so the threads have to go
    // first.
    if (execThread_)
        execThread_->wait();
    reader_.reset();
    execThread_.reset();
}

QWidget* TfmRefresh::createRefreshPage()
{
    auto* page = new QWidget(pcRefresh);
    auto* grid = new QGridLayout(page);
    const auto box = [page](const char* name) {
        QComboBox* combo = windowparts::comboBox(page, QLatin1String(name), true);
        windowparts::upperCaseAsTyped(combo);
        return combo;
    };
    cbUserSource = box("cbUserSource");
    cbTableSource = box("cbTableSource");
    cbDBLDest = box("cbDBLDest");
    cbUserDest = box("cbUserDest");
    cbTableDest = box("cbTableDest");
    grid->addWidget(windowparts::label(page, QStringLiteral("laSource")), 0, 0);
    grid->addWidget(cbUserSource, 0, 2);
    grid->addWidget(cbTableSource, 0, 3);
    grid->addWidget(windowparts::label(page, QStringLiteral("laDestination")), 1, 0);
    grid->addWidget(cbDBLDest, 1, 1);
    grid->addWidget(cbUserDest, 1, 2);
    grid->addWidget(cbTableDest, 1, 3);

    lbUnique = new QListWidget(page);
    lbUnique->setObjectName(QStringLiteral("lbUnique"));
    lbUnique->setStyleSheet(QStringLiteral("background: silver"));
    lbUnique->setAcceptDrops(true);
    // The drag and drop events of an item view arrive at its viewport, so that is the widget that
    // has to accept drops and be filtered.
    lbUnique->viewport()->setAcceptDrops(true);
    lbUnique->viewport()->installEventFilter(this);
    grid->addWidget(lbUnique, 2, 0, 1, 2);
    sgSelCol = new QTableWidget(0, 2, page);
    sgSelCol->setObjectName(QStringLiteral("sgSelCol"));
    sgSelCol->setColumnWidth(0, 20);
    sgSelCol->setColumnWidth(1, 197);
    sgSelCol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSelCol->setDragEnabled(true);
    // Rows can be dragged out of the grid but not dropped into it. The key list and the sequence
    // field are the controls that accept drops.
    sgSelCol->setDragDropMode(QAbstractItemView::DragOnly);
    sgSelCol->hide();
    grid->addWidget(sgSelCol, 2, 2, 1, 2);
    lbDestColType = new QListWidget(page);
    lbDestColType->setObjectName(QStringLiteral("lbDestColType"));
    lbDestColType->hide();

    auto* counters = new QGridLayout;
    laStatus = windowparts::label(page, QStringLiteral("laStatus"), QStringLiteral("STATUS"));
    laStatus->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    laCounter = counter(page, "laCounter");
    laUpdated = counter(page, "laUpdated");
    laInserted = counter(page, "laInserted");
    laDeleted = counter(page, "laDeleted");
    counters->addWidget(laStatus, 0, 0, 1, 2);
    int row = 1;
    for (QLabel* value : {laCounter, laUpdated, laInserted, laDeleted}) {
        // The caption's name is derived from its value's: laCounter gives laCounterCaption, and
        // setTexts looks the captions up by these names.
        counters->addWidget(windowparts::label(page, value->objectName() + QStringLiteral("Caption")), row, 0);
        counters->addWidget(value, row++, 1);
    }
    grid->addLayout(counters, 3, 0, 1, 2);
    meRunLog = new QPlainTextEdit(page);
    meRunLog->setObjectName(QStringLiteral("meRunLog"));
    meRunLog->setReadOnly(true);
    grid->addWidget(meRunLog, 3, 2, 1, 2);

    auto* buttons = new QHBoxLayout;
    btRefresh = windowparts::button(page, QStringLiteral("btRefresh"), QString());
    btCommit = windowparts::button(page, QStringLiteral("btCommit"), QString());
    btRollback = windowparts::button(page, QStringLiteral("btRollback"), QString());
    btRunSkript = windowparts::button(page, QStringLiteral("btRunSkript"), QString());
    btSkript = windowparts::button(page, QStringLiteral("btSkript"), QString());
    Button1 = windowparts::button(page, QStringLiteral("Button1"), QString());
    // There is no transaction to settle yet. setTransButtons switches both on once the refresh
    // session has one open.
    btCommit->setEnabled(false);
    btRollback->setEnabled(false);
    for (QPushButton* b : {btRefresh, btCommit, btRollback, btRunSkript, btSkript, Button1})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 4);

    // `activated` comes from a choice of the user, not from filling the box in code, so a list set
    // by the program does not start another read.
    connect(cbDBLDest, &QComboBox::activated, this, [this] {
        fmMain.prompts().reportErrors(this, [this] { fillUsers(cbDBLDest->currentText(), true); });
    });
    // The source tables are read without a link, while the destination tables below are read
    // through the link chosen in cbDBLDest.
    connect(cbUserSource, &QComboBox::activated, this, [this] {
        fmMain.prompts().reportErrors(this, [this] { fillTables(cbTableSource, cbUserSource->currentText(), {}); });
    });
    connect(cbUserDest, &QComboBox::activated, this, [this] {
        fmMain.prompts().reportErrors(
            this, [this] { fillTables(cbTableDest, cbUserDest->currentText(), cbDBLDest->currentText()); });
    });
    // This follows the text itself, so typed characters count as well as choices. While a script
    // is active the delayed read is not started from here.
    connect(cbTableSource, &QComboBox::currentTextChanged, this, [this] {
        if (!scriptActive_)
            tmColumns->start();
    });
    connect(cbTableDest->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { cbTableSource->setEditText(cbTableSource->currentText().toUpper()); });
    connect(sgSelCol, &QTableWidget::cellClicked, this, [this](int r, int column) {
        // Only the narrow first column toggles: a marked row goes blank and a blank one gets
        // kMark. Each row therefore needs an item in column 0.
        if (column != 0)
            return;
        QTableWidgetItem* mark = sgSelCol->item(r, 0);
        mark->setText(mark->text() == refresh::kMark ? QStringLiteral(" ") : refresh::kMark);
    });
    // Deleting a list item also takes it out of its list, so a double click removes the column
    // from the key.
    connect(lbUnique, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) { delete item; });
    return page;
}

QWidget* TfmRefresh::createOptionsPage()
{
    auto* page = new QWidget(pcRefresh);
    auto* layout = new QVBoxLayout(page);
    cbUpdate = windowparts::checkBox(page, QStringLiteral("cbUpdate"), QString());
    cbUpdate->setChecked(true);
    cbDelete = windowparts::checkBox(page, QStringLiteral("cbDelete"), QString());
    cbPipe = windowparts::checkBox(page, QStringLiteral("cbPipe"), QString());
    cbErrorON = windowparts::checkBox(page, QStringLiteral("cbErrorON"), QString());
    cbErrorON->setChecked(true);
    cbSequence = windowparts::checkBox(page, QStringLiteral("cbSequence"), QString());
    paSequence = new QWidget(page);
    paSequence->setObjectName(QStringLiteral("paSequence"));
    auto* sequence = new QHBoxLayout(paSequence);
    edSeqField = windowparts::upperEdit(paSequence, QStringLiteral("edSeqField"));
    edSeqField->setAcceptDrops(true);
    // A line edit gets its drop events itself, with no viewport in between, so the filter goes on
    // the edit.
    edSeqField->installEventFilter(this);
    cbSeqName = windowparts::comboBox(paSequence, QStringLiteral("cbSeqName"), true);
    sequence->addWidget(windowparts::label(paSequence, QStringLiteral("laSeqField")));
    sequence->addWidget(edSeqField);
    sequence->addWidget(windowparts::label(paSequence, QStringLiteral("laSeqName")));
    sequence->addWidget(cbSeqName);
    paSequence->hide();
    cbProc = windowparts::checkBox(page, QStringLiteral("cbProc"), QString());
    edProcedure = windowparts::upperEdit(page, QStringLiteral("edProcedure"));
    edProcedure->hide();
    // The list's type is spelled out because the pointers are of different classes and no common
    // type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{cbUpdate, cbDelete, cbPipe, cbErrorON, cbSequence, paSequence,
                                                      cbProc, edProcedure})
        layout->addWidget(w);
    layout->addStretch();
    connect(cbSequence, &QCheckBox::toggled, this, [this](bool on) {
        paSequence->setVisible(on);
        // The sequences are read when the box is ticked outside a script. Ticking it during one
        // just shows the panel.
        if (on && !scriptActive_)
            fmMain.prompts().reportErrors(this, [this] { fillSequences(); });
    });
    connect(cbProc, &QCheckBox::toggled, edProcedure, &QWidget::setVisible);
    return page;
}

void TfmRefresh::setTexts()
{
    setWindowTitle(text("Refresh Tables", "Osveževanje tabel"));
    const QStringList pages = {text("Refresh", "Osveževanje"), text("Options", "Možnosti"), text("Errors", "Napake"),
                               text("SQLBlock", "SQL blok"),  text("Script Errors", "Napake skripte"),
                               text("RFS structure", "Zgradba RFS")};
    for (int i = 0; i < pages.size(); ++i)
        pcRefresh->setTabText(i, pages.at(i));
    pcRefresh->setTabVisible(pcRefresh->indexOf(tsScriptErrors), false);
    // The labels have no fields of their own and are found by the object names given when the
    // pages were built. A name changed there but not here makes findChild return null, and the
    // call on it would crash.
    findChild<QLabel*>(QStringLiteral("laSource"))->setText(text("Source", "Izvor"));
    findChild<QLabel*>(QStringLiteral("laDestination"))->setText(text("Destination  DB link:", "Cilj  DB link:"));
    findChild<QLabel*>(QStringLiteral("laCounterCaption"))->setText(text("Counter:", "Števec:"));
    findChild<QLabel*>(QStringLiteral("laUpdatedCaption"))->setText(text("Updated:", "Spremenjeni:"));
    findChild<QLabel*>(QStringLiteral("laInsertedCaption"))->setText(text("Inserted:", "Dodani:"));
    findChild<QLabel*>(QStringLiteral("laDeletedCaption"))->setText(text("Deleted:", "Brisani:"));
    findChild<QLabel*>(QStringLiteral("laSeqField"))->setText(text("Field:", "Polje:"));
    findChild<QLabel*>(QStringLiteral("laSeqName"))->setText(text("Sequence:", "Sekvenca:"));
    sgSelCol->setHorizontalHeaderLabels({QString(), text("Columns to test:", "Kolone za primerjavo:")});
    lbUnique->setToolTip(text("Unique Key:", "Unikatni ključ:"));
    cbUpdate->setText(text("Update records", "Popravi zapise"));
    cbDelete->setText(text("Delete records", "Briši zapise"));
    cbPipe->setText(text("Pipe ON ", "Pipe vklopljen "));
    cbPipe->setToolTip(text("Use Pipe for Mesaging", "Sporočila po pipe"));
    cbErrorON->setText(text("Save Errors ON", "Shrani napake"));
    cbErrorON->setToolTip(text("Save Errors in MIVO_UTIL.MIVO_ERR table", "Shrani napake v tabelo MIVO_UTIL.MIVO_ERR"));
    cbSequence->setText(text("Sequence", "Sekvenca"));
    cbSequence->setToolTip(text("Auto sequence", "Samodejna sekvenca"));
    cbProc->setText(text("Procedure", "Procedura"));
    btRefresh->setText(text("&Start refreshing", "&Začni osveževanje"));
    btCommit->setText(text("&Commit", "&Potrdi"));
    btRollback->setText(text("&Rollback", "&Prekliči"));
    Button1->setText(text("&Exit", "&Izhod"));
    btRunSkript->setText(text("&Run skript", "&Zaženi skripto"));
    btRunSkript->setToolTip(text("Load Parameters from Script and Start Refreshing",
                                 "Naloži parametre iz skripte in začni osveževanje"));
    btSkript->setText(text("Create PL/SQL", "Pripravi PL/SQL"));
    btSkript->setToolTip(text("Create PL/SQL Script fo Refreshing", "Pripravi PL/SQL skripto za osveževanje"));
    dlgLoad->setWindowTitle(text("Refresh script", "Skripta za osveževanje"));
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

refresh::RefreshInput TfmRefresh::currentInput(bool pipeMode) const
{
    refresh::RefreshInput in;
    in.sourceOwner = cbUserSource->currentText();
    in.sourceTable = cbTableSource->currentText();
    in.link = cbDBLDest->currentText();
    in.destOwner = cbUserDest->currentText();
    in.destTable = cbTableDest->currentText();
    for (int i = 0; i < lbUnique->count(); ++i) {
        const QString entry = lbUnique->item(i)->text();
        const qsizetype blank = entry.indexOf(QLatin1Char(' '));
        // The entry is cut at its first blank: "EMPNO NUMBER" gives the name "EMPNO" and the
        // second part "NUMBER", limited to 30 characters. An entry without a blank is all name,
        // with an empty second part.
        in.key << (blank < 0 ? refresh::KeyColumn{entry, {}}
                             : refresh::KeyColumn{entry.left(blank), entry.mid(blank + 1).left(30)});
    }
    in.columns = listedColumns();
    in.update = cbUpdate->isChecked();
    in.deleteMissing = cbDelete->isChecked();
    in.sequence = cbSequence->isChecked();
    in.sequenceColumn = edSeqField->text();
    in.sequenceName = cbSeqName->currentText();
    in.procedure = cbProc->isChecked();
    in.procedureName = edProcedure->text();
    in.saveErrors = cbErrorON->isChecked();
    // This comes from the caller, not from cbPipe: btRefreshClick passes true whatever the box
    // says, because the window needs the messages of a run, while btSkriptClick passes the box's
    // state.
    in.pipeMode = pipeMode;
    return in;
}

QString TfmRefresh::destinationName() const
{
    return cbUserDest->currentText() + QLatin1Char('.') + cbTableDest->currentText();
}

void TfmRefresh::showRefusals(const QStringList& refusals)
{
    for (const QString& refusal : refusals)
        fmMain.prompts().information(this, refusal);
}

bool TfmRefresh::busy() const
{
    // The pending column timer counts as busy, so a click within a second of changing the source
    // table is dropped and no block is built from columns about to be read again.
    return running() || paWait->running() || tmColumns->isActive();
}

bool TfmRefresh::running() const
{
    // The thread object lives from startRun to finishRun, so this stays true after the thread
    // itself has ended, until drainRun has noticed and the result has been reported.
    return execThread_ != nullptr;
}

void TfmRefresh::btRefreshClick()
{
    if (busy())
        return;
    // With this off the run does not commit by itself. Started outside a script, it keeps its
    // transaction open for the user to settle.
    commitStat = false;
    pcRefresh->setTabVisible(pcRefresh->indexOf(tsScriptErrors), false);
    runScript = false;
    meScriptErr->clear();
    buildRefresh(true, true);
}

void TfmRefresh::btSkriptClick()
{
    if (busy())
        return;
    commitStat = false;
    pcRefresh->setTabVisible(pcRefresh->indexOf(tsScriptErrors), false);
    runScript = false;
    meScriptErr->clear();
    if (!buildRefresh(false, cbPipe->isChecked()))
        return;
    // The block is put into quDyn and shown here, but nothing is executed.
    meBlock->setPlainText(quDyn->sqlText());
    pcRefresh->setCurrentWidget(tsBlock);
}

bool TfmRefresh::buildRefresh(bool run, bool pipeMode)
{
    pcRefresh->setCurrentWidget(tsRefresh);
    const refresh::RefreshBlock block = refresh::RefreshBlockBuilder::build(currentInput(pipeMode));
    // A refused input leaves quDyn with its earlier text, so the caller must not show or run it
    // after a false result.
    if (!block.refusals.isEmpty()) {
        showRefusals(block.refusals);
        return false;
    }
    quDyn->setSQL(block.lines);
    if (run)
        startRun();
    // True means that the block was built and, if asked for, its run started. How the run went is
    // known only in finishRun.
    return true;
}

void TfmRefresh::startRun()
{
    meBlock->setPlainText(quDyn->sqlText());
    laStatus->setText(QStringLiteral("RUNNING"));
    SQLNapaka = false;
    SQLErr.clear();
    // A script keeps the errors of its earlier tables here, and finishRun opens the Errors page as
    // long as this text is not empty.
    if (!runScript)
        meErr->clear();
    // The boxes can still be edited while the block runs, so the names are kept now for the log
    // and the messages at the end.
    runTable_ = destinationName();
    runSource_ = cbUserSource->currentText() + QLatin1Char('.') + cbTableSource->currentText()
                 + (cbDBLDest->currentText().isEmpty() ? QString() : QLatin1Char('@') + cbDBLDest->currentText());
    endSeen_ = false;
    readerStopped_ = false;
    // Keep leaves the transaction open for the user. With commitStat the thread settles it by the
    // result of the run. An unattended script without a display has nobody to answer the question
    // at the close, so its changes are rolled back.
    refresh::RunEnding ending = refresh::RunEnding::Keep;
    if (commitStat)
        ending = refresh::RunEnding::CommitOrRollBack;
    else if (scriptActive_ && unattended_ && NoDisplay::active())
        ending = refresh::RunEnding::RollBack;
    // Each run gets a new state, shared by the window and both threads, so messages or errors of
    // an earlier run cannot turn up in this one.
    runState_ = std::make_shared<refresh::RefreshRunState>();
    quDyn->clearBreak();
    const QString naming = windowTitle() + QStringLiteral(" (") + runTable_ + QLatin1Char(')');
    execThread_ = std::make_unique<refresh::TExecSqlThread>(*quDyn, runState_, ending, naming);
    // The reader needs a session of its own because the refresh session is occupied by the block
    // until that ends.
    reader_ = std::make_unique<refresh::TPipeReader>(*osPipeRead, runState_, naming);
    setRunControls(false);
    execThread_->start();
    reader_->start();
    tmDrain->start();
}

void TfmRefresh::setRunControls(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btRefresh, btSkript, btRunSkript, btCommit, btRollback})
        w->setEnabled(enabled);
}

void TfmRefresh::showMessages(const QStringList& messages)
{
    // A tick may bring thousands of messages: each counter is set once and the errors are added in one piece.
    refresh::ProgressUpdate latest;
    for (const QString& message : messages) {
        refresh::ProgressUpdate update = refresh::showProgress(message);
        // The last value of a counter wins: if one tick brings 100, 200 and 300, the label is set
        // once, to 300. A message that lacks a counter leaves the value found before it.
        for (auto [from, to] : {std::pair{&update.counter, &latest.counter}, std::pair{&update.updated, &latest.updated},
                                std::pair{&update.inserted, &latest.inserted}, std::pair{&update.deleted, &latest.deleted}})
            if (*from)
                *to = *from;
        latest.errors << update.errors;
        // Once the end message has been seen it stays seen for the rest of the run, whatever later
        // messages bring.
        endSeen_ = endSeen_ || update.end;
    }
    for (auto [value, label] : {std::pair{&latest.counter, laCounter}, std::pair{&latest.updated, laUpdated},
                                std::pair{&latest.inserted, laInserted}, std::pair{&latest.deleted, laDeleted}})
        if (*value)
            label->setText(**value);
    if (!latest.errors.isEmpty())
        meErr->appendPlainText(latest.errors.join(QLatin1Char('\n')));
}

void TfmRefresh::drainRun()
{
    showMessages(runState_->takeMessages());
    const bool readerFailed = runState_->readerError().has_value();
    if (readerFailed && !execThread_->isFinished())
        execThread_->breakRun(); // no progress can be read: the block would stall once the pipe is full
    // The block's end alone is not enough, as its last messages may still be in the pipe. The
    // reader is stopped when the end message has come through too, or when it has failed and no
    // more can come. readerStopped_ keeps this to one stop per run.
    if (!readerStopped_ && runState_->blockFinished() && (endSeen_ || readerFailed)) {
        readerStopped_ = true;
        reader_->stop();
    }
    // finishRun destroys both thread objects, so it has to wait until each has finished.
    if (execThread_->isFinished() && reader_->isFinished())
        finishRun();
}

void TfmRefresh::finishRun()
{
    // Stopped first because the error prompt below can let timers fire, and another tick would use
    // threads that are already gone.
    tmDrain->stop();
    // Picks up messages that arrived between the last tick's reading and the end of the threads.
    showMessages(runState_->takeMessages());
    const refresh::RunOutcome outcome = runState_->outcome().value_or(refresh::RunOutcome{});
    const std::optional<QString> readerError = runState_->readerError();
    // From here on running() is false, which the close started at the end of this method relies
    // on.
    reader_.reset();
    execThread_.reset();
    // This enables Commit and Rollback along with the rest, so their real state has to be set
    // again below.
    setRunControls(true);
    // A reader failure makes the run a failure even if the block reported none, and its text takes
    // precedence, because the block's own error may just be the break that drainRun sent.
    SQLNapaka = outcome.failed || readerError.has_value();
    SQLErr = readerError ? *readerError : outcome.error;

    // The counts are read from the labels before setTransButtons, which clears them when no
    // transaction is left open.
    const QString counts = QStringLiteral("read %1, updated %2, inserted %3, deleted %4")
                               .arg(laCounter->text(), laUpdated->text(), laInserted->text(), laDeleted->text());
    // After a lost session nothing is left to commit, and while the window is closing the close
    // itself settles the transaction, so both buttons go off in these cases.
    if (!outcome.sessionLost && !closeAfterRun_) {
        setTransButtons();
    } else {
        btCommit->setEnabled(false);
        btRollback->setEnabled(false);
    }
    QString ending;
    if (outcome.committed)
        ending = QStringLiteral(", committed");
    else if (outcome.rolledBack)
        ending = QStringLiteral(", rolled back");
    // The status is written after setTransButtons, which may have just cleared it.
    if (SQLNapaka) {
        laStatus->setText(QStringLiteral("ERROR"));
        meErr->appendPlainText(QStringLiteral("ERROR ON REFRESHING TABLE ") + runTable_);
        meErr->appendPlainText(QString(37, QLatin1Char('-')));
        for (const QString& line : SQLErr.split(QLatin1Char('\n')))
            meErr->appendPlainText(line);
        if (runScript)
            meScriptErr->appendPlainText(QStringLiteral("ERROR ON REFRESHING TABLE : ") + runTable_);
        if (readerError)
            fmMain.prompts().error(this, text("The progress of the refresh cannot be read from the pipe REFRESH (%1): "
                                              "the procedures readPipe and sendtoPipe must be in the database. "
                                              "The run of %2 was broken and its changes rolled back.\n%3",
                                              "Napredka osveževanja ni mogoče brati iz pipe REFRESH (%1): v bazi morata "
                                              "biti proceduri readPipe in sendtoPipe. Izvajanje %2 je prekinjeno, "
                                              "spremembe so preklicane.\n%3")
                                             .arg(runTable_, scriptActive_ ? outcome_.file : runTable_, *readerError));
    } else {
        laStatus->setText(QStringLiteral("ENDED"));
    }
    meRunLog->appendPlainText(QStringLiteral("%1 -> %2: %3%4%5")
                                  .arg(runSource_, runTable_, counts, ending,
                                       SQLNapaka ? QStringLiteral(", ERROR") : QString()));
    // Any text in meErr opens the Errors page, so a script's table that went well still shows it
    // when an earlier one left errors.
    pcRefresh->setCurrentWidget(meErr->toPlainText().isEmpty() ? tsRefresh : tsErrors);

    // The cases are tested from worst to best. A run without an error but also without a commit
    // counts as NotCommitted, so Refreshed means that the changes are in the database.
    if (scriptActive_) {
        if (readerError) {
            tableDone(TableResult::Kind::Failed, *readerError);
            // The rest cannot show their progress either: they are named, not run.
            for (; scriptIndex_ < scriptTables_.size(); ++scriptIndex_) {
                const refresh::ScriptSettings& rest = scriptTables_.at(scriptIndex_).settings;
                outcome_.tables << TableResult{TableResult::Kind::NotRun, rest.destOwner + QLatin1Char('.') + rest.destTable,
                                               QStringLiteral("the pipe REFRESH cannot be read")};
            }
        } else if (SQLNapaka) {
            // Just the first line of the error goes into the table's result, so an Oracle error
            // stack contributes its top message. The full text is in meErr.
            tableDone(TableResult::Kind::Failed, SQLErr.section(QLatin1Char('\n'), 0, 0) + ending);
        } else if (!outcome.committed) {
            tableDone(TableResult::Kind::NotCommitted, counts + ending);
        } else {
            tableDone(TableResult::Kind::Refreshed, counts + ending);
        }
    }
    if (closeAfterRun_) {
        scriptActive_ = false;
        // The close is left to the event loop, so this method has returned before the window can
        // be freed.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TfmRefresh::setTransButtons()
{
    // The real state of the refresh session decides, so a block that changed nothing and opened no
    // transaction leaves both buttons off.
    const bool open = osOracleThread->connected() && osOracleThread->inTransaction();
    btCommit->setEnabled(open);
    btRollback->setEnabled(open);
    // The counters stay visible as long as their rows await a decision, and are cleared once
    // nothing is open.
    if (!open) {
        for (QLabel* l : {laCounter, laUpdated, laInserted, laDeleted, laStatus})
            l->clear();
    }
}

void TfmRefresh::endTransaction(bool commit, std::function<void()> then)
{
    // The statement must run on the refresh session, which holds the transaction. It goes through
    // the wait, so this method returns before the answer is there, and whatever depends on it
    // belongs in `then`.
    auto* statement = new oracle::Query(osOracleThread, this);
    statement->setSQL(commit ? QStringLiteral("commit") : QStringLiteral("rollback"));
    paWait->execute(*statement, [this, statement, then](const oracle::RunAnswer& answer) {
        statement->deleteLater();
        // On failure `then` is not called, so a close that was waiting for the commit does not go
        // on and the window stays open.
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            setTransButtons();
            return;
        }
        setTransButtons();
        if (then)
            then();
    });
}

void TfmRefresh::btCommitClick()
{
    if (!busy())
        endTransaction(true, {});
}

void TfmRefresh::btRollbackClick()
{
    if (!busy())
        endTransaction(false, {});
}

// The close is settled in stages: a running block, a script between two tables, a commit or
// rollback under way, and uncommitted rows. A stage that has to wait ignores the event, and where
// the close is to go on by itself it is called again later, so this method can run several times
// for one close.
void TfmRefresh::closeEvent(QCloseEvent* event)
{
    if (running()) {
        event->ignore();
        // The break is already under way, so a further close is ignored without asking again.
        if (closeAfterRun_)
            return;
        if (!fmMain.prompts().question(this, text("The refresh of %1 is running. Break it and roll back its changes?",
                                                  "Osveževanje %1 teče. Ga prekinem in prekličem spremembe?")
                                                 .arg(runTable_)))
            return;
        // finishRun looks at this flag and closes the window once both threads have ended.
        closeAfterRun_ = true;
        execThread_->breakRun();
        reader_->stop();
        return;
    }
    if (scriptActive_ && !closing_) {
        // Between two tables of a script: it stops here, or the window stays.
        if (!fmMain.prompts().question(this, text("The refresh script %1 is running. Stop it?",
                                                  "Skripta za osveževanje %1 teče. Jo ustavim?")
                                                 .arg(outcome_.file))) {
            event->ignore();
            return;
        }
        // Switched off before the retry, so the question is not asked again when the close comes
        // back.
        scriptActive_ = false;
        if (paWait->running()) {
            // The next table's columns were being read: the close goes on once that read has been broken.
            paWait->breakRun();
            event->ignore();
            QTimer::singleShot(50, this, &QWidget::close);
            return;
        }
    }
    if (!closing_ && osOracleThread->busyElsewhere()) {
        event->ignore(); // its commit or rollback is under way
        return;
    }
    if (!closing_ && osOracleThread->connected() && osOracleThread->inTransaction()) {
        // Ignored before asking, because the commit or rollback gives its answer later. On Cancel
        // the window simply stays.
        event->ignore();
        if (paWait->running()) {
            QTimer::singleShot(50, this, &QWidget::close); // asked once the window's read has ended
            return;
        }
        const Prompts::Answer answer = fmMain.prompts().askYesNoCancel(
            this, text("The refreshed rows are not committed yet. Commit them (Yes) or roll them back (No)?",
                       "Osvežene vrstice še niso potrjene. Jih potrdim (Da) ali prekličem (Ne)?"));
        if (answer == Prompts::Answer::Cancel)
            return;
        // The window closes only if the statement succeeded. closing_ then takes the second close
        // past the questions above, straight to the base class.
        endTransaction(answer == Prompts::Answer::Yes, [this] {
            closing_ = true;
            close();
        });
        return;
    }
    scriptActive_ = false;
    EditorWindow<QWidget>::closeEvent(event);
}
