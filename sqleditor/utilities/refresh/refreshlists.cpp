// The refresh window's lists: users, links, tables, sequences, the source's columns and key, and the names
// dragged from the column list onto the key and the sequence field.
#include "sqleditor/utilities/refresh/refresh.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/refresh/refreshsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace {

// Reads one column of every row into a list, in the order the query gave and with repeated values
// kept. It moves the set's own cursor and leaves it at the end, so a caller that wants the rows
// again must start from first().
QStringList columnValues(oracle::DataSet& set, int column)
{
    QStringList values;
    for (set.first(); !set.eof(); set.next())
        values << set.fields().at(column)->asString();
    return values;
}

} // namespace

void TfmRefresh::showEvent(QShowEvent* event)
{
    EditorWindow<QWidget>::showEvent(event);
    // Qt sends a show event each time the window comes back into view, and the setup may run only
    // once. The flag is set before FormCreate, so a show event raised during the setup finds it
    // already set.
    if (shown_)
        return;
    shown_ = true;
    FormCreate();
}

void TfmRefresh::FormCreate()
{
    for (QLabel* l : {laCounter, laUpdated, laInserted, laDeleted, laStatus})
        l->clear();
    pcRefresh->setCurrentWidget(tsRefresh);
    dlgLoad->setDirectory(fmMain.currentRefreshDir);
    // A script handed over by a command list names its own tables: it runs at once, without the lists.
    if (!runSkripta.isEmpty()) {
        unattended_ = true;
        // The exchange empties runSkripta while handing its value over, so the name is used for
        // one run only.
        runScriptFile(std::exchange(runSkripta, QString()));
        return;
    }
    if (!fmMain.osOracle->connected())
        return;
    openList(*quUser, [this] {
        cbUserSource->clear();
        cbUserDest->clear();
        const QStringList users = columnValues(*quUser, 0);
        cbUserSource->addItems(users);
        cbUserDest->addItems(users);
        // Adding items to an empty combo box makes the first one current. Blanking the text
        // afterwards keeps the first user from standing there as if it had been chosen.
        cbUserSource->setEditText(QString());
        cbUserDest->setEditText(QString());
        // The links are asked for from within the users' answer, so the two queries follow one
        // another. If the users cannot be read, the links are not asked for either, since openList
        // calls its continuation on success only.
        openList(*quLinks, [this] {
            cbDBLDest->clear();
            // The blank first entry is the choice for a local source, which has no link.
            cbDBLDest->addItem(QString());
            // Keeps the part before the first dot: a link listed as SALES.WORLD is offered as
            // SALES.
            for (const QString& link : columnValues(*quLinks, 0))
                cbDBLDest->addItem(link.section(QLatin1Char('.'), 0, 0));
            cbDBLDest->setEditText(QString());
        });
    });
}

// Opens a set through paWait and handles its answer in one place. Whatever needs the rows belongs
// in `then`, which runs only after a successful open; an error is shown here unless the answer is
// marked broken.
void TfmRefresh::openList(oracle::DataSet& set, std::function<void()> then)
{
    paWait->open(set, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            // After a failure `then` is not called, so a running script would stand still here.
            // Reporting the table as failed is what moves it on to the next one.
            if (scriptActive_)
                tableDone(refresh::TableResult::Kind::Failed, answer.error->text());
            return;
        }
        if (then)
            then();
    }, oracle::RunOptions{{}, 0, true});
}

void TfmRefresh::fillUsers(const QString& link, bool emptySource)
{
    QStringList sql = refresh::kUserSql;
    if (!link.isEmpty()) {
        // The link becomes part of the statement's text, because Oracle takes no bind variable in
        // that place. It therefore has to pass as a simple name before it is joined on.
        if (!isSimpleSqlName(link)) {
            fmMain.prompts().error(this, simpleSqlNameMessage(text("Database link", "Povezava"), link));
            return;
        }
        // Works on a copy of kUserSql and relies on its first line ending with the name of the
        // queried table: the link "sales" adds "@SALES" right behind it.
        sql[0] += QLatin1Char('@') + link.toUpper();
    }
    quUser->setSQL(sql);
    openList(*quUser, [this, emptySource] {
        const QStringList users = columnValues(*quUser, 0);
        quUser->setSQL(refresh::kUserSql); // the link was for this fill only
        if (emptySource)
            cbUserSource->clear();
        cbUserSource->addItems(users);
        cbUserDest->addItems(users);
    });
}

