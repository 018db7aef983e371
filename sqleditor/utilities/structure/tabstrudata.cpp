// The data page of the table structure browser: the rows of the current table, read with the marked
// columns and the filter, edited through the navigator, and the close that asks about posted rows.

#include "sqleditor/utilities/structure/tabstru.h"

#include "common/gridutils.h"
#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbnavigator.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// Needs pcTable and dsData to exist already. The grid, the cell memo and the navigator are all
// bound to dsData, so they show and edit the same row of quData. Reads go through openData,
// whether they start from a filled page, the filter button or the navigator's Refresh.
void TfmTableStru::buildDataPage()
{
    tabData = new QWidget(pcTable);
    tabData->setObjectName(QStringLiteral("tabData"));
    auto* page = new QVBoxLayout(tabData);
    dbgData = new TThemedDBGrid(tabData);
    dbgData->setObjectName(QStringLiteral("dbgData"));
    dbgData->setDataSource(dsData);
    dbgData->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::Editing
                        | TThemedDBGrid::TitleClick);
    dbgData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgData, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("pmGrid"));
        menu.addAction(QStringLiteral("Prilagodi stolpce"), this, &TfmTableStru::miAdjustColumnsClick)
            ->setObjectName(QStringLiteral("miAdjustColumns"));
        menu.exec(dbgData->viewport()->mapToGlobal(at));
    });
    page->addWidget(dbgData, 1);
    dbCelMemo = new widgets::TDBMemo(tabData);
    dbCelMemo->setObjectName(QStringLiteral("dbCelMemo"));
    dbCelMemo->setDataSource(dsData);
    // The height comes from savedMemoHeight_, which starts at 89, so the memo takes the same space
    // each time a title click shows it.
    dbCelMemo->setFixedHeight(savedMemoHeight_);
    dbCelMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbCelMemo->hide();
    page->addWidget(dbCelMemo);
    auto* bottom = new QWidget(tabData);
    bottom->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(bottom);
    Label1 = new QLabel(bottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    edFilter = new QLineEdit(bottom);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    btWhere = new QPushButton(QStringLiteral("."), bottom);
    btWhere->setObjectName(QStringLiteral("btWhere"));
    btWhere->setMaximumWidth(28);
    OracleNavigator1 = new widgets::TDBNavigator(bottom);
    OracleNavigator1->setObjectName(QStringLiteral("OracleNavigator1"));
    OracleNavigator1->setDataSource(dsData);
    OracleNavigator1->setGridModel(dbgData->dataModel());
    using Button = widgets::TDBNavigator::Button;
    OracleNavigator1->setVisibleButtons({Button::Insert, Button::Delete, Button::Edit, Button::Post, Button::Cancel,
                                         Button::Refresh, Button::EnterQuery, Button::ExecuteQuery});
    OracleNavigator1->setConfirm([this](QWidget* parent, const QString& question) {
        return fmMain.prompts().question(parent, question);
    });
    // The rows are read again in the background, with the filter, like the page's own read.
    OracleNavigator1->setBeforeAction([this](Button button) {
        if (button != Button::Refresh)
            return true;
        // openData closes quData and runs it again with the filter line. The false below tells the
        // navigator that the refresh has been dealt with here.
        openData();
        return false;
    });
    row->addWidget(Label1);
    row->addWidget(edFilter, 1);
    row->addWidget(btWhere);
    row->addWidget(OracleNavigator1);
    page->addWidget(bottom);
    pcTable->insertTab(1, tabData, QString());
}

void TfmTableStru::FillData()
{
    btWhere->setDefault(false);
    btStru->setDefault(false);
    const structure::TableKey key = currentKey();
    ctData = key;
    const QString statement = structure::dataSelect(markedColumns(), key.owner, key.table, key.link);
    // Rows that come through a link are read-only and get no updating table. Without a link, edits
    // go to owner, dot and table.
    quData->setReadOnly(!key.link.isEmpty());
    quData->setUpdatingTable(key.link.isEmpty() ? dictionaryName(key.owner) + QLatin1Char('.') + dictionaryName(key.table)
                                                : QString());
    if (quData->sql().value(0) != statement)
        setDataSelect(statement);
    dbgData->setFocus();
}

// Goes through btWhereClick rather than straight to openData, so the filter is rewritten and
// stored before the new select runs with it.
void TfmTableStru::setDataSelect(const QString& statement)
{
    quData->setSqlLine(0, statement);
    btWhereClick();
}

// Offers the keyword only in an empty field, so a filter already typed is kept. If nothing is
// added after it, openData treats the bare word as no filter.
void TfmTableStru::edFilterEnter()
{
    if (edFilter->text().isEmpty())
        edFilter->setText(QStringLiteral("WHERE "));
    btWhere->setDefault(true);
}

void TfmTableStru::btWhereClick()
{
    // The rewritten text goes back into the field first, because openData takes the filter from
    // there. The filter is stored even when openData then returns without reading.
    edFilter->setText(structure::upperOutsideQuotes(edFilter->text()));
    StoreSelectionFilter();
    openData();
}

