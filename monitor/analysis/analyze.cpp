/*
 * Lists tables by owner and name, shows the storage figures of the current one, and gathers or
 * deletes its statistics. The grid and the detail fields share one data source, so the fields
 * follow the grid's current row, while the date of the statistics needs a query of its own.
 * Queries go through one wait panel that is checked with running() before new work starts; a date
 * asked for meanwhile is remembered and fetched later. After an ANALYZE the list is opened again,
 * and its answer leads on to the date.
 */
#include "monitor/analysis/analyze.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/analysis/analysislogic.h"
#include "monitor/analysis/analysisparts.h"
#include "monitor/analysis/tablecontent.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace analysisparts;

namespace {

// The fields of the current table the window shows, with their captions.
const QList<std::pair<const char*, const char*>> kDataFields = {
    {"TABLESPACE_NAME", "Tablespace:"}, {"CLUSTER_NAME", "Cluster:"},      {"PCT_FREE", "Pct Free:"},
    {"PCT_USED", "Pct Used:"},          {"PCT_INCREASE", "Pct incr:"},     {"INITIAL_EXTENT", "Init.Extent:"},
    {"NEXT_EXTENT", "Next Extent:"},    {"MIN_EXTENTS", "Min Extents:"},   {"MAX_EXTENTS", "Max Extents:"},
    {"BLOCKS", "Blocks:"},              {"EMPTY_BLOCKS", "Empty Blocks:"}, {"AVG_ROW_LEN", "Avg.Row Len:"},
    {"CHAIN_CNT", "Chain Cnt:"},        {"NUM_ROWS", "Nr.Rows:"},          {"AVG_SPACE", "Avg.Space:"}};

// These names serve as field names for the grid columns and for reading the current row.
const QString kTableName = QStringLiteral("TABLE_NAME");
const QString kOwner = QStringLiteral("OWNER");

} // namespace

// Creates the data sets first, because the data source and the wait panel work on them. Opening
// the list is left to the user; the one query started from here is the block size, in FormCreate.
TfmAnalyze::TfmAnalyze(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmAnalyze"));
    oracle::Session* session = context.osOracle;
    // The "*" from an empty filter switches off its condition, since LIKE would take it as a plain
    // character. With "SC%" and "*" the query returns every table of the owners that begin with
    // SC.
    quTabela = dataSet(session, this, QStringLiteral("quTabela"),
                       {QStringLiteral("select * from dba_tables"),
                        QStringLiteral("where ((:upor = '*' )or (owner like :upor ) )"),
                        QStringLiteral("  and   ((:tabela = '*' ) or (table_name like :tabela))"), QString()},
                       {"upor", "tabela"});
    // The date is taken from the columns: the latest last_analyzed among those of the table.
    quLastAnalyze = dataSet(session, this, QStringLiteral("quLastAnalyze"),
                            {QStringLiteral("select max(last_analyzed) last from dba_tab_columns"),
                             QStringLiteral("  where owner=:owner and table_name=:table_name")},
                            {"owner", "table_name"});
    quBlockSize = dataSet(session, this, QStringLiteral("quBlockSize"),
                          {QStringLiteral("select name Name,Value from v$parameter"),
                           QStringLiteral("where name='db_block_size'")});
    // Has no text yet; analyzeCurrent sets the statement before each run.
    quDyn = new oracle::Query(session, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    auto* client = new QWidget;
    // One source for grid and edits keeps them on the same record without further code.
    auto* source = new widgets::DataSource(quTabela, this);
    DBGrid1 = new TThemedDBGrid(client);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    DBGrid1->setDataSource(source);
    edUpor = upperEdit(client, QStringLiteral("edUpor"));
    edTabela = upperEdit(client, QStringLiteral("edTabela"));
    btRefresh = button(client, QStringLiteral("btRefresh"), QStringLiteral("."));
    btRefresh->setDefault(true);

    auto* details = new QFormLayout;
    QPalette silver;
    silver.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    silver.setColor(QPalette::Disabled, QPalette::Base, QColor(0xc0, 0xc0, 0xc0));
    // Disabled, the values stay readable on silver.
    silver.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    for (const auto& [field, caption] : kDataFields) {
        auto* edit = new widgets::TDBEdit(client);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(field));
        edit->setDataSource(source);
        edit->setDataField(QString::fromLatin1(field));
        // The edits are for display; disabling them keeps the user from typing into the dictionary
        // rows.
        edit->setEnabled(false);
        edit->setAutoFillBackground(true);
        edit->setPalette(silver);
        dataEdits.append(edit);
        details->addRow(QString::fromLatin1(caption), edit);
    }
    DBText1 = label(client, QStringLiteral("DBText1"));
    details->addRow(QStringLiteral("Datum nastanka statistike:"), DBText1);
    laBlockSize = label(client, QStringLiteral("laBlockSize"));
    details->addRow(QStringLiteral("Dolžina bloka: "), laBlockSize);
    laProgress = label(client, QStringLiteral("laProgress"), QStringLiteral("PROGRESS"));
    laProgress->setAutoFillBackground(true);
    laProgress->setPalette(silver);
    btEstimate = button(client, QStringLiteral("btEstimate"), QString());
    btDelete = button(client, QStringLiteral("btDelete"), QString());
    btExit = button(client, QStringLiteral("btExit"), QString());
    btShowConst = button(client, QStringLiteral("btShowConst"), QString());
    // The button stays out of sight, but its slot is still used by a double click in the grid.
    btShowConst->hide();

    auto* filters = new QHBoxLayout;
    auto* filterForm = new QFormLayout;
    filterForm->addRow(QStringLiteral("Lastnik:"), edUpor);
    auto* tableForm = new QFormLayout;
    tableForm->addRow(QStringLiteral("Tabela:"), edTabela);
    filters->addLayout(filterForm);
    filters->addLayout(tableForm);
    filters->addWidget(btRefresh);
    filters->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(details);
    right->addWidget(laProgress);
    right->addStretch();
    right->addWidget(btEstimate);
    right->addWidget(btDelete);
    right->addWidget(btShowConst);
    right->addWidget(btExit);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(filters);
    layout->addLayout(body, 1);
    setWidget(client);
    resize(820, 560);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    // Exit is not among the controls tied to the session's work.
    paWait->setSessionControls({btRefresh, btEstimate, btDelete});

    for (QLineEdit* edit : {edUpor, edTabela})
        connect(edit, &QLineEdit::returnPressed, this, &TfmAnalyze::btRefreshClick);
    connect(btRefresh, &QPushButton::clicked, this, &TfmAnalyze::btRefreshClick);
    connect(btEstimate, &QPushButton::clicked, this, &TfmAnalyze::btEstimateClick);
    connect(btDelete, &QPushButton::clicked, this, &TfmAnalyze::btDeleteClick);
    connect(btShowConst, &QPushButton::clicked, this, &TfmAnalyze::btShowConstClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TfmAnalyze::DBGrid1CellClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfmAnalyze::DBGrid1DblClick);
    // Tied to the opening of the data set and not to a button, so the columns are set up again
    // however the list was opened.
    connect(quTabela, &oracle::DataSet::afterOpen, this, &TfmAnalyze::showListedColumns);
    createWindow();
    // Needs the wait panel and the labels, so it follows their creation.
    FormCreate();
}

