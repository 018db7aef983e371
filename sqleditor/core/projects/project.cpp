/*
 * Edits the file list of a project in MIVO_UTIL.MIVO_PL and opens, compiles and searches the files
 * its rows point to. Changes are cached in quMIVO_PL; a post or delete is then sent and committed
 * in the background by applyWithCommit, while applying_ and insertingFiles_ keep posts made by the
 * code from starting a save of their own. Row folders are resolved through dirBuf, which is loaded
 * before the first list. Compile-all and the file search are chains of callbacks with their state
 * in compileRun_ and search_, where a null pointer means that none runs.
 */
#include "sqleditor/core/projects/project.h"

#include "common/messagedlg.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/plsql/compileblocks.h"
#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/projects/createscript.h"
#include "sqleditor/core/projects/projectdialogs.h"
#include "sqleditor/core/projects/projectrowssql.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using projects::RowFile;

namespace {

// The grouping gives each project name once, however many rows the project has.
const QStringList kAllProjectsSql = {QStringLiteral("select project from mivo_util.mivo_pl"),
                                     QStringLiteral("group by project"), QStringLiteral("order by project  ")};
// Folder keys are rows of the same table, marked by the project DIRECTORY and position -1000: NAME
// is the key and FILE_DIR its folder. newRecord and beforePost write the same two marks.
const QStringList kDirSql = {QStringLiteral("select * from mivo_util.mivo_pl"),
                             QStringLiteral("     where position=-1000 and project='DIRECTORY'")};
const QString kDirectory = QStringLiteral("DIRECTORY");
const QStringList kTypes = {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("TRIGGER"),
                            QStringLiteral("PACKAGE"), QStringLiteral("ALL")};
// Compile-all stops after this many files have failed.
constexpr int kMaxFailures = 6;

// Gives -1 for a field the select does not have. rowsOpened tests for that; loadDirectoryMap and
// rowsFrom use the index as it is and so need their fields in the select.
int column(const oracle::DataSet& set, const char* name)
{
    const oracle::Field* field = set.findField(QLatin1String(name));
    return field ? field->index() : -1;
}

} // namespace

// State of one compile-all run. `index` starts at -1 because compileNextFile steps forward before
// it reads a row. `block` is the next block of the current file to run; once it equals the number
// of blocks, the file is finished and its commit is due. The rows are copies, so moving in the
// list does not disturb the run.
struct TfmProject::CompileRun {
    QList<BuildRow> rows;
    int index = -1;
    QList<CompileBlock> blocks;
    int block = 0;
    QStringList failures;
};

// State of one search, which pauses while an editor is open. `index` keeps the place between the
// callbacks, and `text` is in upper case because the files are compared in upper case.
struct TfmProject::Search {
    QString text;
    QList<BuildRow> rows;
    int index = -1;
};

