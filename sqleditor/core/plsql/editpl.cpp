/*
 * Runs a PL/SQL editor window: loads and saves script files, compiles the text block by block on
 * the shared Oracle session, and steps through the errors found. A compile is a chain of
 * asynchronous steps, with compile_ holding its state: for each block the server time is read, the
 * block is sent, then the errors of objects changed since that time are collected. finishCompile
 * ends the chain, or closeEvent cuts it short, and each answer checks closed_ before it touches
 * that state. On the file side currCont holds the last loaded or saved lines, and comparing the
 * editor with it decides whether to ask about saving. Keys reach the editor through eventFilter,
 * which takes out the compile keys, Esc during a run and the macro keys.
 */
#include "sqleditor/core/plsql/editpl.h"

#include "platform/ini/inifile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/pathname.h"
#include "sqleditor/core/plsql/editortext.h"
#include "sqleditor/core/plsql/editpltools.h"
#include "sqleditor/core/plsql/errors.h"
#include "sqleditor/core/plsql/filedialogs.h"
#include "sqleditor/core/plsql/pairfinder.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

const QString kSqlFilter = QStringLiteral("SQL FILES (*.sql)");

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

// The clock given to MacroKeys. It is monotonic, so a change of the system time cannot make the
// time between two keys negative or huge.
std::chrono::microseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// F9, or Enter with Ctrl and no other modifier.
bool isCompileKey(const QKeyEvent* key)
{
    // Qt marks keys of the numeric pad with KeypadModifier. Without taking it off, Ctrl with the
    // pad's Enter would be Control plus Keypad and fail the comparison below. Ctrl+Shift+Enter
    // still fails it, as Shift remains.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // F9 is tested on the key alone, so it compiles with modifiers held as well.
    return key->key() == Qt::Key_F9 ||
           (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter));
}

// naloziFile turns away such a file before it reaches setEditorLines, which takes only lines
// without NUL.
bool holdsNul(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.contains(QChar(0)))
            return true;
    return false;
}

} // namespace

// The order matters: FormCreate works on the editor's lexer, the macro menu and the status labels,
// which buildWindow creates.
TfmEditPL::TfmEditPL(TfmMain& context, QWidget* parent)
    : EditorWindow<QMainWindow>(context, WindowClose::Free, parent),
      dialogs_(std::make_shared<FileDialogs>()),
      historyPath_(FileHistory::defaultPath())
{
    setObjectName(QStringLiteral("fmEditPL"));
    buildWindow();
    createWindow();
    FormCreate();
}

TfmEditPL::~TfmEditPL() = default;

