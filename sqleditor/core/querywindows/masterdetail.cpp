/*
 * Runs up to three linked queries, a master and two details, and shows them in grids one above the
 * other. Definitions go from the editing page through executeQuery into the data sets and into
 * aQuerry, which is also what .mdq files are written from. Reads wait in the queue m_reads and run
 * one at a time through wait, so code that needs an answer stands in the callback handed to
 * readList or readQuery. When a master's row moves or the master closes, masterMoved asks for its
 * details again. Edits stay cached in the grids until they are applied or dropped.
 */
#include "sqleditor/core/querywindows/masterdetail.h"

#include "common/messagedlg.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/text/pathname.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/querywindows/querytoolbuttons.h"
#include "common/prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QStringList kUsersSql{QStringLiteral("SELECT USERNAME FROM ALL_USERS"), QStringLiteral("order by USERNAME")};
// Owner and table are compared exactly with the dictionary, which keeps unquoted names in upper
// case; a name typed in lower case finds no columns unless it was created quoted.
const QStringList kTabColSql{QStringLiteral("SELECT *  FROM  ALL_TAB_COLUMNS"), QStringLiteral("WHERE OWNER=:upor AND"),
                             QStringLiteral("      TABLE_NAME= :tabela "), QStringLiteral("order by column_id")};
// A table has at most one primary key, so the inner select gives one constraint name or none. The
// join to all_tab_columns adds the data type that masterLink needs beside the name, and the order
// by position keeps the columns in key order: linkToMaster takes the first of them for its table
// list.
const QStringList kPKFieldsSql{
    QStringLiteral("select  pk.column_name,cl.data_type from all_cons_columns pk,all_tab_columns cl"),
    QStringLiteral("   where pk.owner=:upor and pk.constraint_name= "),
    QStringLiteral("     (select constraint_name  from all_constraints"),
    QStringLiteral("       where owner=:upor and table_name=:tabela and constraint_type='P')"),
    QStringLiteral("   and cl.owner=:upor and cl.table_name=:tabela and cl.column_name=pk.column_name"),
    QStringLiteral("order by position")};
const QStringList kPKSql{QStringLiteral("select table_name from all_tab_columns"),
                         QStringLiteral("      where owner=:upor and column_name =:kolona")};
const QStringList kTablesSql{QStringLiteral("select table_name from all_tables"), QStringLiteral("where owner=:upor")};

// A list of the dictionary, read whole with its answer.
oracle::DataSet* dictionaryQuery(QObject* parent, oracle::Session* session, const char* name, const QStringList& sql,
                                 const QStringList& variables)
{
    auto* query = new oracle::DataSet(session, parent);
    query->setObjectName(QString::fromLatin1(name));
    query->setSQL(sql);
    query->setReadOnly(true);
    query->setQueryAllRecords(true);
    for (const QString& variable : variables)
        query->declareVariable(variable, oracle::VariableType::String);
    return query;
}

// The first column of every row read.
QStringList firstColumn(oracle::DataSet& list)
{
    QStringList values;
    for (; !list.eof(); list.next())
        values.append(list.field(0)->asString());
    return values;
}

} // namespace

// The order counts: buildLayout takes the data sources made in the loop, wait takes buttons made
// by buildLayout, and the reads asked for at the end need wait. The answer to fillUsers may come
// after editQueryDefinition has put the owner into cbUser, so it must not wipe that text.
TfmMasterDetail::TfmMasterDetail(TfmMain& context, QWidget* parent)
    : EditorWindow(context, WindowClose::Free, parent)
{
    oracle::Session* session = context.osOracle;
    for (int i = 0; i < 3; ++i) {
        quD[i] = new oracle::DataSet(session, this);
        quD[i]->setObjectName(QStringLiteral("quD%1").arg(i + 1));
        quD[i]->setQueryAllRecords(false);
        dsD[i] = new widgets::DataSource(quD[i], this);
        // The commit buttons go on as soon as a row enters editing, before anything is posted; a
        // finished commit or rollback turns them off.
        connect(quD[i], &oracle::DataSet::stateChanged, this, [this](oracle::DataSet::State state) {
            if (state == oracle::DataSet::State::Edit || state == oracle::DataSet::State::Insert)
                enableCommit(true);
        });
        connect(quD[i], &oracle::DataSet::afterOpen, this, &TfmMasterDetail::updatePanels);
        connect(quD[i], &oracle::DataSet::afterClose, this, &TfmMasterDetail::updatePanels);
        connect(quD[i], &oracle::DataSet::afterScroll, this, [this, i] { masterMoved(i + 1); });
        connect(quD[i], &oracle::DataSet::afterClose, this, [this, i] { masterMoved(i + 1); });
    }
    quUsers = dictionaryQuery(this, session, "quUsers", kUsersSql, {});
    quTabCol = dictionaryQuery(this, session, "quTabCol", kTabColSql, {"upor", "tabela"});
    quPKFields = dictionaryQuery(this, session, "quPKFields", kPKFieldsSql, {"upor", "tabela"});
    quPK = dictionaryQuery(this, session, "quPK", kPKSql, {"upor", "kolona"});
    quTables = dictionaryQuery(this, session, "quTables", kTablesSql, {"upor"});
    buildLayout();
    wait = new WindowWait(this);
    wait->setSessionControls({btMastExecute, tbCloseQuery, btRefresh, tbLoad, tbClear});
    createWindow();

    enableCommit(false);
    checked([this] { fillUsers(); });
    editQueryDefinition(1);
    pcPages->setCurrentWidget(tabEmpty);
    // saveMdqFile and loadMdqFile keep the last folder and file name in the main window, so a
    // window opened later starts with the same definitions. With either part empty nothing is
    // loaded.
    if (!fmMain.CurrentMDQInitDir.isEmpty() && !fmMain.CurrentMDQLast.isEmpty()) {
        const QString path = PathName::join(fmMain.CurrentMDQInitDir, fmMain.CurrentMDQLast);
        checked([this, path] { loadMdqFile(path); });
    }
    resize(860, 640);
}

