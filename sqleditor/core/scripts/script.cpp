/*
 * Implements the script window: a script file is split into statements, each stored as a numbered
 * row under the script's name, and the rows are then listed, edited, marked, deleted and
 * committed. Server work goes through paWait in the background, with the code that follows passed
 * along as a callback. afterAnswer wraps those callbacks, and whenFree queues a user action in
 * pending_ while a statement is under way. The name in fmMain.currentScript and the filter boxes
 * decide which rows quSkripte lists. Storing is a chain in which storeNext reads up to the next
 * need and each answer calls it again.
 */
#include "sqleditor/core/scripts/script.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/linereader.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/text/scriptfilepath.h"
#include "sqleditor/core/scripts/scriptrules.h"
#include "sqleditor/core/scripts/scriptsql.h"
#include "sqleditor/core/scripts/scriptthread.h"
#include "sqleditor/core/scripts/statementrunner.h"
#include "sqleditor/core/shell/commandline.h"
#include "sqleditor/core/shell/lastversion.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfmScript* fmScript = nullptr;

namespace {

// Longest script name that putIntoTable accepts: 30 characters pass, 31 are refused before
// anything is sent.
constexpr int kScriptNameLength = 30;
// Stands in zadnjaSkripta for "no row's text is shown". Row keys are a script name followed by its
// counter, so putting the marker there makes showCurrentText read the row again even when it is
// the same one.
const QString kMarker = QStringLiteral("\"#$%&/");

QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A line edit that turns what is typed into capitals. textEdited comes from the user's typing and
// not from setText, so the handler does not call itself; setText moves the cursor to the end,
// which is why the position is saved and put back.
QLineEdit* upperEdit(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

// Gives the state letter the statements filter by: "X - EXECUTED" gives "X". The shorter texts
// "NOT EXECUTED" and "ALL", set from code, work as well because they begin with the right letter.
// An empty box gives an empty string.
QString firstChar(const QComboBox* combo)
{
    return combo->currentText().left(1);
}

// Whether the marker file "vecInstalacij" says that this server hosts several installations.
bool hostsInstallations(const QString& server)
{
    try {
        return hostsSeveralInstallations(TextFile::load(QStringLiteral("vecInstalacij")).lines, server);
    } catch (const TextFileError&) {
        // A marker file that cannot be read counts as "no", and the listings are then built
        // without an owner.
        return false;
    }
}

} // namespace

// Turns an empty filter into "A", the letter that the type lists pair with ALL, so a blank box is
// sent as a value and not as an empty one.
QString TfmScript::orAll(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("A") : text;
}

// The order of construction matters. The data sources exist before buildExecPage binds the grid
// and the error memo to them, the layout exists before buildToolBar and buildHeader add to it, and
// the pages exist before paWait receives their controls and connectHandlers connects them.
// FormCreate comes last because it extends the window title and starts the first reads.
TfmScript::TfmScript(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmScript"));
    setWindowFlag(Qt::Window);
    resize(900, 640);

    oracle::Session* session = fmMain.osOracle;
    quSkripte = new oracle::DataSet(session, this);
    quSkripte->setReadBuffer(100);
    quSkripte->setReadOnly(true);
    quSkripte->setQueryAllRecords(true); // read whole on the worker: a run and a located row walk it
    quAllScripts = new oracle::DataSet(session, this);
    quAllScripts->setQueryAllRecords(true);
    quCount = new oracle::DataSet(session, this);
    quStevecUkazov = new oracle::DataSet(session, this);
    quFltScripts = new oracle::DataSet(session, this);
    quFltScripts->setQueryAllRecords(true);
    quFind = new oracle::DataSet(session, this);
    quFind->setReadBuffer(100);
    quFind->setReadOnly(true);
    quStat = new oracle::DataSet(session, this);
    quStat->setQueryAllRecords(true); // read whole on the worker: its rows are walked without a fetch
    quSql = new oracle::Query(session, this);
    quRollback = new oracle::Query(session, this);
    quRollback->setSQL(QStringLiteral("ROLLBACK"));
    quLargerb = new oracle::DataSet(session, this);
    quLargerb->setSQL(QString::fromLatin1(scriptsql::largeRollbackSegment));
    quLargerb->declareVariable(QStringLiteral("largeRB"), oracle::VariableType::String);
    quScriptDateOwner = new oracle::DataSet(session, this);
    quScriptDateOwner->setSQL(QString::fromLatin1(scriptsql::optionalColumns));
    dsSkripte = new widgets::DataSource(quSkripte, this);
    dsFind = new widgets::DataSource(quFind, this);
    StatementRunner::Setup setup;
    setup.logonUser = fmMain.connUser;
    setup.missingFileText = text(" DOESN'T  EXISTS !", " NE OBSTAJA !");
    // The renaming hook is set only with currMoreInstall; startStoring makes the same choice for
    // the reader, so stored text and text being run are treated alike.
    if (fmMain.currMoreInstall)
        setup.renameTenant = [this](const QString& text) { return fmMain.zamenjave(text, QStringLiteral("SKRIPTA")); };
    runner = std::make_unique<StatementRunner>(*session, setup);

    // Fires once, a second after it is started, and is connected to tbExitClick, so it closes the
    // window the same way the Exit button does.
    tiClose = new QTimer(this);
    tiClose->setInterval(1000);
    tiClose->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar();
    buildHeader();
    pcExec = named(new QStackedWidget(this), "pcExec");
    tabEmpty = named(new QWidget(pcExec), "tabEmpty");
    pcExec->addWidget(tabEmpty);
    buildFilePage();
    buildExecPage();
    buildSearchPage();
    buildStatPage();
    buildDeletePage();
    layout->addWidget(pcExec, 1);
    paWait = new WindowWait(this);
    paWait->setSessionControls({tbOpenF, tbRun, tbSearch, tbStat, tbDeleteMore, paGlava, btFind, btStatRefresh,
                                btShowScript, btScriptPut, spExecOne, spExecAllScript, sbNeizvedeno, spDelete,
                                spDeleteAll, cbShowType, btDelete});
    connectHandlers();
    createWindow();
    FormCreate();
}

TfmScript::~TfmScript()
{
    // The main window can outlive this one, so it must not keep a filter that points here. The
    // global pointer is cleared only while it still names this window; one that names another
    // window is left alone.
    fmMain.removeEventFilter(this);
    if (fmScript == this)
        fmScript = nullptr;
}

void TfmScript::buildToolBar()
{
    auto* bar = new QHBoxLayout;
    tbOpenF = toolButton(this, "tbOpenF", QStyle::SP_DialogOpenButton);
    tbRun = toolButton(this, "tbRun", QStyle::SP_MediaPlay);
    tbSearch = toolButton(this, "tbSearch", QStyle::SP_FileDialogContentsView);
    tbStat = toolButton(this, "tbStat", QStyle::SP_FileDialogDetailedView);
    tbLargeRB = toolButton(this, "tbLargeRB", QStyle::SP_DriveHDIcon);
    tbLargeRB->setCheckable(true);
    ToolButton2 = toolButton(this, "ToolButton2", QStyle::SP_MessageBoxWarning);
    tbDeleteMore = toolButton(this, "tbDeleteMore", QStyle::SP_TrashIcon);
    tbExit = toolButton(this, "tbExit", QStyle::SP_DialogCloseButton);
    for (QToolButton* button : {tbOpenF, tbRun, tbSearch, tbStat, tbLargeRB, ToolButton2, tbDeleteMore, tbExit})
        bar->addWidget(button);
    bar->addStretch(1);
    laLastVersion = named(new QLabel(this), "laLastVersion");
    laVerzija = named(new QLabel(this), "laVerzija");
    bar->addWidget(laLastVersion);
    bar->addWidget(laVerzija);
    // The cast relies on the constructor having installed a QVBoxLayout before the build methods
    // are called; buildHeader depends on the same thing.
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void TfmScript::buildHeader()
{
    paGlava = named(new QFrame(this), "paGlava");
    auto* row = new QHBoxLayout(paGlava);
    row->setContentsMargins(2, 2, 2, 2);
    laSkripta = named(new QLabel(paGlava), "laSkripta");
    cbAllScripts = named(new QComboBox(paGlava), "cbAllScripts");
    cbAllScripts->setEditable(true);
    cbAllScripts->setMaxVisibleItems(25);
    cbAllScripts->setMinimumWidth(200);
    // Enter in the box selects a script by name; without NoInsert Qt would also add the typed text
    // to the list as if it were a stored script.
    cbAllScripts->setInsertPolicy(QComboBox::NoInsert);
    // Lets eventFilter take the Delete key in this box, where it deletes the chosen script instead
    // of a character.
    cbAllScripts->installEventFilter(this);
    cbAllScripts->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* delete1 = new QAction(cbAllScripts);
    delete1->setObjectName(QStringLiteral("Delete1"));
    delete1->setText(QStringLiteral("Delete"));
    cbAllScripts->addAction(delete1);
    connect(delete1, &QAction::triggered, this, [this] { fmMain.prompts().reportErrors(this, [this] { Delete1Click(); }); });
    LabelType = named(new QLabel(paGlava), "LabelType");
    cbStat = named(new QComboBox(paGlava), "cbStat");
    edFilter = named(new QLineEdit(paGlava), "edFilter");
    laFltErr = named(new QLabel(paGlava), "laFltErr");
    edNapaka = upperEdit(paGlava, "edNapaka");
    spFltScript = toolButton(paGlava, "spFltScript", QStyle::SP_BrowserReload);
    for (QWidget* widget : std::initializer_list<QWidget*>{laSkripta, cbAllScripts, LabelType, cbStat, edFilter, laFltErr,
                                                           edNapaka, spFltScript})
        row->addWidget(widget);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addWidget(paGlava);
}

void TfmScript::buildFilePage()
{
    tabOpenFile = named(new QWidget(pcExec), "tabOpenFile");
    auto* page = new QVBoxLayout(tabOpenFile);
    auto* row = new QHBoxLayout;
    laSkriptName = named(new QLabel(tabOpenFile), "laSkriptName");
    edSkripta = upperEdit(tabOpenFile, "edSkripta");
    Label4 = named(new QLabel(tabOpenFile), "Label4");
    edDir = named(new QLineEdit(tabOpenFile), "edDir");
    btOpenFile = named(new QPushButton(QStringLiteral("."), tabOpenFile), "btOpenFile");
    btOpenFile->setMaximumWidth(30);
    btScriptPut = named(new QPushButton(tabOpenFile), "btScriptPut");
    btScriptPut->setEnabled(false);
    Label9 = named(new QLabel(QStringLiteral("LARGERB:"), tabOpenFile), "Label9");
    laLargeRBStat = named(new QLabel(tabOpenFile), "laLargeRBStat");
    btSaveScript = named(new QPushButton(tabOpenFile), "btSaveScript");
    btSaveScript->setEnabled(false);
    for (QWidget* widget : std::initializer_list<QWidget*>{laSkriptName, edSkripta, Label4, edDir, btOpenFile, btScriptPut,
                                                           Label9, laLargeRBStat, btSaveScript})
        row->addWidget(widget);
    // The indexes follow the order of the widgets added above: 1 is edSkripta and 3 is edDir,
    // which gets twice the share of the spare width. A widget inserted before them shifts both
    // numbers.
    row->setStretch(1, 1);
    row->setStretch(3, 2);
    page->addLayout(row);
    meVse = named(new QPlainTextEdit(tabOpenFile), "meVse");
    meVse->setLineWrapMode(QPlainTextEdit::NoWrap);
    meVse->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    page->addWidget(meVse, 1);
    pcExec->addWidget(tabOpenFile);
}

void TfmScript::buildExecPage()
{
    tabExec = named(new QWidget(pcExec), "tabExec");
    auto* page = new QVBoxLayout(tabExec);
    auto* row = new QHBoxLayout;
    spExecOne = toolButton(tabExec, "spExecOne", QStyle::SP_MediaSeekForward);
    spExecAllScript = toolButton(tabExec, "spExecAllScript", QStyle::SP_MediaPlay);
    cbStopOnError = named(new QCheckBox(tabExec), "cbStopOnError");
    cbStopOnError->setChecked(true);
    cbThread = named(new QCheckBox(tabExec), "cbThread");
    cbMess = named(new QCheckBox(tabExec), "cbMess");
    cbMess->setChecked(true);
    btStop = named(new QPushButton(tabExec), "btStop");
    btStop->setEnabled(false);
    btCommit = named(new QPushButton(tabExec), "btCommit");
    btCommit->setEnabled(false);
    btRollback = named(new QPushButton(tabExec), "btRollback");
    btRollback->setEnabled(false);
    sbNeizvedeno = toolButton(tabExec, "sbNeizvedeno", QStyle::SP_BrowserReload);
    spDelete = toolButton(tabExec, "spDelete", QStyle::SP_DialogNoButton);
    spDeleteAll = toolButton(tabExec, "spDeleteAll", QStyle::SP_TrashIcon);
    // toolButton sets text beside the icon; these three carry only a tooltip from setTexts, so
    // they are switched to the icon alone.
    for (QToolButton* button : {sbNeizvedeno, spDelete, spDeleteAll})
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Label5 = named(new QLabel(tabExec), "Label5");
    cbShowType = named(new QComboBox(tabExec), "cbShowType");
    cbShowType->setEditable(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{spExecOne, spExecAllScript, cbStopOnError, cbThread, cbMess, btStop,
                                                           btCommit, btRollback, sbNeizvedeno, spDelete, spDeleteAll, Label5,
                                                           cbShowType})
        row->addWidget(widget);
    row->addStretch(1);
    page->addLayout(row);

    paStat = named(new QFrame(tabExec), "paStat");
    auto* stat = new QHBoxLayout(paStat);
    laCurrent = named(new QLabel(paStat), "laCurrent");
    laStevec = named(new QLabel(paStat), "laStevec");
    laSkriptNumber = named(new QLabel(paStat), "laSkriptNumber");
    laErrors = named(new QLabel(paStat), "laErrors");
    // The captions have no member of their own. setTexts finds them again by these object names
    // and uses the result without a check, so a name changed here must be changed there too.
    const auto caption = [this](const char* name) { return named(new QLabel(paStat), name); };
    stat->addWidget(caption("Label2"));
    stat->addWidget(laCurrent);
    stat->addWidget(caption("Label3"));
    stat->addWidget(laStevec);
    stat->addWidget(caption("Label1"));
    stat->addWidget(laSkriptNumber);
    stat->addWidget(caption("laError"));
    stat->addWidget(laErrors);
    stat->addStretch(1);
    paStat->hide();
    page->addWidget(paStat);

    auto* split = new QSplitter(Qt::Horizontal, tabExec);
    dbgSkripte = named(new TThemedDBGrid(split), "dbgSkripte");
    dbgSkripte->setOptions(TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect | TThemedDBGrid::MultiSelect);
    dbgSkripte->setDataSource(dsSkripte);
    dbgSkripte->setMaximumWidth(220);
    auto* texts = new QSplitter(Qt::Vertical, split);
    meTekocaSkripta = named(new QPlainTextEdit(texts), "meTekocaSkripta");
    meTekocaSkripta->setReadOnly(true);
    meTekocaSkripta->hide();
    meLong = named(new QPlainTextEdit(texts), "meLong");
    meLong->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meLong->installEventFilter(this);
    dbmError = named(new widgets::TDBMemo(texts), "dbmError");
    dbmError->setDataSource(dsSkripte);
    dbmError->setDataField(QStringLiteral("SCRIPT_ERR"));
    dbmError->setDataReadOnly(true);
    // The indexes count the hidden meTekocaSkripta as 0, so the large share goes to meLong (1) and
    // the small one to dbmError (2).
    texts->setStretchFactor(1, 4);
    texts->setStretchFactor(2, 1);
    split->setStretchFactor(1, 1);
    page->addWidget(split, 1);
    pcExec->addWidget(tabExec);
}

void TfmScript::connectHandlers()
{
    // Connects a signal to a handler without arguments, whatever the signal carries. The handler
    // runs inside reportErrors because Qt does not support exceptions leaving a slot.
    const auto on = [this](auto* sender, auto signal, void (TfmScript::*handler)()) {
        connect(sender, signal, this, [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(tbOpenF, &QToolButton::clicked, &TfmScript::tbOpenFClick);
    on(tbRun, &QToolButton::clicked, &TfmScript::tbRunClick);
    on(tbSearch, &QToolButton::clicked, &TfmScript::tbSearchClick);
    on(tbStat, &QToolButton::clicked, &TfmScript::tbStatClick);
    on(tbLargeRB, &QToolButton::clicked, &TfmScript::tbLargeRBClick);
    on(tbDeleteMore, &QToolButton::clicked, &TfmScript::tbDeleteMoreClick);
    on(tbExit, &QToolButton::clicked, &TfmScript::tbExitClick);
    on(btOpenFile, &QPushButton::clicked, &TfmScript::btOpenFileClick);
    on(btScriptPut, &QPushButton::clicked, &TfmScript::btScriptPutClick);
    on(btSaveScript, &QPushButton::clicked, &TfmScript::btSaveScriptClick);
    on(spFltScript, &QToolButton::clicked, &TfmScript::spFltScriptClick);
    on(spExecOne, &QToolButton::clicked, &TfmScript::spExecOneClick);
    on(spExecAllScript, &QToolButton::clicked, &TfmScript::spExecAllScriptClick);
    on(btStop, &QPushButton::clicked, &TfmScript::btStopClick);
    on(btCommit, &QPushButton::clicked, &TfmScript::btCommitClick);
    on(btRollback, &QPushButton::clicked, &TfmScript::btRollbackClick);
    on(sbNeizvedeno, &QToolButton::clicked, &TfmScript::sbNeizvedenoClick);
    on(spDelete, &QToolButton::clicked, &TfmScript::spDeleteClick);
    on(spDeleteAll, &QToolButton::clicked, &TfmScript::spDeleteAllClick);
    on(dbgSkripte, &QAbstractItemView::doubleClicked, &TfmScript::spDeleteClick);
    on(btFind, &QPushButton::clicked, &TfmScript::btFindClick);
    on(dbgSearch, &QAbstractItemView::doubleClicked, &TfmScript::dbgSearchDblClick);
    on(btStatRefresh, &QPushButton::clicked, &TfmScript::btStatRefreshClick);
    on(btShowScript, &QPushButton::clicked, &TfmScript::btShowScriptClick);
    on(sgStat, &QTableWidget::cellDoubleClicked, &TfmScript::btShowScriptClick);
    on(btDelete, &QPushButton::clicked, &TfmScript::btDeleteClick);
    on(tiClose, &QTimer::timeout, &TfmScript::tbExitClick);
    on(cbAllScripts, &QComboBox::activated, &TfmScript::cbAllScriptsClick);
    on(cbAllScripts->lineEdit(), &QLineEdit::returnPressed, &TfmScript::cbAllScriptsClick);
    // textEdited reports typing only, so the names that code puts in the box do not overwrite the
    // remembered text. The Delete key branch of eventFilter puts this text back after a deletion.
    connect(cbAllScripts->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        p_zadVnosFilterSkripta = text;
    });
    for (QComboBox* combo : {cbShowType, cbStat, cbFIndStat})
        on(combo, &QComboBox::activated, &TfmScript::cbShowTypeChange);
    // Code that walks the rows of quSkripte sets running_ first; otherwise each step of the walk
    // would ask the server for that row's text.
    connect(dsSkripte, &widgets::DataSource::recordMoved, this, [this] {
        if (!running_)
            fmMain.prompts().reportErrors(this, [this] { showCurrentText(); });
    });
    // An edit makes the memo, and no longer the file, the source that startStoring reads. loadMemo
    // blocks this signal while it fills the memo, so a freshly loaded file does not count as
    // edited.
    connect(meVse, &QPlainTextEdit::textChanged, this, [this] {
        memoEdited_ = true;
        btSaveScript->setEnabled(!memoIsHead_);
        btScriptPut->setEnabled(!meVse->document()->isEmpty());
    });
    connect(edSkripta, &QLineEdit::editingFinished, this, [this] { fmMain.currentScript = edSkripta->text(); });
    // Also follows changes made from code, so the folder taken from the file dialog in loadFile
    // reaches the main window without a further assignment.
    connect(edDir, &QLineEdit::textChanged, this, [this](const QString& text) { fmMain.currentScriptDir = text; });
    on(ToolButton2, &QToolButton::clicked, &TfmScript::ToolButton2Click);
}

void TfmScript::setTexts()
{
    setWindowTitle(text("EXECUTE SCRIPT", "IZVAJANJE SKRIPT"));
    nizErrorAdd = text("ERROR ON ADDING SCRIPT   Number:", "NAPAKA PRI DODAJANJU SKRIPTE   Številka:");
    nizActScript = text("ENTER ACTIVE SCRIPT", "VNESI AKTIVNO SKRIPTO");
    nizSkrPrazna = text("SCRIPT IS NOT EMPTY :", "SKRIPTA NI PRAZNA :");
    nizRec = text("RECORDS", "ZAPISOV");
    nizdelPerm = text("DELETE (PERMANENT)?", "BRISANJE (DOKONČNO)?");
    nizUspesno = text("SCRIPTS EXECUTED OK", "USPEŠNO IZVEDENE SKRIPTE");
    nizNeuspesno = text("SCRIPTS EXECUTED NOK", "NEUSPEŠNO IZVEDENE SKRIPTE");
    nizEnaUspesno = text("SCRIPT EXECUTED OK", "USPEŠNO IZVEDENA SKRIPTA");
    nizEnaNeUspesno = text("SCRIPT EXECUTED NOK", "NEUSPEŠNO IZVEDENA SKRIPTA");
    nizWarned = text("Compiled with errors: %1 (the statements' errors tell which)",
                     "Prevedeno z napakami: %1 (napake stavkov povedo, kateri)");
    nizChange = text("CHANGE STATUS TO NOT EXECUTED?", "SPREMENI STATUS NA NEIZVRŠENO?");
    nizNi = text("THERE ARE NO CHOOSEN SCRIPTS !", "NI IZBRANIH SKRIPT !");
    nizDelete = text("DELETE CHOOSEN SCRIPTS", "BRISANJE IZBRANIH SKRIPT");
    nizAll = text("ALL", "VSI");
    nizNoFile = text("No file defined!", "Definiraj datoteko!");
    nizDoesntExist = text(" DOESN'T  EXISTS !", " NE OBSTAJA !");
    nizNameTooLong = text("The script name is longer than 30 characters: ", "Ime skripte je daljše od 30 znakov: ");
    nizNoSeparator = text("Nothing stored: the script has no line beginning with \"/\".",
                          "Nič ni shranjeno: skripta nima vrstice, ki se začne z \"/\".");
    nizAfterLast = text("Not stored: the text after the last \"/\" line (from line %1).",
                        "Ni shranjeno: besedilo za zadnjo vrstico \"/\" (od vrstice %1).");
    nizIfWithoutEndif = text("#IF without #ENDIF (line %1): the condition does not hold.",
                             "#IF brez #ENDIF (vrstica %1): pogoj ne velja.");
    nizStopped = text("THE RUN STOPPED: ", "IZVAJANJE USTAVLJENO: ");
    nizUnknownOutcome = text("Statement %1 has an unknown outcome and stays NOT EXECUTED.",
                             "Ukaz %1 ima neznan izid in ostane NEIZVRŠEN.");
    nizNotStored = text("The script was not stored whole; it is not run.", "Skripta ni shranjena cela; ne bo izvedena.");
    nizRunning = text("A statement is running; wait for it to end.", "Ukaz se izvaja; počakajte, da se konča.");
    nizFileMissing = text("The script file cannot be read: ", "Datoteke skripte ni mogoče prebrati: ");
    nizNoSelected = text("NO SCRIPT CHOSEN", "NI IZBRANEGA");
    nizHeadOnly = text("The file is large: only its beginning is shown, and the whole file is stored.",
                       "Datoteka je velika: prikazan je le njen začetek, shranjena pa bo cela.");

    tbOpenF->setText(text("Open", "Odpri"));
    tbOpenF->setToolTip(text("Open script from file", "Odpri datoteko"));
    tbRun->setText(text("Execute", "Izvedi"));
    tbRun->setToolTip(text("Execute script", "Izvedi"));
    tbSearch->setText(text("Search", "Iskanje"));
    tbStat->setText(text("Statistics", "Statistika"));
    tbLargeRB->setText(QStringLiteral("RB"));
    tbLargeRB->setToolTip(text("Large RB ONLINE", "Velik RB ONLINE"));
    ToolButton2->setText(text("Errors", "Napake"));
    ToolButton2->setToolTip(text("Errors", "Napake"));
    tbDeleteMore->setText(text("Delete scripts", "Brisanje skript"));
    tbExit->setText(text("Exit", "Izhod"));
    tbExit->setToolTip(text("Exit", "Izhod"));
    laLastVersion->setText(text("Last version:", "Zadnja verzija:"));
    laSkripta->setText(text("ACTIVE SCRIPT:", "Aktivna skripta:"));
    cbAllScripts->setToolTip(text("Delete - delete script", "Delete - brisanje izbrane skripte"));
    LabelType->setText(text("Type: ", " Tip:"));
    edFilter->setToolTip(text("Filter on skripts", "Filter na skripte"));
    laFltErr->setText(text("Filt./Error:", "Flt/Napaka"));
    edNapaka->setToolTip(text("filter on errors", "Filter na napake"));
    spFltScript->setText(text("Refresh", "Osveži"));
    laSkriptName->setText(text("Script:", "Skripta:"));
    Label4->setText(QStringLiteral("Dir:"));
    btScriptPut->setText(text("&Put into Table", "Shrani v tabelo"));
    btSaveScript->setText(text("&Save Script", "Shrani skripto"));
    spExecOne->setText(text("Execute Current Script", "Izvedi trenutno"));
    spExecOne->setToolTip(text("Execute Current Script", "Izvedi trenutno skripto"));
    spExecAllScript->setText(text("Execute All", "Izvedi vse"));
    spExecAllScript->setToolTip(text("Execute All", "Izvedi vse skripte"));
    cbStopOnError->setText(text("Break on error", "Stop na nap."));
    cbThread->setText(text("Thread", "ozadje"));
    cbMess->setText(text("Mess", "Spor"));
    btStop->setText(slovenian() ? fmMain.nizStop : QStringLiteral("&Stop"));
    btCommit->setText(slovenian() ? fmMain.nizCommit : QStringLiteral("Commit"));
    btRollback->setText(slovenian() ? fmMain.nizRollback : QStringLiteral("Rollback"));
    sbNeizvedeno->setToolTip(text("Set status \"NOT EXECUTED\" on choosen scripts",
                                  "Postavi status neizvedeno na vseh izbranih skriptah"));
    spDelete->setToolTip(text("Set status to deleted (on current script)", "Postavi status brisan na trenutni skripti"));
    spDeleteAll->setToolTip(text("Delete choosen scripts(permanet)", "Postavi status brisan na vse izbranih skriptah"));
    Label5->setText(text("Type:", " Tip:"));
    findChild<QLabel*>(QStringLiteral("Label2"))->setText(text("Current :", "Trenutna"));
    findChild<QLabel*>(QStringLiteral("Label3"))->setText(text("To execute:", "Za izvedbo:"));
    findChild<QLabel*>(QStringLiteral("Label1"))->setText(text("Script number:", "Številka skripte:"));
    findChild<QLabel*>(QStringLiteral("laError"))->setText(text("Errors:", "Napaka"));

    // The letter in front is what firstChar takes out for the statements, so it stays the same in
    // both languages while the words after it change.
    const QStringList types = {text("N - NOT EXECUTED", "N - NEIZVRŠENI"), text("X - EXECUTED", "X - IZVRŠENI"),
                               text("D - DELETED", "D - BRISANI"), text("E - ERRORS", "E - NAPAKE"),
                               QStringLiteral("A - ") + nizAll};
    // Cleared first so that setting the texts again replaces the entries and does not add a second
    // set.
    cbShowType->clear();
    cbShowType->addItems(types);
    // This exact text, without "N - ", marks the initial state: cbAllScriptsClick compares with it
    // to widen the listing when a script is picked. The entry "N - NOT EXECUTED" chosen by the
    // user does not match and is kept. Both give "N" in firstChar.
    cbShowType->setEditText(QStringLiteral("NOT EXECUTED"));
    cbStat->clear();
    cbStat->addItems(types);
    cbStat->setCurrentIndex(-1);
    // The box must be editable before setEditText, which has no effect on a box that only offers
    // its entries.
    cbStat->setEditable(true);
    cbStat->setEditText(QStringLiteral("ALL"));
    setPageTexts(types);
    paWait->setTexts(text("Running %1 s (Esc breaks)", "Izvajanje %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// p_owner is settled before setListingSql, since it decides the statement texts and which
// variables are declared. The server reads start last, when the data sets they use have their SQL.
void TfmScript::FormCreate()
{
    zadnjaSkripta = kMarker;
    setWindowTitle(windowTitle() + QStringLiteral("  (") + fmMain.connUser + QLatin1Char('@') + fmMain.connServer
                   + QLatin1Char(')'));
    edDir->setText(fmMain.currentScriptDir);
    showPage(tabEmpty, true);
    ToolButton2->setEnabled(fmMain.mmStatus->isEnabled());

    laVerzija->setText(GetLastVer(fmMain));
    p_owner = hostsInstallations(fmMain.connServer);
    setListingSql();
    fmMain.prompts().reportErrors(this, [this] { openingReads(); });
}

// Starts the chain of opening reads: the rollback segment's state, then the store's optional
// columns, then the names for the script box. An error in the first read does not stop the rest; a
// break does.
void TfmScript::openingReads()
{
    quLargerb->setVariable(QStringLiteral("largeRB"), fmMain.currLargeRBName);
    // The opening's reads wait for a session busy with another window's statement.
    inBackground(*quLargerb, [this](const oracle::RunAnswer& answer) {
        // A user who may not read the rollback statistics sees no state.
        laLargeRBStat->clear();
        if (!answer.failed()) {
            // Only a row whose STATUS is ONLINE shows ONLINE. No row, no such column or another
            // state shows OFFLINE, while a failed read leaves the label empty.
            const oracle::Field* status = quLargerb->findField(QStringLiteral("STATUS"));
            laLargeRBStat->setText(!quLargerb->eof() && status && status->asString() == QLatin1String("ONLINE")
                                       ? QStringLiteral("ONLINE")
                                       : QStringLiteral("OFFLINE"));
        }
        quLargerb->close();
        if (!answer.broken())
            lookForOptionalColumns([this] { fillScriptBox(true); });
    }, true);
}

// Finds out once whether the store has its optional columns and then calls `then`. A successful
// answer is remembered, so later calls go straight on. After an error `then` still runs but
// scriptDateOwnerKnown_ stays false, which storeScript checks before it stores anything; after a
// break `then` is not called.
void TfmScript::lookForOptionalColumns(const std::function<void()>& then)
{
    if (scriptDateOwnerKnown_) {
        then();
        return;
    }
    inBackground(*quScriptDateOwner, [this, then](const oracle::RunAnswer& answer) {
        if (answer.broken()) {
            quScriptDateOwner->close();
            return;
        }
        if (!answer.failed()) {
            // The flag needs a result of exactly 2. A result of 1, or no row at all, leaves it
            // false, and the insert is then built without script_owner.
            p_scriptDateOwner = !quScriptDateOwner->eof() && quScriptDateOwner->fields().at(0)->asInteger() == 2;
            scriptDateOwnerKnown_ = true;
        } else if (!answer.error->isSessionBusy()) {
            // A busy session leaves the look for the first store.
            fmMain.prompts().error(this, answer.error->text());
        }
        quScriptDateOwner->close();
        then();
    }, true);
}

// Wraps the callback of a background statement. The callback comes before the queue, so a chain
// that sends its next statement from it keeps the session, and runPending then finds paWait
// running and leaves the queued steps for a later answer.
std::function<void(const oracle::RunAnswer&)> TfmScript::afterAnswer(std::function<void(const oracle::RunAnswer&)> done)
{
    return [this, done = std::move(done)](const oracle::RunAnswer& answer) {
        // A break drops the waiting actions too, so nothing queued behind the broken statement
        // starts afterwards. A step given to whenFree can therefore be discarded without running.
        if (answer.broken())
            pending_.clear();
        fmMain.prompts().reportErrors(this, [&] { done(answer); });
        runPending();
    };
}

void TfmScript::inBackground(oracle::DataSet& dataSet, std::function<void(const oracle::RunAnswer&)> done,
                             bool waitForSession)
{
    oracle::RunOptions options;
    options.waitForSession = waitForSession;
    paWait->open(dataSet, afterAnswer(std::move(done)), options);
}

void TfmScript::inBackground(oracle::Query& query, std::function<void(const oracle::RunAnswer&)> done,
                             bool waitForSession)
{
    oracle::RunOptions options;
    options.waitForSession = waitForSession;
    paWait->execute(query, afterAnswer(std::move(done)), options);
}

void TfmScript::commitInBackground(std::function<void(const oracle::RunAnswer&)> done)
{
    paWait->applyUpdates(*fmMain.osOracle, {}, true, afterAnswer(std::move(done)));
}

void TfmScript::rollBackInBackground(std::function<void(const oracle::RunAnswer&)> done)
{
    inBackground(*quRollback, std::move(done));
}

// Runs the step at once when no statement of this window is under way, otherwise queues it for
// runPending. Values that may change while it waits, such as the current row or a typed name, have
// to be captured by the caller beforehand.
void TfmScript::whenFree(std::function<void()> step)
{
    if (paWait->running()) {
        pending_.append(std::move(step));
        return;
    }
    fmMain.prompts().reportErrors(this, step);
}

void TfmScript::runPending()
{
    // The condition is checked again for each step: one that starts a statement ends the loop, and
    // one that sends nothing lets the next follow. With two steps waiting where the first sends a
    // statement, the second runs only after that answer.
    while (!paWait->running() && !pending_.isEmpty()) {
        // Taken off the queue before it runs, so a step that itself calls whenFree or leads back
        // here cannot run twice.
        const std::function<void()> step = pending_.takeFirst();
        fmMain.prompts().reportErrors(this, step);
    }
}

// Shows the error of a failed statement. A broken one is passed over in silence, so callers can
// hand over any answer without checking for a break.
void TfmScript::showFailure(const oracle::RunAnswer& answer)
{
    if (answer.failed() && !answer.broken())
        fmMain.prompts().error(this, answer.error->text());
}

void TfmScript::setListingSql()
{
    // The flag that picks the statement text also decides whether its owner variable is declared.
    // Code that sets the variable, such as listRows, has to test the same flag.
    quSkripte->setSQL(scriptsql::listing(p_owner));
    if (p_owner)
        quSkripte->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    for (const char* name : {"SKRIPTA", "stat", "napaka", "filter"})
        quSkripte->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quAllScripts->setSQL(scriptsql::allScripts(p_owner));
    if (p_owner)
        quAllScripts->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    // The count depends on currMoreInstall and not on p_owner; countRowsThen sets "upor" under the
    // same condition.
    quCount->setSQL(scriptsql::count(fmMain.currMoreInstall));
    quCount->declareVariable(QStringLiteral("skripta"), oracle::VariableType::String);
    if (fmMain.currMoreInstall)
        quCount->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quStevecUkazov->setSQL(QString::fromLatin1(scriptsql::toExecute));
    quFltScripts->setSQL(QString::fromLatin1(scriptsql::filterScripts));
    // These two have one text for both cases, so "lastnik" is declared without a condition;
    // filterScripts passes "*" when no owner applies.
    for (oracle::DataSet* dataSet : {quStevecUkazov, quFltScripts}) {
        for (const char* name : {"lastnik", "SKRIPTA", "stat", "napaka", "filter"})
            dataSet->declareVariable(QLatin1String(name), oracle::VariableType::String);
    }
    quFind->setSQL(QString::fromLatin1(scriptsql::search));
    for (const char* name : {"skripte", "stat", "napaka", "filter"})
        quFind->declareVariable(QLatin1String(name), oracle::VariableType::String);
    quStat->setSQL(scriptsql::statistics(p_owner));
    quStat->declareVariable(QStringLiteral("skripta"), oracle::VariableType::String);
    if (p_owner)
        quStat->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
}

QString TfmScript::logonUser() const
{
    return fmMain.connUser.toUpper();
}

// Reads the stored script names into the box. The answer arrives later, so text that a caller or
// the user puts into the box after this call is what the box keeps.
void TfmScript::fillScriptBox(bool waitForSession)
{
    currFile.clear();
    if (p_owner)
        quAllScripts->setVariable(QStringLiteral("upor"), logonUser());
    inBackground(*quAllScripts, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quAllScripts->close();
            showFailure(answer);
            return;
        }
        QStringList names;
        for (; !quAllScripts->eof(); quAllScripts->next())
            names.append(quAllScripts->fields().at(0)->asString());
        quAllScripts->close();
        // What was typed meanwhile stays in the box.
        const QString typed = cbAllScripts->currentText();
        cbAllScripts->clear();
        cbAllScripts->addItems(names);
        // Adding entries to an empty combo box selects the first one. The index is taken back to
        // -1 so that no script counts as chosen, which the Delete key and Delete1Click test, and
        // the text is set afterwards because this call clears it.
        cbAllScripts->setCurrentIndex(-1);
        cbAllScripts->setEditText(typed);
    }, waitForSession);
}

void TfmScript::showPage(QWidget* page, bool header)
{
    pcExec->setCurrentWidget(page);
    paGlava->setVisible(header);
}

void TfmScript::message(const QString& text)
{
    fmMain.prompts().information(this, text);
}

bool TfmScript::ask(const QString& text)
{
    return fmMain.prompts().question(this, text);
}

// ---------------------------------------------------------------- file page

void TfmScript::tbOpenFClick()
{
    showPage(tabOpenFile, true);
}

void TfmScript::btOpenFileClick()
{
    loadFile();
    // The text now equals the file, so there is nothing to save; the first edit enables the button
    // again through the textChanged handler.
    btSaveScript->setEnabled(false);
}

// Fills the memo from the file up to kMemoLimit. A longer file is shown by its beginning only and
// the memo becomes read-only; storing then reads the file itself. The memo is changed only after
// the reading has finished, so a read that throws leaves the previous text in place.
void TfmScript::loadMemo(const QString& path)
{
    LineReader reader(path);
    QStringList lines;
    QString line;
    qint64 shown = 0;
    memoIsHead_ = false;
    for (qsizetype length; (length = reader.readLine(line, 0)) >= 0;) {
        // Adds 2 for the line's end, so lines of 10 and 20 characters count as 12 + 22 = 34. The
        // line that crosses the limit is not shown.
        shown += length + 2;
        if (shown > kMemoLimit) {
            memoIsHead_ = true;
            break;
        }
        // Only the first `length` characters of the buffer belong to this line.
        lines.append(line.first(length));
    }
    // Without blocking, setPlainText would reach the textChanged handler, mark the memo as edited
    // and enable saving.
    meVse->blockSignals(true);
    meVse->setPlainText(lines.join(QLatin1Char('\n')));
    meVse->blockSignals(false);
    meVse->setReadOnly(memoIsHead_);
    meVse->setToolTip(memoIsHead_ ? nizHeadOnly : QString());
    scriptPath_ = path;
    memoEdited_ = false;
}

// Loads the file named by the folder and script boxes; when a box is empty or the file is missing
// or unreadable it falls back to the file dialog. Without a display no dialog is possible, so the
// missing file is reported instead. True means the memo holds a file and it may be put into the
// table.
bool TfmScript::loadFile()
{
    btScriptPut->setEnabled(false);
    fileFromDialog_ = false;
    // Has no ".sql" and serves the message below and the check for an empty name;
    // btSaveScriptClick builds the real path again unless fileFromDialog_ says that currFile is
    // the picked path itself.
    currFile = edDir->text() + QLatin1Char('/') + edSkripta->text();
    if (!edDir->text().isEmpty() && !edSkripta->text().isEmpty()) {
        const QString path = scriptFilePath(edDir->text(), edSkripta->text() + QStringLiteral(".sql"));
        if (QFileInfo(path).isFile()) {
            try {
                loadMemo(path);
                btScriptPut->setEnabled(true);
                return true;
            } catch (const TextFileError&) {
                // Offered in the file dialog below.
            }
        }
    }
    if (NoDisplay::active()) {
        message(nizFileMissing + currFile + QStringLiteral(".sql"));
        return false;
    }
    const QString picked = QFileDialog::getOpenFileName(this, QString(), edDir->text(),
                                                        QStringLiteral("SQL (*.sql *.SQL);;* (*)"));
    if (picked.isEmpty())
        return false;
    currFile = picked;
    fileFromDialog_ = true;
    fmMain.FileDirName(picked, fmMain.currentScript, fmMain.currentScriptDir);
    loadMemo(picked);
    const QFileInfo info(picked);
    edDir->setText(info.absolutePath());
    // completeBaseName cuts at the last dot only, so "up.v2.sql" becomes "UP.V2".
    edSkripta->setText(info.completeBaseName().left(100).toUpper());
    fmMain.currentScript = edSkripta->text();
    btScriptPut->setEnabled(true);
    return true;
}

void TfmScript::btSaveScriptClick()
{
    // A memo that shows only the head of a large file must not be saved: it would replace the
    // whole file with its beginning.
    if (currFile.isEmpty() || memoIsHead_) {
        message(nizNoFile);
        return;
    }
    // A file picked in the dialog is written back to its own path, whatever the name box says;
    // otherwise the path comes from the boxes as they are now.
    const QString path = fileFromDialog_ ? currFile : scriptFilePath(edDir->text(), edSkripta->text() + QStringLiteral(".sql"));
    TextFile::save(path, meVse->toPlainText().split(QLatin1Char('\n')));
    scriptPath_ = path;
    message(fmMain.nizDone);
    btSaveScript->setEnabled(false);
}

QString TfmScript::noticeText(const ScriptNotice& notice) const
{
    switch (notice.kind) {
    case ScriptNotice::Kind::NoSeparator:
        return nizNoSeparator;
    case ScriptNotice::Kind::TextAfterLastSeparator:
        return nizAfterLast.arg(notice.line);
    case ScriptNotice::Kind::IfWithoutEndif:
        return nizIfWithoutEndif.arg(notice.line);
    }
    return {};
}

// Counts the rows stored under the name. A failure is shown here and passed on with a count of 0,
// so `then` has to look at the answer before it takes 0 to mean that the name is free.
void TfmScript::countRowsThen(const QString& name, std::function<void(const oracle::RunAnswer&, int)> then)
{
    quCount->setVariable(QStringLiteral("skripta"), name);
    if (fmMain.currMoreInstall)
        quCount->setVariable(QStringLiteral("upor"), logonUser());
    inBackground(*quCount, [this, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quCount->close();
            showFailure(answer);
            then(answer, 0);
            return;
        }
        const int count = quCount->eof() ? 0 : int(quCount->fields().at(0)->asInteger());
        quCount->close();
        then(answer, count);
    });
}

void TfmScript::btScriptPutClick()
{
    whenFree([this] { putIntoTable([](bool) {}); });
}

// Checks the name, then that no rows exist under it, then stores. `then` gets false for an
// unusable name, a failed count or a script that already has rows; existing rows are not replaced.
// With p_auto set the last case gives no message, only the false.
void TfmScript::putIntoTable(std::function<void(bool stored)> then)
{
    QString name = edSkripta->text().trimmed().toUpper();
    // An empty name box falls back to the script chosen in the main window.
    if (name.isEmpty())
        name = fmMain.currentScript.trimmed().toUpper();
    if (name.isEmpty()) {
        message(nizActScript);
        then(false);
        return;
    }
    if (name.size() > kScriptNameLength) {
        message(nizNameTooLong + name);
        then(false);
        return;
    }
    edSkripta->setText(name);
    fmMain.currentScript = name;
    countRowsThen(name, [this, name, then = std::move(then)](const oracle::RunAnswer& answer, int count) {
        if (answer.failed()) {
            then(false);
            return;
        }
        if (count > 0) {
            if (!p_auto)
                message(nizSkrPrazna + QString::number(count) + QLatin1Char(' ') + nizRec);
            then(false);
            return;
        }
        storeScript(name, then);
    });
}

// A script being stored: its lines' source, the reading, and the statements that store it.
struct TfmScript::Storing {
    QString name;
    // `reading` refers to this object. Members are destroyed in reverse order, so the source has
    // to stay declared before it.
    std::unique_ptr<ScriptLineSource> source;
    std::unique_ptr<ScriptReading> reading;
    std::unique_ptr<oracle::Query> insert;
    std::unique_ptr<oracle::Query> condition;
    // Called with the result when the reading ends, fails or is broken. The callbacks of the chain
    // hold the shared pointer, which keeps the queries and the reader alive between answers.
    std::function<void(const ScriptReadResult&)> done;
};

// The look at the columns may have failed and still come back here, so the flag is tested again
// before the chain starts. `then` is called on each path that follows, with what afterStoring
// makes of the result.
void TfmScript::storeScript(const QString& name, std::function<void(bool stored)> then)
{
    // Nothing is stored before the store's optional columns are known.
    lookForOptionalColumns([this, name, then = std::move(then)] {
        if (!scriptDateOwnerKnown_) {
            message(nizNotStored);
            then(false);
            return;
        }
        std::shared_ptr<Storing> storing;
        try {
            storing = startStoring(name);
        } catch (const std::exception& failure) {
            // The file cannot be read: nothing is stored.
            fmMain.prompts().error(this, QString::fromLocal8Bit(failure.what()));
            then(false);
            return;
        }
        storing->done = [this, name, then](const ScriptReadResult& result) { then(afterStoring(name, result)); };
        storeNext(storing);
    });
}

// Refreshes the window after storing, whether it succeeded or not, since statements stored before
// an error stay in the table. Returns true only when the reading is complete and the script had a
// separator line; only a complete reading is entered as the last version.
bool TfmScript::afterStoring(const QString& name, const ScriptReadResult& result)
{
    fillScriptBox();
    // Set after fillScriptBox has started: its answer keeps whatever text the box holds by then,
    // so the new name survives the refill.
    cbAllScripts->setEditText(name);
    // Forgets which row's text is shown, so the listing that follows reads the text again.
    zadnjaSkripta.clear();
    tbRunClick();
    QStringList notices;
    bool noSeparator = false;
    for (const ScriptNotice& notice : result.notices) {
        notices.append(noticeText(notice));
        noSeparator = noSeparator || notice.kind == ScriptNotice::Kind::NoSeparator;
    }
    if (!result.complete()) {
        message(nizErrorAdd + QString::number(result.failedCounter) + QStringLiteral("\r\n") + result.failedBlock
                + QStringLiteral("\r\n") + result.error);
        return false;
    }
    ShraniLastVer(fmMain, name);
    laVerzija->setText(GetLastVer(fmMain));
    if (!notices.isEmpty())
        message(notices.join(QLatin1Char('\n')));
    return !noSeparator;
}

// Prepares everything a storing needs without sending a statement: the insert, a separate query
// for conditions, the reader's hooks and the source of the lines. It may throw when the file
// cannot be opened; storeScript catches that.
std::shared_ptr<TfmScript::Storing> TfmScript::startStoring(const QString& name)
{
    auto storing = std::make_shared<Storing>();
    storing->name = name;
    oracle::Session* session = fmMain.osOracle;
    storing->insert = std::make_unique<oracle::Query>(session);
    oracle::Query& insert = *storing->insert;
    insert.setSQL(scriptsql::insert(p_scriptDateOwner));
    insert.declareVariable(QStringLiteral("script_name"), oracle::VariableType::String);
    insert.declareVariable(QStringLiteral("script_counter"), oracle::VariableType::Integer);
    insert.declareVariable(QStringLiteral("script_cont"), oracle::VariableType::LongString);
    // Declared only when the insert was built with the optional columns; storeStatement sets it
    // under the same flag.
    if (p_scriptDateOwner)
        insert.declareVariable(QStringLiteral("script_owner"), oracle::VariableType::String);
    storing->condition = std::make_unique<oracle::Query>(session);

    ScriptReaderHooks hooks;
    if (fmMain.currMoreInstall)
        hooks.renameTenant = [this](const QString& text) { return fmMain.zamenjave(text, QStringLiteral("SKRIPTA")); };
    if (fmMain.p_hostAudit != QLatin1String("N")) {
        // Changes a file on disk: the named PL/SQL file is passed through f_venPodpicje and
        // written back to the same path with the line ends and format it was read with.
        hooks.plsqlFile = [this](const QString& fileName) {
            try {
                const QString path = scriptFilePath(edDir->text(), fileName);
                const TextList file = TextFile::load(path);
                const QString text = fmMain.f_venPodpicje(file.lines.join(file.format.lineEnd));
                TextFile::save(path, text.split(file.format.lineEnd), file.format);
                meLong->setPlainText(text);
            } catch (const std::exception&) {
                // The runner reports a missing file when the statement runs.
            }
        };
    }
    // An edited memo, or one without a file, is stored as it stands; otherwise the file is read
    // from disk. This matters for large files, where the memo holds only the head: it is
    // read-only, so the user cannot mark it edited and the whole file is stored.
    if (memoEdited_ || scriptPath_.isEmpty())
        storing->source = std::make_unique<ListLineSource>(meVse->toPlainText().split(QLatin1Char('\n')));
    else
        storing->source = std::make_unique<FileLineSource>(scriptPath_);
    storing->reading = std::make_unique<ScriptReading>(*storing->source, hooks);
    return storing;
}

// Reads the script on to what it needs from the server and sends that in the background; the answer reads on.
void TfmScript::storeNext(const std::shared_ptr<Storing>& storing)
{
    ScriptReading& reading = *storing->reading;
    ScriptReading::Need need = ScriptReading::Need::End;
    try {
        need = reading.advance();
    } catch (const std::exception& failure) {
        // The file could not be read on: what was stored stays, the rest is not.
        ScriptReadResult result = reading.result();
        result.error = QString::fromLocal8Bit(failure.what());
        // Statements are counted from 1, so after 4 stored ones the failure is reported for number
        // 5.
        result.failedCounter = result.stored + 1;
        storing->done(result);
        return;
    }
    switch (need) {
    case ScriptReading::Need::End:
        storing->done(reading.result());
        return;
    case ScriptReading::Need::Condition:
        runCondition(storing);
        return;
    case ScriptReading::Need::Store:
        storeStatement(storing);
        return;
    }
}

// A condition holds when it runs (and, asked for, its result is not 0) and its commit works. A break ends
// the storing there.
void TfmScript::runCondition(const std::shared_ptr<Storing>& storing)
{
    oracle::Query& condition = *storing->condition;
    const QString text = storing->reading->condition();
    const auto broken = [storing, text](const oracle::RunAnswer& answer) {
        ScriptReadResult result = storing->reading->result();
        result.error = answer.error->text();
        result.failedCounter = result.stored + 1;
        result.failedBlock = text;
        storing->done(result);
    };
    const Answer ran = [this, storing, text, broken, &condition](const oracle::RunAnswer& answer) {
        // Only a break asked for by the user ends the storing. Another failure means that the
        // condition does not hold, and the reading goes on.
        if (answer.breakPressed && answer.broken()) {
            condition.close();
            broken(answer);
            return;
        }
        bool holds = !answer.failed();
        // For such a text success is not enough: no columns, no row or a 0 in the first column
        // count as not holding.
        if (holds && conditionReadsResult(text))
            holds = condition.fieldCount() > 0 && !condition.eof() && condition.field(0)->asInteger() != 0;
        // Closed before the commit; the value needed from the result is already in `holds`.
        condition.close();
        const Answer committed = [this, storing, holds, broken](const oracle::RunAnswer& commit) {
            if (commit.breakPressed && commit.broken()) {
                broken(commit);
                return;
            }
            storing->reading->answerCondition(holds && !commit.failed());
            storeNext(storing);
        };
        // The commit is sent whether or not the condition held, and a commit that fails turns a
        // condition that held into one that does not.
        startStep([this](const Answer& answered) { commitInBackground(answered); }, committed);
    };
    // The reader hands the text over with CR LF between its lines, so it is split at those.
    condition.setSQL(text.split(QStringLiteral("\r\n")));
    // `condition` is captured by reference. It lives inside `storing`, which `ran` holds through
    // its shared pointer, so it is still there when the answer comes.
    startStep([this, &condition](const Answer& answered) { inBackground(condition, answered); }, ran);
}

// Each statement is inserted and committed on its own; a failure rolls its row back and ends the storing.
void TfmScript::storeStatement(const std::shared_ptr<Storing>& storing)
{
    oracle::Query& insert = *storing->insert;
    insert.setVariable(QStringLiteral("script_name"), storing->name);
    insert.setVariable(QStringLiteral("script_counter"), storing->reading->counter());
    insert.setVariable(QStringLiteral("script_cont"), storing->reading->statement());
    if (p_scriptDateOwner)
        insert.setVariable(QStringLiteral("script_owner"), logonUser());
    // Shared by the insert and the commit: rolls back and then gives the reader the original
    // error. The text is copied first because the rollback has an answer of its own.
    const auto failed = [this, storing](const oracle::RunAnswer& answer) {
        const QString error = answer.error->text();
        const auto stop = [this, storing, error] {
            storing->reading->answerStore(error);
            storeNext(storing);
        };
        // Without a connection no rollback can be sent, so the error goes to the reader directly.
        if (!fmMain.osOracle->connected()) {
            stop();
            return;
        }
        // The insert's error is the one reported, whatever the rollback answers.
        startStep([this](const Answer& answered) { rollBackInBackground(answered); },
                  [stop](const oracle::RunAnswer&) { stop(); });
    };
    const Answer committed = [this, storing, failed](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            failed(answer);
            return;
        }
        // Only after the commit does the reader count the statement as stored, so result().stored
        // stays in step with what is in the table.
        storing->reading->answerStore(QString());
        storeNext(storing);
    };
    const Answer inserted = [this, failed, committed](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            failed(answer);
            return;
        }
        startStep([this](const Answer& answered) { commitInBackground(answered); }, committed);
    };
    startStep([this, &insert](const Answer& answered) { inBackground(insert, answered); }, inserted);
}

// ---------------------------------------------------------------- execution page

void TfmScript::tbRunClick()
{
    showPage(tabExec, true);
    btRefreshClick();
}

// Makes the chosen or typed name the current script. On the file page that is all, so a name can
// be picked without leaving the page; elsewhere the execution page opens with its rows.
void TfmScript::cbAllScriptsClick()
{
    QString name = cbAllScripts->currentText();
    if (name != name.toUpper()) {
        name = name.toUpper();
        cbAllScripts->setEditText(name);
    }
    fmMain.currentScript = name;
    if (pcExec->currentWidget() != tabOpenFile) {
        // The initial filter would hide the statements already executed of a script picked by
        // name, so it is widened to all. A filter the user picked from the list is longer than
        // this text and stays.
        if (cbShowType->currentText() == QLatin1String("NOT EXECUTED"))
            cbShowType->setEditText(QStringLiteral("A - ") + nizAll);
        tbRunClick();
    }
    showCurrentText();
}

void TfmScript::showStoredScript(const QString& name)
{
    p_auto = false;
    cbAllScripts->setEditText(name);
    cbAllScriptsClick();
}

void TfmScript::cbShowTypeChange()
{
    cbShowType->setEditText(cbShowType->currentText().toUpper());
    restoreRunPage();
    btRefreshClick();
}

// Puts the page back to showing the list: the grid and both text memos return, while the running
// statement's text, the counters and Stop disappear.
void TfmScript::restoreRunPage()
{
    dbgSkripte->setDataSource(dsSkripte);
    dbgSkripte->show();
    meLong->show();
    dbmError->show();
    meTekocaSkripta->hide();
    paStat->hide();
    btStop->setEnabled(false);
}

void TfmScript::btRefreshClick()
{
    whenFree([this] { listRows([this] { showCurrentText(); }); });
}

// Lists the current script's rows under the filters. `then` runs in each case, after an error and
// with no script chosen as well, so steps chained to it have to cope with a closed data set.
void TfmScript::listRows(std::function<void()> then)
{
    // The same row may be current after the refresh with a changed text, so its text has to count
    // as not shown.
    zadnjaSkripta = kMarker;
    quSkripte->close();
    if (fmMain.currentScript.isEmpty()) {
        then();
        return;
    }
    if (p_owner)
        quSkripte->setVariable(QStringLiteral("lastnik"), logonUser());
    quSkripte->setVariable(QStringLiteral("SKRIPTA"), fmMain.currentScript);
    quSkripte->setVariable(QStringLiteral("stat"), firstChar(cbShowType));
    quSkripte->setVariable(QStringLiteral("napaka"), orAll(edNapaka->text()));
    quSkripte->setVariable(QStringLiteral("filter"), orAll(edFilter->text().trimmed()));
    inBackground(*quSkripte, [this, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quSkripte->close();
            showFailure(answer);
        } else {
            const auto model = dbgSkripte->dataModel();
            for (const oracle::Field* field : quSkripte->fields()) {
                const QString fieldName = field->fieldName();
                // The grid shows two columns only. The others stay in the data set because the
                // code reads them: ROWID addresses the row in updates, SCRIPT_NAME is part of the
                // row key and SCRIPT_ERR feeds dbmError.
                model->setFieldVisible(fieldName, fieldName == QLatin1String("SCRIPT_COUNTER")
                                                      || fieldName == QLatin1String("SCRIPT_STAT"));
            }
            if (oracle::Field* counter = quSkripte->findField(QStringLiteral("SCRIPT_COUNTER")))
                counter->setDisplayLabel(QStringLiteral("COUNTER"));
            if (oracle::Field* stat = quSkripte->findField(QStringLiteral("SCRIPT_STAT")))
                stat->setDisplayLabel(QStringLiteral("Stat"));
        }
        then();
    });
}

QString TfmScript::currentRowId() const
{
    const oracle::Field* rowId = quSkripte->findField(QStringLiteral("ROWID"));
    return rowId ? rowId->asString() : QString();
}

// Reads the current row's text into meLong, unless it is already there. It is called freely, from
// row moves, refreshes and activation, and the key keeps repeated calls from going to the server.
void TfmScript::showCurrentText()
{
    if (!quSkripte->active() || quSkripte->isEmpty())
        return;
    // Name and counter together: statement 12 of INSTALL has the key "INSTALL12".
    const QString key = quSkripte->fieldByName(QStringLiteral("SCRIPT_NAME"))->asString()
                        + quSkripte->fieldByName(QStringLiteral("SCRIPT_COUNTER"))->asString();
    if (key == zadnjaSkripta)
        return;
    if (paWait->running()) {
        // The row moved while a statement of the window runs: its text is read after the answer.
        if (!textQueued_) {
            // One queued read is enough however often the row moves meanwhile, because it takes
            // the row that is current when it runs.
            textQueued_ = true;
            whenFree([this] {
                textQueued_ = false;
                showCurrentText();
            });
        }
        return;
    }
    // Noted before the answer so that another call for the same row sends nothing. If the read
    // fails the marker goes back, and the next call tries again.
    zadnjaSkripta = key;
    oracle::Query& read = *runner->quGetLong;
    read.setVariable(QStringLiteral("rid"), currentRowId());
    inBackground(read, [this, key, &read](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            read.close();
            if (zadnjaSkripta == key)
                zadnjaSkripta = kMarker;
            showFailure(answer);
            return;
        }
        const QString text = read.eof() ? QString() : read.field(0)->asString();
        read.close();
        if (zadnjaSkripta != key)
            return; // another row's text was asked for meanwhile
        meLong->setPlainText(text);
        // The text as read from the server; meLongExit compares the memo with it to see whether
        // anything has to be written.
        tekocaScr = text;
    });
}