// Creates the widgets, the data sets and the connections, but almost no wording: setTexts fills in
// captions and tooltips, so that they follow the language.
void TfmEditPL::buildWindow()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbEdit"));
    bar->setMovable(false);
    addToolBar(bar);
    spLoad = toolButton(this, "spLoad", QStyle::SP_DialogOpenButton);
    spNew = toolButton(this, "spNew", QStyle::SP_FileIcon);
    spSave = toolButton(this, "spSave", QStyle::SP_DialogSaveButton);
    spSaveAs = toolButton(this, "spSaveAs", QStyle::SP_DriveFDIcon);
    spCompile = toolButton(this, "spCompile", QStyle::SP_MediaPlay);
    edStatus = new QLineEdit(this);
    edStatus->setObjectName(QStringLiteral("edStatus"));
    edStatus->setReadOnly(true);
    edStatus->setFixedWidth(60);
    edStatus->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    spDebug = toolButton(this, "spDebug", QStyle::SP_FileDialogContentsView);
    spDebug->setCheckable(true);
    spErrors = toolButton(this, "spErrors", QStyle::SP_MessageBoxWarning);
    cbTranslate = new QCheckBox(this);
    cbTranslate->setObjectName(QStringLiteral("cbTranslate"));
    spDataBase = toolButton(this, "spDataBase", QStyle::SP_FileDialogDetailedView);
    spDataBase->setCheckable(true);
    spFindEQ = toolButton(this, "spFindEQ", QStyle::SP_ArrowDown);
    spExit = toolButton(this, "spExit", QStyle::SP_DialogCloseButton);
    // The order of this list is the order on the toolbar.
    for (QWidget* item : std::initializer_list<QWidget*>{spLoad, spNew, spSave, spSaveAs, spCompile, edStatus, spDebug,
                                                         spErrors, cbTranslate, spDataBase, spFindEQ, spExit})
        bar->addWidget(item);

    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* left = new QWidget(central);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    mePLSQL = new QsciScintilla(left);
    mePLSQL->setObjectName(QStringLiteral("mePLSQL"));
    // LF is the one line end used inside the editor: setEditorLines joins with it and
    // insertMacroText converts to it.
    mePLSQL->setEolMode(QsciScintilla::EolUnix);
    // setEditorLines asserts this mode, and insertAtCaret counts on it when it adds UTF-8 byte
    // lengths to caret positions.
    mePLSQL->setUtf8(true);
    // The editor does not take ownership in setLexer; as its child the lexer lives exactly as long
    // as it is needed.
    auto* lexer = new QsciLexerSQL(mePLSQL);
    lexer->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mePLSQL->setLexer(lexer);
    mePLSQL->setMarginLineNumbers(0, true);
    // The sample text sets the width: room for line numbers of five digits.
    mePLSQL->setMarginWidth(0, QStringLiteral("00000"));
    // From here on eventFilter sees the editor's keys before the editor does.
    mePLSQL->installEventFilter(this);
    pmMacros = new QMenu(this);
    pmMacros->setObjectName(QStringLiteral("pmMacros"));
    mePLSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each request builds a fresh standard menu and adds the macro actions to it. addActions does
    // not pass ownership, so deleting the menu on close leaves the actions in pmMacros for the
    // next time. popup returns at once, which is why the menu must live on the heap and free
    // itself.
    connect(mePLSQL, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = mePLSQL->createStandardContextMenu();
        if (!pmMacros->isEmpty()) {
            menu->addSeparator();
            menu->addActions(pmMacros->actions());
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mePLSQL->viewport()->mapToGlobal(at));
    });
    column->addWidget(mePLSQL, 1);

    paPLSQLError = new QWidget(left);
    paPLSQLError->setObjectName(QStringLiteral("paPLSQLError"));
    paPLSQLError->setFixedHeight(100);
    auto* errorRow = new QHBoxLayout(paPLSQLError);
    errorRow->setContentsMargins(4, 2, 4, 2);
    auto* errorInfo = new QVBoxLayout;
    laStErr = new QLabel(paPLSQLError);
    laAllErr = new QLabel(paPLSQLError);
    laAllErr->setObjectName(QStringLiteral("laAllErr"));
    laAllErr->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto* counts = new QHBoxLayout;
    counts->addWidget(laStErr);
    counts->addWidget(laAllErr);
    counts->addStretch();
    errorInfo->addLayout(counts);
    auto* steps = new QHBoxLayout;
    spbNazaj = toolButton(paPLSQLError, "spbNazaj", QStyle::SP_ArrowLeft);
    btErrCodeNr = new QPushButton(paPLSQLError);
    btErrCodeNr->setObjectName(QStringLiteral("btErrCodeNr"));
    btErrCodeNr->setFixedWidth(40);
    spbNaprej = toolButton(paPLSQLError, "spbNaprej", QStyle::SP_ArrowRight);
    steps->addWidget(spbNazaj);
    steps->addWidget(btErrCodeNr);
    steps->addWidget(spbNaprej);
    errorInfo->addLayout(steps);
    btCloseErrorScreen = new QPushButton(paPLSQLError);
    btCloseErrorScreen->setObjectName(QStringLiteral("btCloseErrorScreen"));
    errorInfo->addWidget(btCloseErrorScreen);
    errorRow->addLayout(errorInfo);
    auto* errorText = new QVBoxLayout;
    laError = new QLabel(paPLSQLError);
    laError->setObjectName(QStringLiteral("laError"));
    meError = new QPlainTextEdit(paPLSQLError);
    meError->setObjectName(QStringLiteral("meError"));
    meError->setReadOnly(true);
    errorText->addWidget(laError);
    errorText->addWidget(meError);
    errorRow->addLayout(errorText, 1);
    paPLSQLError->hide();
    column->addWidget(paPLSQLError);
    outer->addWidget(left, 1);

    paPLUtil = new TEditPLTools(fmMain, *this, central);
    paPLUtil->hide();
    outer->addWidget(paPLUtil);
    setCentralWidget(central);

    // A child of the editor outside any layout: it floats over the text at a fixed place and is
    // shown only while a recent file is being chosen.
    lbHistFile = new QListWidget(mePLSQL);
    lbHistFile->setObjectName(QStringLiteral("lbHistFile"));
    lbHistFile->setGeometry(30, 10, 560, 240);
    // With this policy a right click offers the list's own actions, here the one that deletes an
    // entry.
    lbHistFile->setContextMenuPolicy(Qt::ActionsContextMenu);
    miHistFileDelete = new QAction(lbHistFile);
    miHistFileDelete->setObjectName(QStringLiteral("miHistFileDelete"));
    lbHistFile->addAction(miHistFileDelete);
    // The filter hides the list when it loses the focus.
    lbHistFile->installEventFilter(this);
    lbHistFile->hide();

    sbEditLine = new QLabel(this);
    sbEditFile = new QLabel(this);
    statusBar()->addWidget(sbEditLine);
    statusBar()->addWidget(sbEditFile, 1);

    // Lists the errors of the owner's objects whose last DDL is not older than :TrenCas, the
    // latest first. With the server time taken just before a block is sent, errors left over from
    // earlier compiles of other objects stay out.
    quError = new oracle::DataSet(fmMain.osOracle, this);
    quError->setSQL(QStringList{QStringLiteral("select e.name object ,e.line,e.position,e.text ,o.last_ddl_time"),
                                QStringLiteral("  from all_errors e,all_objects o"),
                                QStringLiteral("  where e.owner=:upor  and"),
                                QStringLiteral("  o.owner=e.owner and"),
                                QStringLiteral("  o.object_name=e.name and"),
                                QStringLiteral("  o.object_type=e.type and"),
                                QStringLiteral("  o.last_ddl_time>=:TrenCas"),
                                QStringLiteral("  order by o.last_ddl_time desc")});
    quError->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quError->declareVariable(QStringLiteral("TrenCas"), oracle::VariableType::Date);
    quError->setReadOnly(true);
    quError->setQueryAllRecords(true);
    // The time comes from the server because it is compared with last_ddl_time, which the server
    // sets; a client clock running five minutes ahead would hide all the new errors.
    quGetTime = new oracle::DataSet(fmMain.osOracle, this);
    quGetTime->setSQL(QStringLiteral("select  sysdate cas from dual"));
    quGetTime->setReadOnly(true);
    quDyn = new oracle::Query(fmMain.osOracle, this);
    wait = new WindowWait(this);
    wait->setSessionControls({spCompile, spDataBase, paPLUtil});

    // Handlers that may throw run inside checked, since an exception must not travel through Qt's
    // signal delivery.
    connect(spCompile, &QToolButton::clicked, this, [this] { checked([this] { spCompileClick(); }); });
    connect(spLoad, &QToolButton::clicked, this, [this] { checked([this] { spLoadClick(); }); });
    connect(spNew, &QToolButton::clicked, this, [this] { checked([this] { spNewClick(); }); });
    connect(spSave, &QToolButton::clicked, this, [this] { checked([this] { spSaveClick(); }); });
    connect(spSaveAs, &QToolButton::clicked, this, [this] { checked([this] { spSaveAsClick(); }); });
    connect(spErrors, &QToolButton::clicked, this, [this] { checked([this] { spErrorsClick(); }); });
    connect(spDataBase, &QToolButton::clicked, this, [this] { checked([this] { spDataBaseClick(); }); });
    connect(spFindEQ, &QToolButton::clicked, this, [this] { spFindEQClick(); });
    connect(spExit, &QToolButton::clicked, this, &QWidget::close);
    connect(spbNazaj, &QToolButton::clicked, this, [this] { showError(-1); });
    connect(spbNaprej, &QToolButton::clicked, this, [this] { showError(1); });
    // Closing only hides the panel; errors_ keeps its list until the next compile clears it.
    connect(btCloseErrorScreen, &QPushButton::clicked, paPLSQLError, &QWidget::hide);
    connect(mePLSQL, &QsciScintilla::cursorPositionChanged, this, [this] { updateStatusBar(); });
    // The row of the item serves as the index into history_, which the list was filled from.
    connect(lbHistFile, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { checked([this, item] { lbHistFileDblClick(lbHistFile->row(item)); }); });
    connect(miHistFileDelete, &QAction::triggered, this, [this] { checked([this] { miHistFileDeleteClick(); }); });
}