TfmMasterDetail::~TfmMasterDetail()
{
    // The data sets close with the window's children: what they announce then must not reach this window.
    for (oracle::DataSet* dataSet : quD)
        dataSet->disconnect(this);
}

// Query numbers run from 1 to 3, while quD, dsD, aQuerry and m_masterOf are indexed from 0: query
// 2 is quD[1] and dbgD2.
TThemedDBGrid* TfmMasterDetail::grid(int n) const
{
    return n == 1 ? dbgD1 : n == 2 ? dbgD2 : dbgD3;
}

// Builds the widgets and connects them; their texts come from setTexts. The grids are nested:
// tabGrid holds dbgD1 and paD1Ost, paD1Ost holds dbgD2 and paD2Ost, and paD2Ost holds dbgD3.
// Hiding a panel therefore hides what lies inside it too, which updatePanels has to allow for.
void TfmMasterDetail::buildLayout()
{
    auto* bar = addToolBar(QStringLiteral("tbMain"));
    bar->setMovable(false);
    auto* holder = bar;
    tbLoad = queryToolButton(this, "tbLoad", QStyle::SP_DialogOpenButton);
    tbSave = queryToolButton(this, "tbSave", QStyle::SP_DialogSaveButton);
    tbClear = queryToolButton(this, "tbClear", QStyle::SP_DialogResetButton);
    tbGrid = queryToolButton(this, "tbGrid", QStyle::SP_FileDialogListView);
    tbD1 = queryToolButton(this, "tbD1", QStyle::SP_CustomBase, QStringLiteral("M"));
    tbD2 = queryToolButton(this, "tbD2", QStyle::SP_CustomBase, QStringLiteral("D1"));
    tbD3 = queryToolButton(this, "tbD3", QStyle::SP_CustomBase, QStringLiteral("D2"));
    tbHelp = queryToolButton(this, "tbHelp", QStyle::SP_DialogHelpButton);
    tbExit = queryToolButton(this, "tbExit", QStyle::SP_DialogCloseButton);
    for (QToolButton* button : {tbLoad, tbSave, tbClear, tbGrid, tbD1, tbD2, tbD3, tbHelp, tbExit})
        holder->addWidget(button);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    pcPages = new QStackedWidget(central);
    pcPages->setObjectName(QStringLiteral("pcPages"));

    tabGrid = new QWidget(pcPages);
    tabGrid->setObjectName(QStringLiteral("tabGrid"));
    auto* gridLayout = new QVBoxLayout(tabGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto makeGrid = [this](QWidget* parent, int n) {
        auto* g = new TThemedDBGrid(parent);
        g->setObjectName(QStringLiteral("dbgD%1").arg(n));
        g->setDataSource(dsD[n - 1]);
        g->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator);
        return g;
    };
    dbgD1 = makeGrid(tabGrid, 1);
    paD1Ost = new QWidget(tabGrid);
    paD1Ost->setObjectName(QStringLiteral("paD1Ost"));
    auto* d1Layout = new QVBoxLayout(paD1Ost);
    d1Layout->setContentsMargins(0, 0, 0, 0);
    dbgD2 = makeGrid(paD1Ost, 2);
    paD2Ost = new QWidget(paD1Ost);
    paD2Ost->setObjectName(QStringLiteral("paD2Ost"));
    auto* d2Layout = new QVBoxLayout(paD2Ost);
    d2Layout->setContentsMargins(0, 0, 0, 0);
    dbgD3 = makeGrid(paD2Ost, 3);
    d2Layout->addWidget(dbgD3);
    d1Layout->addWidget(dbgD2);
    d1Layout->addWidget(paD2Ost);
    gridLayout->addWidget(dbgD1);
    gridLayout->addWidget(paD1Ost);
    paD1Ost->hide();
    paD2Ost->hide();

    tabDefinition = new QWidget(pcPages);
    tabDefinition->setObjectName(QStringLiteral("tabDefinition"));
    auto* definition = new QVBoxLayout(tabDefinition);
    auto* choice = new QHBoxLayout;
    cbUser = new QComboBox(tabDefinition);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    cbUser->setEditable(true);
    cbTabela = new QComboBox(tabDefinition);
    cbTabela->setObjectName(QStringLiteral("cbTabela"));
    cbTabela->setEditable(true);
    cbTabela->setMinimumWidth(220);
    BtKolone = queryToolButton(tabDefinition, "BtKolone", QStyle::SP_CustomBase, QStringLiteral("."));
    BtKolone->setEnabled(false);
    laMaster = new QLabel(tabDefinition);
    cbMaster = new QComboBox(tabDefinition);
    cbMaster->setObjectName(QStringLiteral("cbMaster"));
    cbMaster->setMinimumWidth(180);
    auto* laUser = new QLabel(tabDefinition);
    laUser->setObjectName(QStringLiteral("laUser"));
    auto* laTable = new QLabel(tabDefinition);
    laTable->setObjectName(QStringLiteral("laTable"));
    choice->addWidget(laUser);
    choice->addWidget(cbUser, 1);
    choice->addWidget(laMaster);
    choice->addWidget(cbMaster, 1);
    choice->addWidget(laTable);
    choice->addWidget(cbTabela, 2);
    choice->addWidget(BtKolone);
    definition->addLayout(choice);
    auto* body = new QHBoxLayout;
    sgMastCol = new QTableWidget(0, 2, tabDefinition);
    sgMastCol->setObjectName(QStringLiteral("sgMastCol"));
    sgMastCol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMastCol->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgMastCol->verticalHeader()->hide();
    sgMastCol->setMaximumWidth(300);
    sgMastCol->hide();
    meMastQuery = new QPlainTextEdit(tabDefinition);
    meMastQuery->setObjectName(QStringLiteral("meMastQuery"));
    meMastQuery->setLineWrapMode(QPlainTextEdit::NoWrap);
    meMastQuery->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    body->addWidget(sgMastCol);
    body->addWidget(meMastQuery, 1);
    definition->addLayout(body, 1);
    auto* actions = new QHBoxLayout;
    spLive = queryToolButton(tabDefinition, "spLive", QStyle::SP_CustomBase, QStringLiteral("Live"));
    btMastExecute = new QPushButton(tabDefinition);
    btMastExecute->setObjectName(QStringLiteral("btMastExecute"));
    tbCloseQuery = new QPushButton(tabDefinition);
    tbCloseQuery->setObjectName(QStringLiteral("tbCloseQuery"));
    actions->addWidget(spLive);
    actions->addStretch();
    actions->addWidget(btMastExecute);
    actions->addWidget(tbCloseQuery);
    definition->addLayout(actions);

    tabEmpty = new QWidget(pcPages);
    tabEmpty->setObjectName(QStringLiteral("tabEmpty"));
    tabHelp = new QWidget(pcPages);
    tabHelp->setObjectName(QStringLiteral("tabHelp"));
    for (QWidget* page : {tabGrid, tabDefinition, tabEmpty, tabHelp})
        pcPages->addWidget(page);
    layout->addWidget(pcPages, 1);

    paBott = new QWidget(central);
    paBott->setObjectName(QStringLiteral("paBott"));
    auto* bottom = new QHBoxLayout(paBott);
    bottom->setContentsMargins(0, 0, 0, 0);
    // Three boxes match the limit of three different master variables; box k belongs to
    // aQVariables[k].
    for (int k = 0; k < 3; ++k) {
        laGet[k] = new QLabel(paBott);
        laGet[k]->setObjectName(QStringLiteral("laGet%1").arg(k + 1));
        edGet[k] = new QLineEdit(QStringLiteral("%"), paBott);
        edGet[k]->setObjectName(QStringLiteral("edGet%1").arg(k + 1));
        bottom->addWidget(laGet[k]);
        bottom->addWidget(edGet[k]);
        connect(edGet[k], &QLineEdit::returnPressed, this, [this] {
            if (iQVariables > 0)
                checked([this] { btRefreshClick(); });
        });
    }
    bottom->addStretch();
    btRefresh = queryToolButton(paBott, "btRefresh", QStyle::SP_BrowserReload);
    spCommit = queryToolButton(paBott, "spCommit", QStyle::SP_DialogApplyButton);
    spRollback = queryToolButton(paBott, "spRollback", QStyle::SP_DialogCancelButton);
    bottom->addWidget(btRefresh);
    bottom->addWidget(spCommit);
    bottom->addWidget(spRollback);
    layout->addWidget(paBott);
    paBott->hide();
    setCentralWidget(central);

    cbTabela->installEventFilter(this);
    cbMaster->installEventFilter(this);
    connect(tbLoad, &QToolButton::clicked, this, [this] { checked([this] { tbLoadClick(); }); });
    connect(tbSave, &QToolButton::clicked, this, [this] { checked([this] { tbSaveClick(); }); });
    connect(tbClear, &QToolButton::clicked, this, [this] { checked([this] { tbClearClick(); }); });
    connect(tbGrid, &QToolButton::clicked, this, [this] { pcPages->setCurrentWidget(tabGrid); });
    connect(tbD1, &QToolButton::clicked, this, [this] { checked([this] { editQueryDefinition(1); }); });
    // A detail can be defined once the query before it is open: tbD2 needs query 1 and tbD3 needs
    // query 2. Otherwise the click does nothing.
    connect(tbD2, &QToolButton::clicked, this, [this] {
        if (quD[0]->active())
            checked([this] { editQueryDefinition(2); });
    });
    connect(tbD3, &QToolButton::clicked, this, [this] {
        if (quD[1]->active())
            checked([this] { editQueryDefinition(3); });
    });
    connect(tbHelp, &QToolButton::clicked, this, [this] { pcPages->setCurrentWidget(tabHelp); });
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    // An enabled BtKolone means that the table name has changed since the query text was made.
    // Code that fills cbTabela blocks its signals, as otherwise the next loss of focus would
    // replace the query text.
    connect(cbTabela, &QComboBox::currentTextChanged, this, [this] { BtKolone->setEnabled(true); });
    connect(BtKolone, &QToolButton::clicked, this, [this] { checked([this] { BtKoloneClick(); }); });
    connect(cbMaster, &QComboBox::activated, this, [this] { checked([this] { linkToMaster(false); }); });
    connect(sgMastCol, &QTableWidget::cellClicked, this, [this](int row) { sgMastColClick(row); });
    connect(spLive, &QToolButton::clicked, this, &TfmMasterDetail::spLiveClick);
    connect(btMastExecute, &QPushButton::clicked, this, [this] { checked([this] { executeQuery(); }); });
    connect(tbCloseQuery, &QPushButton::clicked, this, [this] { checked([this] { tbCloseQueryClick(); }); });
    connect(btRefresh, &QToolButton::clicked, this, [this] { checked([this] { btRefreshClick(); }); });
    connect(spCommit, &QToolButton::clicked, this, [this] { checked([this] { spCommitClick(); }); });
    connect(spRollback, &QToolButton::clicked, this, &TfmMasterDetail::spRollbackClick);
}