TfmProject::TfmProject(TfmMain& context, QWidget* parent)
    : EditorWindow<QWidget>(context, WindowClose::Free, parent), dialogs_(std::make_shared<ProjectDialogs>())
{
    setObjectName(QStringLiteral("fmProject"));
    setWindowFlag(Qt::Window);
    resize(900, 620);
    oracle::Session* session = fmMain.osOracle;
    quALLProjects = windowparts::dataSet(session, this, QStringLiteral("quALLProjects"), kAllProjectsSql);
    quDir = windowparts::dataSet(session, this, QStringLiteral("quDir"), kDirSql);
    // Read whole on the worker: the window takes every project and folder row from what was fetched.
    quALLProjects->setQueryAllRecords(true);
    quDir->setQueryAllRecords(true);
    quMIVO_PL = windowparts::dataSet(session, this, QStringLiteral("quMIVO_PL"), kProjectRowsSql,
                                     {"PROJECT", "TIP", "NAME"});
    quMIVO_PL->setReadOnly(false);
    // With cached updates a post only marks the row as changed; the table sees it when
    // applyWithCommit or sendOpenWork sends the rows.
    quMIVO_PL->setCachedUpdates(true);
    quMIVO_PL->setLockingMode(oracle::DataSet::LockingMode::None);
    quMIVO_PL->setUpdatingTable(QStringLiteral("MIVO_UTIL.MIVO_PL"));
    quMIVO_PL->setQueryAllRecords(true);
    // Runs the blocks and commits of compile-all. It is separate from quMIVO_PL, so the list stays
    // open meanwhile.
    quDyn = new oracle::Query(session, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));
    dsMIVO_PL = new widgets::DataSource(quMIVO_PL, this);

    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tbInsert = windowparts::speedButton(this, QStringLiteral("tbInsert"), QStringLiteral("+"));
    tbDelete = windowparts::speedButton(this, QStringLiteral("tbDelete"), QStringLiteral("-"));
    btCompile = windowparts::speedButton(this, QStringLiteral("btCompile"), QString());
    btCompileAll = windowparts::speedButton(this, QStringLiteral("btCompileAll"), QString());
    tbEditPL = windowparts::speedButton(this, QStringLiteral("tbEditPL"), QString());
    tbNotCompiled = windowparts::speedButton(this, QStringLiteral("tbNotCompiled"), QString());
    tbCreateScript = windowparts::speedButton(this, QStringLiteral("tbCreateScript"), QString());
    tbGrants = windowparts::speedButton(this, QStringLiteral("tbGrants"), QString());
    tbVersion = windowparts::speedButton(this, QStringLiteral("tbVersion"), QString());
    tbExit = windowparts::speedButton(this, QStringLiteral("tbExit"), QString());
    for (QToolButton* b : {tbInsert, tbDelete, btCompile, btCompileAll, tbEditPL, tbNotCompiled, tbCreateScript, tbGrants,
                           tbVersion, tbExit})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);

    auto* filters = new QGridLayout;
    cbActiveProject = windowparts::comboBox(this, QStringLiteral("cbActiveProject"), true);
    windowparts::upperCaseAsTyped(cbActiveProject);
    cbType = windowparts::comboBox(this, QStringLiteral("cbType"));
    cbType->addItems(kTypes);
    edName = windowparts::lineEdit(this, QStringLiteral("edName"));
    edSearch = windowparts::upperEdit(this, QStringLiteral("edSearch"));
    BitBtn1 = windowparts::button(this, QStringLiteral("BitBtn1"), QStringLiteral("."));
    // The order matters twice: the captions in setTexts follow it, and field i takes the grid
    // columns 2i and 2i + 1. Four fields fill columns 0 to 7, so BitBtn1 goes to column 8.
    const QList<QWidget*> fields = {cbActiveProject, cbType, edName, edSearch};
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = windowparts::label(this, QStringLiteral("laField%1").arg(i + 1));
        label->setBuddy(fields.at(i));
        labels_ << label;
        filters->addWidget(label, 0, i * 2);
        filters->addWidget(fields.at(i), 0, i * 2 + 1);
    }
    filters->addWidget(BitBtn1, 0, 8);
    layout->addLayout(filters);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    dbgProject = windowparts::grid(this, QStringLiteral("dbgProject"), dsMIVO_PL);
    dbgProject->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::Editing);
    dbgProject->setContextMenuPolicy(Qt::ActionsContextMenu);
    miFindPath = new QAction(dbgProject);
    miFindPath->setObjectName(QStringLiteral("miFindPath"));
    dbgProject->addAction(miFindPath);
    splitter->addWidget(dbgProject);
    auto* lower = new QSplitter(Qt::Horizontal, splitter);
    meComment = new widgets::TDBMemo(lower);
    meComment->setObjectName(QStringLiteral("meComment"));
    meComment->setDataSource(dsMIVO_PL);
    meComment->setDataField(QStringLiteral("COMMENT_LONG"));
    meFileCont = new QPlainTextEdit(lower);
    meFileCont->setObjectName(QStringLiteral("meFileCont"));
    meFileCont->setReadOnly(true);
    meFileCont->setLineWrapMode(QPlainTextEdit::NoWrap);
    lower->setStretchFactor(1, 3);
    splitter->addWidget(lower);
    layout->addWidget(splitter, 1);

    paWait = new WindowWait(this);
    // tbNotCompiled, tbGrants and tbVersion are not in this list; their enabled state is set by
    // `follow` below.
    paWait->setSessionControls({tbInsert, tbDelete, btCompile, btCompileAll, tbEditPL, BitBtn1, cbActiveProject, cbType,
                                edName, tbCreateScript});

    // Qt does not support exceptions that leave a slot, so each handler runs inside reportErrors,
    // which shows the error to the user.
    const auto on = [this](QAbstractButton* b, void (TfmProject::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(tbInsert, &TfmProject::tbInsertClick);
    on(tbDelete, &TfmProject::tbDeleteClick);
    on(btCompile, &TfmProject::btCompileClick);
    on(btCompileAll, &TfmProject::btCompileAllClick);
    on(tbEditPL, &TfmProject::tbEditPLClick);
    on(tbNotCompiled, &TfmProject::tbNotCompiledClick);
    on(tbCreateScript, &TfmProject::tbCreateScriptClick);
    on(tbGrants, &TfmProject::tbGrantsClick);
    on(tbVersion, &TfmProject::tbVersionClick);
    on(BitBtn1, &TfmProject::BitBtn1Click);
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    connect(miFindPath, &QAction::triggered, this,
            [this] { fmMain.prompts().reportErrors(this, [this] { miFindPathClick(); }); });
    // The other families' windows open through the main window's items; a button whose item has no
    // opener in this program stays disabled.
    const auto follow = [this](QToolButton* b, QAction* item) {
        // The signal reports later changes only, so the present state is copied once first.
        b->setEnabled(item->isEnabled());
        connect(item, &QAction::changed, b, [b, item] { b->setEnabled(item->isEnabled()); });
    };
    follow(tbNotCompiled, fmMain.mmStatus);
    follow(tbGrants, fmMain.mmGrantRevokerights);
    follow(tbVersion, fmMain.mmVersionCheck);

    // These three also run for records made or posted by the code, as in tbInsertClick and
    // miFindPathClick, and not just for typing in the grid.
    connect(quMIVO_PL, &oracle::DataSet::newRecord, this, &TfmProject::newRecord);
    connect(quMIVO_PL, &oracle::DataSet::beforePost, this, &TfmProject::beforePost);
    connect(quMIVO_PL, &oracle::DataSet::afterPost, this, &TfmProject::afterPost);
    // The text shown belongs to one row, so it is cleared when the current row changes; a click
    // loads it again. With meFileCont as the context the connection ends with the memo, so a late
    // scroll cannot reach a deleted widget.
    connect(quMIVO_PL, &oracle::DataSet::afterScroll, meFileCont, [this] {
        meFileCont->clear();
        meFileCont->setPlaceholderText(QString());
    });
    connect(dbgProject, &QAbstractItemView::clicked, this,
            [this] { fmMain.prompts().reportErrors(this, [this] { showCurrentFile(); }); });
    // The rows of DIRECTORY are folder keys and not files, so there is nothing to open in an
    // editor.
    connect(dbgProject, &QAbstractItemView::doubleClicked, this, [this] {
        if (!directoryProject())
            fmMain.prompts().reportErrors(this, [this] { tbEditPLClick(); });
    });
    // A text edit receives its mouse events in the viewport, so the filter must sit there to see
    // the double click.
    meFileCont->viewport()->installEventFilter(this);
    createWindow();
    FormCreate();
}

TfmProject::~TfmProject() = default;

void TfmProject::setTexts()
{
    nizActP = text("ACTIVE PROJECT  ", "AKTIVNI PROJEKT  ");
    nizActT = text("ACTIVE TYPE ", "AKTIVNI TIP  ");
    nizDef = text("DEFINE ", "DEFINIRAJ ");
    nizIzberi = text("Choose Type", "Izberi tip");
    nizEdit = text("EDIT : ", "AŽURIRAJ : ");
    setWindowTitle(text("PROJECT", "PROJEKTI") + QStringLiteral("  (") + fmMain.connUser + QLatin1Char('@')
                   + fmMain.connServer + QLatin1Char(')'));
    // Must keep the order of `fields` in the constructor, as caption i goes to label i.
    const QStringList captions = {text("PROJECT", "PROJEKT"), text("Type:", "Tip:"), text("Name:", "Ime:"),
                                  text("Search:", "Išči:")};
    for (int i = 0; i < labels_.size(); ++i)
        labels_.at(i)->setText(captions.at(i));
    const QList<QPair<QToolButton*, QString>> hints = {
        {tbInsert, text("Insert records into project", "Dodaj v projekt")},
        {tbDelete, text("Delete record from project", "Briši iz projekta")},
        {btCompile, text("Compile Current Script", "Prevedi izbrani PL/SQL blok")},
        {btCompileAll, text("Compile All Scripts", "Prevedi vse")},
        {tbEditPL, text("Edit/Compile Script", "Ažuriranje")},
        {tbNotCompiled, text("Errors", "Napake")},
        {tbCreateScript, text("Generate Script", "Kreiranje skripte")},
        {tbGrants, text("Grants", "Pravice")},
        {tbVersion, text("Check Version of PL/SQL blocks", "Testiranje verzij PL/SQL blokov")},
        {tbExit, text("Exit", "Izhod")}};
    for (const auto& [b, hint] : hints) {
        b->setToolTip(hint);
        // Insert and delete keep the "+" and "-" they were made with and get the text as a hint
        // only.
        if (b != tbInsert && b != tbDelete)
            b->setText(hint);
    }
    miFindPath->setText(text("Find path", "Poišči pot"));
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// Restores the last project and type, then starts three queries in turn: project names, folder
// keys, rows. Setting the values in code opens no list, because QComboBox::activated and
// QLineEdit::editingFinished come from the user's actions.
void TfmProject::FormCreate()
{
    cbActiveProject->setEditText(fmMain.CurrentActiveProject.toUpper());
    const QString type = fmMain.CurrentActiveType.toUpper();
    // "FUNCTION" gives index 1 and an empty type counts as "ALL", index 4. A text that is not in
    // kTypes gives -1, which qMax raises to 0, so PROCEDURE is chosen.
    cbType->setCurrentIndex(qMax(0, static_cast<int>(kTypes.indexOf(type.isEmpty() ? QStringLiteral("ALL") : type))));
    connect(cbActiveProject, &QComboBox::activated, this, [this] {
        fmMain.prompts().reportErrors(this, [this] { cbActiveProjectChange(); });
    });
    connect(cbActiveProject->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus. Without the comparison
        // that alone would read the list again.
        if (cbActiveProject->currentText().toUpper() != fmMain.CurrentActiveProject.toUpper())
            fmMain.prompts().reportErrors(this, [this] { cbActiveProjectChange(); });
    });
    connect(cbType, &QComboBox::activated, this, [this] { fmMain.prompts().reportErrors(this, [this] { cbTypeChange(); }); });
    connect(edName, &QLineEdit::editingFinished, this, [this] {
        fmMain.prompts().reportErrors(this, [this] { openProjectRows(); });
    });
    oracle::RunOptions first;
    first.waitForSession = true;
    paWait->open(*quALLProjects, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        fillProjects();
        // The folder keys are read before the rows, since a row's path cannot be worked out
        // without dirBuf. Starting each query in the answer of the one before keeps a single
        // statement running.
        paWait->open(*quDir, [this](const oracle::RunAnswer& dirAnswer) {
            if (dirAnswer.failed()) {
                if (!dirAnswer.broken())
                    fmMain.prompts().error(this, dirAnswer.error->text());
                return;
            }
            loadDirectoryMap();
            // Without a project there is nothing to list, and the data set stays closed until one
            // is chosen.
            if (!cbActiveProject->currentText().isEmpty())
                openProjectRows();
        });
    }, first);
}