// Sets the wording that is shown at once and keeps in members the strings needed later, such as
// formCaption for updateCaption and the messages of the file actions. text takes the English
// wording first, then the Slovenian.
void TfmEditPL::setTexts()
{
    nizNoActive = text("NO ACTIVE FILE!  USE \"SAVE AS\" OPTION", "Ni aktivne datoteke!  Izberi \"SHRANI KOT\" OPCIJO");
    nizLine = text("Line:", "Vrsta:");
    nizFile = text("File Name:", "Datoteka:");
    neObstaja = text("File does not exists", "Datoteka ne obstaja");
    nizNoText = text("The file is not a text file", "Datoteka ni besedilna");
    nizSaveChanges = text("Save Changes", "Shranim spremembe");
    formCaption = text("Edit PL/SQL", "PL/SQL Urejevalnik");
    laStErr->setText(text("Errors:", "Napake"));
    btCloseErrorScreen->setText(text("&Close Errors", "Zapri napake"));
    spCompile->setToolTip(text("Compile", "Prevedi"));
    spErrors->setToolTip(text("Status of objects", "Napake"));
    spExit->setToolTip(text("Exit", "Izhod"));
    spLoad->setToolTip(text("Load", "Naloži"));
    spNew->setToolTip(text("New", "Nova datoteka"));
    spSave->setToolTip(text("Save", "Shrani"));
    spSaveAs->setToolTip(text("Save As", "Shrani kot"));
    spDataBase->setToolTip(text("Tools", "Orodja"));
    spDebug->setToolTip(QStringLiteral("Debug"));
    spFindEQ->setToolTip(QString::fromUtf8("Išči \"dvojčka\" - pri BEGIN.LOOP dodaj še nekaj unikatnega v vrstici"));
    spbNazaj->setToolTip(text("Previous", "Nazaj"));
    spbNaprej->setToolTip(text("Next", "Naprej"));
    cbTranslate->setText(QStringLiteral("Menja"));
    miHistFileDelete->setText(text("Delete", "Briši"));
    paPLUtil->setTexts(slovenian());
    wait->setTexts(text("Compiling ... %1 s (Esc breaks)", "Prevajanje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// Applies the kept settings to the finished widgets: size, macros, font and the translate box.
// Without a kept width the window stays 620 by 420, or becomes 620 by 720 on a primary screen at
// least 1024 high.
void TfmEditPL::FormCreate()
{
    resize(620, 420);
    if (fmMain.currEditWidth > 0) {
        // A width kept without a height leaves the height at 420.
        resize(fmMain.currEditWidth, fmMain.currEditHeight > 0 ? fmMain.currEditHeight : height());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen();
               screen != nullptr && screen->geometry().height() >= 1024) {
        resize(width(), height() + 300);
    }
    // Together with SirinaAll this is what spDataBaseClick goes back to when the tools panel
    // closes.
    pozicijaLeft = x();
    SirinaAll = width();
    // The macro numbers that come back through the callback count from 1, as pmMacrosClick
    // expects.
    fmMain.preberiMacroTipke(this, pmMacros, [this](int macro) { pmMacrosClick(macro); });
    // Has to exist before the window can get keys: handleKeyPress and the key release branch use
    // it without a test.
    macroKeys_ = std::make_unique<MacroKeys>(fmMain.mcKeys, fmMain.mcMacro, steadyNow);
    // The font of the settings where this machine has it; the fixed font otherwise.
    if (QFontDatabase::hasFamily(fmMain.currEditPLFont)) {
        // Only the family is replaced, so size and the other traits stay those of the system's
        // fixed font.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamily(fmMain.currEditPLFont);
        mePLSQL->lexer()->setDefaultFont(font);
        mePLSQL->lexer()->setFont(font);
    }
    cbTranslate->setChecked(fmMain.currMoreInstall);
    updateCaption();
    updateStatusBar();
}

void TfmEditPL::FormActivate()
{
    mePLSQL->setFocus();
}

// Common way in for user actions: whatever work throws, for example the exception translateText
// lets out of spCompileClick, goes to the prompts with this window as parent.
void TfmEditPL::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

// Saving, the pair finder and the comparison with currCont all use this same division into lines,
// so they agree on where a line starts.
QStringList TfmEditPL::lines() const
{
    return editorLines(mePLSQL->text());
}

// ---------------------------------------------------------------------------------------------------------
// Compile

void TfmEditPL::spCompileClick()
{
    // The key handler calls this directly, past the button, so a disabled button has to be checked
    // here as well. A second compile during a run would overwrite blocks_ and compile_ under the
    // first one's callbacks.
    if (!spCompile->isEnabled() || compiling())
        return;
    // The compile is DDL, which commits: open work of other windows is settled first, as the user says.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Compile", "Prevajanje"), false}))
        return;
    // While another window's statement holds the session the compile fails at once with its message; it
    // does not queue behind that statement.
    try {
        // Only a test: the lock is given back at the end of the try block, so the steps below can
        // take the session themselves.
        const auto free = fmMain.osOracle->lockCalls();
    } catch (const oracle::OracleError& busy) {
        edStatus->setText(QStringLiteral("NOK"));
        fmMain.prompts().error(this, busy.text());
        return;
    }
    // Stays disabled through the whole chain; finishCompile enables it again.
    spCompile->setEnabled(false);
    errors_.clear();
    paPLSQLError->hide();
    edStatus->setText(QStringLiteral("COMP"));
    try {
        if (cbTranslate->isChecked())
            translateText();
    } catch (...) {
        // No chain has started yet, so finishCompile will not run: the button must be given back
        // here, or no further compile could be started. The exception then goes on to checked.
        edStatus->setText(QStringLiteral("NOK"));
        spCompile->setEnabled(true);
        throw;
    }
    // Taken after the translation and split once, so typing during the run does not change what is
    // sent.
    const QString text = mePLSQL->text();
    blocks_ = splitBlocks(QStringView(text));
    // A new state for each run. The owner is worked out once from the first two lines and the
    // connected user, and serves the error query of each block.
    compile_.emplace();
    compile_->owner = lastnik(firstEditorLines(text, 2), fmMain.connUser);
    compileNextBlock();
}

// A step can fail in two ways: by an exception when it is started, for instance on a busy session,
// or later in its answer. This sends the first way to stepFailed too, so both end alike. Nobody
// pressed Break at this point, hence false.
void TfmEditPL::startStep(const std::function<void()>& start)
{
    try {
        start();
    } catch (const oracle::OracleError& failure) {
        stepFailed(failure, false);
    }
}

// Starts the first of the three steps for the block at compile_->next, or ends the run when none
// is left. With two blocks it is entered with next at 0, 1 and 2, and the third call finishes. A
// text without blocks finishes at once.
void TfmEditPL::compileNextBlock()
{
    if (compile_->next >= blocks_.size()) {
        finishCompile();
        return;
    }
    quGetTime->close();
    // The first statement is the user's action: on a session busy with another window's statement it fails
    // at once. The later steps belong to a compile already under way and wait for the session.
    oracle::RunOptions options;
    options.waitForSession = compile_->next > 0;
    startStep([this, options] {
        wait->open(*quGetTime, [this](const oracle::RunAnswer& answer) { blockTimeRead(answer); }, options);
    });
}

void TfmEditPL::blockTimeRead(const oracle::RunAnswer& answer)
{
    // closeEvent has already emptied compile_ by the time a late answer arrives, so this test must
    // come before any use of it. The other two answers start the same way.
    if (closed_)
        return;
    if (answer.failed()) {
        quGetTime->close();
        stepFailed(*answer.error, answer.breakPressed);
        return;
    }
    // Read before the data set is closed, as the row is gone afterwards. The time is passed along
    // through the callbacks and ends up as :TrenCas of the error query.
    const QDateTime trenCas = quGetTime->fieldByName(QStringLiteral("cas"))->asDateTime();
    quGetTime->close();
    // The block is looked up by the same index that compileErrorsRead uses later; next moves on
    // only after the errors are read or the step has failed.
    quDyn->setSQL(blocks_.at(compile_->next).text);
    quDyn->setDebug(spDebug->isChecked());
    oracle::RunOptions options;
    options.waitForSession = true;
    startStep([this, trenCas, options] {
        wait->execute(*quDyn, [this, trenCas](const oracle::RunAnswer& sent) { blockSent(sent, trenCas); }, options);
    });
}

void TfmEditPL::blockSent(const oracle::RunAnswer& answer, const QDateTime& trenCas)
{
    if (closed_)
        return;
    if (answer.failed()) {
        stepFailed(*answer.error, answer.breakPressed);
        return;
    }
    // The debug choice is used up by a block that the server took: with two blocks and the button
    // down, the first is sent with debug and the second without. A failed block leaves the button
    // as it is.
    spDebug->setChecked(false);
    // A unit created with compilation errors is a success with a warning: its errors are read next.
    const std::optional<oracle::OracleError> warning = quDyn->warning();
    // Lets compileErrorsRead tell whether this block added anything to the list.
    const int before = errors_.count();
    quError->close();
    quError->setVariable(QStringLiteral("upor"), compile_->owner);
    quError->setVariable(QStringLiteral("TrenCas"), trenCas);
    oracle::RunOptions options;
    options.waitForSession = true;
    startStep([this, warning, before, options] {
        wait->open(*quError, [this, warning, before](const oracle::RunAnswer& read) {
            compileErrorsRead(read, warning, before);
        }, options);
    });
}

// Last step for a block: moves the rows into errors_, notes a warning that no row explains, and
// goes on to the next block.
void TfmEditPL::compileErrorsRead(const oracle::RunAnswer& answer, const std::optional<oracle::OracleError>& warning,
                                  int before)
{
    if (closed_)
        return;
    if (answer.failed()) {
        quError->close();
        stepFailed(*answer.error, answer.breakPressed);
        return;
    }
    // Must come before the first take, so that the rows are counted to this block.
    errors_.startBlock(blocks_.at(compile_->next));
    oracle::Field* object = quError->fieldByName(QStringLiteral("object"));
    oracle::Field* line = quError->fieldByName(QStringLiteral("line"));
    oracle::Field* position = quError->fieldByName(QStringLiteral("position"));
    oracle::Field* errorText = quError->fieldByName(QStringLiteral("text"));
    oracle::Field* lastDdl = quError->fieldByName(QStringLiteral("last_ddl_time"));
    // The rows were fetched with the answer (the whole result is queried): reading them waits for nothing.
    while (!quError->eof()) {
        const ErrorRow row{object->asString(), int(line->asInteger()), int(position->asInteger()),
                           errorText->asString(), lastDdl->asDateTime()};
        // errors_ decides when to stop; the rows after the refused one are not looked at.
        if (!errors_.take(row))
            break;
        quError->next();
    }
    quError->close();
    // A warning without a new row means that the errors could not be found under the owner. That
    // holds only if there was still room: with maxErrors entries already taken the count cannot
    // grow, and an unchanged count proves nothing.
    if (warning && errors_.count() == before && before < CompileErrors::maxErrors)
        compile_->unlisted.append(warning->text());
    ++compile_->next;
    compileNextBlock();
}

void TfmEditPL::stepFailed(const oracle::OracleError& error, bool broken)
{
    // Never taken back during the run. If the second of three blocks is rejected, its message
    // appears, the third is still compiled, and the run ends as NOK even when that one succeeds.
    compile_->rejected = true;
    edStatus->setText(QStringLiteral("NOK"));
    // Break ends the compile; the break itself needs no box, the user asked for it.
    if (!broken || error.code() != oracle::OracleError::UserCancelled)
        fmMain.prompts().error(this, error.text());
    // Without a connection, or while another window's statement holds the session, the later blocks cannot
    // be compiled either: one message is enough.
    if (broken || error.isSessionBusy() || !fmMain.osOracle->connected()) {
        finishCompile();
        return;
    }
    ++compile_->next;
    compileNextBlock();
}

// The single end of a run that was not cut off by closing. Listed errors open the panel at the
// current one; otherwise the status depends on whether any block was rejected or left a warning
// without rows.
void TfmEditPL::finishCompile()
{
    // Takes the state out and leaves compile_ empty first, so listeners of compileEnded, and close
    // below, find no compile under way. The caller guarantees that compile_ holds a value.
    const CompileRun run = *std::exchange(compile_, std::nullopt);
    spCompile->setEnabled(true);
    if (errors_.count() > 0) {
        laAllErr->setText(QString::number(errors_.count()));
        paPLSQLError->show();
        // No step back or forward: shows the current entry.
        showError(0);
        edStatus->setText(QStringLiteral("NOK"));
        if (cbTranslate->isChecked())
            writeTenantCopy();
        emit compileEnded();
        return;
    }
    // A block the server rejected, or one it compiled with errors that could not be read for the owner,
    // leaves the compile failed: the window stays open to show it.
    bool rejected = run.rejected;
    if (!run.unlisted.isEmpty()) {
        rejected = true;
        // The warnings of all blocks go into one box, one per line.
        fmMain.prompts().information(this, run.unlisted.join(QLatin1Char('\n')));
    }
    edStatus->setText(rejected ? QStringLiteral("NOK") : QStringLiteral("OK"));
    emit compileEnded();
    // Works once and only after a clean run; a failed one leaves the flag set and the window open.
    // close goes through closeEvent, so unsaved text is still asked about.
    if (!rejected && AutoCompile) {
        AutoCompile = false;
        close();
    }
}

// Replaces the editor's text by what zamenjave makes of it. If nothing changes it returns early,
// so no empty step lands in the undo history.
void TfmEditPL::translateText()
{
    const QString before = mePLSQL->text();
    const QString after = fmMain.zamenjave(before, QStringLiteral("SKRIPTA"));
    if (after == before)
        return;
    // Replacing the whole text moves the caret, so its line and index are kept and set again
    // below.
    int line = 0;
    int index = 0;
    mePLSQL->getCursorPosition(&line, &index);
    // One undo step brings the user's text back.
    mePLSQL->setUpdatesEnabled(false);
    mePLSQL->beginUndoAction();
    mePLSQL->selectAll();
    mePLSQL->replaceSelectedText(after);
    mePLSQL->endUndoAction();
    mePLSQL->setCursorPosition(line, index);
    mePLSQL->setUpdatesEnabled(true);
}

// Writes the editor's text to KAVRO in the working directory of the process. A failure is reported
// and goes no further, so finishCompile still emits compileEnded.
void TfmEditPL::writeTenantCopy()
{
    const QString path = QDir::current().filePath(QStringLiteral("KAVRO"));
    try {
        TextFile::save(path, lines());
    } catch (const TextFileError& failure) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
    }
}

// Moves through the errors by step (-1, 0 or 1) and shows the entry in the panel and in the text.
// The arrows are enabled according to the place reached, so they cannot run past either end.
void TfmEditPL::showError(int step)
{
    if (errors_.count() == 0)
        return;
    const TNapake& error = errors_.step(step);
    meError->setPlainText(CompileErrors::describe(error));
    laError->setText(error.objekt);
    btErrCodeNr->setText(QString::number(errors_.current()));
    spbNazaj->setEnabled(errors_.canGoBack());
    spbNaprej->setEnabled(errors_.canGoOn());
    mePLSQL->setCursorPosition(error.vrsta - 1, std::max(0, error.kolona - 1));
    mePLSQL->ensureLineVisible(error.vrsta - 1);
    mePLSQL->setFocus();
}

void TfmEditPL::spErrorsClick()
{
    openErrors(fmMain);
}

// ---------------------------------------------------------------------------------------------------------
// Files

void TfmEditPL::setFileDialogs(std::shared_ptr<FileDialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

// Makes all its checks before it changes anything, so on false the window still has its old text
// and file. The short name, caption and history are left to the callers.
bool TfmEditPL::naloziFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        fmMain.prompts().information(this, neObstaja + QStringLiteral(": ") + fileName);
        return false;
    }
    TextList list;
    try {
        list = TextFile::load(fileName);
    } catch (const TextFileError& failure) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
        return false;
    }
    if (holdsNul(list.lines)) {
        fmMain.prompts().error(this, nizNoText + QStringLiteral(": ") + fileName);
        return false;
    }
    CurrentFile = fileName;
    // Remembered so that saving to the same file can keep its format.
    fileFormat_ = list.format;
    mePLSQL->setUpdatesEnabled(false);
    setEditorLines(*mePLSQL, list.lines);
    mePLSQL->setUpdatesEnabled(true);
    // The new reference for textChanged: a file just loaded counts as unchanged.
    currCont = list.lines;
    mePLSQL->setModified(false);
    updateStatusBar();
    return true;
}

