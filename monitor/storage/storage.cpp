/*
 * Builds a window for administering Oracle tablespaces, data files and rollback segments, with a
 * tree on the left and a stack of pages on the right. The constructor makes the datasets first,
 * because the grid page binds to one of them, then the tree, pages and menu, whose builders store
 * their controls in members. Only when those members are set does it hand some of them to the
 * background wait and connect the signals. The page builders only create and arrange controls;
 * reading data and applying changes belong to the slots joined at the end.
 */
#include "monitor/storage/storage.h"

#include "common/windowwait.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/storage/storageparts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace storageparts;

namespace {

// A size edit with its K and M buttons in one row.
QWidget* sizeRow(QLineEdit* edit, const UnitButtons& units)
{
    // The edit and buttons arrive as children of the sheet. Adding them to this layout makes the
    // row their parent, so hiding, disabling or deleting the row takes them with it. The row
    // itself gets a parent when the caller's layout takes it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(units.k);
    layout->addWidget(units.m);
    // The stretch takes the spare width, which keeps the buttons right beside their edit however
    // wide the page grows.
    layout->addStretch();
    return row;
}

// Puts two controls side by side, packed to the left. As in sizeRow, the new row becomes their
// parent, so a control may be passed in without one, as the "%" label is.
QWidget* pair(QWidget* first, QWidget* second)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch();
    return row;
}

QLabel* pageTitle(const QString& text)
{
    auto* title = new QLabel(text);
    // Starting from the label's own font changes the weight alone; the family and size still
    // follow the application's style.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

QTabWidget* sheets(const QString& name)
{
    // Created without a parent; the page layout that receives the tab widget adopts it.
    auto* tabs = new QTabWidget;
    tabs->setObjectName(name);
    return tabs;
}

} // namespace

// The order of the steps matters: datasets before pages, createMenu before the menu bar is placed,
// and all controls before paWait and connectControls, which use the member pointers the builders
// fill.
TfmStorage::TfmStorage(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmStorage"));
    // Starts with no statement of its own. It must exist before createShowPage, which binds the
    // grid to it.
    quDyn = dataSet(this, QStringLiteral("quDyn"), {});
    quTS = dataSet(this, QStringLiteral("quTS"),
                   {QStringLiteral("select * from dba_tablespaces"), QStringLiteral("where tablespace_name=:ime")});
    // The name travels as a bind variable, so quotes or other special characters in it cannot
    // change the statement. A value has to be set before each opening for another name.
    quTS->declareVariable(QStringLiteral("ime"), oracle::VariableType::String);
    // The block size of the file's tablespace gives its increment and maximum in bytes.
    quDF = dataSet(this, QStringLiteral("quDF"),
                   {QStringLiteral("select df.*,vdf.status statOnline,vdf.block_size blockSize from dba_data_files df,"
                                   "v$datafile vdf"),
                    QStringLiteral("where file_name=:ime  and vdf.file#=df.file_id")});
    // In the statement above, the alias statOnline keeps the online state from v$datafile apart
    // from the STATUS column that df.* already brings. The join on file number gives one row for a
    // file name; without it each file would be paired with every row of v$datafile.
    quDF->declareVariable(QStringLiteral("ime"), oracle::VariableType::String);
    quRB = dataSet(this, QStringLiteral("quRB"),
                   {QStringLiteral("select * from dba_rollback_segs"), QStringLiteral("where segment_name=:ime")});
    quRB->declareVariable(QStringLiteral("ime"), oracle::VariableType::String);
    quTSDF = dataSet(this, QStringLiteral("quTSDF"),
                     {QStringLiteral("select * from dba_data_files"), QStringLiteral("where tablespace_name=:tsName")});
    // Unlike quDF, which finds one file by its name, this lists the files of one tablespace, so it
    // can return several rows.
    quTSDF->declareVariable(QStringLiteral("tsName"), oracle::VariableType::String);
    quAllTS = dataSet(this, QStringLiteral("quAllTS"), {QStringLiteral("select tablespace_name from dba_tablespaces")});
    quTemp = new oracle::Query(context.osOracle, this);
    quTemp->setObjectName(QStringLiteral("quTemp"));
    quTree_ = new oracle::DataSet(context.osOracle, this);
    quTree_->setObjectName(QStringLiteral("quTree"));
    quTree_->setQueryAllRecords(true); // the tree's names are read whole in the background
    quAllTS->setQueryAllRecords(true);
    quTSDF->setQueryAllRecords(true);

    auto* client = new QWidget;
    auto* splitter = new QSplitter(client);
    splitter->addWidget(createTree());
    pcStorage = new QStackedWidget;
    pcStorage->setObjectName(QStringLiteral("pcStorage"));
    tabShow = createShowPage();
    TabDatafile = createDatafilePage();
    TabRollback = createRollbackPage();
    TabTablespace = createTablespacePage();
    TabEmpty = new QWidget;
    TabEmpty->setObjectName(QStringLiteral("TabEmpty"));
    // The order here fixes the stack indexes, 0 for tabShow up to 4 for TabEmpty. Qt makes the
    // first page added the current one, so tabShow is in front until another page is selected.
    for (QWidget* page : {tabShow, TabDatafile, TabRollback, TabTablespace, TabEmpty})
        pcStorage->addWidget(page);
    splitter->addWidget(pcStorage);
    // Index 1 is the page stack, because the tree was added first. Widening the window therefore
    // gives the extra room to the pages and leaves the tree's width alone.
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(client);
    // mmStorage is created in this call, so it has to come before setMenuBar, where the layout
    // adopts the bar and places it above the splitter.
    createMenu();
    layout->setMenuBar(mmStorage);
    layout->addWidget(splitter);
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    // The list copies the pointers as they are now, so the tree and the pages must already be
    // built. A new button that should be handled like these has to be added here as well.
    paWait->setSessionControls({tvStorage, btTSApply, btDFApply, btRBApply, btTSDFAdd});
    connectControls();
    resize(900, 560);
    createWindow();
    // Runs after connectControls, so a radio button or check box that changes state in it already
    // reaches its slot.
    FormCreate();
}