// Needs the widgets, wait and the object names laUser and laTable given in buildLayout; the two
// labels have no member, and a changed name would make findChild return null.
void TfmMasterDetail::setTexts()
{
    setWindowTitle(text("Browse (Master-Detail)", "Pregledovanje (\"master-detail\")"));
    findChild<QLabel*>(QStringLiteral("laUser"))->setText(text("Owner:", "Upor.:"));
    laMaster->setText(text("Master:", "Oče:"));
    findChild<QLabel*>(QStringLiteral("laTable"))->setText(text("Table", "Tabela"));
    btMastExecute->setText(text("&Execute", "&Izvedi"));
    tbCloseQuery->setText(text("&Close", "&Zapri"));
    btRefresh->setToolTip(text("Refresh", "Osveži"));
    spCommit->setToolTip(text("Commit", "Potrdi"));
    spRollback->setToolTip(text("Rollback", "Prekliči"));
    tbLoad->setToolTip(text("Load ", "Naloži"));
    tbSave->setToolTip(text("Save", "Shrani"));
    tbClear->setToolTip(text("Clear all", "Počisti"));
    tbGrid->setToolTip(text("Grid", "Pregled"));
    tbD1->setToolTip(text("Master", "Glavna poizvedba"));
    tbD2->setToolTip(text("Detail I.", "Poizvedba 1"));
    tbD3->setToolTip(text("Detail II", "Poizvedba 2"));
    tbExit->setToolTip(text("Exit", "Izhod"));
    BtKolone->setToolTip(text("Execute", "Izvedi"));
    spLive->setToolTip(text("\"Live\" query", "\"Live\" query"));
    nizErrVar = text("VARIABLE MUST BEGIN WITH I(integer),S(string)!", "Prva črka spremenljivke je I(število),S(niz)!");
    nizTooManyVar = text("The master query may have at most 3 different variables!",
                         "Glavna poizvedba ima lahko največ 3 različne spremenljivke!");
    nizDrop = text("The pending changes will be lost. Go on?", "Spremembe bodo izgubljene. Nadaljujem?");
    nizNoKey = text("Table %1 has no primary key: a detail cannot follow it.",
                    "Tabela %1 nima primarnega ključa: poizvedba ji ne more slediti.");
    sgMastCol->setHorizontalHeaderLabels({text("Column", "Stolpec"), text("Type", "Tip")});
    wait->setTexts(text("Reading ... %1 s (Esc breaks)", "Branje ... %1 s (Esc prekine)"), text("Break", "Prekini"));
}