// Does nothing without a select or while another background run is going on; a request made then
// is dropped, not queued.
void TfmTableStru::openData()
{
    if (quData->sql().isEmpty() || wait->running())
        return;
    // "WHERE " trims to "WHERE" and gives an empty filter, since the bare keyword would be a
    // syntax error. "WHERE ID = 5" passes unchanged.
    const QString filter = edFilter->text().trimmed() == QLatin1String("WHERE") ? QString() : edFilter->text();
    quData->close();
    quData->setSQL(QStringList{quData->sql().value(0), filter});
    const QString statement = quData->sqlText();
    wait->open(*quData, [this, statement](const oracle::RunAnswer& answer) { dataOpened(answer, statement); });
}

// A good read hides ROWID and fits the columns. A failed one is shown with the statement that was
// run and, if the table has large-object columns, may lead to one more read with other columns
// marked.
void TfmTableStru::dataOpened(const oracle::RunAnswer& answer, const QString& statement)
{
    if (!answer.failed()) {
        if (dbgData->dataModel()->columnOfField(QStringLiteral("ROWID")) >= 0)
            dbgData->dataModel()->setFieldVisible(QStringLiteral("ROWID"), false);
        AdjustGridColumns(dbgData, 100, 33);
        return;
    }
    // The user stopped the read, so there is no error to report and no reason to try again.
    if (answer.breakPressed && answer.broken())
        return;
    fmMain.prompts().error(this, structure::readErrorMessage(statement, answer.error->text(), quData->errorLine(),
                                                             quData->errorPosition()));
    bool lob = false;
    // Column 2 of sgColumns holds the type and column 0 the "+" mark. A cell without an item is
    // null, hence the check before its text is read.
    for (int row = 0; row < sgColumns->rowCount(); ++row)
        lob = lob || (sgColumns->item(row, 2) && structure::isLobType(sgColumns->item(row, 2)->text()));
    if (!lob || lobRetried_)
        return;
    // Read again without the large-object columns.
    lobRetried_ = true;
    for (int row = 0; row < sgColumns->rowCount(); ++row) {
        // With the rows ID NUMBER and DOC BLOB, both unmarked, only ID gets "+", and markedColumns
        // then returns just ID for the new select.
        if (sgColumns->item(row, 2) && !structure::isLobType(sgColumns->item(row, 2)->text()))
            sgColumns->item(row, 0)->setText(QStringLiteral("+"));
    }
    const structure::TableKey key = currentKey();
    const QString rebuilt = structure::dataSelect(markedColumns(), key.owner, key.table, key.link);
    // The same select would only fail in the same way, so it is not run twice.
    if (rebuilt != quData->sql().value(0))
        setDataSelect(rebuilt);
}

// While the memo is showing, a click on any title just closes it. Otherwise titleClickFilter
// decides between a changed filter, which is put in the field but not run yet, and opening the
// memo on the clicked column.
void TfmTableStru::dbgDataTitleClick(int column)
{
    if (!dbCelMemo->isHidden()) {
        dbCelMemoDblClick();
        return;
    }
    const QString field = dbgData->dataModel()->fieldName(column);
    const structure::TitleClick click = structure::titleClickFilter(edFilter->text(), field);
    if (!click.showMemo) {
        edFilter->setText(click.filter);
        return;
    }
    dbCelMemo->setDataField(field);
    dbCelMemo->show();
}

void TfmTableStru::dbCelMemoDblClick()
{
    dbCelMemo->setDataField(QString());
    dbCelMemo->hide();
}

void TfmTableStru::miAdjustColumnsClick()
{
    AdjustGridColumns(dbgData, 100, 33);
}

// ---- open work ----

oracle::Session* TfmTableStru::openWorkSession() const
{
    return fmMain.osOracle;
}

OpenWork TfmTableStru::openWork() const
{
    // posted_ alone is not enough: the transaction may have ended elsewhere on the shared session.
    // Posted rows come before a row still being edited, which is reported only when nothing is
    // sent.
    if (posted_ && fmMain.osOracle->connected() && fmMain.osOracle->inTransaction())
        return OpenWork::Sent;
    return dsData->editing() ? OpenWork::Waiting : OpenWork::None;
}

void TfmTableStru::sendOpenWork()
{
    if (dsData->editing())
        quData->post();
}

QList<oracle::DataSet*> TfmTableStru::openWorkDataSets() const
{
    return {quData};
}

void TfmTableStru::openWorkEnded(OpenWorkEnd end)
{
    // A refusal changes nothing, so posted_ must stay set for the next time the work is asked
    // about.
    if (end == OpenWorkEnd::Refused)
        return;
    if (end == OpenWorkEnd::RolledBack) {
        if (dsData->editing())
            quData->cancel();
        // The rows shown are no longer the server's: the page reads them again when it is next filled.
        if (posted_ && quData->active()) {
            // Both resets are needed: the empty key makes the page due for filling, and the
            // cleared SQL makes FillData see a different select and read.
            quData->clearSQL();
            ctData = {};
        }
    }
    posted_ = false;
}

void TfmTableStru::closeEvent(QCloseEvent* event)
{
    // Without the user's agreement the event is ignored and the window stays open with its rows;
    // the base class sees the close only after the work is settled.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Closing ", "Zapiranje okna ") + windowTitle(), false, this, true})) {
        event->ignore();
        return;
    }
    EditorWindow<QWidget>::closeEvent(event);
}