// Compares contents and not the editor's modified flag, so typing a letter and deleting it again
// counts as no change. The second condition keeps an empty editor with an empty currCont from
// counting as changed, whatever list an empty text is split into.
bool TfmEditPL::textChanged() const
{
    return lines() != currCont && !(currCont.isEmpty() && mePLSQL->text().isEmpty());
}

// Returns whether the caller may go on and drop the text.
bool TfmEditPL::askSaveChanges()
{
    if (!textChanged())
        return true;
    switch (fmMain.prompts().askYesNoCancel(this, nizSaveChanges)) {
    case Prompts::Answer::No:
        return true;
    case Prompts::Answer::Cancel:
        return false;
    case Prompts::Answer::Yes:
        break;
    }
    if (CurrentFile.isEmpty())
        spSaveAsClick();
    else
        spSaveClick();
    // The comparison is made again because the save may have failed or Save As may have been
    // cancelled; the text is then still changed, and false keeps it from being lost.
    return !textChanged();
}

// The known format is passed on only when writing to the current file; another name gets none, and
// the format that save returns becomes the kept one. Callers must therefore change CurrentFile
// after this call, not before. If save throws, fileFormat_ stays as it was.
bool TfmEditPL::saveTo(const QString& fileName)
{
    try {
        fileFormat_ = TextFile::save(fileName, lines(), fileName == CurrentFile ? fileFormat_ : std::nullopt);
    } catch (const TextFileError& failure) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
        return false;
    }
    return true;
}