void TfmProject::fillProjects()
{
    // clear() empties the edit line too, so the typed or restored project is kept aside and put
    // back after the names are in.
    const QString typed = cbActiveProject->currentText();
    cbActiveProject->clear();
    for (int record = 0; record < quALLProjects->recordCount(); ++record)
        cbActiveProject->addItem(quALLProjects->recordValue(record, 0).toString());
    cbActiveProject->setEditText(typed);
    quALLProjects->close();
}

// Called once, from FormCreate; dirBuf then stays as read for the life of the window.
void TfmProject::loadDirectoryMap()
{
    QList<projects::DirectoryRow> rows;
    const int name = column(*quDir, "NAME");
    const int folder = column(*quDir, "FILE_DIR");
    for (int record = 0; record < quDir->recordCount(); ++record)
        rows.append({quDir->recordValue(record, name).toString(), quDir->recordValue(record, folder).toString()});
    dirBuf = projects::DirectoryMap::fromRows(rows);
    quDir->close();
}

bool TfmProject::directoryProject() const
{
    return cbActiveProject->currentText().toUpper() == kDirectory;
}

// Reads the list for the chosen project, type and name filter. `then` gets true when the rows are
// in, and false when the query fails or is broken.
void TfmProject::openProjectRows(std::function<void(bool opened)> then)
{
    // Changes still waiting in the list are saved before it is read again.
    if (dsMIVO_PL->editing()) {
        // The flag keeps afterPost from starting its own save for this post. It must be down again
        // before applyWithCommit below, which returns at once while it is set.
        applying_ = true;
        const auto done = qScopeGuard([this] { applying_ = false; });
        quMIVO_PL->post();
    }
    if (quMIVO_PL->updatesPending()) {
        // Comes back here after a successful save; the rows are then no longer pending, so the
        // second pass goes on to the query.
        applyWithCommit([this, then] { openProjectRows(then); });
        return;
    }
    quMIVO_PL->setVariable(QStringLiteral("PROJECT"), cbActiveProject->currentText().toUpper());
    quMIVO_PL->setVariable(QStringLiteral("TIP"), cbType->currentText().toUpper());
    quMIVO_PL->setVariable(QStringLiteral("NAME"), QLatin1Char('%') + edName->text() + QLatin1Char('%'));
    paWait->open(*quMIVO_PL, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            if (then)
                then(false);
            return;
        }
        rowsOpened();
        if (then)
            then(true);
    });
}