// Fills a table box with the tables of one owner, read over the link when one is given. The owner
// goes in as a variable, in capitals, while the link has to be written into the SQL text and is
// checked first.
void TfmRefresh::fillTables(QComboBox* box, const QString& owner, const QString& link)
{
    QStringList sql = refresh::kTablesSql;
    if (!link.isEmpty()) {
        if (!isSimpleSqlName(link)) {
            fmMain.prompts().error(this, simpleSqlNameMessage(text("Database link", "Povezava"), link));
            return;
        }
        sql[0] += QLatin1Char('@') + link.toUpper();
    }
    quTabele->setSQL(sql);
    quTabele->setVariable(QStringLiteral("upor"), owner.toUpper());
    openList(*quTabele, [this, box] {
        const QStringList tables = columnValues(*quTabele, 0);
        quTabele->setSQL(refresh::kTablesSql); // the link was for this fill only
        // The text is read when the rows have arrived, not when they were asked for, so what the
        // user typed in between is kept. Clearing and refilling the box would otherwise overwrite
        // it.
        const QString typed = box->currentText();
        box->clear();
        for (const QString& table : tables)
            box->addItem(table.toUpper());
        box->setEditText(typed);
    });
}

// Works in two steps: it proposes a sequence whose name contains the destination table's name,
// then fills the drop-down list if that is still empty. For the table ORDERS the first query gets
// the pattern %ORDERS%.
void TfmRefresh::fillSequences()
{
    quSequence->setVariable(QStringLiteral("upor"), cbUserDest->currentText());
    quSequence->setVariable(QStringLiteral("ime"), QLatin1Char('%') + cbTableDest->currentText() + QLatin1Char('%'));
    openList(*quSequence, [this] {
        const QStringList matching = columnValues(*quSequence, 0);
        // value(0) gives an empty string when nothing matched, so the field is then blanked.
        cbSeqName->setEditText(matching.value(0));
        // A filled list is not read again; loadColumns empties it when the source changes, and the
        // next call then loads it anew.
        if (cbSeqName->count() > 0)
            return;
        quSequence->setVariable(QStringLiteral("ime"), QStringLiteral("ALL"));
        openList(*quSequence, [this] {
            const QString chosen = cbSeqName->currentText();
            cbSeqName->addItems(columnValues(*quSequence, 0));
            // Filling the empty box makes its first sequence current, so the proposal from the
            // first step has to be put back.
            cbSeqName->setEditText(chosen);
        });
    });
}