// To be called only after a successful save: from then on textChanged measures against the present
// text.
void TfmEditPL::takeSnapshot()
{
    currCont = lines();
    mePLSQL->setModified(false);
}

void TfmEditPL::spSaveClick()
{
    if (CurrentFile.isEmpty()) {
        fmMain.prompts().information(this, nizNoActive);
        return;
    }
    if (saveTo(CurrentFile))
        takeSnapshot();
}

void TfmEditPL::spSaveAsClick()
{
    const QString fileName =
        dialogs_->saveFileName(this, fmMain.CurrentEditInitDir, QStringLiteral("SQL Files (*.sql)"), QStringLiteral("sql"));
    // An empty name means the dialog was cancelled. The save comes before CurrentFile changes, so
    // after a failure the window still belongs to its old file.
    if (fileName.isEmpty() || !saveTo(fileName))
        return;
    fmMain.TmpCurrentEditInitDir = PathName::folder(fileName);
    CurrentFile = fileName;
    currFName = PathName::fileName(fileName);
    takeSnapshot();
    updateCaption();
    updateStatusBar();
}

void TfmEditPL::spNewClick()
{
    if (!askSaveChanges())
        return;
    CurrentFile.clear();
    currFName.clear();
    // Otherwise the new text would carry on the format of the file before it.
    fileFormat_.reset();
    mePLSQL->clear();
    currCont.clear();
    mePLSQL->setModified(false);
    updateCaption();
    updateStatusBar();
}