void TfmScript::meLongExit()
{
    const QString text = meLong->toPlainText();
    if (text == tekocaScr || !quSkripte->active() || quSkripte->isEmpty())
        return;
    // Taken now, because the current row can change while the step waits in the queue and the text
    // would then be written to another row.
    const QString rowId = currentRowId();
    whenFree([this, rowId, text] { writeRowText(rowId, text); });
}

// Shows the error and undoes what the transaction holds, which also releases the row lock taken by
// writeRowText. After a lost connection no rollback is sent.
void TfmScript::rollBackAfter(const oracle::RunAnswer& answer)
{
    showFailure(answer);
    if (fmMain.osOracle->connected())
        rollBackInBackground([](const oracle::RunAnswer&) {
            // The statement's error is the one shown.
        });
}

// Writes an edited text in three background steps, each started by the previous answer: lock the
// row, update it, commit. A failure of the lock or the update goes to rollBackAfter and the later
// steps are not sent.
void TfmScript::writeRowText(const QString& rowId, const QString& text)
{
    // The row is locked first, so that a row another session holds is not waited for.
    oracle::Query& lock = *runner->quLock;
    lock.setVariable(QStringLiteral("rid"), rowId);
    inBackground(lock, [this, rowId, text, &lock](const oracle::RunAnswer& answer) {
        lock.close();
        if (answer.failed()) {
            rollBackAfter(answer);
            return;
        }
        quSql->setSQL(QString::fromLatin1(scriptsql::writeText));
        // quSql serves the text, state, reset and delete statements in turn, so the variables of
        // the previous one are removed before the new ones are declared.
        quSql->deleteVariables();
        quSql->declareVariable(QStringLiteral("cont"), oracle::VariableType::LongString);
        quSql->declareVariable(QStringLiteral("rid"), oracle::VariableType::String);
        // The memo separates lines with LF, the table with CR LF: "A\nB" is written as "A\r\nB".
        quSql->setVariable(QStringLiteral("cont"), text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")));
        quSql->setVariable(QStringLiteral("rid"), rowId);
        inBackground(*quSql, [this, text](const oracle::RunAnswer& written) {
            if (written.failed()) {
                rollBackAfter(written);
                return;
            }
            commitInBackground([this, text](const oracle::RunAnswer& committed) {
                if (committed.failed()) {
                    showFailure(committed);
                    return;
                }
                // The committed text becomes the one compared with, so leaving the memo again
                // without another edit writes nothing.
                tekocaScr = text;
            });
        });
    });
}

// Handles three cases: gaining and losing focus in meLong marks the start and end of an edit,
// Delete in the script box deletes the chosen script, and closing the main window is refused while
// threadNadaljuj is false. Anything else goes to the base class.
bool TfmScript::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == meLong) {
        if (event->type() == QEvent::FocusIn)
            tekocaScr = meLong->toPlainText();
        else if (event->type() == QEvent::FocusOut)
            fmMain.prompts().reportErrors(this, [this] { meLongExit(); });
    } else if (watched == cbAllScripts && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        fmMain.prompts().reportErrors(this, [this] {
            brezVprasanja = true;
            // The guard resets the flag on the early return and on an exception too; left set, it
            // would let the next deletion go without a question. spDeleteAllClick tests the flag
            // before it queues anything, so resetting it on return is early enough.
            const auto reset = qScopeGuard([this] { brezVprasanja = false; });
            // The letter "A" leads spDeleteAllClick to delete the script as a whole and not the
            // rows listed under a filter.
            cbShowType->setEditText(QStringLiteral("A - ") + nizAll);
            if (cbAllScripts->currentIndex() < 0) {
                message(nizNoSelected);
                return;
            }
            fmMain.currentScript = cbAllScripts->itemText(cbAllScripts->currentIndex()).toUpper();
            cbAllScripts->setEditText(fmMain.currentScript);
            spDeleteAllClick();
            cbAllScripts->setEditText(p_zadVnosFilterSkripta);
        });
        // Consumes the key, so the box does not also remove a character from its text.
        return true;
    } else if (watched == &fmMain && event->type() == QEvent::Close && !threadNadaljuj) {
        event->ignore();
        message(nizRunning);
        return true;
    }
    return EditorWindow<QWidget>::eventFilter(watched, event);
}