void TfmProject::rowsOpened()
{
    // PROJECT is the same in all rows, ROWID serves the updates, and COMMENT_LONG is edited in
    // meComment below the grid. A field that the select does not have is passed over.
    for (const char* hidden : {"PROJECT", "COMMENT_LONG", "ROWID"}) {
        const int at = column(*quMIVO_PL, hidden);
        if (at >= 0)
            dbgProject->setColumnHidden(at, true);
    }
    miFindPath->setVisible(!directoryProject());
}

void TfmProject::cbActiveProjectChange()
{
    const QString project = cbActiveProject->currentText().toUpper();
    cbActiveProject->setEditText(project);
    fmMain.CurrentActiveProject = project;
    if (project == kDirectory) {
        // Changing the index in code does not emit activated, so cbTypeChange does not run and the
        // list is opened once, by the call below.
        cbType->setCurrentIndex(kTypes.indexOf(QStringLiteral("ALL")));
        fmMain.CurrentActiveType = cbType->currentText();
    }
    openProjectRows();
}

void TfmProject::cbTypeChange()
{
    fmMain.CurrentActiveType = cbType->currentText().toUpper();
    openProjectRows();
}

QString TfmProject::fieldText(const char* name) const
{
    return quMIVO_PL->fieldByName(QLatin1String(name))->asString();
}

void TfmProject::setField(const char* name, const QVariant& value)
{
    quMIVO_PL->fieldByName(QLatin1String(name))->setValue(value);
}

// Gives a new row the project and type that the list is filtered by. Without them a row typed into
// the grid could drop out of the list at the next reading.
void TfmProject::newRecord()
{
    setField("PROJECT", cbActiveProject->currentText().toUpper());
    setField("TYPE", cbType->currentText().toUpper());
    if (directoryProject())
        setField("POSITION", -1000);
}

