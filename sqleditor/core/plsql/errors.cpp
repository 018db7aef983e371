/*
 * Builds the window's controls, queries and connections, and runs its list, compile and drop
 * statements through `wait`, where the work goes on in a callback that receives the answer.
 * `currAction` holds the list in use, `INVALID`, `ALL`, or empty on the errors page, and must be
 * set before the list is reopened, because ordering, refresh and drop depend on it. A compile-all
 * is a loop made of callbacks: `compileNext` compiles the current row, moves on and calls itself
 * until the list ends or something stops it, and `finishCompileAll` closes the run.
 * `stopCompiling_` and `lNapaka` carry each object's result from the compile to that loop.
 */
#include "sqleditor/core/plsql/errors.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/plsql/objectstatements.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both words serve twice: as the value of `currAction` and as the `stat` variable of the object
// list query.
const QString kInvalid = QStringLiteral("INVALID");
const QString kAll = QStringLiteral("ALL");

QToolButton* toolButton(QToolBar* bar, const char* name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setIcon(bar->style()->standardIcon(icon));
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

// `buildWindow` has to come first: `FormCreate` reads `edOwner` and opens the first list through
// the queries and `wait` created there.
TfmErrors::TfmErrors(TfmMain& context, QWidget* parent) : EditorWindow<QMainWindow>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmErrors"));
    buildWindow();
    createWindow();
    FormCreate();
}

TfmErrors::~TfmErrors() = default;