// Offers the recent files first. A second click while the list is open, or an empty history, leads
// to the file dialog instead.
void TfmEditPL::spLoadClick()
{
    if (!askSaveChanges())
        return;
    loadHistory();
    if (history_.count() == 0 || lbHistFile->isVisible()) {
        lbHistFile->hide();
        openLoadDialog();
        return;
    }
    showHistoryList();
}

void TfmEditPL::openLoadDialog()
{
    // The folder last used in the program goes before the configured one.
    const QString start =
        fmMain.TmpCurrentEditInitDir.isEmpty() ? fmMain.CurrentEditInitDir : fmMain.TmpCurrentEditInitDir;
    const QString fileName = dialogs_->openFileName(this, start, kSqlFilter);
    // Only a file that was really loaded gets into the history.
    if (fileName.isEmpty() || !naloziFile(fileName))
        return;
    currFName = PathName::fileName(fileName);
    fmMain.TmpCurrentEditInitDir = PathName::folder(fileName);
    history_.add(currFName, PathName::folder(fileName), historyStamp(QDateTime::currentDateTime()));
    saveHistory();
    updateCaption();
    updateStatusBar();
}

// Called only with at least one entry, so row 0 exists. The list takes the focus so that it can be
// used by keyboard and hides when the focus leaves.
void TfmEditPL::showHistoryList()
{
    lbHistFile->clear();
    lbHistFile->addItems(history_.listLines());
    lbHistFile->setCurrentRow(0);
    lbHistFile->show();
    lbHistFile->raise();
    lbHistFile->setFocus();
}