// Brings a row into its stored form just before the post. In DIRECTORY, NAME "src" with folder
// "c:\x" becomes "#src" with "C:\X" and position -1000, while "#src" gets no second sign. In other
// projects the folder is replaced by what directoryKey gives for it.
void TfmProject::beforePost()
{
    if (directoryProject()) {
        setField("POSITION", -1000);
        setField("FILE_DIR", fieldText("FILE_DIR").toUpper());
        const QString name = fieldText("NAME");
        if (!name.startsWith(QLatin1Char('#')))
            setField("NAME", QLatin1Char('#') + name);
    } else {
        setField("FILE_DIR", dirBuf.directoryKey(fieldText("FILE_DIR")));
    }
}

// A post by the user is saved at once. Posts of tbInsertClick are gathered and saved together, and
// posts made under applying_ belong to a save that is already on its way.
void TfmProject::afterPost()
{
    if (!insertingFiles_ && !applying_)
        applyWithCommit();
}

// Sends the cached changes and commits them; `then` runs only after that has succeeded. A call
// made while a save is under way does nothing.
void TfmProject::applyWithCommit(std::function<void()> then)
{
    if (applying_)
        return;
    // Stays set through both background stages, so each way out has to clear it: work not settled,
    // the answer of the update, and an OracleError. A way out that left it set would block all
    // later saves of this window.
    applying_ = true;
    // Each change of the list is committed at once: other windows' work on the session is settled first,
    // as the user says. Cancel keeps the change waiting in the window. The rows and the commit go in the
    // background; a failure or a break keeps them waiting in the window.
    settleOpenWorkInBackground(
        this, fmMain.prompts(), *fmMain.osOracle, {text("Saving the project", "Shranjevanje projekta"), false, this},
        *paWait, [this, then](bool settled) {
            if (!settled) {
                applying_ = false;
                return;
            }
            try {
                paWait->applyUpdates(*fmMain.osOracle, {quMIVO_PL}, true, [this, then](const oracle::RunAnswer& answer) {
                    applying_ = false;
                    if (answer.failed()) {
                        if (!answer.broken())
                            fmMain.prompts().error(this, answer.error->text());
                        return;
                    }
                    if (then)
                        then();
                });
            } catch (const oracle::OracleError& error) {
                // An exception here means that the update did not start, so no answer will come to
                // clear the flag.
                applying_ = false;
                fmMain.prompts().error(this, error.text());
            }
        });
}

oracle::Session* TfmProject::openWorkSession() const
{
    return fmMain.osOracle;
}

// An edit not yet posted and posted rows not yet sent both count as waiting work.
OpenWork TfmProject::openWork() const
{
    return dsMIVO_PL->editing() || quMIVO_PL->updatesPending() ? OpenWork::Waiting : OpenWork::None;
}

QString TfmProject::openWorkName() const
{
    return windowTitle();
}

// Sends the rows without a commit, which is left to whoever settles the open work; openWorkEnded
// then learns how it ended. applying_ keeps the post from starting a separate save through
// afterPost.
void TfmProject::sendOpenWork()
{
    applying_ = true;
    const auto done = qScopeGuard([this] { applying_ = false; });
    if (dsMIVO_PL->editing())
        quMIVO_PL->post();
    fmMain.osOracle->applyUpdates({quMIVO_PL}, false);
}

// The cached changes are dropped only once the outcome is known. After a commit they count as
// saved. After a rollback the edit in progress is given up first and then the posted rows. With
// any other end they keep waiting.
void TfmProject::openWorkEnded(OpenWorkEnd end)
{
    if (end == OpenWorkEnd::Committed) {
        quMIVO_PL->commitUpdates();
    } else if (end == OpenWorkEnd::RolledBack) {
        quMIVO_PL->cancel();
        quMIVO_PL->cancelUpdates();
    }
}

void TfmProject::closeEvent(QCloseEvent* event)
{
    if (!fmMain.settleOpenWork(*fmMain.osOracle,
                               {text("Closing ", "Zapiranje okna ") + windowTitle(), false, this, true})) {
        // When the open work was not settled the window stays open, and its changes with it.
        event->ignore();
        return;
    }
    EditorWindow<QWidget>::closeEvent(event);
}

// With no current row the result is a default RowFile, so callers check for an empty list first.
RowFile TfmProject::currentRowFile() const
{
    if (!quMIVO_PL->active() || quMIVO_PL->isEmpty())
        return {};
    return projects::rowFile(dirBuf, fieldText("FILE_DIR"), fieldText("NAME"));
}

// Throws TextFileError for an unknown folder key before the disk is touched, because no real path
// can be built from such a row. Callers either catch it or run inside reportErrors or runStep.
QStringList TfmProject::readRowFile(const BuildRow& row) const
{
    if (row.file.unknownKey)
        throw TextFileError(text("The folder key of %1 is not defined in DIRECTORY: ", "Ključ mape za %1 ni definiran v DIRECTORY: ")
                                .arg(row.name)
                                .append(row.file.path)
                                .toStdString());
    return projects::loadProjectFile(row.file.path);
}