void TfmAnalyze::setTexts()
{
    setWindowTitle(QStringLiteral("Analiza tabel"));
    btEstimate->setText(QStringLiteral("Izvedi statistike"));
    btDelete->setText(QStringLiteral("Briši Statistike"));
    btExit->setText(QStringLiteral("Izhod"));
    btShowConst->setText(QStringLiteral("Table constr."));
}

// Removes the placeholder text of the progress label and asks for the database block size, which
// is read this once.
void TfmAnalyze::FormCreate()
{
    laProgress->clear();
    fmMonitor.prompts().reportErrors(this, [this] {
        quBlockSize->close();
        paWait->open(*quBlockSize, [this](const oracle::RunAnswer& answer) {
            if (shown(answer))
                laBlockSize->setText(quBlockSize->fieldByName(QStringLiteral("Value"))->asString());
            // Closed after success and failure alike; the label keeps the value.
            quBlockSize->close();
        });
    });
}

// Reports a failed answer and tells the caller whether there is data to read. A run broken off by
// the user returns false without a message, so callers must go by the return value and not assume
// that false was reported. The prefix is put before the error text.
bool TfmAnalyze::shown(const oracle::RunAnswer& answer, const QString& prefix)
{
    if (answer.failed() && !(answer.breakPressed && answer.broken()))
        fmMonitor.prompts().error(this, prefix + answer.error->text());
    return !answer.failed();
}

// The query selects every column because the detail fields need them, so the grid has to hide the
// rest. Only table name and owner stay visible, with the table name to the left.
void TfmAnalyze::showListedColumns()
{
    widgets::DataSetModel* model = DBGrid1->dataModel();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString name = model->fieldName(column);
        model->setFieldVisible(name, name == kTableName || name == kOwner);
    }
    const int table = model->columnOfField(kTableName);
    const int owner = model->columnOfField(kOwner);
    QHeaderView* header = DBGrid1->horizontalHeader();
    // Compares positions on screen, not model columns. With the owner at 0 and the table at 1, the
    // table moves to 0 and the owner to 1; if the table is already on the left, nothing moves. A
    // negative column means there is no such field to move.
    if (table >= 0 && owner >= 0 && header->visualIndex(table) > header->visualIndex(owner))
        header->moveSection(header->visualIndex(table), header->visualIndex(owner));
    DBGrid1->setFieldColumnWidth(kTableName, 150);
    DBGrid1->setFieldColumnWidth(kOwner, 110);
}

// Guards every place that reads the owner and table name of the current row, since there is
// nothing to read in a closed or empty list.
bool TfmAnalyze::hasCurrentTable() const
{
    return quTabela->active() && !quTabela->isEmpty() && quTabela->recNo() >= 0;
}

