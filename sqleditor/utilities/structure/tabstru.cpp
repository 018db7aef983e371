/*
 * Lets the user browse Oracle schemas: owner, table and database link are entered at the top, and
 * tabbed pages show the chosen table's details and data. Choosing a row sets currOwner and
 * currTableName; pcTableChange compares that key with the ct key of the page on view and starts a
 * read when they differ. Statements run one at a time through wait, and openStep hands the answer
 * to a lambda that fills the grid, then asks pcTableChange what is needed next. DDL goes through
 * execDyn, whose callers update a cell or empty the keys so that pages are read again.
 */
#include "sqleditor/utilities/structure/tabstru.h"

#include "common/gridutils.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/structure/structuresets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using structure::fieldText;
using structure::listSet;

namespace {

// Returns the widget it was given, so creating and naming fit in one expression with the concrete
// type kept. The constructor relies on these names when it looks up Panel1.
template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Editable list whose text is kept in upper case. NoInsert stops Enter from adding typed text as a
// new item, so the list holds only what the code puts there.
QComboBox* upperCombo(QWidget* parent, const char* name)
{
    auto* combo = named(new QComboBox(parent), name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // setEditText emits this signal again, and the comparison ends the loop: typing "scott" sets
    // "SCOTT", and the second pass finds nothing to change.
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [combo](const QString& text) {
        if (text != text.toUpper())
            combo->setEditText(text.toUpper());
    });
    return combo;
}

// Builds an empty grid with one column per width given. With rowSelect a click marks the whole row
// and cells cannot be edited; without it single cells are selected and open for editing on a
// double click or the edit key.
QTableWidget* stringGrid(QWidget* parent, const char* name, const QList<int>& widths, bool rowSelect)
{
    auto* grid = named(new QTableWidget(0, int(widths.size()), parent), name);
    for (int column = 0; column < widths.size(); ++column)
        grid->setColumnWidth(column, widths.at(column));
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(rowSelect ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    return grid;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    // The grid takes ownership of the item and deletes the one it replaces, so a pointer got
    // earlier from item() is invalid after a second call for the same cell.
    auto* item = new QTableWidgetItem(text);
    grid->setItem(row, column, item);
}

} // namespace

TfmTableStru::TfmTableStru(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmTableStru"));
    setWindowFlag(Qt::Window);
    resize(980, 640);
    oracle::Session* session = fmMain.osOracle;
    quUsers = listSet(session, this, structure::usersSql());
    // Sets created without a statement get it just before they are opened, because its text
    // depends on the link, the sort column or the result of probeViews.
    quTables = listSet(session, this);
    quColumns = listSet(session, this);
    quTabCol = listSet(session, this);
    quIdx = listSet(session, this);
    quIdxCol = listSet(session, this);
    quConstraint = listSet(session, this, structure::constraintsSql());
    quTrigg = listSet(session, this);
    quViews = listSet(session, this);
    quViews->setQueryAllRecords(false);
    quMViews = listSet(session, this, structure::viewsSql(false, true));
    quMViews->setQueryAllRecords(false);
    quDBLinks = listSet(session, this, structure::dbLinksSql());
    quData = new oracle::DataSet(session, this);
    quData->setReadBuffer(50);
    quData->setLockingMode(oracle::DataSet::LockingMode::None);
    quDyn = new oracle::Query(session, this);
    dsTables = new widgets::DataSource(quTables, this);
    dsColumns = new widgets::DataSource(quColumns, this);
    dsData = new widgets::DataSource(quData, this);
    dsTrigg = new widgets::DataSource(quTrigg, this);
    dsViews = new widgets::DataSource(quViews, this);

    auto* layout = new QVBoxLayout(this);
    // Must come before the next line, which finds the panel by the object name that buildTop gives
    // it.
    buildTop();
    layout->addWidget(findChild<QWidget*>(QStringLiteral("Panel1")));
    // The page builders below parent their pages to pcTable and add themselves to it, so it has to
    // exist before them.
    pcTable = named(new QTabWidget(this), "pcTable");
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    buildTablesPage();
    buildDataPage();
    buildColumnsPage();
    buildIndexPage();
    buildConstraintPage();
    buildTriggerPage();
    buildViewPage();
    buildReferencePages();
    buildSelectionPanel();
    body->addWidget(paSelected);
    body->addWidget(pcTable, 1);

    wait = new WindowWait(this);
    // The list copies pointers that the build calls above have set, so it can be given only after
    // all of them. A control that starts a statement belongs here too when one is added.
    wait->setSessionControls({btStru, btRefresh, btWhere, cbUser, cbDBLink, OracleNavigator1, sgIndex, sgConstraint,
                              dbgTrigger, cbMaterlaizedView, btPrepare, btDisable, btEnable});
    connectHandlers();
    createWindow();

    // Creation: the page keys empty, no table, the Tables page shown; the owner list, the views probe and the
    // links are read in the background, one after the other.
    savedMemoHeight_ = 89;
    // Called by hand because the box sends clicked only for the user. With the box unchecked, this
    // shows the table list and hides the column search grid.
    cbColClick();
    pcTable->setCurrentWidget(tabTables);
    cbUser->setEditText(fmMain.currOwner.toUpper());
    // Set directly, as cbUserChange does not run when the new owner text equals the old one, for
    // instance when both are empty.
    currOwner = cbUser->currentText();
    edTabela->setFocus();
    paSelected->setVisible(fmMain.CurrStructureSelected == QLatin1String("D"));
    LoadSelection();
    // Starts the chain readOwners, probeViews, readLinks. Each starts the next from its answer,
    // because only one statement may run at a time.
    readOwners();
}

TfmTableStru::~TfmTableStru() = default;

void TfmTableStru::buildTop()
{
    auto* panel = named(new QWidget(this), "Panel1");
    auto* row = new QHBoxLayout(panel);
    laOwner = named(new QLabel(panel), "laOwner");
    cbUser = upperCombo(panel, "cbUser");
    cbUser->setMinimumWidth(140);
    laTable = named(new QLabel(panel), "laTable");
    edTabela = windowparts::upperEdit(panel, QStringLiteral("edTabela"));
    edTabela->setMinimumWidth(140);
    laCol = named(new QLabel(panel), "laCol");
    edKolona = windowparts::upperEdit(panel, QStringLiteral("edKolona"));
    edKolona->setMinimumWidth(110);
    cbCol = named(new QCheckBox(panel), "cbCol");
    Label2 = named(new QLabel(QStringLiteral("DB_link:"), panel), "Label2");
    cbDBLink = upperCombo(panel, "cbDBLink");
    cbDBLink->setMinimumWidth(120);
    btStru = named(new QPushButton(QStringLiteral("."), panel), "btStru");
    // pcTableChange makes this the default button again and takes that role from btWhere.
    btStru->setDefault(true);
    btStru->setMaximumWidth(28);
    btRefresh = named(new QPushButton(panel), "btRefresh");
    spUpdate = named(new QToolButton(panel), "spUpdate");
    spUpdate->setText(QStringLiteral("U"));
    spUpdate->setCheckable(true);
    SpeedButton1 = named(new QToolButton(panel), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("S"));
    laCurrTable = named(new QLabel(panel), "laCurrTable");
    btExit = named(new QPushButton(panel), "btExit");
    for (QWidget* widget : std::initializer_list<QWidget*>{laOwner, cbUser, laTable, edTabela, laCol, edKolona, cbCol,
                                                            Label2, cbDBLink, btStru, btRefresh, SpeedButton1, spUpdate})
        row->addWidget(widget);
    row->addWidget(laCurrTable, 1);
    row->addWidget(btExit);
}

// The page holds both the table list and the column search result. cbColClick shows one and hides
// the other, so they share the same space.
void TfmTableStru::buildTablesPage()
{
    tabTables = named(new QWidget(pcTable), "tabTables");
    auto* page = new QVBoxLayout(tabTables);
    dbgTables = named(new TThemedDBGrid(tabTables), "dbgTables");
    dbgTables->setDataSource(dsTables);
    dbgTables->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    page->addWidget(dbgTables, 1);
    dbgKolone = named(new TThemedDBGrid(tabTables), "dbgKolone");
    dbgKolone->setDataSource(dsColumns);
    dbgKolone->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::RowSelect);
    page->addWidget(dbgKolone, 1);
    // Shows DATA_DEFAULT of the current row in dbgKolone; both are bound to dsColumns, so the memo
    // follows the grid without code of its own.
    dbmCol = named(new widgets::TDBMemo(tabTables), "dbmCol");
    dbmCol->setDataSource(dsColumns);
    dbmCol->setDataField(QStringLiteral("DATA_DEFAULT"));
    dbmCol->setDataReadOnly(true);
    dbmCol->setMaximumHeight(60);
    page->addWidget(dbmCol);
    pcTable->addTab(tabTables, QString());
}