void TfmEditPL::lbHistFileDblClick(int row)
{
    if (row < 0 || row >= history_.count())
        return;
    const QString fileName = history_.filePath(row);
    lbHistFile->hide();
    if (!naloziFile(fileName))
        return;
    // Read before touch, while row still stands for the chosen entry.
    currFName = history_.entries().at(row).ime;
    history_.touch(row, historyStamp(QDateTime::currentDateTime()));
    saveHistory();
    updateCaption();
    updateStatusBar();
}

void TfmEditPL::miHistFileDeleteClick()
{
    const int row = lbHistFile->currentRow();
    if (row < 0 || row >= history_.count())
        return;
    // The order below matters. The list is hidden because spLoadClick would take a visible one as
    // a wish for the file dialog. The history is saved because spLoadClick reads it from disk
    // again, and the removed entry would come back. When the last entry goes, the file dialog
    // opens.
    history_.remove(row);
    lbHistFile->hide();
    saveHistory();
    spLoadClick();
}

// Read at each Load, so files opened meanwhile in another editor window appear too.
void TfmEditPL::loadHistory()
{
    history_.load(IniFile(historyPath_));
}

// The folder may not exist on first use, so it is made before writing. A failed write is only
// reported: the file is already in the editor and stays there.
void TfmEditPL::saveHistory()
{
    IniFile file(historyPath_);
    QDir().mkpath(QFileInfo(historyPath_).absolutePath());
    try {
        history_.save(file);
    } catch (const IniWriteError& failure) {
        fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
    }
}

void TfmEditPL::updateCaption()
{
    if (currFName.isEmpty())
        setWindowTitle(formCaption + QStringLiteral("  (") + fmMain.connUser + QLatin1Char('@') + fmMain.connServer +
                       QLatin1Char(')'));
    else
        setWindowTitle(currFName);
}

// The editor counts lines from 0, the display from 1.
void TfmEditPL::updateStatusBar()
{
    int line = 0;
    int index = 0;
    mePLSQL->getCursorPosition(&line, &index);
    sbEditLine->setText(nizLine + QLatin1Char(' ') + QString::number(line + 1));
    sbEditFile->setText(nizFile + QLatin1Char(' ') + CurrentFile);
}

// ---------------------------------------------------------------------------------------------------------
// Tools, macros, pair finder