// Reloads the column grid and then the primary key for the chosen source table, and calls `then`
// when both are there. Row n of lbDestColType holds the type of row n of sgSelCol; listedColumns
// and dropOnUnique depend on that, so the two must be filled and emptied together.
void TfmRefresh::loadColumns(std::function<void()> then)
{
    tmColumns->stop();
    lbDestColType->clear();
    cbSeqName->clear();
    sgSelCol->hide();
    sgSelCol->setRowCount(0);
    for (oracle::DataSet* set : {quCol, quPKeyColumn}) {
        set->setVariable(QStringLiteral("upor"), cbUserSource->currentText().toUpper());
        set->setVariable(QStringLiteral("tabela"), cbTableSource->currentText().toUpper());
    }
    openList(*quCol, [this, then] {
        for (quCol->first(); !quCol->eof(); quCol->next()) {
            const int row = sgSelCol->rowCount();
            sgSelCol->insertRow(row);
            sgSelCol->setItem(row, 0, new QTableWidgetItem(QStringLiteral(" ")));
            sgSelCol->setItem(row, 1, new QTableWidgetItem(quCol->fields().at(0)->asString()));
            lbDestColType->addItem(quCol->fields().at(1)->asString());
        }
        if (sgSelCol->rowCount() == 0) {
            // A source without columns still calls `then`, so that a script table waiting for the
            // lists goes on to its own checks.
            if (then)
                then();
            return;
        }
        sgSelCol->show();
        openList(*quPKeyColumn, [this, then] {
            lbUnique->clear();
            // A key entry is the column name, one blank and the type, as in "ID NUMBER". setKey
            // and dropOnUnique write the same form, and runScriptTable takes it apart at the first
            // blank.
            for (quPKeyColumn->first(); !quPKeyColumn->eof(); quPKeyColumn->next())
                lbUnique->addItem(quPKeyColumn->fields().at(0)->asString() + QLatin1Char(' ')
                                  + quPKeyColumn->fields().at(1)->asString());
            if (then)
                then();
        });
    });
}

void TfmRefresh::dropOnUnique(int row)
{
    // currentRow() is -1 when the grid has no current row, so a drop without one adds nothing.
    if (row < 0 || row >= sgSelCol->rowCount())
        return;
    lbUnique->addItem(sgSelCol->item(row, 1)->text() + QLatin1Char(' ') + lbDestColType->item(row)->text());
}

void TfmRefresh::dropOnSeqField(int row)
{
    if (row >= 0 && row < sgSelCol->rowCount())
        edSeqField->setText(sgSelCol->item(row, 1)->text());
}

// Handles drags for two targets, the key list and the sequence field, and leaves other objects to
// the base class. The list is watched through its viewport because Qt delivers a scroll area's
// drag events there.
bool TfmRefresh::eventFilter(QObject* watched, QEvent* event)
{
    const bool unique = watched == lbUnique->viewport();
    if (!unique && watched != edSeqField)
        return EditorWindow<QWidget>::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves
        // both cases.
        auto* drag = static_cast<QDropEvent*>(event);
        // Only drags that start in the column grid are taken. For others, false leaves the event
        // to the widget's own handling.
        if (drag->source() != sgSelCol)
            return false;
        drag->acceptProposedAction();
        if (unique)
            lbUnique->setStyleSheet(QStringLiteral("background: white"));
        return true;
    }
    case QEvent::DragLeave:
        if (unique)
            lbUnique->setStyleSheet(QStringLiteral("background: silver"));
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() != sgSelCol)
            return false;
        // Qt sends no DragLeave after a drop, so the highlight has to be taken off here too.
        lbUnique->setStyleSheet(QStringLiteral("background: silver"));
        // The dragged column is read from the grid's current row, not from the data the drag
        // carries.
        if (unique)
            dropOnUnique(sgSelCol->currentRow());
        else
            dropOnSeqField(sgSelCol->currentRow());
        drop->acceptProposedAction();
        return true;
    }
    default:
        return EditorWindow<QWidget>::eventFilter(watched, event);
    }
}

// Puts grid and type list together row by row, in grid order. A column counts as marked only when
// its first cell equals kMark exactly, blanks included.
QList<refresh::ListedColumn> TfmRefresh::listedColumns() const
{
    QList<refresh::ListedColumn> columns;
    for (int row = 0; row < sgSelCol->rowCount(); ++row)
        columns << refresh::ListedColumn{sgSelCol->item(row, 1)->text(), lbDestColType->item(row)->text(),
                                         sgSelCol->item(row, 0)->text() == refresh::kMark};
    return columns;
}

void TfmRefresh::setKey(const QList<refresh::KeyColumn>& key)
{
    lbUnique->clear();
    // Trimming removes the blank left over when an entry has no type: "ID" with an empty type is
    // listed as "ID", not "ID ".
    for (const refresh::KeyColumn& k : key)
        lbUnique->addItem((k.column + QLatin1Char(' ') + k.type).trimmed());
}