// Runs one step of compile-all or of the search from a callback. reportErrors keeps the exception
// to itself, so `done` is the only sign that the step did not finish. In that case the state of
// both is dropped; otherwise the leftover pointer would make btCompileAllClick and BitBtn1Click
// refuse every later start.
void TfmProject::runStep(const std::function<void()>& step)
{
    bool done = false;
    fmMain.prompts().reportErrors(this, [&] {
        step();
        done = true;
    });
    if (!done) {
        compileRun_.reset();
        endSearch();
    }
}

void TfmProject::showCurrentFile()
{
    // While a row is being edited its name and folder may be half typed, so no file is looked up.
    if (dsMIVO_PL->editing() || quMIVO_PL->isEmpty())
        return;
    const RowFile file = currentRowFile();
    activeFile = file.path;
    meFileCont->clear();
    try {
        meFileCont->setPlainText(readRowFile({fieldText("NAME"), file}).join(QLatin1Char('\n')));
        meFileCont->setPlaceholderText(QString());
    } catch (const TextFileError& error) {
        // A file that cannot be shown says why in place of its text.
        meFileCont->setPlaceholderText(QString::fromUtf8(error.what()));
    }
}

bool TfmProject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == meFileCont->viewport() && event->type() == QEvent::MouseButtonDblClick)
        fmMain.prompts().reportErrors(this, [this] { tbEditPLClick(); });
    // The event is passed on, so the memo still handles the double click in its usual way.
    return EditorWindow<QWidget>::eventFilter(watched, event);
}

// Opens the file in an editor window and returns that window, or null when the file could not be
// loaded and the editor was closed again. With `compile` set, the compile may still be running on
// return, so a caller that needs its end has to ask compiling().
TfmEditPL* TfmProject::openInEditor(const RowFile& file, bool compile)
{
    activeFile = file.path;
    auto* editor = openEditPL(fmMain);
    if (!editor->naloziFile(file.path)) {
        editor->close();
        return nullptr;
    }
    editor->AutoCompile = compile;
    if (compile)
        editor->spCompileClick();
    return editor;
}

void TfmProject::tbEditPLClick()
{
    if (quMIVO_PL->active() && !quMIVO_PL->isEmpty())
        openInEditor(currentRowFile(), false);
}

void TfmProject::btCompileClick()
{
    if (quMIVO_PL->active() && !quMIVO_PL->isEmpty())
        openInEditor(currentRowFile(), true);
}