// Closing is refused with a message while threadNadaljuj is false. It is also put off when
// running_ is set and paWait has no statement under way; then konec is set and no message appears.
void TfmScript::closeEvent(QCloseEvent* event)
{
    // While a run still reads its rows nothing has run: closing drops the run.
    if (!threadNadaljuj || (running_ && !paWait->running())) {
        event->ignore();
        if (!threadNadaljuj)
            message(nizRunning);
        else
            konec = true;
        return;
    }
    EditorWindow<QWidget>::closeEvent(event);
}

// Switches the row between deleted and not executed, and serves a double click in the grid as
// well. Only "D" turns into "N"; a row in another state, "X" or "E" included, becomes "D". Its
// earlier state is not kept, so an executed row that is deleted and restored comes back as not
// executed.
void TfmScript::spDeleteClick()
{
    whenFree([this] {
        if (!quSkripte->active() || quSkripte->isEmpty())
            return;
        const QString state = quSkripte->fieldByName(QStringLiteral("SCRIPT_STAT"))->asString();
        quSql->setSQL(QString::fromLatin1(scriptsql::writeState));
        quSql->deleteVariables();
        quSql->declareVariable(QStringLiteral("stat"), oracle::VariableType::String);
        quSql->declareVariable(QStringLiteral("rid"), oracle::VariableType::String);
        quSql->setVariable(QStringLiteral("stat"), state == QLatin1String("D") ? QStringLiteral("N") : QStringLiteral("D"));
        quSql->setVariable(QStringLiteral("rid"), currentRowId());
        inBackground(*quSql, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                showFailure(answer);
                return;
            }
            commitInBackground([this](const oracle::RunAnswer& committed) {
                if (committed.failed()) {
                    showFailure(committed);
                    return;
                }
                // Reads just this row again, so the grid shows the new state and keeps its place.
                quSkripte->refreshRecord();
                btCommit->setEnabled(true);
                btRollback->setEnabled(true);
            });
        });
    });
}