// Sets the window title only; the captions of the controls are given where each is created.
void TfmStorage::setTexts()
{
    setWindowTitle(QStringLiteral("Upravljalec uskladiščenja"));
}

QWidget* TfmStorage::createTree()
{
    auto* left = new QWidget;
    tvStorage = new QTreeWidget(left);
    tvStorage->setObjectName(QStringLiteral("tvStorage"));
    tvStorage->setHeaderHidden(true);
    tvStorage->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the tree emits customContextMenuRequested, which connectControls answers
    // with pmCreateDelete. Under the default policy that signal would not come and the popup would
    // never open.
    tvStorage->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets Qt measure one row and reuse its height, which matters when a database has many files.
    // It holds only while all rows are equally high, so an item with a larger font or several
    // lines would be cut.
    tvStorage->setUniformRowHeights(true);
    // Building an item with the tree as its parent appends it at the top level, so the order of
    // these three lines is the order on the screen. The members keep the roots within reach
    // without searching by caption.
    tnTS = new QTreeWidgetItem(tvStorage, {QStringLiteral("Tablespaces")});
    tnDF = new QTreeWidgetItem(tvStorage, {QStringLiteral("DataFiles")});
    tnRB = new QTreeWidgetItem(tvStorage, {QStringLiteral("Rollback Segments")});
    meSQL = new QPlainTextEdit(left);
    meSQL->setObjectName(QStringLiteral("meSQL"));
    meSQL->setReadOnly(true);
    meSQL->setMaximumHeight(90);
    // A hidden widget takes no room in the layout, so the tree fills the whole column until the
    // text is shown. The explicit hide also keeps it hidden when the window itself is shown.
    meSQL->hide();
    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvStorage, 1);
    layout->addWidget(meSQL);
    return left;
}

QWidget* TfmStorage::createShowPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabShow"));
    dbgShow = new TThemedDBGrid(page);
    dbgShow->setObjectName(QStringLiteral("dbgShow"));
    dbgShow->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    // No columns are set up on this page: the grid is tied to quDyn, whose statement is still
    // empty at this point, so the page itself assumes nothing about the result it will show.
    dbgShow->setDataSource(new widgets::DataSource(quDyn, page));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dbgShow);
    return page;
}