void TfmTableStru::buildColumnsPage()
{
    TabColumns = named(new QWidget(pcTable), "TabColumns");
    auto* page = new QVBoxLayout(TabColumns);
    // Nine widths for nine columns. The order must agree with the header labels in applyTexts and
    // with the cell numbers 0 to 8 in fillColumns; column 0 carries the mark and column 1 the name
    // that markedColumns returns.
    sgColumns = stringGrid(TabColumns, "sgColumns", {35, 118, 90, 37, 37, 43, 354, 35, 91}, false);
    // Replaces the edit triggers stringGrid sets for cell selection. The marks change only through
    // sgColumnsToggle, so a double click must not open an editor here.
    sgColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter turns Space into a toggle of the mark and stores the selection when the grid
    // loses focus.
    sgColumns->installEventFilter(this);
    page->addWidget(sgColumns, 1);
    auto* bottom = new QHBoxLayout;
    Label3 = named(new QLabel(TabColumns), "Label3");
    cbColOrder = named(new QComboBox(TabColumns), "cbColOrder");
    cbColOrder->addItems(structure::columnOrders());
    // Set before connectHandlers runs, so this first choice does not reach cbColOrderChange.
    cbColOrder->setCurrentText(QStringLiteral("Column_id"));
    bottom->addWidget(Label3);
    bottom->addWidget(cbColOrder);
    bottom->addStretch(1);
    page->addLayout(bottom);
    // Inserted at position 2 while the later pages are appended. Other code finds pages by pointer
    // or indexOf, so the order can change without touching it.
    pcTable->insertTab(2, TabColumns, QString());
}

void TfmTableStru::buildIndexPage()
{
    tabIndexs = named(new QWidget(pcTable), "tabIndexs");
    auto* page = new QVBoxLayout(tabIndexs);
    // Column 0 holds the index name and, under Qt::UserRole, the index owner; column 1 holds the
    // joined column names, which arrive later, one index at a time.
    sgIndex = stringGrid(tabIndexs, "sgIndex", {213, 355}, true);
    sgIndex->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(sgIndex);
    pcTable->addTab(tabIndexs, QString());
}

void TfmTableStru::buildConstraintPage()
{
    tabConstr = named(new QWidget(pcTable), "tabConstr");
    auto* page = new QVBoxLayout(tabConstr);
    // Column 3 is more than display: the context menu and pmEnDisClick compare its text with
    // "ENABLED" to choose between enabling and disabling.
    sgConstraint = stringGrid(tabConstr, "sgConstraint", {232, 236, 37, 61}, true);
    sgConstraint->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(sgConstraint);
    pcTable->addTab(tabConstr, QString());
}

void TfmTableStru::buildTriggerPage()
{
    tabTrigg = named(new QWidget(pcTable), "tabTrigg");
    auto* page = new QVBoxLayout(tabTrigg);
    auto* split = new QSplitter(Qt::Vertical, tabTrigg);
    // The grid and the memo below it read the same open set, so quTrigg has to stay open while the
    // page is shown, unlike the sets that are copied into string grids and closed.
    dbgTrigger = named(new TThemedDBGrid(split), "dbgTrigger");
    dbgTrigger->setDataSource(dsTrigg);
    dbgTrigger->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgTrigger->setContextMenuPolicy(Qt::CustomContextMenu);
    DBMemo1 = named(new widgets::TDBMemo(split), "DBMemo1");
    DBMemo1->setDataSource(dsTrigg);
    DBMemo1->setDataField(QStringLiteral("TRIGGER_BODY"));
    DBMemo1->setDataReadOnly(true);
    split->addWidget(dbgTrigger);
    split->addWidget(DBMemo1);
    page->addWidget(split);
    pcTable->addTab(tabTrigg, QString());
}

void TfmTableStru::buildViewPage()
{
    tabView = named(new QWidget(pcTable), "tabView");
    auto* page = new QVBoxLayout(tabView);
    auto* split = new QSplitter(Qt::Vertical, tabView);
    dbgViews = named(new TThemedDBGrid(split), "dbgViews");
    dbgViews->setDataSource(dsViews);
    dbgViews->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    // Bound to the TEXT field of plain views. cbMaterlaizedViewClick moves it to QUERY when it
    // switches dsViews to the other set.
    DBMemo2 = named(new widgets::TDBMemo(split), "DBMemo2");
    DBMemo2->setDataSource(dsViews);
    DBMemo2->setDataField(QStringLiteral("TEXT"));
    DBMemo2->setDataReadOnly(true);
    split->addWidget(dbgViews);
    split->addWidget(DBMemo2);
    page->addWidget(split, 1);
    // This caption and the tab title below are fixed here and are not touched by applyTexts, so
    // they read the same in both languages.
    cbMaterlaizedView = named(new QCheckBox(QStringLiteral("Materlaized View"), tabView), "cbMaterlaizedView");
    page->addWidget(cbMaterlaizedView);
    pcTable->addTab(tabView, QStringLiteral("VIEWS"));
}