// Starts the list query and returns; the rows arrive later. The panel must be free: btRefreshClick
// tests for that, and the other call comes from the answer of a finished statement.
void TfmAnalyze::openList()
{
    quTabela->close();
    quTabela->setVariable(QStringLiteral("upor"), analysislogic::listFilter(edUpor->text()));
    quTabela->setVariable(QStringLiteral("tabela"), analysislogic::listFilter(edTabela->text()));
    paWait->open(*quTabela, [this](const oracle::RunAnswer& answer) {
        // The first date is fetched in the callback because there is no current row before the
        // list has opened. The inner reportErrors is needed as the one around openList may have
        // returned by then.
        if (shown(answer))
            fmMonitor.prompts().reportErrors(this, [this] { runLastAnalyze(); });
    });
}

// Fetches the statistics date of the current table, or notes that it is wanted if another query is
// running.
void TfmAnalyze::runLastAnalyze()
{
    // Cleared before the tests, so the date of the previous table never stands beside a new one.
    DBText1->clear();
    if (!hasCurrentTable())
        return;
    // One flag is enough, because the table is read from the grid when the query finally starts.
    // If A's date is being fetched and the user clicks B and then C, A's answer leads to one more
    // query, for C, and B is skipped.
    if (paWait->running()) {
        lastAnalyzePending_ = true;
        return;
    }
    // Reset before the query starts, so that a click during this query can set it again.
    lastAnalyzePending_ = false;
    quLastAnalyze->close();
    quLastAnalyze->setVariable(QStringLiteral("owner"), quTabela->fieldByName(kOwner)->asString());
    quLastAnalyze->setVariable(QStringLiteral("table_name"), quTabela->fieldByName(kTableName)->asString());
    paWait->open(*quLastAnalyze, [this](const oracle::RunAnswer& answer) {
        if (shown(answer))
            DBText1->setText(quLastAnalyze->fieldByName(QStringLiteral("LAST"))->asString());
        // Another table was chosen meanwhile: its date follows.
        if (lastAnalyzePending_)
            fmMonitor.prompts().reportErrors(this, [this] { runLastAnalyze(); });
    });
}

void TfmAnalyze::btRefreshClick()
{
    // Pressing Return in a filter also comes here, so the test is needed even while the button
    // itself cannot be clicked.
    if (paWait->running())
        return;
    fmMonitor.prompts().reportErrors(this, [this] { openList(); });
}

void TfmAnalyze::DBGrid1CellClick()
{
    fmMonitor.prompts().reportErrors(this, [this] { runLastAnalyze(); });
}

// The last text is shown with an error and tells the user that the right to gather statistics may
// be lacking.
void TfmAnalyze::btEstimateClick()
{
    analyzeCurrent(QStringLiteral("ANALIZA TABEL"), analysislogic::kEstimate,
                   QStringLiteral("NIMATE PRAVICE ZA IZVAJANJE STATISTIK"));
}

void TfmAnalyze::btDeleteClick()
{
    analyzeCurrent(QStringLiteral("DELETING STATISTICS IN PROGRESS"), analysislogic::kDeleteStatistics,
                   QStringLiteral("NIMATE PRAVICE ZA BRISANJE STATISTIK"));
}

// Runs one ANALYZE statement on the current table for both buttons; progress is shown while it
// runs, and rights is added to an error message.
void TfmAnalyze::analyzeCurrent(const QString& progress, const QString& action, const QString& rights)
{
    if (!hasCurrentTable() || paWait->running())
        return;
    laProgress->setText(progress);
    const QString statement = analysislogic::analyzeStatement(quTabela->fieldByName(kOwner)->asString(),
                                                              quTabela->fieldByName(kTableName)->asString(), action);
    quDyn->setSQL(statement);
    fmMonitor.prompts().reportErrors(this, [&] {
        // The statement and the rights text are captured by value, because the answer can come
        // after this method has returned and its parameters are gone.
        paWait->execute(*quDyn, [this, statement, rights](const oracle::RunAnswer& answer) {
            laProgress->clear();
            // The result is not used: after an ordinary error the list is still opened again. That
            // is left out when the user broke the run off or the session is no longer connected.
            shown(answer, QStringLiteral("SQL NAPAKA:") + statement + QStringLiteral("\r\n") + rights +
                              QStringLiteral("\r\n"));
            // The list is read again with the table's new statistics.
            if (fmMonitor.osOracle->connected() && !(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().reportErrors(this, [this] { openList(); });
        });
    });
    // Covers a statement that could not be started, for which no answer will clear the label.
    if (!paWait->running())
        laProgress->clear();
}

void TfmAnalyze::DBGrid1DblClick()
{
    btShowConstClick();
}

// Opens the content window for the current table as a modal dialog.
void TfmAnalyze::btShowConstClick()
{
    if (!hasCurrentTable())
        return;
    TfmTableContent content(fmMonitor, this);
    // Owner and table are handed over before exec, which returns when the dialog is closed; the
    // dialog object then ends with this method.
    content.cUpor = quTabela->fieldByName(kOwner)->asString();
    content.cTabela = quTabela->fieldByName(kTableName)->asString();
    content.exec();
}