// Copies the rows from `record`, counted from 0, to the end: starting at 3 in a list of 5 gives
// records 3 and 4, and a negative start counts as 0. Reading by number leaves the current record
// in place, so afterScroll does not clear the file text.
QList<TfmProject::BuildRow> TfmProject::rowsFrom(int record, bool onlyBuilt) const
{
    QList<BuildRow> rows;
    const int name = column(*quMIVO_PL, "NAME");
    const int folder = column(*quMIVO_PL, "FILE_DIR");
    const int position = column(*quMIVO_PL, "POSITION");
    for (int r = qMax(0, record); r < quMIVO_PL->recordCount(); ++r) {
        if (onlyBuilt && !projects::buildsPosition(quMIVO_PL->recordValue(r, position).toLongLong()))
            continue;
        const QString rowName = quMIVO_PL->recordValue(r, name).toString();
        rows.append({rowName, projects::rowFile(dirBuf, quMIVO_PL->recordValue(r, folder).toString(), rowName)});
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------------------
// Editing the list

void TfmProject::tbInsertClick()
{
    const QString project = cbActiveProject->currentText().toUpper();
    const QString type = cbType->currentText().toUpper();
    // Both values go into each new row, so neither may be empty. The message names what is
    // missing: without a project it reads "DEFINE ACTIVE PROJECT", and without both the type
    // follows.
    if (project.isEmpty() || type.isEmpty()) {
        fmMain.prompts().information(this, nizDef + (project.isEmpty() ? nizActP : QString())
                                               + (type.isEmpty() ? nizActT : QString()));
        return;
    }
    if (!quMIVO_PL->active()) {
        // The list is read first: the new rows join it.
        openProjectRows([this](bool opened) {
            // The second call finds the data set active and goes past this branch. It is not
            // repeated after a failed opening, as it would only ask for the list again.
            if (opened)
                fmMain.prompts().reportErrors(this, [this] { tbInsertClick(); });
        });
        return;
    }
    const QStringList files = dialogs_->sourceFiles(this, fmMain.CurrentEditInitDir);
    // An empty list means that no file was chosen.
    if (files.isEmpty())
        return;
    // Holds back the save in afterPost: three files make three posts and then one applyWithCommit.
    insertingFiles_ = true;
    try {
        for (const QString& path : files) {
            const projects::ChosenFile file = projects::splitChosenFile(path);
            // append runs newRecord first, which sets the project and type; the lines below then
            // write the complete row.
            quMIVO_PL->append();
            setField("PROJECT", project);
            setField("FILE_DIR", dirBuf.directoryKey(file.folder));
            setField("NAME", file.name);
            setField("DESCRIPTION", QStringLiteral("desc"));
            setField("TYPE", type);
            setField("POSITION", 1);
            quMIVO_PL->post();
        }
    } catch (const oracle::OracleError&) {
        // cancelUpdates also takes back the rows posted before the failing one: if the third of
        // five files fails, the first two go as well. The error is thrown on, so the button's
        // reportErrors shows it.
        insertingFiles_ = false;
        quMIVO_PL->cancel();
        quMIVO_PL->cancelUpdates();
        throw;
    }
    insertingFiles_ = false;
    applyWithCommit();
}

void TfmProject::tbDeleteClick()
{
    if (!quMIVO_PL->active() || quMIVO_PL->isEmpty())
        return;
    quMIVO_PL->deleteRecord();
    // Deleting does not pass through afterPost, so the save has to be started here.
    applyWithCommit();
}

void TfmProject::miFindPathClick()
{
    if (!quMIVO_PL->active() || quMIVO_PL->isEmpty() || directoryProject())
        return;
    quMIVO_PL->edit();
    setField("FILE_DIR", dirBuf.directoryKey(dirBuf.pretvoriDirektorij(fieldText("FILE_DIR"))));
    // The post starts the save through afterPost, so no call of applyWithCommit is needed.
    quMIVO_PL->post();
}

// ---------------------------------------------------------------------------------------------------------
// Compile all

void TfmProject::btCompileAllClick()
{
    // The steps return to the event loop between statements, so the button could be clicked again
    // during a run; the pointer refuses a second one.
    if (compileRun_ || !quMIVO_PL->active())
        return;
    if (cbType->currentText().isEmpty()) {
        fmMain.prompts().information(this, nizIzberi);
        return;
    }
    // Each file is DDL, which commits: open work of other windows is settled first, as the user says.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Compile", "Prevajanje"), false, this}))
        return;
    compileRun_ = std::make_unique<CompileRun>();
    // Starts at the current row and not at the top, and takes only rows whose position
    // buildsPosition accepts.
    compileRun_->rows = rowsFrom(quMIVO_PL->recNo(), true);
    compileNextFile();
}

void TfmProject::compileNextFile()
{
    CompileRun& run = *compileRun_;
    // The first call moves from -1 to 0, and an empty list ends at once. If the files 0 to 5 have
    // all failed, the limit of six is reached and file 6 is not read.
    if (++run.index >= run.rows.size() || run.failures.size() >= kMaxFailures) {
        finishCompileAll();
        return;
    }
    const BuildRow& row = run.rows.at(run.index);
    try {
        run.blocks = splitBlocks(readRowFile(row));
    } catch (const TextFileError& error) {
        // A file that cannot be read counts as a failure, but the run goes on. Each nested call
        // from here adds one failure, so the limit also bounds the depth. `run` must not be used
        // after the call, as the run may have ended and been freed in it.
        run.failures.append(row.name + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        compileNextFile();
        return;
    }
    run.block = 0;
    compileNextBlock();
}

// Runs the next block of the current file; its answer calls this method again until the blocks are
// used up. A file without blocks goes straight to the commit.
void TfmProject::compileNextBlock()
{
    CompileRun& run = *compileRun_;
    if (run.block >= run.blocks.size()) {
        // Whatever the file did in the transaction is committed before the next one.
        quDyn->setSQL(QStringLiteral("commit"));
        paWait->execute(*quDyn, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!answer.broken())
                    fmMain.prompts().error(this, answer.error->text());
                finishCompileAll();
                return;
            }
            runStep([this] { compileNextFile(); });
        });
        return;
    }
    quDyn->setSQL(run.blocks.at(run.block).text);
    paWait->execute(*quDyn, [this](const oracle::RunAnswer& answer) {
        if (answer.broken()) {
            // A break by the user ends the whole run, and the failures gathered so far are still
            // shown.
            finishCompileAll();
            return;
        }
        // What follows can throw, for example while opening the editor, so it runs as a step that
        // clears the run on an exception.
        runStep([this, answer] {
            if (answer.failed() && (answer.error->isSessionBusy() || !fmMain.osOracle->connected())) {
                // No further file can be compiled either: one message ends the run.
                compileRun_->failures.append(answer.error->text());
                finishCompileAll();
            } else if (answer.failed()) {
                compileFileFailed(answer.error->text());
            } else if (const auto warning = quDyn->warning()) {
                // A unit created with compilation errors did not compile either.
                compileFileFailed(warning->text());
            } else {
                ++compileRun_->block;
                compileNextBlock();
            }
        });
    });
}

void TfmProject::compileFileFailed(const QString& reason)
{
    CompileRun& run = *compileRun_;
    const BuildRow& row = run.rows.at(run.index);
    run.failures.append(row.name + QStringLiteral(": ") + reason);
    // The file's editor compiles it block by block and shows each error; the run goes on once that compile
    // has ended, the session being free again.
    TfmEditPL* editor = openInEditor(row.file, true);
    // Marks the file as finished: if block 2 of 5 failed, blocks 3 and 4 are not run here, and the
    // next call commits and goes on to the next file.
    run.block = static_cast<int>(run.blocks.size());
    // Without an editor, or when its compile has already ended, no signal would come, so the run
    // goes on directly below.
    if (editor && editor->compiling()) {
        connect(editor, &TfmEditPL::compileEnded, this, [this] {
            // The run may have ended before the signal arrives. The connection works once, so a
            // later compile by the user in the same editor does not push the run forward.
            if (compileRun_)
                compileNextBlock();
        }, Qt::SingleShotConnection);
        return;
    }
    compileNextBlock();
}