// Connects the controls and data sets to their handlers. It needs all pages built, and the
// constructor calls it before the first texts and the owner are set, so those changes already pass
// through the handlers.
void TfmTableStru::connectHandlers()
{
    // The button lambdas capture this wrapper by value, since the local variable is gone by the
    // time a button is clicked.
    const auto checked = [this](const std::function<void()>& work) { fmMain.prompts().reportErrors(this, work); };
    connect(btStru, &QPushButton::clicked, this, [this, checked] { checked([this] { btStruClick(); }); });
    connect(btRefresh, &QPushButton::clicked, this, [this, checked] { checked([this] { btRefreshClick(); }); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cbCol, &QCheckBox::clicked, this, &TfmTableStru::cbColClick);
    connect(cbUser, &QComboBox::currentTextChanged, this, &TfmTableStru::cbUserChange);
    connect(cbDBLink, &QComboBox::currentTextChanged, this, &TfmTableStru::cbDBLinkChange);
    connect(spUpdate, &QToolButton::clicked, this, &TfmTableStru::spUpdateClick);
    connect(cbColOrder, &QComboBox::currentTextChanged, this, &TfmTableStru::cbColOrderChange);
    connect(cbMaterlaizedView, &QCheckBox::clicked, this, &TfmTableStru::cbMaterlaizedViewClick);
    connect(pcTable, &QTabWidget::currentChanged, this, [this](int) {
        // Leaving the Triggers page closes its set, and the key is emptied with it. With the key
        // left in place, pcTableChange would take the closed set for a filled page on return and
        // show nothing.
        if (pcTable->currentWidget() != tabTrigg && quTrigg->active()) {
            quTrigg->close();
            ctTriggers = {};
        }
        // isHidden tells whether the memo itself was hidden. isVisible would not do here, because
        // the page has already changed and everything on the old page counts as not visible.
        if (pcTable->currentWidget() != tabData && !dbCelMemo->isHidden())
            dbCelMemoDblClick();
        // Runs last, after the trigger key has been emptied, so the keys it compares are up to
        // date.
        pcTableChange();
    });
    // Both signals are needed: opening the list has to choose its first row, and moving through it
    // has to choose the next ones.
    connect(quTables, &oracle::DataSet::afterScroll, this, &TfmTableStru::dsTablesDataChange);
    connect(quTables, &oracle::DataSet::afterOpen, this, &TfmTableStru::dsTablesDataChange);
    connect(dbgTables, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            dbgTablesCellClick();
    });
    // The focus test separates the user's movement from scrolling caused by opening the set. Only
    // the table is chosen here; its pages are read at the next pcTableChange, for instance when a
    // tab is changed.
    connect(quColumns, &oracle::DataSet::afterScroll, this, [this] {
        if (dbgKolone->hasFocus() && quColumns->active() && !quColumns->isEmpty())
            chooseTable(fieldText(*quColumns, "OWNER"), fieldText(*quColumns, "TABLE_NAME"));
    });
    // Only a click in the Show column toggles the mark; clicks in the other columns just move the
    // current cell.
    connect(sgColumns, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            sgColumnsToggle(row);
    });
    connect(sgIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the current row, so it is not offered when there is none or when its
        // name cell has not been filled.
        if (sgIndex->currentRow() < 0 || !sgIndex->item(sgIndex->currentRow(), 0))
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("pmIndex"));
        menu.addAction(text("Drop", "Briši"), this, &TfmTableStru::pmDropClick)->setObjectName(QStringLiteral("pmDrop"));
        // For scrolling widgets Qt gives the position in viewport coordinates, so the viewport
        // does the mapping; mapping from the grid itself would be off by the header height. The
        // exec call returns after the menu closes, which lets the menu live on the stack.
        menu.exec(sgIndex->viewport()->mapToGlobal(at));
    });
    connect(sgConstraint, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = sgConstraint->currentRow();
        if (row < 0 || !sgConstraint->item(row, 3))
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("pmConstraints"));
        menu.addAction(text("Drop", "Briši"), this, &TfmTableStru::pmDeleteClick)->setObjectName(QStringLiteral("pmDelete"));
        // The same test as in pmEnDisClick, so the caption and the statement agree. A status other
        // than "ENABLED" offers Enable.
        const bool enabled = sgConstraint->item(row, 3)->text() == QLatin1String("ENABLED");
        menu.addAction(enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"), this, &TfmTableStru::pmEnDisClick)
            ->setObjectName(QStringLiteral("pmEnDis"));
        menu.exec(sgConstraint->viewport()->mapToGlobal(at));
    });
    connect(dbgTrigger, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The trigger commands read the current record of quTrigg, so the menu needs an open set
        // with at least one row.
        if (!quTrigg->active() || quTrigg->isEmpty())
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("pmTrigger"));
        menu.addAction(text("Disable", "Ukini"), this, &TfmTableStru::mmDisableTriggerClick)
            ->setObjectName(QStringLiteral("mmDisableTrigger"));
        menu.addAction(text("Enable", "Dovoli"), this, &TfmTableStru::mmEnableTriggerClick)
            ->setObjectName(QStringLiteral("mmEnableTrigger"));
        menu.exec(dbgTrigger->viewport()->mapToGlobal(at));
    });
    connect(btWhere, &QPushButton::clicked, this, &TfmTableStru::btWhereClick);
    connect(dbgData, &TThemedDBGrid::titleClick, this, &TfmTableStru::dbgDataTitleClick);
    connect(dbgData, &TThemedDBGrid::drawColumnCell, this,
            [this](QPainter* painter, const QRect& rect, const QModelIndex& index, QStyle::State state) {
                DrawNullCell(dbgData, painter, rect, index, state);
            });
    connect(quData, &oracle::DataSet::afterPost, this, [this] { posted_ = true; });
    // These widgets have no signals for gaining or losing focus, so eventFilter watches their
    // events instead.
    edFilter->installEventFilter(this);
    dbCelMemo->installEventFilter(this);
    dbgData->installEventFilter(this);
}

void TfmTableStru::setTexts()
{
    applyTexts();
}