oracle::Session* TfmScript::openWorkSession() const
{
    return fmMain.osOracle;
}

// The Commit button doubles as the record of open work: code that enables or disables it also
// changes what this window reports to the others.
OpenWork TfmScript::openWork() const
{
    return btCommit->isEnabled() ? OpenWork::Sent : OpenWork::None;
}

// Brings the buttons in line with how the open work ended. After a commit or rollback both go off;
// only when the end was refused is the session asked whether a transaction is still open.
void TfmScript::openWorkEnded(OpenWorkEnd end)
{
    if (end == OpenWorkEnd::RolledBack && quSkripte->active())
        quSkripte->cancelUpdates();
    bool open = false;
    if (end == OpenWorkEnd::Refused) {
        try {
            open = fmMain.osOracle->connected() && fmMain.osOracle->inTransaction();
        } catch (const oracle::OracleError&) {
            // A session that cannot answer is taken to have an open transaction, so the buttons
            // stay available.
            open = true;
        }
    }
    btCommit->setEnabled(open);
    btRollback->setEnabled(open);
}

// Commits after settleOpenWork has agreed. `then` gets no answer when it did not, in which case
// nothing was sent and the buttons stay as they are; otherwise it gets the commit's answer, failed
// or not.
void TfmScript::commitRun(std::function<void(const std::optional<oracle::RunAnswer>&)> then)
{
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Commit in ", "Potrditev v oknu ") + windowTitle(), false, this})) {
        then(std::nullopt);
        return;
    }
    // The buttons go off only after a successful commit, so a failed one can be tried again.
    commitInBackground([this, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            btCommit->setEnabled(false);
            btRollback->setEnabled(false);
        }
        then(answer);
    });
}