// Builds two sheets, one for the name, state and files and one for the default extent sizes, with
// a single btTSApply below both. The button belongs to the page and not to a sheet, so it stays
// visible whichever sheet is open.
QWidget* TfmStorage::createTablespacePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabTablespace"));
    pcTablespace = sheets(QStringLiteral("pcTablespace"));

    auto* general = new QWidget;
    edTSName = upperEdit(general, QStringLiteral("edTSName"));
    rbTSOnline = radio(general, QStringLiteral("rbTSOnline"), QStringLiteral("Online"));
    rbTSOffline = radio(general, QStringLiteral("rbTSOffline"), QStringLiteral("Offline"));
    cbTSReadOnly = checkBox(general, QStringLiteral("cbTSReadOnly"), QStringLiteral("Read Only"));
    rbTSPermanent = radio(general, QStringLiteral("rbTSPermanent"), QStringLiteral("Permanent"));
    rbTSTemporary = radio(general, QStringLiteral("rbTSTemporary"), QStringLiteral("Temporary"));
    // All four radio buttons end up in the same box, where Qt would treat them as one exclusive
    // set and choosing Temporary would clear Online. Separate groups keep the status and the
    // contents as two independent choices.
    tsStatus_ = group(this, rbTSOnline, rbTSOffline, true);
    tsContents_ = group(this, rbTSPermanent, rbTSTemporary, true);
    sgTSDataFiles = new QTableWidget(0, 3, general);
    sgTSDataFiles->setObjectName(QStringLiteral("sgTSDataFiles"));
    // The table is for display and selection; cells cannot be typed into, so its content changes
    // only through code.
    sgTSDataFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTSDataFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The last column takes whatever width is left, while the first keeps the 260 pixels set
    // below, leaving room for long entries.
    sgTSDataFiles->horizontalHeader()->setStretchLastSection(true);
    sgTSDataFiles->setColumnWidth(0, 260);
    btTSDFAdd = button(general, QStringLiteral("btTSDFAdd"), QStringLiteral("&Dodaj"));
    auto* status = new QGroupBox(general);
    auto* statusLayout = new QGridLayout(status);
    statusLayout->addWidget(rbTSOnline, 0, 0);
    statusLayout->addWidget(rbTSOffline, 0, 1);
    statusLayout->addWidget(cbTSReadOnly, 0, 2);
    statusLayout->addWidget(rbTSPermanent, 1, 0);
    statusLayout->addWidget(rbTSTemporary, 1, 1);
    auto* generalLayout = new QVBoxLayout(general);
    auto* name = new QFormLayout;
    name->addRow(QStringLiteral("Name :"), edTSName);
    generalLayout->addLayout(name);
    generalLayout->addWidget(status);
    generalLayout->addWidget(sgTSDataFiles, 1);
    auto* add = new QHBoxLayout;
    add->addStretch();
    add->addWidget(btTSDFAdd);
    generalLayout->addLayout(add);
    pcTablespace->addTab(general, QStringLiteral("General"));

    auto* extend = new QWidget;
    edTSIniSize = lineEdit(extend, QStringLiteral("edTSIniSize"));
    // The pair is kept whole for sizeRow, which lays it out, and its buttons are also stored in
    // members so that other methods can reach them. The same pattern repeats for every size on the
    // three pages.
    const UnitButtons ini = unitButtons(extend, QStringLiteral("spTSKIni"), QStringLiteral("spTSMIni"), true);
    spTSKIni = ini.k;
    spTSMIni = ini.m;
    edTSNextSize = lineEdit(extend, QStringLiteral("edTSNextSize"));
    const UnitButtons next = unitButtons(extend, QStringLiteral("spTSKNext"), QStringLiteral("spTSMNext"), true);
    spTSKNext = next.k;
    spTSMNext = next.m;
    edTSInc = lineEdit(extend, QStringLiteral("edTSInc"));
    edTSMin = lineEdit(extend, QStringLiteral("edTSMin"));
    rbTSUnlimited = radio(extend, QStringLiteral("rbTSUnlimited"), QStringLiteral("Unlimited"));
    rbTSValue = radio(extend, QStringLiteral("rbTSValue"), QStringLiteral("Value"));
    // The group makes Unlimited and Value exclude each other, separately from the pairs on the
    // General sheet.
    tsMaximum_ = group(this, rbTSUnlimited, rbTSValue, true);
    edTSValue = lineEdit(extend, QStringLiteral("edTSValue"));
    // Starts disabled, so nothing can be typed as a maximum until code enables the edit.
    edTSValue->setEnabled(false);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Initial Size:"), sizeRow(edTSIniSize, ini));
    form->addRow(QStringLiteral("Next Size :"), sizeRow(edTSNextSize, next));
    form->addRow(QStringLiteral("Increase Size By :"), pair(edTSInc, new QLabel(QStringLiteral("%"))));
    form->addRow(QStringLiteral("Minimum Number :"), edTSMin);
    auto* maximum = new QGroupBox(QStringLiteral("Maximum Extent"), extend);
    auto* maximumLayout = new QHBoxLayout(maximum);
    maximumLayout->addWidget(rbTSUnlimited);
    maximumLayout->addWidget(rbTSValue);
    maximumLayout->addWidget(edTSValue);
    auto* extendLayout = new QVBoxLayout(extend);
    extendLayout->addLayout(form);
    extendLayout->addWidget(maximum);
    extendLayout->addStretch();
    pcTablespace->addTab(extend, QStringLiteral("Auto Extend"));

    btTSApply = button(page, QStringLiteral("btTSApply"), QStringLiteral("Izvedi"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("TABLESPACE")));
    layout->addWidget(pcTablespace, 1);
    auto* apply = new QHBoxLayout;
    apply->addStretch();
    apply->addWidget(btTSApply);
    layout->addLayout(apply);
    return page;
}