// Covers what the work throws while it is being asked for. A read that fails later is reported by
// readEnded instead.
void TfmMasterDetail::checked(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

QString TfmMasterDetail::ownerText() const
{
    return cbUser->currentText().trimmed();
}

// ---------------------------------------------------------------------------------------------------------
// Definitions

void TfmMasterDetail::fillUsers()
{
    readList(quUsers, {}, [this](oracle::DataSet& list) {
        // The text is taken when the answer comes, so an owner set or typed during the read
        // survives the refilling.
        const QString owner = cbUser->currentText();
        cbUser->clear();
        cbUser->addItems(firstColumn(list));
        cbUser->setCurrentText(owner);
    });
}

void TfmMasterDetail::fillTables(const QString& keyColumn)
{
    // A key column narrows the list to the tables that hold a column of that name, the candidates
    // for a detail; without one, the owner's tables are listed.
    oracle::DataSet* list = keyColumn.isEmpty() ? quTables : quPK;
    // Copied now, since the read may wait in the queue while the fields on the page change.
    const QString owner = ownerText();
    const auto bind = [list, owner, keyColumn] {
        list->setVariable(QStringLiteral("upor"), owner);
        if (!keyColumn.isEmpty())
            list->setVariable(QStringLiteral("kolona"), keyColumn);
    };
    readList(list, bind, [this](oracle::DataSet& tables) {
        const QString table = cbTabela->currentText();
        const QSignalBlocker blocker(cbTabela);
        cbTabela->clear();
        cbTabela->addItems(firstColumn(tables));
        cbTabela->setCurrentText(table);
    });
}

// Shows query n as it was last executed or loaded: the page is filled from aQuerry, so text typed
// but not executed is replaced. The three query data sets are left alone.
void TfmMasterDetail::editQueryDefinition(int n)
{
    currQuery = n;
    currWherePogoj.clear();
    pcPages->setCurrentWidget(tabDefinition);
    {
        const QSignalBlocker blocker(cbMaster);
        cbMaster->clear();
        // Query 2 can follow query 1 alone; query 3 can follow query 1 or 2. For n = 3 the list
        // holds both tables, and the index tells linkToMaster which query was meant.
        if (n > 1) {
            for (int k = 0; k < n - 1; ++k)
                cbMaster->addItem(aQuerry[k].table);
            cbMaster->setCurrentIndex(0);
        }
    }
    laMaster->setVisible(n > 1);
    cbMaster->setVisible(n > 1);
    const MdqQuery& query = aQuerry[n - 1];
    cbUser->setCurrentText(query.owner.isEmpty() ? fmMain.connUser.toUpper() : query.owner);
    if (n > 1 && !query.masterTable.isEmpty()) {
        const QSignalBlocker blocker(cbMaster);
        cbMaster->setCurrentText(query.masterTable);
    }
    {
        const QSignalBlocker blocker(cbTabela);
        cbTabela->setCurrentText(query.table);
    }
    BtKolone->setEnabled(false);
    meMastQuery->setPlainText(query.text);
    sgMastCol->setRowCount(0);
    sgMastCol->setVisible(!query.text.isEmpty());
    if (!query.table.isEmpty())
        loadColumns();
}

// For a detail the list comes from linkToMaster, narrowed to tables with the master's key column,
// and must not be overwritten here with the owner's whole list.
void TfmMasterDetail::cbTabelaEnter()
{
    if (currQuery == 1)
        fillTables(QString());
}

void TfmMasterDetail::loadColumns()
{
    const QString owner = ownerText();
    const QString table = cbTabela->currentText().trimmed();
    const auto bind = [this, owner, table] {
        quTabCol->setVariable(QStringLiteral("upor"), owner);
        quTabCol->setVariable(QStringLiteral("tabela"), table);
    };
    readList(quTabCol, bind, [this](oracle::DataSet& columns) {
        sgMastCol->setRowCount(0);
        for (; !columns.eof(); columns.next()) {
            const int row = sgMastCol->rowCount();
            sgMastCol->insertRow(row);
            sgMastCol->setItem(row, 0, new QTableWidgetItem(columns.fieldByName(QStringLiteral("COLUMN_NAME"))->asString()));
            sgMastCol->setItem(row, 1, new QTableWidgetItem(columns.fieldByName(QStringLiteral("DATA_TYPE"))->asString()));
        }
        sgMastCol->resizeColumnsToContents();
    });
}

// Replaces the query text with a new one for the chosen table, handing on the link condition in
// currWherePogoj. Edits made to the old text are lost. An empty table name changes nothing.
void TfmMasterDetail::BtKoloneClick()
{
    const QString table = cbTabela->currentText().trimmed();
    if (table.isEmpty())
        return;
    meMastQuery->setPlainText(tableQueryText(ownerText(), table, currWherePogoj).join(u'\n'));
    loadColumns();
    sgMastCol->show();
    currMastCol = QStringLiteral("*");
    BtKolone->setEnabled(false);
}

// Changes the second line of the text, lines[1], where the column list has to stand, and leaves
// the other lines alone. A text of fewer than two lines is not touched.
void TfmMasterDetail::sgMastColClick(int row)
{
    const QTableWidgetItem* item = sgMastCol->item(row, 0);
    QStringList lines = meMastQuery->toPlainText().split(u'\n');
    if (!item || lines.size() < 2)
        return;
    lines[1] = toggleColumn(lines.at(1), item->text());
    currMastCol = lines.at(1);
    meMastQuery->setPlainText(lines.join(u'\n'));
}

// Ties the current detail to the chosen master in two steps: the old link is dropped at once, and
// the new one is made when the master's key columns have been read. If that read fails, the detail
// stays unlinked. With leaving, the table list is read afterwards.
void TfmMasterDetail::linkToMaster(bool leaving)
{
    if (currQuery < 2 || cbMaster->currentIndex() < 0)
        return;
    // Copied, because currQuery may stand at another query when the answer comes; applyDefinitions
    // moves it on in its loop.
    const int n = currQuery;
    oracle::DataSet* detail = quD[n - 1];
    detail->close();
    detail->deleteVariables();
    m_masterOf[n - 1] = 0;
    m_linkFields[n - 1].clear();
    const QString masterTable = cbMaster->currentText();
    const int master = cbMaster->currentIndex() == 0 ? 1 : 2;
    const QString owner = ownerText();
    const auto bind = [this, owner, masterTable] {
        quPKFields->setVariable(QStringLiteral("upor"), owner);
        quPKFields->setVariable(QStringLiteral("tabela"), masterTable);
    };
    readList(quPKFields, bind, [this, n, master, masterTable, leaving](oracle::DataSet& fields) {
        QList<KeyColumn> keys;
        for (; !fields.eof(); fields.next())
            keys.append({fields.field(0)->asString(), fields.field(1)->asString()});
        // Without a key there is nothing to bind: m_masterOf stays 0, so readQuery runs the detail
        // without looking at the master.
        if (keys.isEmpty()) {
            currWherePogoj.clear();
            fmMain.prompts().information(this, nizNoKey.arg(masterTable));
            return;
        }
        const MasterLink link = masterLink(keys);
        oracle::DataSet* linked = quD[n - 1];
        for (const MasterVariable& variable : link.variables)
            linked->declareVariable(variable.name, variable.integer ? oracle::VariableType::Integer : oracle::VariableType::String);
        m_masterOf[n - 1] = master;
        m_linkFields[n - 1] = link.masterFields;
        currWherePogoj = link.whereClause;
        if (leaving)
            fillTables(keys.first().name);
    });
}

// A text that selects the rowid makes the rows editable, with changes cached until they are
// applied; other queries are read-only in both the data set and the grid. The callers close the
// data set first and ask for the read afterwards.
void TfmMasterDetail::setEditable(int n, const QString& text)
{
    const bool rowId = selectsRowId(text);
    quD[n - 1]->setCachedUpdates(rowId);
    quD[n - 1]->setReadOnly(!rowId);
    TThemedDBGrid::Options options = TThemedDBGrid::Titles | TThemedDBGrid::Indicator;
    if (rowId)
        options |= TThemedDBGrid::Editing;
    grid(n)->setOptions(options);
}

// Runs the text on the page as the current query and records it in aQuerry. The read is asked for,
// not awaited: the definition is recorded even when the read fails later, while the callback turns
// to the grids after a success alone.
void TfmMasterDetail::executeQuery()
{
    const int n = currQuery;
    oracle::DataSet* dataSet = quD[n - 1];
    const QString text = meMastQuery->toPlainText();
    // The user types the values of the master's variables below the grids. A detail gets its
    // variables from linkToMaster, so they are not deleted here.
    if (n == 1) {
        for (int k = 0; k < 3; ++k) {
            laGet[k]->hide();
            laGet[k]->clear();
            edGet[k]->hide();
            edGet[k]->clear();
        }
    }
    dataSet->close();
    if (n == 1) {
        // The added blank gives a variable at the very end of the text a character after it. After
        // an error the query stays closed and aQuerry keeps the definition it had.
        const MasterVariables parsed = parseMasterVariables(text + u' ');
        if (parsed.error != MasterVariables::Error::None) {
            fmMain.prompts().information(
                this, parsed.error == MasterVariables::Error::NotTyped ? nizErrVar : nizTooManyVar);
            return;
        }
        dataSet->deleteVariables();
        aQVariables.clear();
        for (const MasterVariable& variable : parsed.variables) {
            const QString value = variable.integer ? QStringLiteral("0") : QStringLiteral("%");
            dataSet->declareVariable(variable.name,
                                     variable.integer ? oracle::VariableType::Integer : oracle::VariableType::String);
            dataSet->setVariable(variable.name, value);
            const int k = int(aQVariables.size());
            aQVariables.append(variable.name);
            laGet[k]->setText(variable.name.mid(1) + u':');
            edGet[k]->setText(value);
            laGet[k]->show();
            edGet[k]->show();
        }
        iQVariables = int(aQVariables.size());
    }
    // SQL and edit mode have to be set before the read is asked for, since readQuery may start it
    // at once.
    dataSet->setSQL(text);
    setEditable(n, text);
    readQuery(n, false, [this] { pcPages->setCurrentWidget(tabGrid); });
    aQuerry[n - 1] = {ownerText(), n == 1 ? QString() : cbMaster->currentText(), cbTabela->currentText().trimmed(), text};
    updatePanels();
    if (n == 1)
        updateBottomPanel();
}

// Shows the grids of the open queries. paD1Ost surrounds grids 2 and 3, so it stays while either
// is open: with query 3 open and query 2 closed, dbgD2 alone is hidden.
void TfmMasterDetail::updatePanels()
{
    dbgD2->setVisible(quD[1]->active());
    paD1Ost->setVisible(quD[1]->active() || quD[2]->active());
    paD2Ost->setVisible(quD[2]->active());
}

void TfmMasterDetail::updateBottomPanel()
{
    paBott->setVisible(iQVariables > 0);
}

// Runs the master again with the values now in the boxes, matched by place: aQVariables[k] takes
// edGet[k]. The SQL stays, so text typed on the definition page has no effect here.
void TfmMasterDetail::btRefreshClick()
{
    oracle::DataSet* master = quD[0];
    master->close();
    for (int k = 0; k < iQVariables; ++k)
        master->setVariable(aQVariables.at(k), edGet[k]->text());
    readQuery(1, false);
}

// ---------------------------------------------------------------------------------------------------------
// Reads

bool TfmMasterDetail::busy() const
{
    return wait->running() || !m_reads.empty();
}

void TfmMasterDetail::ask(Read read)
{
    m_reads.push_back(std::move(read));
    startNextRead();
}

// Starts reads until one is running or the queue is empty. The loop matters because a start may
// end without running anything: readQuery returns at once when its master has no row, and the next
// read must not be left waiting. The callbacks of finished runs call this again, which keeps the
// queue going.
void TfmMasterDetail::startNextRead()
{
    while (!wait->running() && !m_reads.empty()) {
        // Copied and taken out of the queue before the start, because starting can close a data
        // set and so ask for further reads from inside this loop.
        const Read read = m_reads.front();
        m_reads.pop_front();
        m_reading = read.query;
        try {
            read.start();
        } catch (const oracle::OracleError& error) {
            // When a read cannot even start, the ones behind it are dropped, among them a query
            // that may be waiting for its link.
            m_reading = 0;
            m_reads.clear();
            fmMain.prompts().error(this, error.text());
        }
    }
}

// Notes the end of a read and answers whether it succeeded. After a failure or a break the other
// waiting reads are dropped, except those marked follow, whose details must still come to match
// the master's row. A break was asked for, so it gets no message.
bool TfmMasterDetail::readEnded(const oracle::RunAnswer& answer)
{
    m_reading = 0;
    if (!answer.failed())
        return true;
    m_reads.erase(std::remove_if(m_reads.begin(), m_reads.end(), [](const Read& read) { return !read.follow; }),
                  m_reads.end());
    if (!answer.broken())
        fmMain.prompts().error(this, answer.error->text());
    return false;
}

// Queues a dictionary read: bind sets the variables just before the start, take gets the open list
// after a success, and the list is closed in either case. The same data set serves several reads,
// so binding waits for its turn; done at once, it could change the values of a read still in the
// queue.
void TfmMasterDetail::readList(oracle::DataSet* list, const std::function<void()>& bind,
                               const std::function<void(oracle::DataSet&)>& take)
{
    ask({0, false, [this, list, bind, take] {
        if (bind)
            bind();
        wait->open(*list, [this, list, take](const oracle::RunAnswer& answer) {
            if (readEnded(answer))
                take(*list);
            list->close();
            startNextRead();
        });
    }});
}

// Queues the reading of query n. follow marks a read caused by the master's move; shown, if given,
// runs after a success.
void TfmMasterDetail::readQuery(int n, bool follow, const std::function<void()>& shown)
{
    ask({n, follow, [this, n, shown] {
        oracle::DataSet* dataSet = quD[n - 1];
        // The link is looked up when the read starts, not when it is asked for: a read earlier in
        // the queue may have just made it, and the values must be those of the row the master
        // stands on now.
        if (const int m = m_masterOf[n - 1]) {
            oracle::DataSet* master = quD[m - 1];
            // Without a current row in the master there are no values to bind, so the detail is
            // closed. No run begins, and startNextRead goes on with its loop.
            if (!master->active() || master->state() == oracle::DataSet::State::Query || master->recNo() < 0) {
                m_reading = 0;
                dataSet->close();
                return;
            }
            // The link holds names such as "ID;LINE": here the variable ID takes the value of the
            // master's field ID, then LINE that of LINE.
            for (const QString& name : m_linkFields[n - 1].split(u';', Qt::SkipEmptyParts))
                dataSet->setVariable(name, master->fieldByName(name)->value());
        }
        wait->open(*dataSet, [this, shown](const oracle::RunAnswer& answer) {
            // Passing over readEnded here keeps the other waiting reads, which it would drop after
            // a break.
            if (m_superseded) {
                // Its master moved again meanwhile: the read asked for then follows.
                m_superseded = false;
                m_reading = 0;
            } else if (readEnded(answer) && shown) {
                shown();
            }
            updatePanels();
            startNextRead();
        });
    }});
}

// Asks for the details of query n again after its row moved or it closed. One waiting read per
// detail is enough, since it takes the master's row when it starts. Say query 2 is being read and
// the master moves twice: the first move breaks the run and queues a read, the second finds that
// read still waiting and adds none, and the detail comes up for the last row.
void TfmMasterDetail::masterMoved(int n)
{
    for (int k = n + 1; k <= 3; ++k) {
        if (m_masterOf[k - 1] != n)
            continue;
        if (m_reading == k && wait->running()) {
            // Set before breakRun, so that the callback in readQuery finds it even if the run ends
            // at once.
            m_superseded = true;
            wait->breakRun();
        }
        const bool asked = std::any_of(m_reads.cbegin(), m_reads.cend(), [k](const Read& read) { return read.query == k; });
        if (!asked)
            readQuery(k, true);
    }
}

void TfmMasterDetail::spLiveClick()
{
    meMastQuery->setPlainText(fmMain.postaviLiveQuery(meMastQuery->toPlainText()));
}

// ---------------------------------------------------------------------------------------------------------
// Changes

void TfmMasterDetail::enableCommit(bool on)
{
    spCommit->setEnabled(on);
    spRollback->setEnabled(on);
}

// A row still being edited counts too, although it has not been posted to the cache yet.
bool TfmMasterDetail::pendingChanges() const
{
    for (const oracle::DataSet* dataSet : quD) {
        if (dataSet->updatesPending() || dataSet->state() == oracle::DataSet::State::Edit
            || dataSet->state() == oracle::DataSet::State::Insert)
            return true;
    }
    return false;
}

oracle::Session* TfmMasterDetail::openWorkSession() const
{
    return fmMain.osOracle;
}

OpenWork TfmMasterDetail::openWork() const
{
    return pendingChanges() ? OpenWork::Waiting : OpenWork::None;
}

QList<oracle::DataSet*> TfmMasterDetail::postEdits()
{
    QList<oracle::DataSet*> cached;
    for (oracle::DataSet* dataSet : quD) {
        if (dataSet->state() == oracle::DataSet::State::Edit || dataSet->state() == oracle::DataSet::State::Insert)
            dataSet->post();
        if (dataSet->cachedUpdates())
            cached.append(dataSet);
    }
    return cached;
}

void TfmMasterDetail::sendOpenWork()
{
    fmMain.osOracle->applyUpdates(postEdits(), false);
}

QList<oracle::DataSet*> TfmMasterDetail::openWorkDataSets() const
{
    QList<oracle::DataSet*> dataSets;
    for (oracle::DataSet* dataSet : quD)
        if (dataSet->active())
            dataSets.append(dataSet);
    return dataSets;
}

void TfmMasterDetail::openWorkEnded(OpenWorkEnd end)
{
    switch (end) {
    case OpenWorkEnd::Committed:
        for (oracle::DataSet* dataSet : quD) {
            if (dataSet->cachedUpdates())
                dataSet->commitUpdates();
        }
        enableCommit(false);
        break;
    case OpenWorkEnd::RolledBack:
        dropChanges();
        break;
    case OpenWorkEnd::Refused:
        enableCommit(pendingChanges());
        break;
    }
}

void TfmMasterDetail::spCommitClick()
{
    // The session is the main window's, and an Oracle commit covers the whole session. Open work
    // is therefore settled first, and commitWork runs when the answer is true.
    settleOpenWorkInBackground(this, fmMain.prompts(), *fmMain.osOracle,
                               {text("Commit in ", "Potrditev v oknu ") + windowTitle(), false, this}, *wait,
                               [this](bool settled) {
                                   if (settled)
                                       commitWork();
                               });
}

void TfmMasterDetail::commitWork()
{
    // The rows being edited and the grids' pending changes go in on a savepoint and are committed in the
    // background; a failure or a break commits nothing and leaves the rows waiting in the grids.
    wait->applyUpdates(*fmMain.osOracle, openWorkDataSets(), true, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        enableCommit(false);
    });
}