void TfmScript::btCommitClick()
{
    whenFree([this] {
        commitRun([this](const std::optional<oracle::RunAnswer>& answer) {
            if (answer)
                showFailure(*answer);
        });
    });
}

void TfmScript::btRollbackClick()
{
    if (quSkripte->active())
        quSkripte->cancelUpdates();
    btCommit->setEnabled(false);
    btRollback->setEnabled(false);
}

void TfmScript::sbNeizvedenoClick()
{
    if (!ask(nizChange))
        return;
    // The name is copied at the click, since the box may show another script by the time the
    // queued step runs.
    const QString name = cbAllScripts->currentText();
    whenFree([this, name] {
        quSql->setSQL(scriptsql::reset(p_owner));
        quSql->deleteVariables();
        quSql->declareVariable(QStringLiteral("skripta"), oracle::VariableType::String);
        quSql->setVariable(QStringLiteral("skripta"), name);
        if (p_owner) {
            quSql->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
            quSql->setVariable(QStringLiteral("upor"), logonUser());
        }
        inBackground(*quSql, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                showFailure(answer);
                return;
            }
            // The update is not committed here: the two buttons become available, and through
            // btCommit openWork reports the change as open.
            btCommit->setEnabled(true);
            btRollback->setEnabled(true);
            tbRunClick();
        });
    });
}