// Follows the tablespace page: two sheets above one btDFApply. The file's sizes and its automatic
// growth are on different sheets, so a change to one can be out of sight when the button is
// pressed.
QWidget* TfmStorage::createDatafilePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabDatafile"));
    pcDatafile = sheets(QStringLiteral("pcDatafile"));

    auto* general = new QWidget;
    // A plain edit, unlike the upperEdit used for tablespace and rollback segment names, since the
    // case of a file path can matter on the database server.
    edDFName = lineEdit(general, QStringLiteral("edDFName"));
    cbDFTS = comboBox(general, QStringLiteral("cbDFTS"));
    rbDFOnline = radio(general, QStringLiteral("rbDFOnline"), QStringLiteral("Online"));
    rbDFOffline = radio(general, QStringLiteral("rbDFOffline"), QStringLiteral("Offline"));
    dfStatus_ = group(this, rbDFOnline, rbDFOffline, true);
    rbDFFileSize = radio(general, QStringLiteral("rbDFFileSize"), QStringLiteral("New File Size"));
    rbDFUseExFile = radio(general, QStringLiteral("rbDFUseExFile"), QStringLiteral("Use Existing File"));
    // The existing-file button is passed first although the page shows it last, so the order in
    // the group does not follow the layout. Keep this in mind when moving either.
    dfSize_ = group(this, rbDFUseExFile, rbDFFileSize, true);
    edDFSize = lineEdit(general, QStringLiteral("edDFSize"));
    const UnitButtons size = unitButtons(general, QStringLiteral("spDFKNewFS"), QStringLiteral("spDFMNewFS"), false);
    spDFKNewFS = size.k;
    spDFMNewFS = size.m;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), edDFName);
    form->addRow(QStringLiteral("Tablespace:"), cbDFTS);
    form->addRow(QStringLiteral("Status:"), pair(rbDFOnline, rbDFOffline));
    auto* sizeBox = new QGroupBox(general);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    sizeLayout->addWidget(rbDFFileSize);
    // Placed between the two radio buttons so that the size reads as part of New File Size, the
    // choice directly above it.
    sizeLayout->addWidget(sizeRow(edDFSize, size));
    sizeLayout->addWidget(rbDFUseExFile);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(form);
    generalLayout->addWidget(sizeBox);
    generalLayout->addStretch();
    pcDatafile->addTab(general, QStringLiteral("General"));

    auto* extend = new QWidget;
    cbDFEnableAuto = checkBox(extend, QStringLiteral("cbDFEnableAuto"), QStringLiteral("Enable Auto Extend"));
    edDFIncrement = lineEdit(extend, QStringLiteral("edDFIncrement"));
    const UnitButtons increment =
        unitButtons(extend, QStringLiteral("spDFKIncrement"), QStringLiteral("spDFMIncrement"), false);
    spDFKIncrement = increment.k;
    spDFMIncrement = increment.m;
    rbDFUnlimited = radio(extend, QStringLiteral("rbDFUnlimited"), QStringLiteral("Unlimited"));
    rbDFValue = radio(extend, QStringLiteral("rbDFValue"), QStringLiteral("Value"));
    dfMaximum_ = group(this, rbDFUnlimited, rbDFValue, true);
    edDFValue = lineEdit(extend, QStringLiteral("edDFValue"));
    const UnitButtons extent = unitButtons(extend, QStringLiteral("spDFKExtent"), QStringLiteral("spDFMExtent"), false);
    spDFKExtent = extent.k;
    spDFMExtent = extent.m;
    auto* extendForm = new QFormLayout;
    // A single widget passed to addRow spans both the label and the field column, which suits a
    // check box carrying its own caption.
    extendForm->addRow(cbDFEnableAuto);
    extendForm->addRow(QStringLiteral("Increment:"), sizeRow(edDFIncrement, increment));
    auto* maximum = new QGroupBox(QStringLiteral("Maximum Extent"), extend);
    auto* maximumLayout = new QHBoxLayout(maximum);
    maximumLayout->addWidget(rbDFUnlimited);
    maximumLayout->addWidget(rbDFValue);
    maximumLayout->addWidget(sizeRow(edDFValue, extent));
    auto* extendLayout = new QVBoxLayout(extend);
    extendLayout->addLayout(extendForm);
    extendLayout->addWidget(maximum);
    extendLayout->addStretch();
    pcDatafile->addTab(extend, QStringLiteral("Auto Extend"));

    btDFApply = button(page, QStringLiteral("btDFApply"), QStringLiteral("Izvedi"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("DATAFILE")));
    layout->addWidget(pcDatafile, 1);
    auto* apply = new QHBoxLayout;
    apply->addStretch();
    apply->addWidget(btDFApply);
    layout->addLayout(apply);
    return page;
}