// Creates queries before the grids that show them, and connects the order buttons last, so that
// the initial check of `rbLast` does not reach their handler.
void TfmErrors::buildWindow()
{
    auto* bar = new QToolBar(this);
    bar->setMovable(false);
    addToolBar(bar);
    tbInvalid = toolButton(bar, "tbInvalid", QStyle::SP_MessageBoxWarning);
    tbSP = toolButton(bar, "tbSP", QStyle::SP_FileDialogDetailedView);
    tbErrors = toolButton(bar, "tbErrors", QStyle::SP_MessageBoxCritical);
    tbCompile = toolButton(bar, "tbCompile", QStyle::SP_MediaPlay);
    tbCompileAll = toolButton(bar, "tbCompileAll", QStyle::SP_MediaSeekForward);
    tbExit = toolButton(bar, "tbExit", QStyle::SP_DialogCloseButton);

    quInvalid = new oracle::DataSet(fmMain.osOracle, this);
    quInvalid->setSQL(invalidObjectsSql());
    for (const char* name : {"lastnik", "stat", "ime"})
        quInvalid->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quInvalid->setVariable(QStringLiteral("stat"), kAll);
    quInvalid->setReadOnly(true);
    quErrors = new oracle::DataSet(fmMain.osOracle, this);
    quErrors->setSQL(ownerErrorsSql());
    quErrors->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quErrors->setReadOnly(true);
    // Looks up one object by owner, name and type after its compile. A returned row means that the
    // object is still invalid, an empty result that it is valid.
    quCheckInvalid = new oracle::DataSet(fmMain.osOracle, this);
    quCheckInvalid->setSQL(checkInvalidSql());
    for (const char* name : {"upor", "ime", "tip"})
        quCheckInvalid->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quCheckInvalid->setReadOnly(true);
    quExecute = new oracle::Query(fmMain.osOracle, this);
    quDyn = new oracle::Query(fmMain.osOracle, this);
    dsInvalid = new widgets::DataSource(quInvalid, this);
    dsErrors = new widgets::DataSource(quErrors, this);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    pages = new QStackedWidget(central);
    tabInvalid = new QWidget(pages);
    auto* invalidLayout = new QVBoxLayout(tabInvalid);
    invalidLayout->setContentsMargins(0, 0, 0, 0);
    dbgInvalid = new TThemedDBGrid(tabInvalid);
    dbgInvalid->setObjectName(QStringLiteral("dbgInvalid"));
    dbgInvalid->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgInvalid->setDataSource(dsInvalid);
    // These fields are hidden but still fetched: `FULL_NAME` is the name that compile and drop put
    // into their statements.
    for (const char* hidden : {"TIMESTAMP", "FULL_NAME", "POZ"})
        dbgInvalid->dataModel()->setFieldVisible(QLatin1String(hidden), false);
    invalidLayout->addWidget(dbgInvalid);
    pages->addWidget(tabInvalid);
    tabErrors = new QWidget(pages);
    auto* errorsLayout = new QVBoxLayout(tabErrors);
    errorsLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, tabErrors);
    dbgErrors = new TThemedDBGrid(splitter);
    dbgErrors->setObjectName(QStringLiteral("dbgErrors"));
    dbgErrors->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgErrors->setDataSource(dsErrors);
    // The memo shares `dsErrors` with the grid above it, so it shows the full `TEXT` of the grid's
    // current row.
    meErrorText = new widgets::TDBMemo(splitter);
    meErrorText->setObjectName(QStringLiteral("meErrorText"));
    meErrorText->setDataSource(dsErrors);
    meErrorText->setDataField(QStringLiteral("TEXT"));
    meErrorText->setDataReadOnly(true);
    errorsLayout->addWidget(splitter);
    pages->addWidget(tabErrors);
    column->addWidget(pages, 1);

    auto* bottom = new QHBoxLayout;
    auto* ownerBox = new QVBoxLayout;
    auto* ownerRow = new QHBoxLayout;
    laOwner = new QLabel(central);
    edOwner = new QLineEdit(central);
    edOwner->setObjectName(QStringLiteral("edOwner"));
    // `textEdited` fires for typing but not for `setText`, so the handler does not call itself.
    // `setText` moves the cursor to the end, hence the saved position: typing c into AB|D gives
    // ABCD, and the cursor goes back to 3 instead of staying at 4.
    connect(edOwner, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edOwner->cursorPosition();
        edOwner->setText(text.toUpper());
        edOwner->setCursorPosition(at);
    });
    ownerRow->addWidget(laOwner);
    ownerRow->addWidget(edOwner);
    ownerBox->addLayout(ownerRow);
    cbPrekini = new QCheckBox(central);
    cbPrekini->setObjectName(QStringLiteral("cbPrekini"));
    // Stays hidden until a compile-all meets an object that remains invalid; `compileNext` shows
    // it and `finishCompileAll` hides it again.
    cbPrekini->hide();
    ownerBox->addWidget(cbPrekini);
    ownerBox->addStretch();
    bottom->addLayout(ownerBox);
    bottom->addStretch();

    paDesno = new QWidget(central);
    auto* right = new QHBoxLayout(paDesno);
    right->setContentsMargins(0, 0, 0, 0);
    auto* searchBox = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    laSearch = new QLabel(paDesno);
    edSearch = new QLineEdit(paDesno);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    connect(edSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edSearch->cursorPosition();
        edSearch->setText(text.toUpper());
        edSearch->setCursorPosition(at);
    });
    btRefresh = new QPushButton(QStringLiteral("."), paDesno);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btRefresh->setDefault(true);
    btRefresh->setFixedWidth(24);
    searchRow->addWidget(laSearch);
    searchRow->addWidget(edSearch);
    searchRow->addWidget(btRefresh);
    searchBox->addLayout(searchRow);
    btDropObject = new QPushButton(paDesno);
    btDropObject->setObjectName(QStringLiteral("btDropObject"));
    searchBox->addWidget(btDropObject);
    right->addLayout(searchBox);
    gbOrder = new QGroupBox(paDesno);
    auto* orderLayout = new QVBoxLayout(gbOrder);
    rbType = new QRadioButton(gbOrder);
    rbType->setObjectName(QStringLiteral("rbType"));
    rbObject = new QRadioButton(gbOrder);
    rbObject->setObjectName(QStringLiteral("rbObject"));
    rbLast = new QRadioButton(gbOrder);
    rbLast->setObjectName(QStringLiteral("rbLast"));
    rbLast->setChecked(true);
    cbInvalid = new QCheckBox(gbOrder);
    cbInvalid->setObjectName(QStringLiteral("cbInvalid"));
    for (QWidget* item : std::initializer_list<QWidget*>{rbType, rbObject, rbLast, cbInvalid})
        orderLayout->addWidget(item);
    right->addWidget(gbOrder);
    bottom->addWidget(paDesno);
    column->addLayout(bottom);
    setCentralWidget(central);
    resize(640, 480);
    wait = new WindowWait(this);
    // These controls wait while a statement runs. `cbPrekini` is not among them, because it has to
    // be reachable during a compile-all.
    wait->setSessionControls({tbInvalid, tbSP, tbErrors, tbCompile, tbCompileAll, btRefresh, btDropObject, rbType,
                              rbObject, rbLast, cbInvalid, edOwner});

    connect(tbInvalid, &QToolButton::clicked, this, [this] { checked([this] { tbInvalidClick(); }); });
    connect(tbSP, &QToolButton::clicked, this, [this] { checked([this] { tbSPClick(); }); });
    connect(tbErrors, &QToolButton::clicked, this, [this] { checked([this] { tbErrorsClick(); }); });
    // A compile is DDL, which commits: open work of other windows is settled first, as the user says.
    connect(tbCompile, &QToolButton::clicked, this, [this] {
        // A false answer means that the open work was not settled, and then nothing is compiled.
        if (fmMain.settleOpenWork(*fmMain.osOracle, {text("Compile", "Prevajanje"), false}))
            checked([this] { tbCompileClick(); });
    });
    connect(tbCompileAll, &QToolButton::clicked, this, [this] {
        if (fmMain.settleOpenWork(*fmMain.osOracle, {text("Compile", "Prevajanje"), false}))
            checked([this] { tbCompileAllClick(); });
    });
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    connect(btRefresh, &QPushButton::clicked, this, [this] { checked([this] { btRefreshClick(); }); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { checked([this] { btRefreshClick(); }); });
    connect(btDropObject, &QPushButton::clicked, this, [this] { checked([this] { btDropObjectClick(); }); });
    // Switching from one button to another emits `toggled` twice, off for the old and on for the
    // new one; testing `on` reopens the list once. The order matters here only for the `ALL` list,
    // where the group is visible.
    for (QRadioButton* order : {rbType, rbObject, rbLast})
        connect(order, &QRadioButton::toggled, this, [this](bool on) {
            if (on && currAction == kAll)
                checked([this] { reopenList(cbInvalid->isChecked() ? kInvalid : kAll, QStringLiteral("%") + edSearch->text() + QStringLiteral("%")); });
        });
    connect(dbgInvalid, &QAbstractItemView::doubleClicked, this, [this] {
        if (tbCompile->isEnabled())
            checked([this] { tbCompileClick(); });
    });
}