void TfmEditPL::spDataBaseClick()
{
    // Opening widens the window by the panel, so the editor keeps its width: at 620 with a panel
    // of 300 it becomes 920, and closing brings back 620.
    if (paPLUtil->isHidden()) {
        SirinaAll = width();
        move(70, y());
        resize(width() + SirinaLeft, height());
        paPLUtil->setFixedWidth(SirinaLeft);
        paPLUtil->show();
        spDataBase->setChecked(true);
        paPLUtil->opened();
        return;
    }
    // The panel's width is kept for the next opening.
    SirinaLeft = paPLUtil->width();
    paPLUtil->hide();
    paPLUtil->closed();
    move(pozicijaLeft, y());
    resize(SirinaAll, height());
    spDataBase->setChecked(false);
}

void TfmEditPL::spFindEQClick()
{
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    mePLSQL->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // Without a selection getSelection sets all four values to -1.
    if (lineFrom < 0)
        return;
    // The search gets the end of the selection as its place in the text. The pair found becomes
    // the new selection, so a further click goes on from there.
    const std::optional<WordPlace> found = findPair(lines(), mePLSQL->selectedText(), lineTo, indexTo);
    if (!found)
        return;
    mePLSQL->setSelection(found->line, found->column, found->line, found->column + found->length);
    mePLSQL->setFocus();
}

void TfmEditPL::pmMacrosClick(int macro)
{
    // Macro numbers start at 1, the list at 0: macro 1 is at index 0.
    if (macro < 1 || macro > fmMain.stMacro.size())
        return;
    insertMacroText(fmMain.brezNL(fmMain.stMacro.at(macro - 1)), true);
}

void TfmEditPL::insertMacroText(const QString& text, bool newLine)
{
    QString prepared = fmMain.prepareInsertTemplate(newLine, text);
    // CRLF has to go first. In the other order "a\r\nb" would turn into "a\n\nb", with an extra
    // empty line.
    prepared.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    prepared.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    insertAtCaret(prepared);
}

void TfmEditPL::insertAtCaret(const QString& text)
{
    // insert leaves the caret in front of the new text, so it is moved behind it by hand.
    // Positions are counted in bytes: "Išči" has four characters but six bytes in UTF-8, so from
    // 10 the caret goes to 16.
    const long at = mePLSQL->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    mePLSQL->insert(text);
    mePLSQL->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at + long(text.toUtf8().size()));
}

// Each insertion leaves the caret behind its text, so several land one after another in the order
// of the list.
void TfmEditPL::typeInserts(const QList<MacroKeys::Insert>& inserts)
{
    for (const MacroKeys::Insert& insert : inserts) {
        if (insert.macro)
            insertMacroText(insert.text, false);
        else
            insertAtCaret(insert.text);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Keys and closing

bool TfmEditPL::handleKeyPress(QKeyEvent* key)
{
    if (isCompileKey(key)) {
        checked([this] { spCompileClick(); });
        return true;
    }
    // press fills in the texts to insert and says whether the editor must not get the key. Texts
    // can come even when the key is passed on; they are typed first, so the key's own character
    // follows them.
    QList<MacroKeys::Insert> inserts;
    const bool swallowed = macroKeys_->press(key->text(), inserts);
    typeInserts(inserts);
    if (swallowed)
        updateStatusBar();
    return swallowed;
}

bool TfmEditPL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbHistFile) {
        // An open popup, such as the list's context menu, also takes the focus. Hiding the list
        // then would pull it away from under the Delete action.
        if (event->type() == QEvent::FocusOut && !lbHistFile->isAncestorOf(QApplication::focusWidget()) &&
            QApplication::activePopupWidget() == nullptr)
            lbHistFile->hide();
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched != mePLSQL)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride && isCompileKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as a normal key press instead of a
        // shortcut. The compile starts only at that press, in handleKeyPress.
        event->accept();
        return true;
    }
    // Esc in the editor breaks the compile under way (the editor would take it for itself otherwise).
    if (wait && wait->running() && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        // One Esc arrives twice, as override and as press; breaking only at the press sends a
        // single break.
        if (event->type() == QEvent::KeyPress)
            wait->breakRun();
        return true;
    }
    if (event->type() == QEvent::KeyPress)
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends releases between its repeats; only the real one counts for the macro
        // keys.
        if (key->isAutoRepeat())
            return false;
        // Tells MacroKeys whether exactly Alt or exactly Ctrl is still held. A release can
        // complete a macro as well, hence the inserts here.
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        QList<MacroKeys::Insert> inserts;
        macroKeys_->release(modifiers == Qt::AltModifier || modifiers == Qt::ControlModifier, inserts);
        typeInserts(inserts);
        updateStatusBar();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Asks about unsaved text, keeps the size for the next editor window, and ends a running compile
// without waiting for the server.
void TfmEditPL::closeEvent(QCloseEvent* event)
{
    if (!askSaveChanges()) {
        event->ignore();
        return;
    }
    fmMain.currEditHeight = height();
    fmMain.currEditWidth = paPLUtil->isVisible() ? width() - 140 : width();
    // A compile under way is broken; its answers are dropped and the window closes at once.
    closed_ = true;
    // closed_ is set before this, so an answer that the break brings in is dropped by its
    // callback.
    wait->breakRun();
    if (compiling()) {
        // finishCompile will not run any more, so the state is emptied and compileEnded sent from
        // here; whoever waits for the end of the compile still hears of it.
        compile_.reset();
        emit compileEnded();
    }
    emit closed();
    event->accept();
}

TfmEditPL* openEditPL(TfmMain& context)
{
    auto* window = new TfmEditPL(context);
    window->show();
    return window;
}