// Deletes in one of two ways. With "A" as the type the whole script goes in a single statement;
// with another type only the listed rows go, one statement per row. Both ways commit afterwards
// and list again. The question is skipped when brezVprasanja is set.
void TfmScript::spDeleteAllClick()
{
    if (!brezVprasanja && !ask(nizdelPerm))
        return;
    edFilter->clear();
    whenFree([this] {
        if (firstChar(cbShowType) != QLatin1String("A")) {
            // The rows listed, when a list is shown (read whole: the walk fetches nothing).
            QStringList rowIds;
            if (quSkripte->active()) {
                const QScopedValueRollback<bool> quiet(running_, true); // no row text is read on the way
                // The row ids are collected before the first delete is sent, so the deletions do
                // not depend on the position in the list.
                for (quSkripte->first(); !quSkripte->eof(); quSkripte->next())
                    rowIds.append(currentRowId());
            }
            quSql->setSQL(QString::fromLatin1(scriptsql::deleteRow));
            quSql->deleteVariables();
            quSql->declareVariable(QStringLiteral("rid"), oracle::VariableType::String);
            // The commit is asked for before the refresh; once it is under way the refresh waits
            // in the queue, so the new list is read after it.
            deleteRows(rowIds, [this] {
                btCommitClick();
                btRefreshClick();
            });
            return;
        }
        quSql->setSQL(scriptsql::deleteScript(p_owner));
        quSql->deleteVariables();
        quSql->declareVariable(QStringLiteral("skripta"), oracle::VariableType::String);
        quSql->setVariable(QStringLiteral("skripta"), fmMain.currentScript);
        if (p_owner) {
            quSql->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
            quSql->setVariable(QStringLiteral("upor"), logonUser());
        }
        inBackground(*quSql, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                showFailure(answer);
                return;
            }
            listRows([this] {
                showCurrentText();
                btCommitClick();
                fillScriptBox();
                cbAllScripts->setFocus();
            });
        });
    });
}