// Builds the rollback segment page like the other two, with one btRBApply below its sheets. Here
// the maximum is a plain edit with no Unlimited choice, so no slot has to follow it.
QWidget* TfmStorage::createRollbackPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabRollback"));
    pcRollback = sheets(QStringLiteral("pcRollback"));

    auto* general = new QWidget;
    edRBName = upperEdit(general, QStringLiteral("edRBName"));
    cbRBTableSpace = comboBox(general, QStringLiteral("cbRBTableSpace"));
    rbRBOnline = radio(general, QStringLiteral("rbRBOnline"), QStringLiteral("Online"));
    rbRBOffline = radio(general, QStringLiteral("rbRBOffline"), QStringLiteral("Offline"));
    rbStatus_ = group(this, rbRBOnline, rbRBOffline, true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ime :"), edRBName);
    form->addRow(QStringLiteral("Tablespace :"), cbRBTableSpace);
    // No label is given, so the two status buttons span the full width of the form.
    form->addRow(pair(rbRBOnline, rbRBOffline));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(form);
    generalLayout->addStretch();
    pcRollback->addTab(general, QStringLiteral("General"));

    auto* extend = new QWidget;
    edRBInitSize = lineEdit(extend, QStringLiteral("edRBInitSize"));
    const UnitButtons ini = unitButtons(extend, QStringLiteral("spRBKIniS"), QStringLiteral("spRBMIniS"), true);
    spRBKIniS = ini.k;
    spRBMIniS = ini.m;
    edRBNextSize = lineEdit(extend, QStringLiteral("edRBNextSize"));
    // The lower-case b in spRbMNextS is part of both the object name and the member. Lookups by
    // object name are case-sensitive, so the spelling has to be used exactly as it stands.
    const UnitButtons next = unitButtons(extend, QStringLiteral("spRBKNextS"), QStringLiteral("spRbMNextS"), true);
    spRBKNextS = next.k;
    spRbMNextS = next.m;
    // OPTIMAL is the size Oracle tries to shrink a rollback segment back to after it has grown. It
    // applies to rollback segments only, which is why the tablespace page has no such row.
    edRBOptSize = lineEdit(extend, QStringLiteral("edRBOptSize"));
    const UnitButtons optimal = unitButtons(extend, QStringLiteral("spRBKOptimal"), QStringLiteral("spRBMOptimal"), true);
    spRBKOptimal = optimal.k;
    spRBMOptimal = optimal.m;
    edRBMinNum = lineEdit(extend, QStringLiteral("edRBMinNum"));
    edRBMax = lineEdit(extend, QStringLiteral("edRBMax"));
    auto* extendForm = new QFormLayout(extend);
    extendForm->addRow(QStringLiteral("Initial Size:"), sizeRow(edRBInitSize, ini));
    extendForm->addRow(QStringLiteral("Next Size :"), sizeRow(edRBNextSize, next));
    extendForm->addRow(QStringLiteral("Optimal Size :"), sizeRow(edRBOptSize, optimal));
    extendForm->addRow(QStringLiteral("Minimum Number :"), edRBMinNum);
    extendForm->addRow(QStringLiteral("Maximum :"), edRBMax);
    pcRollback->addTab(extend, QStringLiteral("Auto Extend"));

    btRBApply = button(page, QStringLiteral("btRBApply"), QStringLiteral("Izvedi"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral("ROLLBACK SEGMENT")));
    layout->addWidget(pcRollback, 1);
    auto* apply = new QHBoxLayout;
    apply->addStretch();
    apply->addWidget(btRBApply);
    layout->addLayout(apply);
    return page;
}