void TfmMasterDetail::dropChanges()
{
    try {
        for (oracle::DataSet* dataSet : quD) {
            dataSet->cancel();
            if (dataSet->cachedUpdates())
                dataSet->cancelUpdates();
        }
    } catch (const oracle::OracleError&) {
        // Nothing more can be undone; the buttons are disabled all the same.
    }
    enableCommit(false);
}

void TfmMasterDetail::spRollbackClick()
{
    // The window's rows are kept in its grids until applied: dropping them touches no other window's work.
    dropChanges();
}

// Closes query n and forgets its link and definition. The SQL text stays in the data set;
// tbClearClick and loadMdqFile remove it themselves. Linked details are asked to follow and close
// for want of a master, but keep their definitions.
void TfmMasterDetail::closeQuery(int n)
{
    oracle::DataSet* dataSet = quD[n - 1];
    dataSet->close();
    dataSet->deleteVariables();
    m_masterOf[n - 1] = 0;
    m_linkFields[n - 1].clear();
    aQuerry[n - 1] = MdqQuery();
    if (n == 1) {
        aQVariables.clear();
        iQVariables = 0;
        updateBottomPanel();
    }
    updatePanels();
    pcPages->setCurrentWidget(tabGrid);
}

void TfmMasterDetail::tbCloseQueryClick()
{
    if (quD[currQuery - 1]->updatesPending()
        && IMessageDlg(nizDrop, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    closeQuery(currQuery);
}

void TfmMasterDetail::tbClearClick()
{
    if (pendingChanges() && IMessageDlg(nizDrop, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    currWherePogoj.clear();
    // From the last query to the first: by the time a master closes, its details have no link
    // left, so masterMoved asks for no reads.
    for (int n = 3; n >= 1; --n)
        closeQuery(n);
    for (oracle::DataSet* dataSet : quD)
        dataSet->clearSQL();
    pcPages->setCurrentWidget(tabEmpty);
}

// ---------------------------------------------------------------------------------------------------------
// Files

void TfmMasterDetail::saveMdqFile(const QString& path)
{
    // Saves the definitions last executed or loaded, not text typed since. If this throws, the
    // remembered folder and name stay as they were.
    TextFile::save(path, writeMdq(aQuerry, path));
    fmMain.CurrentMDQInitDir = PathName::folder(QFileInfo(path).absoluteFilePath());
    fmMain.CurrentMDQLast = PathName::fileName(path);
}

void TfmMasterDetail::loadMdqFile(const QString& path)
{
    // Read and parsed before anything is closed, so a file that fails here leaves the present
    // queries in place.
    const MdqDefinitions definitions = readMdq(TextFile::load(path).lines, path);
    for (int n = 3; n >= 1; --n)
        closeQuery(n);
    for (oracle::DataSet* dataSet : quD)
        dataSet->clearSQL();
    currWherePogoj.clear();
    fmMain.CurrentMDQInitDir = PathName::folder(QFileInfo(path).absoluteFilePath());
    fmMain.CurrentMDQLast = PathName::fileName(path);
    paBott->hide();
    aQuerry = definitions;
    applyDefinitions();
    pcPages->setCurrentWidget(tabGrid);
}

// Takes the definitions through the fields of the page and executes them as if by hand, master
// first. The reads queue up in order: for queries 1 and 2 that is the columns of 1, query 1, the
// master's key, the columns of 2, query 2. So a link is made before query 2 starts, and its
// variables come from the row query 1 then stands on.
void TfmMasterDetail::applyDefinitions()
{
    // A copy, since executeQuery writes to aQuerry inside the loop, from the fields on the page.
    const MdqDefinitions definitions = aQuerry;
    cbMaster->clear();
    QStringList masters;
    for (int n = 1; n <= 3; ++n) {
        const MdqQuery& query = definitions[n - 1];
        if (query.owner.isEmpty() || query.text.isEmpty())
            continue;
        currQuery = n;
        oracle::DataSet* dataSet = quD[n - 1];
        dataSet->close();
        setEditable(n, query.text);
        meMastQuery->setPlainText(query.text);
        dataSet->setSQL(query.text);
        cbUser->setCurrentText(query.owner);
        {
            const QSignalBlocker blocker(cbTabela);
            cbTabela->setCurrentText(query.table);
        }
        currWherePogoj = whereClauseOf(query.text);
        if (n > 1) {
            const QSignalBlocker blocker(cbMaster);
            cbMaster->clear();
            cbMaster->addItems(masters);
            cbMaster->setCurrentText(query.masterTable);
            laMaster->show();
            cbMaster->show();
        }
        masters.append(query.table);
        checked([this, n] {
            // linkToMaster comes first: it deletes the old variables and queues the key read,
            // which must be ahead of the query's own read.
            if (n > 1)
                linkToMaster(true);
            loadColumns();
            executeQuery();
        });
        BtKolone->setEnabled(false);
    }
    currQuery = 1;
    updatePanels();
    updateBottomPanel();
}

// ---------------------------------------------------------------------------------------------------------
// Dialogs, closing and focus

void TfmMasterDetail::tbSaveClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setDirectory(fmMain.CurrentMDQInitDir);
    dialog.setNameFilter(QStringLiteral("Master/Detail Files (*.mdq)"));
    dialog.setDefaultSuffix(QStringLiteral("mdq"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveMdqFile(dialog.selectedFiles().constFirst());
}

void TfmMasterDetail::tbLoadClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setDirectory(fmMain.CurrentMDQInitDir);
    dialog.setNameFilter(QStringLiteral("Master/Detail FILES (*.mdq)"));
    dialog.setDefaultSuffix(QStringLiteral("MDQ"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Asked before loading, because loadMdqFile closes the three queries and their waiting changes
    // go with them.
    if (pendingChanges() && IMessageDlg(nizDrop, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    loadMdqFile(dialog.selectedFiles().constFirst());
}

void TfmMasterDetail::closeEvent(QCloseEvent* event)
{
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Closing ", "Zapiranje okna ") + windowTitle(), false, this,
                                                  true})) {
        event->ignore();
        return;
    }
    // The read running is broken and its answer, like the reads still asked for, dropped.
    m_reads.clear();
    // The queue has to be empty by now: the end of the broken read calls startNextRead, which
    // would otherwise start the next one in a closing window.
    wait->breakRun();
    event->accept();
}

// Follows the focus of the two boxes: entering cbTabela reads the master's table list, leaving it
// with a changed name makes a new query text, and leaving cbMaster links the detail again and
// fills its table list. The event is passed on afterwards, so the boxes still handle it
// themselves.
bool TfmMasterDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbTabela && event->type() == QEvent::FocusIn)
        checked([this] { cbTabelaEnter(); });
    if (watched == cbTabela && event->type() == QEvent::FocusOut && BtKolone->isEnabled())
        checked([this] { BtKoloneClick(); });
    if (watched == cbMaster && event->type() == QEvent::FocusOut && currQuery > 1)
        checked([this] { linkToMaster(true); });
    return QMainWindow::eventFilter(watched, event);
}