// Deletes the rows one after another, each answer sending the next: three ids give three
// statements, and the empty list that remains calls `then`. An error is shown and ends the chain
// without `then`, so the caller's commit is not asked for. The caller has to set the SQL of quSql
// and declare "rid" first.
void TfmScript::deleteRows(QStringList rowIds, std::function<void()> then)
{
    if (rowIds.isEmpty()) {
        then();
        return;
    }
    quSql->setVariable(QStringLiteral("rid"), rowIds.takeFirst());
    inBackground(*quSql, [this, rowIds, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            showFailure(answer);
            return;
        }
        deleteRows(rowIds, then);
    });
}

void TfmScript::Delete1Click()
{
    if (cbAllScripts->currentIndex() < 0) {
        message(nizNoSelected);
        return;
    }
    message(cbAllScripts->itemText(cbAllScripts->currentIndex()));
}

void TfmScript::spFltScriptClick()
{
    whenFree([this] { filterScripts(); });
}

// Looks for scripts that match the header's filters. Blank filters go out as "A", and without
// owners "*" stands for the owner.
void TfmScript::filterScripts()
{
    currFile.clear();
    quFltScripts->close();
    quFltScripts->setVariable(QStringLiteral("lastnik"), p_owner ? logonUser() : QStringLiteral("*"));
    // The text is the beginning of a name: "INST" is sent as "INST%". An empty box becomes "%"
    // alone.
    quFltScripts->setVariable(QStringLiteral("SKRIPTA"), cbAllScripts->currentText() + QLatin1Char('%'));
    quFltScripts->setVariable(QStringLiteral("stat"), orAll(firstChar(cbStat)));
    quFltScripts->setVariable(QStringLiteral("napaka"), orAll(edNapaka->text()));
    quFltScripts->setVariable(QStringLiteral("filter"), orAll(edFilter->text()));
    inBackground(*quFltScripts, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quFltScripts->close();
            showFailure(answer);
            return;
        }
        fillFilteredScripts();
    });
}