void TfmStorage::createMenu()
{
    mmStorage = new QMenuBar;
    mmStorage->setObjectName(QStringLiteral("mmStorage"));
    // Gives each action an object name besides its caption, so it can be found by name even if the
    // caption changes.
    auto item = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    QMenu* file = mmStorage->addMenu(QStringLiteral("&Datoteka"));
    mnIzhod = item(file, QStringLiteral("mnIzhod"), QStringLiteral("Izhod"));
    QMenu* tablespace = mmStorage->addMenu(QStringLiteral("Tablespace"));
    mnTSKreiranje = item(tablespace, QStringLiteral("mnTSKreiranje"), QStringLiteral("Kreiranje"));
    mnTSBrisanje = item(tablespace, QStringLiteral("mnTSBrisanje"), QStringLiteral("Brisanje"));
    QMenu* datafile = mmStorage->addMenu(QStringLiteral("Datafile"));
    mnDFKreiranje = item(datafile, QStringLiteral("mnDFKreiranje"), QStringLiteral("Kreiranje"));
    mnDFBrisanje = item(datafile, QStringLiteral("mnDFBrisanje"), QStringLiteral("Brisanje"));
    QMenu* rollback = mmStorage->addMenu(QStringLiteral("Rollback Segment"));
    mnRBKreiranje = item(rollback, QStringLiteral("mnRBKreiranje"), QStringLiteral("Kreiranje"));
    mnRBBrisanje = item(rollback, QStringLiteral("mnRBBrisanje"), QStringLiteral("Brisanje"));
    // The popup hangs on no menu bar, so the window is its parent and deletes it.
    pmCreateDelete = new QMenu(this);
    pmCreateDelete->setObjectName(QStringLiteral("pmCreateDelete"));
    ppmCreate = item(pmCreateDelete, QStringLiteral("ppmCreate"), QStringLiteral("Create"));
    ppmDelete = item(pmCreateDelete, QStringLiteral("ppmDelete"), QStringLiteral("Delete"));
}