// Needs a run to be present. The list is copied and the run cleared before the message, because a
// modal message keeps the event loop going and the window should count as idle by then. A run
// without failures ends silently.
void TfmProject::finishCompileAll()
{
    const QStringList failures = compileRun_->failures;
    compileRun_.reset();
    if (!failures.isEmpty())
        fmMain.prompts().error(this, failures.join(QLatin1Char('\n')));
}

bool TfmProject::compiling() const
{
    return compileRun_ != nullptr;
}

bool TfmProject::busy() const
{
    // During compile-all the run may wait for an editor with no statement of this window running,
    // so paWait alone does not tell.
    return paWait->running() || compileRun_ != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Search in files

void TfmProject::BitBtn1Click()
{
    if (search_ || compileRun_)
        return;
    // Made before the list is read, so a second click is refused while the rows are still on their
    // way.
    search_ = std::make_unique<Search>();
    search_->text = edSearch->text().toUpper();
    try {
        openProjectRows([this](bool opened) {
            if (!opened) {
                endSearch();
                return;
            }
            // Takes the whole list from the first record, including rows that compile-all passes
            // over because of their position.
            search_->rows = rowsFrom(0, false);
            runStep([this] { searchNextFile(); });
        });
    } catch (...) {
        endSearch();
        throw;
    }
    // With no statement running after the call, no answer is to come that would carry the search
    // on, so it is ended here.
    if (!paWait->running())
        endSearch();
}

// Looks for the text in one file after another until the user opens one. It then returns with the
// place kept in search_, and the closing of the editor calls it again for the next file.
void TfmProject::searchNextFile()
{
    Search& search = *search_;
    while (++search.index < search.rows.size()) {
        const BuildRow& row = search.rows.at(search.index);
        // A file that cannot be read ends the search with the reason (runStep shows it).
        const QString content = readRowFile(row).join(QLatin1Char('\n')).toUpper();
        // The comparison ignores case because both sides are in upper case. An empty search text
        // is contained in any file, so each one would be offered.
        if (!content.contains(search.text))
            continue;
        // Yes opens the file and pauses the search, No goes on with the next file, Cancel ends the
        // search.
        const int answer = IMessageDlg(nizEdit + row.name, mtInformation, {mbYes, mbNo, mbCancel}, 0);
        if (answer == mrCancel)
            break;
        if (answer != mrYes)
            continue;
        // Is false while the search waits for an editor; both ways on, a failed opening and the
        // closing of the editor, set it back.
        nadaljuj = false;
        TfmEditPL* editor = openInEditor(row.file, false);
        if (!editor) {
            nadaljuj = true;
            continue;
        }
        // The search goes on once the editor has closed; closing this window ends it.
        connect(editor, &TfmEditPL::closed, this, [this] {
            // Queued, so this runs after the editor's own closing code has returned. search_ is
            // tested because the search may have been ended while the editor was open.
            nadaljuj = true;
            if (search_)
                runStep([this] { searchNextFile(); });
        }, Qt::QueuedConnection);
        return;
    }
    endSearch();
}

// May be called when no search runs, as runStep does after a failed compile step.
void TfmProject::endSearch()
{
    search_.reset();
    nadaljuj = true;
}

bool TfmProject::searching() const
{
    return search_ != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Other windows

void TfmProject::tbNotCompiledClick()
{
    fmMain.mmStatus->trigger();
}

void TfmProject::tbGrantsClick()
{
    fmMain.mmGrantRevokerights->trigger();
}

void TfmProject::tbVersionClick()
{
    fmMain.mmVersionCheck->trigger();
}

void TfmProject::tbCreateScriptClick()
{
    // The dialog gets its own copy of the filters and folders and starts reading in its
    // constructor. Setting the dialogs afterwards is early enough, since they are used only on a
    // click. It frees itself when closed, so the pointer must not be used after exec().
    auto* dialog = new TfmCreateScript(fmMain, {cbActiveProject->currentText().toUpper(), cbType->currentText(),
                                                edName->text(), dirBuf}, this);
    dialog->setDialogs(dialogs_);
    dialog->exec();
}

// The same object serves tbInsertClick and is handed to the script dialog. It must not be null, as
// both call it without a test.
void TfmProject::setDialogs(std::shared_ptr<ProjectDialogs> dialogs)
{
    dialogs_ = std::move(dialogs);
}

// The window has no parent and frees itself when closed, so the returned pointer is good only
// until then.
TfmProject* openProject(TfmMain& context)
{
    auto* window = new TfmProject(context);
    window->show();
    return window;
}