// Sets the labels and also the strings that the click handlers use later for titles and messages,
// so it must have run before those are shown.
void TfmErrors::setTexts()
{
    nizInvalid = text("INVALID OBJECTS", "OBJEKTI Z NAPAKAMI");
    nizErrors = text("ERRORS", "NAPAKE");
    nizState = text("OBJECTS STATE", "OBJEKTI-STANJE,ZADNJI POPRAVKI");
    nizErrDrop = text("ERROR ON DROPPING", "NAPAKA PRI BRISANJE OBJEKTA");
    nizDrop = text("DROP", "BRIŠI");
    nizDroped = text("DROPED", "BRISAN");
    tbInvalid->setToolTip(text("Invalid objects", "Objekti z napakami"));
    tbSP->setToolTip(text("Status of Procedures,Functions,Triggers", "Status objektov"));
    tbErrors->setToolTip(text("User Errors", "Napake"));
    tbCompile->setToolTip(text("Compile", "Prevedi trenuten objekt"));
    tbCompileAll->setToolTip(text("Recompile All", "Prevedi vse objekte"));
    tbExit->setToolTip(text("Exit", "Izhod"));
    laOwner->setText(text("Owner:", "Lastnik:"));
    gbOrder->setTitle(text("Order:", "Vrstni red"));
    rbType->setText(text("type", "Tip"));
    rbObject->setText(text("name", "Ime"));
    rbLast->setText(text("last modification", "Zadnji popravek"));
    cbInvalid->setText(text("Invalid", "z napakami"));
    laSearch->setText(text("Search:", "Išči:"));
    btDropObject->setText(text("&Drop object", "Briši objekt"));
    cbPrekini->setText(text("Cancel", "Prekini"));
    // The `%1` is the place of the elapsed seconds and has to stay in both languages.
    wait->setTexts(text("Running ... %1 s (Esc breaks)", "Izvajanje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// Starts in the invalid-objects view. The owner comes from the main window's current owner, in
// upper case like typed input, unless the field already has text.
void TfmErrors::FormCreate()
{
    currAction.clear();
    tbCompile->setEnabled(false);
    if (edOwner->text().isEmpty())
        edOwner->setText(fmMain.currOwner.toUpper());
    checked([this] { tbInvalidClick(); });
}

// Guards only what is thrown while `work` itself runs. A callback that comes after `work` has
// returned is outside this guard, which is why the compile chain catches `oracle::OracleError`
// itself.
void TfmErrors::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

void TfmErrors::showStateItems(bool on)
{
    paDesno->setVisible(on);
    gbOrder->setVisible(on);
    btDropObject->setVisible(on);
    laSearch->setVisible(on);
    edSearch->setVisible(on);
    btRefresh->setVisible(on);
}

// Puts the chosen order into the list query, closing it before its text changes. With neither
// `rbType` nor `rbLast` checked the order is by name. For example, `ALL` with `rbLast` asks for
// `objectOrderLine(false, ObjectOrder::Last)`, while `INVALID` passes true.
void TfmErrors::setObjectOrder()
{
    const ObjectOrder order =
        rbType->isChecked() ? ObjectOrder::Type : rbLast->isChecked() ? ObjectOrder::Last : ObjectOrder::Name;
    quInvalid->close();
    quInvalid->setSqlLine(10, objectOrderLine(currAction != kAll, order));
}

// Does nothing for a successful answer. It is also silent when the user pressed Break and the
// statement ended because of it; if Break was pressed but the statement failed for another reason,
// that error is shown.
void TfmErrors::showFailure(const oracle::RunAnswer& answer, const QString& prefix)
{
    if (answer.failed() && !(answer.breakPressed && answer.broken()))
        fmMain.prompts().error(this, prefix + answer.error->text());
}

// Opens the list again with the present order, owner and filters. `then` runs after a failed
// answer too, but not when `open` throws; a caller that depends on `then` has to handle the
// exception itself, as `finishCompileAll` does.
void TfmErrors::reopenList(const QString& stat, const QString& name, std::function<void()> then)
{
    setObjectOrder();
    quInvalid->setVariable(QStringLiteral("stat"), stat);
    quInvalid->setVariable(QStringLiteral("ime"), name);
    quInvalid->setVariable(QStringLiteral("lastnik"), edOwner->text());
    wait->open(*quInvalid, [this, then](const oracle::RunAnswer& answer) {
        showFailure(answer);
        if (then)
            then();
    });
}

// Shows a list from the start, with the name pattern `%`. The search field and `cbInvalid` are not
// read here; they take effect through a refresh or a change of order.
void TfmErrors::openObjectList(const QString& mode)
{
    quInvalid->close();
    showStateItems(mode == kAll);
    pages->setCurrentWidget(tabInvalid);
    reopenList(mode, QStringLiteral("%"));
}

void TfmErrors::tbInvalidClick()
{
    currAction = kInvalid;
    setWindowTitle(nizInvalid);
    tbCompile->setEnabled(true);
    openObjectList(kInvalid);
}

// Compiling a single row is switched off in this view, while the search, order and drop controls
// appear.
void TfmErrors::tbSPClick()
{
    currAction = kAll;
    setWindowTitle(nizState);
    tbCompile->setEnabled(false);
    openObjectList(kAll);
}

void TfmErrors::tbErrorsClick()
{
    showStateItems(false);
    // An empty action turns refresh, reordering and drop into no-ops while the errors page is
    // shown.
    currAction.clear();
    tbCompile->setEnabled(false);
    setWindowTitle(nizErrors);
    pages->setCurrentWidget(tabErrors);
    quErrors->close();
    quErrors->setVariable(QStringLiteral("lastnik"), edOwner->text());
    wait->open(*quErrors, [this](const oracle::RunAnswer& answer) { showFailure(answer); });
}

void TfmErrors::btRefreshClick()
{
    if (currAction == kInvalid) {
        openObjectList(kInvalid);
    } else if (currAction == kAll) {
        // The search text is matched anywhere in the name: EMP is passed as `%EMP%`, and an empty
        // field as `%%`.
        reopenList(cbInvalid->isChecked() ? kInvalid : kAll, QStringLiteral("%") + edSearch->text() + QStringLiteral("%"));
    }
}

// Reads the current row of the object list, so callers first check that the list is open and not
// empty.
QString TfmErrors::rowText(const char* field) const
{
    return quInvalid->fieldByName(QLatin1String(field))->asString();
}

// Between two objects of a compile-all no statement may be running, so `compilingAll_` is needed
// to keep the answer true for the whole run.
bool TfmErrors::busy() const
{
    return compilingAll_ || wait->running();
}

// Works in two steps, the compile statement and then a query for the object's state. `done` may be
// empty. If `execute` itself throws, `done` is not called and the exception reaches the caller,
// which `compileNext` relies on.
void TfmErrors::tbCompileClick(std::function<void(bool)> done)
{
    // Cleared before any early return, so a skipped or rejected object does not inherit the result
    // of the one before it.
    lNapaka = false;
    const auto finish = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (!quInvalid->active() || quInvalid->isEmpty())
        return finish(true);
    const QString type = rowText("OBJECT_TYPE").trimmed();
    const QString name = rowText("FULL_NAME");
    // Owner, name and type are read once and captured, so the later check asks about the object
    // that was compiled even if the row or the owner field has changed meanwhile.
    const QString owner = edOwner->text();
    const QString statement = alterCompileText(type, owner, name);
    // No statement for this type counts as success, which lets a compile-all pass over the row.
    if (statement.isEmpty())
        return finish(true);
    stopCompiling_ = false;
    quExecute->setSQL(statement);
    wait->execute(*quExecute, [this, owner, name, type, finish](const oracle::RunAnswer& compiled) {
        if (compiled.failed()) {
            // While another window's statement holds the session, or without a connection, no further
            // object can be compiled now; nor after Break.
            stopCompiling_ = compiled.error->isSessionBusy() || !fmMain.osOracle->connected() || compiled.breakPressed;
            showFailure(compiled);
            return finish(false);
        }
        // A statement that ran without error does not yet tell whether the object is valid, so its
        // state is queried.
        quCheckInvalid->close();
        quCheckInvalid->setVariable(QStringLiteral("upor"), owner);
        quCheckInvalid->setVariable(QStringLiteral("ime"), name);
        quCheckInvalid->setVariable(QStringLiteral("tip"), type);
        // This code runs in a callback, outside `checked`, so an exception from `open` is handled
        // here. It also stops a compile-all, and `done` still gets its answer.
        try {
            wait->open(*quCheckInvalid, [this, finish](const oracle::RunAnswer& checked) {
                if (checked.failed()) {
                    stopCompiling_ =
                        checked.error->isSessionBusy() || !fmMain.osOracle->connected() || checked.breakPressed;
                    showFailure(checked);
                    quCheckInvalid->close();
                    return finish(false);
                }
                lNapaka = !quCheckInvalid->isEmpty();
                quCheckInvalid->close();
                finish(true);
            });
        } catch (const oracle::OracleError& failure) {
            stopCompiling_ = true;
            fmMain.prompts().error(this, failure.text());
            finish(false);
        }
    });
}

void TfmErrors::tbCompileAllClick(std::function<void()> done)
{
    // With no open list, or while something is running, nothing is started, but `done` is still
    // called so that a waiting caller can go on.
    if (!quInvalid->active() || busy()) {
        if (done)
            done();
        return;
    }
    // Set before the fetch below, so `busy` covers the fetching as well. `done` is kept in a
    // member because the run spans many callbacks.
    compilingAll_ = true;
    compileAllDone_ = std::move(done);
    stopCompiling_ = false;
    const oracle::Session* session = quInvalid->session();
    const bool inBackground = session && session->threadSafe();
    // Starts at once when the session cannot work in the background, or when the rows are all here
    // and no fetch is under way.
    if (!inBackground || (!quInvalid->canFetchMore() && !quInvalid->fetchingInBackground())) {
        quInvalid->first();
        compileNext();
        return;
    }
    // Every listed object is compiled: the rows still on the server are fetched in the background first,
    // never by the walk through the list.
    const auto fetched = [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            showFailure(answer, {});
            stopCompiling_ = true;
            finishCompileAll();
            return;
        }
        quInvalid->first();
        compileNext();
    };
    try {
        wait->fetch(*quInvalid, 0, 0, fetched);
    } catch (const oracle::OracleError& failure) {
        // An exception from `fetch` is turned into a failed answer, so both kinds of failure take
        // the same path: message, stop flag, `finishCompileAll`.
        oracle::RunAnswer refused;
        refused.error = failure;
        fetched(refused);
    }
}

// One turn of the loop. With rows A, B and C where B stays invalid: A is compiled, B is compiled
// and makes the Cancel box appear, C is compiled, and the next call finds the end of the list and
// finishes.
void TfmErrors::compileNext()
{
    if (quInvalid->eof() || cbPrekini->isChecked())
        return finishCompileAll();
    try {
        tbCompileClick([this](bool ok) {
            // A failure alone does not end the run. If the server merely rejects the second of
            // three objects, its message is shown and the third is still compiled; a busy session,
            // a lost connection or Break sets `stopCompiling_` and ends it here.
            if (!ok && stopCompiling_)
                return finishCompileAll();
            if (lNapaka) {
                cbPrekini->setChecked(false);
                cbPrekini->show();
            }
            quInvalid->next();
            compileNext();
        });
    } catch (const oracle::OracleError& failure) {
        // The session was lost between two objects.
        stopCompiling_ = true;
        fmMain.prompts().error(this, failure.text());
        finishCompileAll();
    }
}

// The common end of a compile-all, whether it reached the last row, was cancelled or was stopped.
// Unless it was stopped, the window changes to the invalid-objects view, also when the run began
// from the `ALL` list.
void TfmErrors::finishCompileAll()
{
    cbPrekini->hide();
    cbPrekini->setChecked(false);
    const auto rest = [this] {
        compilingAll_ = false;
        // A short rest before the next compile-all can start.
        tbCompileAll->setEnabled(false);
        // The timer is tied to the window, so it does not fire if the window is destroyed within
        // the 300 ms.
        QTimer::singleShot(300, this, [this] { tbCompileAll->setEnabled(true); });
        // The member is emptied before the call, so a `done` that starts another compile-all can
        // store its own callback without losing it. `compilingAll_` is already false by then.
        if (auto done = std::exchange(compileAllDone_, {}))
            done();
    };
    // After a stop the list stays as it was: its refresh would only meet the same busy or lost session.
    if (stopCompiling_)
        return rest();
    currAction = kInvalid;
    setWindowTitle(nizInvalid);
    tbCompile->setEnabled(true);
    quInvalid->close();
    showStateItems(false);
    pages->setCurrentWidget(tabInvalid);
    try {
        // `rest` has to run whether the list opens or not, or `busy` would stay true. `reopenList`
        // calls it for an answer of either kind, and the catch below covers an exception.
        reopenList(kInvalid, QStringLiteral("%"), rest);
    } catch (const oracle::OracleError& failure) {
        fmMain.prompts().error(this, failure.text());
        rest();
    }
}

// Works only in the `ALL` view and on an existing row; a type for which `dropText` gives no
// statement is ignored.
void TfmErrors::btDropObjectClick()
{
    if (currAction != kAll || !quInvalid->active() || quInvalid->isEmpty())
        return;
    const QString type = rowText("OBJECT_TYPE").trimmed();
    const QString name = rowText("FULL_NAME");
    const QString owner = edOwner->text();
    const QString statement = dropText(type, owner, name);
    if (statement.isEmpty())
        return;
    // Names the object in the question and in the result message: owner SCOTT, name EMP_V and type
    // VIEW give "SCOTT.EMP_V VIEW". The callback captures this text, so it does not depend on the
    // current row when the answer arrives.
    const QString object = owner + QLatin1Char('.') + name + QLatin1Char(' ') + type;
    // One click would lose a stored unit: the user confirms it first.
    if (!fmMain.prompts().question(this, nizDrop + QLatin1Char(' ') + object + QLatin1Char('?')))
        return;
    quDyn->setSQL(statement);
    wait->execute(*quDyn, [this, object](const oracle::RunAnswer& answer) {
        if (answer.failed())
            return showFailure(answer, nizErrDrop + QLatin1Char(' ') + object + QLatin1Char('\n'));
        fmMain.prompts().information(this, object + QLatin1String("  ") + nizDroped);
    });
}

// The window gets no parent and frees itself on closing, so the caller must not delete it or use
// the pointer after that. Its first list has already been requested by the constructor.
TfmErrors* openErrors(TfmMain& context)
{
    auto* window = new TfmErrors(context);
    window->show();
    return window;
}