void TfmStorage::connectControls()
{
    // The signal delivers the item and the column, and the lambda drops both, so tvStorageClick
    // gets no arguments. itemClicked comes from the mouse; moving through the tree with the arrow
    // keys does not emit it.
    connect(tvStorage, &QTreeWidget::itemClicked, this, [this] { tvStorageClick(); });
    // For a scrolling view the position is relative to the viewport, so the viewport must convert
    // it; going through the tree itself would shift the menu by the frame. popup returns at once,
    // and the choice arrives later through the action's triggered signal.
    connect(tvStorage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmCreateDelete->popup(tvStorage->viewport()->mapToGlobal(at)); });
    connect(btTSApply, &QPushButton::clicked, this, &TfmStorage::btTSApplyClick);
    connect(btDFApply, &QPushButton::clicked, this, &TfmStorage::btDFApplyClick);
    connect(btRBApply, &QPushButton::clicked, this, &TfmStorage::btRBApplyClick);
    connect(btTSDFAdd, &QPushButton::clicked, this, &TfmStorage::btTSDFAddClick);
    connect(ppmCreate, &QAction::triggered, this, &TfmStorage::ppmCreateClick);
    // The popup's Delete and the three Brisanje items share one slot, so a change in
    // ppmDeleteClick affects all four commands.
    for (QAction* remove : {ppmDelete, mnTSBrisanje, mnDFBrisanje, mnRBBrisanje})
        connect(remove, &QAction::triggered, this, &TfmStorage::ppmDeleteClick);
    // close goes through the window's close event, so anything that can refuse closing there
    // applies to the menu item too.
    connect(mnIzhod, &QAction::triggered, this, &QWidget::close);
    // Opens the page with an empty name and the mode New, where an existing tablespace would be
    // passed by name. The call runs inside reportErrors because Qt does not support exceptions
    // leaving a slot; the data file and rollback items below do the same.
    connect(mnTSKreiranje, &QAction::triggered, this, [this] {
        fmMonitor.prompts().reportErrors(this, [this] { ShowTablespace({}, QStringLiteral("New")); });
    });
    connect(mnDFKreiranje, &QAction::triggered, this, [this] {
        fmMonitor.prompts().reportErrors(this, [this] { ShowDatafile({}, QStringLiteral("New")); });
    });
    connect(mnRBKreiranje, &QAction::triggered, this, [this] {
        fmMonitor.prompts().reportErrors(this, [this] { ShowRollback({}, QStringLiteral("New")); });
    });
    // One button of the pair is enough once either is checked: going from Online to Offline
    // toggles rbTSOffline on, and going back toggles it off, so the slot runs once for each
    // change. With neither checked, choosing Online first would not reach it.
    connect(rbTSOffline, &QRadioButton::toggled, this, &TfmStorage::tablespaceStatusChosen);
    connect(rbTSUnlimited, &QRadioButton::toggled, this, &TfmStorage::tablespaceMaximumChosen);
    connect(rbDFUseExFile, &QRadioButton::toggled, this, &TfmStorage::fileSizeChosen);
    // Uses clicked and not toggled, so the size is emptied only when the user picks the existing
    // file, not when code sets the button. Qt emits toggled before clicked, so on a change
    // fileSizeChosen has already run when the edit is cleared.
    connect(rbDFUseExFile, &QRadioButton::clicked, edDFSize, &QLineEdit::clear);
    // toggled also fires when code changes the check box, so the slot runs both for the user's
    // click and when the state is set from data.
    connect(cbDFEnableAuto, &QCheckBox::toggled, this, &TfmStorage::enableAutoExtendChanged);
    // Here both buttons are connected, so a switch from Unlimited to Value runs the slot twice,
    // once as each button changes. The slot therefore has to bear being repeated. In return, the
    // first choice is noticed even if neither button was checked before.
    connect(rbDFUnlimited, &QRadioButton::toggled, this, &TfmStorage::datafileMaximumChosen);
    connect(rbDFValue, &QRadioButton::toggled, this, &TfmStorage::datafileMaximumChosen);
}