// Offers the matching names and opens the first one at once.
void TfmScript::fillFilteredScripts()
{
    QStringList names;
    for (; !quFltScripts->eof(); quFltScripts->next())
        names.append(quFltScripts->fields().at(0)->asString());
    quFltScripts->close();
    const QString typed = cbAllScripts->currentText();
    cbAllScripts->clear();
    cbAllScripts->addItems(names);
    if (names.isEmpty()) {
        // Nothing matches: the box keeps what was typed and the list stays empty.
        cbAllScripts->setEditText(typed);
        return;
    }
    cbAllScripts->setCurrentIndex(0);
    // The type searched for is carried over to the execution page, so its list shows the rows that
    // made the script match. It has to be set before cbAllScriptsClick, which starts the listing.
    if (!cbStat->currentText().isEmpty())
        cbShowType->setEditText(cbStat->currentText());
    cbAllScriptsClick();
}

void TfmScript::tbLargeRBClick()
{
    fmMain.mmActivateLargeRBClick();
    // The button is checkable and has already flipped itself on the click; it is set again to the
    // state the main window reports, which may not have changed.
    tbLargeRB->setChecked(fmMain.largeRBChecked());
}

void TfmScript::ToolButton2Click()
{
    fmMain.mmStatus->trigger();
}

// Brings the toolbar up to date with the main window and shows the current row's text if no work
// is in the way. An earlier error mark is cleared only outside an automatic run.
void TfmScript::FormActivate()
{
    if (!p_auto)
        p_napaka = false;
    tbLargeRB->setChecked(fmMain.largeRBChecked());
    ToolButton2->setEnabled(fmMain.mmStatus->isEnabled());
    // Automatic work: while a statement runs (here or in another window) the text is shown next time.
    if (running_ || !threadNadaljuj || fmMain.osOracle->busyElsewhere())
        return;
    try {
        showCurrentText();
    } catch (const oracle::OracleError& failure) {
        // A session that became busy after the check above is no error worth showing; the next
        // activation tries again.
        if (!failure.isSessionBusy())
            fmMain.prompts().error(this, failure.text());
    }
}