void TfmTableStru::applyTexts()
{
    // Writes to controls from all pages and to wait, so it must not run before the constructor has
    // built them. It also puts back the general title in place of the table name set by
    // dbgTablesCellClick.
    setWindowTitle(text("Table structure", "TABELE-strukture,podatki...") + QStringLiteral("  (") + fmMain.connUser
                   + QLatin1Char('@') + fmMain.connServer + QLatin1Char(')'));
    laOwner->setText(text("Owner:", "Upor.:"));
    laTable->setText(text("Table:", "Tabela:"));
    laCol->setText(text("Column:", "Polje:"));
    cbCol->setText(text("Search columns", "Iskanje kolon"));
    btStru->setToolTip(QStringLiteral("Execute"));
    SpeedButton1->setToolTip(QStringLiteral("Selection ON/OFF"));
    laSelection->setText(text("Selection", "Izbira"));
    btSaveSelected->setText(slovenian() ? fmMain.nizSave : QStringLiteral("Save"));
    nizSelectionNotSaved = text("The selection was not saved.", "Izbira ni shranjena.");
    spUpdate->setToolTip(text("Select and copy cell text", "Izbira in kopiranje besedila celic"));
    btRefresh->setText(slovenian() ? fmMain.nizRefresh : QStringLiteral("&Refresh"));
    btExit->setText(slovenian() ? fmMain.nizExit : QStringLiteral("E&xit"));
    // Pages are looked up with indexOf, so the titles stay with their pages whatever position
    // these have.
    pcTable->setTabText(pcTable->indexOf(tabTables), text("Tables", "Tabele"));
    pcTable->setTabText(pcTable->indexOf(tabData), text("D A T A", "P O D A T K I"));
    pcTable->setTabText(pcTable->indexOf(TabColumns), text("Columns", "Struktura"));
    pcTable->setTabText(pcTable->indexOf(tabIndexs), text("Indexes", "Indeksi"));
    pcTable->setTabText(pcTable->indexOf(tabConstr), text("Constraints", "Konstrainti"));
    pcTable->setTabText(pcTable->indexOf(tabTrigg), text("Triggers", "Trigerji"));
    pcTable->setTabText(pcTable->indexOf(tabRef), text("References", "Reference"));
    pcTable->setTabText(pcTable->indexOf(tabDep), text("Dependencies", "Odvisnosti"));
    pcTable->setTabText(pcTable->indexOf(tabEnDis), text("Enable/Disable", "Ukini/Dovoli"));
    nizDrop = text("Drop References", "Briši reference");
    nizCreate = text("Create References", "Kreiraj reference");
    nizDisable = text("Disable  References", "Izklopi reference");
    nizEnable = text("Enable References", "Vklopi reference");
    nizBack = text("Script is saved into ", "Skripta je shranjena v datoteko ");
    nizSucc = text("SUCCESFULL", "USPEŠNO");
    nizUnSucc = text("UNSUCCESFULL", "NEUSPEŠNO");
    nizReplace = text("The file %1 already holds a restoring script (for %2). Replace it?",
                      "Datoteka %1 že vsebuje skripto za obnovo (za %2). Jo zamenjam?");
    nizNotSaved = text("The restoring script was not saved.", "Skripta za obnovo ni shranjena.");
    cbDrop->setText(text("Drop option", "Tip brisanja"));
    btPrepare->setText(text("Prepare Script", "Pripravi skripto"));
    cbDropClick();
    Label3->setText(QStringLiteral("Sort: "));
    Label1->setText(QStringLiteral("Filter:"));
    // The labels are matched to columns by position only; a column added to a grid needs a width
    // in its builder, a label in both languages here and a cell in the fill method.
    sgColumns->setHorizontalHeaderLabels(
        slovenian() ? QStringList{"Prik.", "Ime polja", "Tip", "Dol", "Dec", "Prazno", "Komentar", "Zap.št", "Prednast."}
                    : QStringList{"Show", "Column name", "Type", "Len", "Prec", "Null", "Comment", "id", "Default"});
    sgIndex->setHorizontalHeaderLabels(slovenian() ? QStringList{"Indeks", "Polje"}
                                                   : QStringList{"Index Name", "Columns"});
    sgConstraint->setHorizontalHeaderLabels(
        slovenian() ? QStringList{"Konstraint", "Primarni ključ /Vrednost", "Tip", "Status"}
                    : QStringList{"Constraint Name", "Primary Key / Value", "Type", "Status"});
    wait->setTexts(text("Reading ... %1 s (Esc breaks)", "Branje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
    nizLinkNotListed = text("The database link %1 is not one of the links listed.",
                            "Povezava %1 ni med naštetimi povezavami.");
}

// ---- background steps ----

void TfmTableStru::openStep(oracle::DataSet& dataSet, std::function<void(const oracle::RunAnswer&)> then)
{
    // Opens the set in the background and returns at once; the lambda runs when the answer is
    // there. Code after an openStep call therefore must not expect rows.
    wait->open(dataSet, [this, then](const oracle::RunAnswer& answer) {
        // A statement the user stopped is no error to report. One that was broken without the key
        // being pressed still is.
        if (answer.failed() && !(answer.breakPressed && answer.broken()))
            fmMain.prompts().error(this, answer.error->text());
        // Runs before the page check below, because it may clear a ct key or start a further
        // statement, and the check depends on both.
        if (then)
            then(answer);
        // The next page the current table needs, or a request that came meanwhile.
        if (!wait->running() && (pagesPending_ || !answer.broken()))
            pcTableChange();
    });
}

// Declares the two variables shared by most of the statements here. Earlier variables are dropped
// first, because a set can be given a different statement; any extra variable, such as kolona,
// must be declared after this call.
void TfmTableStru::bindOwnerTable(oracle::DataSet& dataSet, const QString& ownerName, const QString& tableName) const
{
    dataSet.deleteVariables();
    dataSet.declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    dataSet.declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    dataSet.setVariable(QStringLiteral("upor"), ownerName);
    dataSet.setVariable(QStringLiteral("tabela"), tableName);
}

// Fills the owner list while keeping what is in the edit field. When the read fails, ownerItems
// still gets an empty list and the chain goes on; only a break ends it.
void TfmTableStru::readOwners()
{
    openStep(*quUsers, [this](const oracle::RunAnswer& answer) {
        QStringList users;
        if (!answer.failed()) {
            for (quUsers->first(); !quUsers->eof(); quUsers->next())
                users.append(fieldText(*quUsers, "USERNAME"));
            quUsers->close();
        }
        const QString owner = cbUser->currentText();
        // Adding the first item to an empty list selects it and would change the text. Signals are
        // blocked so that cbUserChange does not take that passing value for the owner, and the old
        // text is put back afterwards.
        const QSignalBlocker block(cbUser);
        cbUser->addItems(structure::ownerItems(users));
        cbUser->setEditText(owner);
        if (!answer.broken())
            probeViews();
    });
}

// Finds out by trying which views statement this session can run and keeps the result in
// p_viewAll. Only success matters, so the set is closed without reading its rows.
void TfmTableStru::probeViews()
{
    quViews->setSQL(structure::viewsSql(true, false));
    bindOwnerTable(*quViews, QStringLiteral("VESK"), QStringLiteral("*"));
    // Goes to wait directly and not through openStep, because a failure here is an expected answer
    // and must not appear as an error message.
    wait->open(*quViews, [this](const oracle::RunAnswer& answer) {
        p_viewAll = !answer.failed();
        quViews->close();
        if (!p_viewAll) {
            quViews->setSQL(structure::viewsSql(false, false));
            // The fallback statement is used with upor alone, so the tabela variable declared for
            // the probe has to go. fillViews follows the same rule and sets tabela only when
            // p_viewAll is true.
            quViews->deleteVariables();
            quViews->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
        }
        if (!answer.broken())
            readLinks();
    });
}

void TfmTableStru::readLinks()
{
    openStep(*quDBLinks, [this](const oracle::RunAnswer& answer) {
        if (answer.failed())
            return;
        // The first item added would select itself and run cbDBLinkChange, which clears the chosen
        // table. The list is filled with signals blocked and left with no link chosen.
        const QSignalBlocker block(cbDBLink);
        cbDBLink->clear();
        bDbaLinks_user.clear();
        for (quDBLinks->first(); !quDBLinks->eof(); quDBLinks->next()) {
            cbDBLink->addItem(fieldText(*quDBLinks, "DB_LINK"));
            // Runs parallel to the items of cbDBLink: entry n is the user of link n, and
            // cbDBLinkChange reads it by item number. Both lists are therefore cleared and filled
            // together.
            bDbaLinks_user.append(fieldText(*quDBLinks, "USERNAME"));
        }
        cbDBLink->setCurrentIndex(-1);
        cbDBLink->setEditText(QString());
        quDBLinks->close();
    });
}

// ---- owner, link, list ----

QString TfmTableStru::currentLink() const
{
    // A link counts only when the whole text, in the same case, is in the list. With SALES listed,
    // "SAL" gives an empty result, the same as no link, until the name is complete.
    const QString typed = cbDBLink->currentText().trimmed();
    return cbDBLink->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0 ? typed : QString();
}

structure::TableKey TfmTableStru::currentKey() const
{
    // The value the ct keys are compared with. It is put together anew on each call, so a change
    // of owner, table or link makes the filled pages out of date without further code.
    return {currOwner, currTableName, currentLink()};
}

void TfmTableStru::cbUserChange()
{
    // While a table is chosen, currOwner belongs to that table, and text typed for the next search
    // must not change it.
    if (currTableName.isEmpty())
        currOwner = cbUser->currentText();
}

void TfmTableStru::cbDBLinkChange()
{
    const QString link = currentLink();
    // The signal comes with each change of text, but the rest is needed only when the accepted
    // link changes. Typing a name that is not yet complete keeps the link empty and ends here.
    if (link == lastLink_)
        return;
    lastLink_ = link;
    // These five pages are offered only without a link. That is why fillConstraints can use its
    // fixed statement, which takes no link.
    for (QWidget* page : {tabConstr, tabRef, tabDep, tabEnDis, tabView})
        pcTable->setTabVisible(pcTable->indexOf(page), link.isEmpty());
    const int item = cbDBLink->findText(link, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // This runs cbUserChange, which leaves currOwner alone while a table is still chosen. So the
    // table is cleared below and currOwner is then set directly.
    cbUser->setEditText(link.isEmpty() ? QString() : bDbaLinks_user.value(item));
    quData->setReadOnly(!link.isEmpty());
    currTableName.clear();
    currOwner = cbUser->currentText();
    laCurrTable->clear();
    quTables->close();
}

void TfmTableStru::btStruClick()
{
    const QString typedLink = cbDBLink->currentText().trimmed();
    // A typed link that is not listed would otherwise count as no link, and the search would run
    // in the local database without notice.
    if (!typedLink.isEmpty() && currentLink().isEmpty()) {
        fmMain.prompts().error(this, nizLinkNotListed.arg(typedLink));
        return;
    }
    // A search is dropped, not queued, while another statement runs.
    if (wait->running())
        return;
    pcTable->setCurrentWidget(tabTables);
    // Held in a local variable and passed on to the answer, so the column search uses the same
    // link as the table search, even if the field is changed in between.
    const QString link = currentLink();
    quTables->setSQL(structure::tablesSql(link));
    // The fields are taken as beginnings of names: SCO and EM are bound as SCO% and EM%, and an
    // empty field becomes a bare %.
    bindOwnerTable(*quTables, cbUser->currentText() + QLatin1Char('%'), edTabela->text() + QLatin1Char('%'));
    // Opening the list already chooses its first row through dsTablesDataChange. The flag keeps
    // that from asking for pages while the list is being opened; openStep does so once after the
    // answer.
    listing_ = true;
    openStep(*quTables, [this, link](const oracle::RunAnswer& answer) {
        listing_ = false;
        if (answer.failed() || !cbCol->isChecked()) {
            dbgTables->setFocus();
            return;
        }
        quColumns->setSQL(structure::columnSearchSql(link));
        // Here the owner is bound as typed, without %, while table and column stay beginnings of
        // names. The kolona variable comes after this call, which deletes all variables.
        bindOwnerTable(*quColumns, cbUser->currentText(), edTabela->text() + QLatin1Char('%'));
        quColumns->declareVariable(QStringLiteral("kolona"), oracle::VariableType::String);
        quColumns->setVariable(QStringLiteral("kolona"), edKolona->text() + QLatin1Char('%'));
        // Focus goes to the grid only after the answer. The scroll handler of quColumns chooses a
        // table only while the grid has focus, so opening the set does not choose one.
        openStep(*quColumns, [this](const oracle::RunAnswer&) { dbgKolone->setFocus(); });
    });
}

void TfmTableStru::emptyPageKeys()
{
    // An empty key equals no chosen table, so every page counts as not yet read. A new page with
    // its own key has to be added here, or Refresh will leave it as it was.
    ctIndexes = ctConstraints = ctTriggers = ctViews = ctTabCol = ctData = ctReferences = ctDependencies = {};
}

void TfmTableStru::btRefreshClick()
{
    // Nothing is read directly: the emptied keys make pcTableChange read the columns and then the
    // page on view, while the other pages wait until they are opened. If a statement is running,
    // the request is kept.
    emptyPageKeys();
    quData->clearSQL();
    pcTableChange();
}

void TfmTableStru::cbColClick()
{
    const bool columns = cbCol->isChecked();
    edKolona->setEnabled(columns);
    dbgKolone->setVisible(columns);
    dbmCol->setVisible(columns);
    dbgTables->setVisible(!columns);
    if (!columns)
        edKolona->clear();
}

void TfmTableStru::chooseTable(const QString& owner, const QString& table)
{
    // Choosing the same table again, as a click on the current row does, keeps the prepared
    // scripts; only a real change clears them and locks the buttons that run them.
    if (owner != currOwner || table != currTableName) {
        // The scripts belong to the table they were prepared for.
        meBrisi->clear();
        meNazaj->clear();
        btDisable->setEnabled(false);
        btEnable->setEnabled(false);
    }
    btPrepare->setEnabled(!table.isEmpty());
    currOwner = owner;
    currTableName = table;
    laCurrTable->setText(table.isEmpty() ? QString() : owner + QLatin1Char('.') + table);
}

void TfmTableStru::dsTablesDataChange()
{
    // Both signals can come while the list holds no rows, and then there is no table to choose.
    // The earlier choice stays.
    if (!quTables->active() || quTables->isEmpty())
        return;
    chooseTable(fieldText(*quTables, "OWNER"), fieldText(*quTables, "TABLE_NAME"));
    // A filter is written for the columns of one table, so it does not go along to the next.
    edFilter->clear();
    if (!listing_)
        pcTableChange();
}

void TfmTableStru::dbgTablesCellClick()
{
    if (!quTables->active() || quTables->isEmpty())
        return;
    chooseTable(fieldText(*quTables, "OWNER"), fieldText(*quTables, "TABLE_NAME"));
    setWindowTitle(currTableName + QStringLiteral("  (") + fmMain.connUser + QLatin1Char('@') + fmMain.connServer
                   + QLatin1Char(')'));
    // setCurrentWidget sends no signal when the page is already on view, so the read is asked for
    // directly in that case. Otherwise the tab change leads to pcTableChange.
    if (pcTable->currentWidget() == tabData)
        pcTableChange();
    else
        pcTable->setCurrentWidget(tabData);
}

// Fills what the current table needs, one statement at a time: the Columns page for a new table first
// (the data page reads its marks), then the active page. A request while a statement runs is kept and
// handled after its answer.
void TfmTableStru::pcTableChange()
{
    if (wait->running()) {
        // One flag is enough, because the key is read again when the request is handled. Moving
        // over five tables during one statement leads to a read for the last of them, not for
        // each.
        pagesPending_ = true;
        return;
    }
    pagesPending_ = false;
    QWidget* page = pcTable->currentWidget();
    const structure::TableKey key = currentKey();
    // Most pages have nothing to show without a table. The views page goes on, because viewsKey
    // can be formed from the search fields alone.
    if (key.isEmpty() && page != tabView)
        return;
    btStru->setDefault(true);
    btWhere->setDefault(false);
    // Example for a new table with the Indexes page open: the first pass reads the columns and
    // returns; openStep calls again, ctTabCol now matches, and the indexes are read; the third
    // pass finds both keys equal and stops.
    if (!key.isEmpty() && ctTabCol != key) {
        fillColumns(page == TabColumns ? cbColOrder->currentText() : QStringLiteral("Column_id"));
        return;
    }
    // At most one read starts per pass. The fill methods set their key before the statement runs,
    // which is what brings the repeated calls from openStep to an end.
    if (page == tabIndexs && ctIndexes != key)
        fillIndexes();
    else if (page == tabConstr && ctConstraints != key)
        fillConstraints();
    else if (page == tabTrigg && ctTriggers != key)
        fillTriggers();
    else if (page == tabRef && ctReferences != key)
        FillReferences();
    else if (page == tabDep && ctDependencies != key)
        FillDependencies();
    else if (page == tabView && ctViews != viewsKey())
        fillViews();
    else if (page == tabData && ctData != key)
        FillData();
}

// ---- Columns page ----

void TfmTableStru::fillColumns(const QString& sortColumn)
{
    const structure::TableKey key = currentKey();
    // Set at the start, not with the answer. If the user moves from table A to B meanwhile, the
    // key still says A, differs from the current one, and the columns are read again for B.
    ctTabCol = key;
    quTabCol->setSQL(structure::tableColumnsSql(key.link, sortColumn));
    bindOwnerTable(*quTabCol, key.owner, key.table);
    openStep(*quTabCol, [this](const oracle::RunAnswer& answer) {
        sgColumns->setRowCount(0);
        if (answer.failed()) {
            // A break empties the key, so the next visit tries again. After another failure the
            // key stays, or openStep would repeat the failing statement and its message without
            // end; Refresh clears it.
            if (answer.broken())
                ctTabCol = {};
            return;
        }
        int row = 0;
        for (quTabCol->first(); !quTabCol->eof(); quTabCol->next(), ++row) {
            sgColumns->insertRow(row);
            const QString type = fieldText(*quTabCol, "DATA_TYPE");
            // Len and Prec take different fields by type: NUMBER(8,2) shows precision 8 and scale
            // 2, while for a character column Len is DATA_LENGTH.
            const bool number = type == QLatin1String("NUMBER");
            setCell(sgColumns, row, 0, QStringLiteral(" "));
            setCell(sgColumns, row, 1, fieldText(*quTabCol, "COLUMN_NAME"));
            setCell(sgColumns, row, 2, type);
            setCell(sgColumns, row, 3, fieldText(*quTabCol, number ? "DATA_PRECISION" : "DATA_LENGTH"));
            setCell(sgColumns, row, 4, fieldText(*quTabCol, number ? "DATA_SCALE" : "DATA_PRECISION"));
            setCell(sgColumns, row, 5, fieldText(*quTabCol, "NULLABLE"));
            setCell(sgColumns, row, 6, fieldText(*quTabCol, "COMMENTS"));
            setCell(sgColumns, row, 7, fieldText(*quTabCol, "COLUMN_ID"));
            setCell(sgColumns, row, 8, fieldText(*quTabCol, "DATA_DEFAULT"));
        }
        quTabCol->close();
        lobRetried_ = false;
        // Filling the grid has erased the marks. If the table has an entry in the saved selection,
        // they are set again by column name, so they are right in any sort order.
        if (QTreeWidgetItem* entry = currentEntry()) {
            for (int row = 0; row < sgColumns->rowCount(); ++row) {
                if (structure::selectionHasColumn(entry->child(0)->text(0), sgColumns->item(row, 1)->text()))
                    sgColumns->item(row, 0)->setText(QStringLiteral("+"));
            }
        }
    });
}

void TfmTableStru::cbColOrderChange()
{
    // Ignored while a statement runs, since the grid may be waiting for its rows. The fill is
    // called directly because the table is unchanged, and pcTableChange would see matching keys
    // and do nothing.
    if (currTableName.isEmpty() || wait->running())
        return;
    fillColumns(cbColOrder->currentText());
}

void TfmTableStru::sgColumnsToggle(int row)
{
    QTableWidgetItem* item = sgColumns->item(row, 0);
    if (!item)
        return;
    // Two states kept as text: "+" is marked and anything else is not. markedColumns and the
    // restoring step in fillColumns use the same sign.
    item->setText(item->text() == QLatin1String("+") ? QStringLiteral(" ") : QStringLiteral("+"));
}

// Names follow the order of the grid, not the order of marking. An empty list means that nothing
// is marked.
QStringList TfmTableStru::markedColumns() const
{
    QStringList names;
    for (int row = 0; row < sgColumns->rowCount(); ++row) {
        if (sgColumns->item(row, 0) && sgColumns->item(row, 0)->text() == QLatin1String("+"))
            names.append(sgColumns->item(row, 1)->text());
    }
    return names;
}

// ---- Indexes page ----

void TfmTableStru::fillIndexes()
{
    const structure::TableKey key = currentKey();
    ctIndexes = key;
    quIdx->setSQL(structure::indexesSql(key.link));
    bindOwnerTable(*quIdx, key.owner, key.table);
    openStep(*quIdx, [this](const oracle::RunAnswer& answer) {
        sgIndex->setRowCount(0);
        if (answer.failed()) {
            if (answer.broken())
                ctIndexes = {};
            return;
        }
        // The index list is copied and its set closed before the columns are read, as each index
        // needs a statement of its own.
        QList<QStringList> indexes;
        for (quIdx->first(); !quIdx->eof(); quIdx->next())
            indexes.append({fieldText(*quIdx, "OWNER"), fieldText(*quIdx, "INDEX_NAME")});
        quIdx->close();
        sgIndex->setRowCount(int(indexes.size()));
        for (int row = 0; row < indexes.size(); ++row) {
            setCell(sgIndex, row, 0, indexes.at(row).at(1));
            // An index can belong to another owner than its table. The owner is kept with the
            // name, and pmDropClick needs it to name the right index.
            sgIndex->item(row, 0)->setData(Qt::UserRole, indexes.at(row).at(0));
        }
        fillIndexColumns(indexes, 0);
    });
}

// Reads the columns of one index and calls itself from the answer for the next. Three indexes give
// rows 0, 1 and 2, and the call with row 3 ends the chain; an empty list ends at once.
void TfmTableStru::fillIndexColumns(QList<QStringList> pending, int row)
{
    if (row >= pending.size())
        return;
    quIdxCol->setSQL(structure::indexColumnsSql(currentLink()));
    quIdxCol->deleteVariables();
    quIdxCol->declareVariable(QStringLiteral("owner"), oracle::VariableType::String);
    quIdxCol->declareVariable(QStringLiteral("index_name"), oracle::VariableType::String);
    quIdxCol->setVariable(QStringLiteral("owner"), pending.at(row).at(0));
    quIdxCol->setVariable(QStringLiteral("index_name"), pending.at(row).at(1));
    openStep(*quIdxCol, [this, pending, row](const oracle::RunAnswer& answer) {
        // Any failure ends the chain, and the remaining indexes keep an empty second column. After
        // a break the emptied key makes the next visit start again from the first index.
        if (answer.failed()) {
            if (answer.broken())
                ctIndexes = {};
            return;
        }
        QStringList columns;
        for (quIdxCol->first(); !quIdxCol->eof(); quIdxCol->next())
            columns.append(fieldText(*quIdxCol, "COLUMN_NAME"));
        quIdxCol->close();
        // Entry and grid row share the same number. The test covers a grid that has become shorter
        // since the chain began.
        if (row < sgIndex->rowCount())
            setCell(sgIndex, row, 1, columns.join(QStringLiteral(", ")));
        // The next statement starts inside the callback, so openStep finds wait busy and leaves
        // the page check to the last index.
        fillIndexColumns(pending, row + 1);
    });
}

// ---- Constraints page ----

void TfmTableStru::fillConstraints()
{
    const structure::TableKey key = currentKey();
    ctConstraints = key;
    // The statement was given in the constructor and stays the same; only the variables are set
    // anew for each table.
    quConstraint->deleteVariables();
    quConstraint->declareVariable(QStringLiteral("UPOR"), oracle::VariableType::String);
    quConstraint->declareVariable(QStringLiteral("TABELA"), oracle::VariableType::String);
    quConstraint->setVariable(QStringLiteral("UPOR"), key.owner);
    quConstraint->setVariable(QStringLiteral("TABELA"), key.table);
    openStep(*quConstraint, [this](const oracle::RunAnswer& answer) {
        sgConstraint->setRowCount(0);
        if (answer.failed()) {
            if (answer.broken())
                ctConstraints = {};
            return;
        }
        QList<structure::ConstraintRecord> records;
        for (quConstraint->first(); !quConstraint->eof(); quConstraint->next())
            records.append({fieldText(*quConstraint, "CONSTRAINT_NAME"), fieldText(*quConstraint, "CONSTRAINT_TYPE"),
                            fieldText(*quConstraint, "R_CONSTRAINT_NAME"), fieldText(*quConstraint, "SEARCH_CONDITION"),
                            fieldText(*quConstraint, "STATUS"), fieldText(*quConstraint, "COLUMN_NAME")});
        quConstraint->close();
        // The grid gets its rows from the folded lines, not from the records, so its size is known
        // only after this call.
        const QList<structure::ConstraintLine> lines = structure::foldConstraints(records);
        sgConstraint->setRowCount(int(lines.size()));
        for (int row = 0; row < lines.size(); ++row) {
            setCell(sgConstraint, row, 0, lines.at(row).name);
            setCell(sgConstraint, row, 1, lines.at(row).value);
            setCell(sgConstraint, row, 2, lines.at(row).typeLabel);
            setCell(sgConstraint, row, 3, lines.at(row).status);
        }
    });
}

// ---- Triggers page ----

void TfmTableStru::fillTriggers()
{
    const structure::TableKey key = currentKey();
    ctTriggers = key;
    // Closed before the statement is replaced, since the set may still be open for the table
    // chosen before.
    quTrigg->close();
    quTrigg->setSQL(structure::triggersSql(key.link));
    bindOwnerTable(*quTrigg, key.owner, key.table);
    openStep(*quTrigg, [this](const oracle::RunAnswer& answer) {
        // The set is left open on success because the grid and memo read from it directly; the tab
        // change handler closes it.
        if (answer.broken())
            ctTriggers = {};
    });
}

// ---- VIEWS page ----

void TfmTableStru::fillViews()
{
    const structure::TableKey key = currentKey();
    ctViews = viewsKey();
    oracle::DataSet* views = cbMaterlaizedView->isChecked() ? quMViews : quViews;
    if (views == quMViews) {
        // Set on each fill, because p_viewAll is known only after probeViews has its answer. The
        // statement of quViews was already settled there.
        quMViews->setSQL(structure::viewsSql(p_viewAll, true));
        quMViews->deleteVariables();
        quMViews->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
        if (p_viewAll)
            quMViews->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    }
    views->close();
    // Without a chosen table the owner typed at the top is used. Either way it is bound as the
    // beginning of a name: SCOTT becomes SCOTT%.
    const QString owner = key.isEmpty() ? cbUser->currentText() : key.owner;
    views->setVariable(QStringLiteral("upor"), owner + QLatin1Char('%'));
    // The variable exists only in the p_viewAll form of the statement. An empty table field is
    // bound as "*", the same value the probe used.
    if (p_viewAll)
        views->setVariable(QStringLiteral("tabela"), edTabela->text().isEmpty() ? QStringLiteral("*") : edTabela->text());
    openStep(*views, [this](const oracle::RunAnswer& answer) {
        if (answer.broken())
            ctViews = {};
    });
}

structure::TableKey TfmTableStru::viewsKey() const
{
    const structure::TableKey key = currentKey();
    if (!key.isEmpty())
        return key;
    // With no table chosen, the search fields form the key: SCOTT and EM give the table part
    // "*EM". The star keeps this key different from an emptied one even when both fields are
    // blank, so the first visit reads the views.
    return {cbUser->currentText(), QStringLiteral("*") + edTabela->text(), key.link};
}

void TfmTableStru::cbMaterlaizedViewClick()
{
    const bool materialized = cbMaterlaizedView->isChecked();
    dsViews->setDataSet(materialized ? quMViews : quViews);
    DBMemo2->setDataField(materialized ? QStringLiteral("QUERY") : QStringLiteral("TEXT"));
    // viewsKey does not say which kind of view is shown, so it would still match after the switch.
    // Emptying ctViews forces the read.
    ctViews = {};
    pcTableChange();
}

void TfmTableStru::spUpdateClick()
{
    // The mode is taken from the index grid, not from the button, and the button is set to match
    // at the end. Both grids must therefore be switched together.
    const bool editing = sgIndex->selectionBehavior() == QAbstractItemView::SelectRows;
    for (QTableWidget* grid : {sgIndex, sgConstraint}) {
        grid->setSelectionBehavior(editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
        grid->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    }
    spUpdate->setChecked(editing);
}

// ---- DDL ----

void TfmTableStru::execDyn(const QString& statement, std::function<void(bool)> done)
{
    if (wait->running())
        return;
    // DDL commits the session's transaction: other windows' work, and rows posted here, are settled first.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Change of ", "Sprememba ") + currTableName, false, nullptr}))
        return;
    quDyn->setSQL(statement);
    // Unlike openStep this does not call pcTableChange, so a caller whose change affects the pages
    // has to refresh them in done.
    wait->execute(*quDyn, [this, done](const oracle::RunAnswer& answer) {
        if (answer.failed() && !(answer.breakPressed && answer.broken()))
            fmMain.prompts().error(this, answer.error->text());
        if (done)
            done(!answer.failed());
    });
}

void TfmTableStru::pmEnDisClick()
{
    const int row = sgConstraint->currentRow();
    if (row < 0 || !sgConstraint->item(row, 3))
        return;
    // Both status and name are taken before the statement starts, as the grid may be filled again
    // before the answer comes.
    const bool enable = sgConstraint->item(row, 3)->text() != QLatin1String("ENABLED");
    const QString name = sgConstraint->item(row, 0)->text();
    const structure::TableKey key = currentKey();
    execDyn(structure::constraintDdl(key.owner, key.table, enable ? QStringLiteral("enable") : QStringLiteral("disable"),
                                     name),
            [this, row, enable, name](bool worked) {
                // The row number alone is not enough: the grid may meanwhile show other
                // constraints. Only a row that still has the same name gets the new status, and no
                // reread is needed.
                if (worked && row < sgConstraint->rowCount() && sgConstraint->item(row, 0)->text() == name)
                    sgConstraint->item(row, 3)->setText(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
            });
}

void TfmTableStru::pmDeleteClick()
{
    const int row = sgConstraint->currentRow();
    if (row < 0 || !sgConstraint->item(row, 0))
        return;
    const structure::TableKey key = currentKey();
    execDyn(structure::constraintDdl(key.owner, key.table, QStringLiteral("drop"), sgConstraint->item(row, 0)->text()),
            [this](bool worked) {
                // Dropping a primary key or unique constraint can also remove its index. The
                // refresh empties all page keys, so the Indexes page is read again as well.
                if (worked)
                    btRefreshClick();
            });
}

void TfmTableStru::pmDropClick()
{
    const int row = sgIndex->currentRow();
    if (row < 0 || !sgIndex->item(row, 0))
        return;
    // Uses the owner stored with the index name in fillIndexes, not currOwner, which is the owner
    // of the table.
    execDyn(structure::dropIndexDdl(sgIndex->item(row, 0)->data(Qt::UserRole).toString(), sgIndex->item(row, 0)->text()),
            [this](bool worked) {
                if (worked)
                    btRefreshClick();
            });
}

void TfmTableStru::mmDisableTriggerClick()
{
    if (!quTrigg->active() || quTrigg->isEmpty())
        return;
    // The name is read from the current record before execDyn starts. After success the refresh
    // empties ctTriggers, so the list is read again.
    execDyn(structure::triggerDdl(currOwner, fieldText(*quTrigg, "TRIGGER_NAME"), false), [this](bool worked) {
        if (worked)
            btRefreshClick();
    });
}

void TfmTableStru::mmEnableTriggerClick()
{
    if (!quTrigg->active() || quTrigg->isEmpty())
        return;
    execDyn(structure::triggerDdl(currOwner, fieldText(*quTrigg, "TRIGGER_NAME"), true), [this](bool worked) {
        if (worked)
            btRefreshClick();
    });
}

// Handles keys and focus changes of the watched widgets. Returning true keeps the event from the
// widget; the focus branches fall through to the end, because the widget still needs those events
// for its own work.
bool TfmTableStru::eventFilter(QObject* watched, QEvent* event)
{
    // Space toggles the mark of the current row from any column, while the mouse does so only in
    // column 0.
    if (watched == sgColumns && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && sgColumns->currentRow() >= 0) {
        sgColumnsToggle(sgColumns->currentRow());
        return true;
    }
    if (watched == sgColumns && event->type() == QEvent::FocusOut)
        StoreSelectionColumns();
    if (watched == edFilter && event->type() == QEvent::FocusIn)
        edFilterEnter();
    if (watched == edFilter && event->type() == QEvent::FocusOut)
        btWhere->setDefault(false);
    if (watched == dbCelMemo && event->type() == QEvent::FocusIn) {
        // The memo grows by 140 while it has focus and returns to the measured height afterwards:
        // 89 becomes 229, then 89 again. The height must be saved before it is changed.
        savedMemoHeight_ = dbCelMemo->height();
        dbCelMemo->setFixedHeight(savedMemoHeight_ + 140);
    }
    if (watched == dbCelMemo && event->type() == QEvent::FocusOut)
        dbCelMemo->setFixedHeight(savedMemoHeight_);
    if (watched == dbCelMemo && event->type() == QEvent::MouseButtonDblClick) {
        dbCelMemoDblClick();
        return true;
    }
    if (watched == dbgData && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both modifiers are required, so only Ctrl with the plus on the number pad adjusts the
        // columns; the plus of the main keys goes on to the grid.
        if (key->key() == Qt::Key_Plus && key->modifiers().testFlag(Qt::ControlModifier)
            && key->modifiers().testFlag(Qt::KeypadModifier)) {
            miAdjustColumnsClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
