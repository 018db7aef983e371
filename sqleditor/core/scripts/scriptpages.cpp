// The script runner's pages over the whole store: search, statistics and bulk delete.

#include "sqleditor/core/scripts/script.h"

#include "common/messagedlg.h"
#include "common/windowwait.h"
#include "common/themeddbgrid.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/scripts/scriptsql.h"
#include "sqleditor/core/scripts/scriptstats.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns the pointer it was given with its own type, so a widget can be created, named and
// assigned in one expression. For the labels the object name matters later: setPageTexts finds
// them by it.
template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// Builds the page without any visible text; setPageTexts fills that in, so it has to run after the
// pages are built. pcExec and dsFind must exist before this call. Qt's parent tree owns the
// widgets, so none of them is deleted by hand.
void TfmScript::buildSearchPage()
{
    TabSearch = named(new QWidget(pcExec), "TabSearch");
    auto* page = new QVBoxLayout(TabSearch);
    auto* row = new QHBoxLayout;
    // No member keeps these labels. setPageTexts looks them up with findChild under the same
    // names, so a name changed here must be changed there too.
    const auto label = [this](const char* name) { return named(new QLabel(TabSearch), name); };
    edFindScript = named(new QLineEdit(TabSearch), "edFindScript");
    edFindFlt = named(new QLineEdit(TabSearch), "edFindFlt");
    edFindErr = named(new QLineEdit(TabSearch), "edFindErr");
    cbFIndStat = named(new QComboBox(TabSearch), "cbFIndStat");
    btFind = named(new QPushButton(TabSearch), "btFind");
    row->addWidget(label("laFindScript"));
    row->addWidget(edFindScript);
    row->addWidget(label("laFindFlt"));
    row->addWidget(edFindFlt);
    row->addWidget(label("laFindErr"));
    row->addWidget(edFindErr);
    row->addWidget(label("laFindStat"));
    row->addWidget(cbFIndStat);
    row->addWidget(btFind);
    page->addLayout(row);
    auto* split = new QSplitter(Qt::Vertical, TabSearch);
    dbgSearch = named(new TThemedDBGrid(split), "dbgSearch");
    dbgSearch->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    // The grid and both memos share dsFind, so the memos show the script text and the error of the
    // row that is current in the grid.
    dbgSearch->setDataSource(dsFind);
    DBMemo1 = named(new widgets::TDBMemo(split), "DBMemo1");
    DBMemo1->setDataSource(dsFind);
    DBMemo1->setDataField(QStringLiteral("SCRIPT_CONT"));
    DBMemo1->setDataReadOnly(true);
    DBMemo2 = named(new widgets::TDBMemo(split), "DBMemo2");
    DBMemo2->setDataSource(dsFind);
    DBMemo2->setDataField(QStringLiteral("SCRIPT_ERR"));
    DBMemo2->setDataReadOnly(true);
    // Index 0 is the grid, because it was created in the splitter first; a widget put in before it
    // would take over this stretch factor.
    split->setStretchFactor(0, 3);
    page->addWidget(split, 1);
    pcExec->addWidget(TabSearch);
}

void TfmScript::buildStatPage()
{
    tabStat = named(new QWidget(pcExec), "tabStat");
    auto* page = new QVBoxLayout(tabStat);
    auto* row = new QHBoxLayout;
    edStatScript = named(new QLineEdit(tabStat), "edStatScript");
    cbN = named(new QCheckBox(tabStat), "cbN");
    cbE = named(new QCheckBox(tabStat), "cbE");
    cbD = named(new QCheckBox(tabStat), "cbD");
    btStatRefresh = named(new QPushButton(tabStat), "btStatRefresh");
    btStatRefresh->setDefault(true);
    btShowScript = named(new QPushButton(tabStat), "btShowScript");
    row->addWidget(named(new QLabel(tabStat), "Label12"));
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which no common type would be deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{edStatScript, cbN, cbE, cbD, btStatRefresh, btShowScript})
        row->addWidget(widget);
    row->addStretch(1);
    page->addLayout(row);
    // Two empty rows stand here until the first answer, and fillStatistics keeps that minimum. The
    // seven columns match the seven header labels in setPageTexts. Cells have no item yet, which
    // tbStatClick relies on to see that nothing has been loaded.
    sgStat = named(new QTableWidget(2, 7, tabStat), "sgStat");
    sgStat->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgStat->setSelectionMode(QAbstractItemView::SingleSelection);
    sgStat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgStat->verticalHeader()->hide();
    page->addWidget(sgStat, 1);
    pcExec->addWidget(tabStat);
}

void TfmScript::buildDeletePage()
{
    TabDeleteMore = named(new QWidget(pcExec), "TabDeleteMore");
    auto* page = new QVBoxLayout(TabDeleteMore);
    lbSkripte = named(new QListWidget(TabDeleteMore), "lbSkripte");
    // Several scripts can be marked at once; btDeleteClick collects the whole selection.
    lbSkripte->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btDelete = named(new QPushButton(TabDeleteMore), "btDelete");
    page->addWidget(lbSkripte, 1);
    page->addWidget(btDelete);
    pcExec->addWidget(TabDeleteMore);
}

// Sets the texts in the current language. types needs at least four entries, since at() does not
// allow an index past the end.
void TfmScript::setPageTexts(const QStringList& types)
{
    findChild<QLabel*>(QStringLiteral("laFindScript"))->setText(text("Script filter:", "Filter za skripto:"));
    findChild<QLabel*>(QStringLiteral("laFindFlt"))->setText(text("Text filter:", "Filter za besedilo:"));
    findChild<QLabel*>(QStringLiteral("laFindErr"))->setText(text("Filt./Error:", "Flt/Napaka"));
    findChild<QLabel*>(QStringLiteral("laFindStat"))->setText(text("Type:", " Tip:"));
    // Emptied first, so that calling this again does not add the entries twice.
    cbFIndStat->clear();
    // btFindClick sends just the first letter of the chosen entry, so "ALL" goes out as "A". A
    // changed entry text therefore changes the search as well.
    cbFIndStat->addItems({types.at(0), types.at(1), types.at(2), types.at(3), QStringLiteral("ALL")});
    btFind->setText(text("&Refresh", "&Osveži"));
    findChild<QLabel*>(QStringLiteral("Label12"))->setText(text("Script filter :", "Filter za ime skripte:"));
    cbN->setText(text("Scripts with Not Executed", "Skripte z neizvršenimi ukazi"));
    cbE->setText(text("Script with Errors", "Skripte z ukazi z napakami"));
    cbD->setText(text("Script with Deleted", "Skripte z brisanimi ukazi"));
    btStatRefresh->setText(text("&Refresh", "&Osveži"));
    btShowScript->setText(text("&Show Script", "Prikaži skripto"));
    // The order must stay that of the cells in a statisticsGrid row. Column 0 is the script name,
    // which btShowScriptClick reads back.
    sgStat->setHorizontalHeaderLabels({text("Script", "Skripta"), text("User", "Uporabnik"), text("Date", "Datum"),
                                       QStringLiteral("OK"), text("Not Executed", "Neizvedene"), text("Errors", "Napake"),
                                       text("Deleted", "Brisane")});
    btDelete->setText(text("DELETE CHOSEN SCRIPTS", "BRISANJE IZBRANIH SKRIPT"));
}

void TfmScript::tbSearchClick()
{
    showPage(TabSearch, false);
    // The search runs by itself only while quFind is not open; coming back to the page otherwise
    // keeps the earlier answer until Refresh is pressed.
    if (!quFind->active())
        btFindClick();
}

void TfmScript::btFindClick()
{
    refuseWhileSessionBusy();
    const QString script = edFindScript->text();
    // The name filter matches from the start: "PKG" is sent as "PKG%". An empty field is sent as
    // "A".
    quFind->setVariable(QStringLiteral("skripte"), script.isEmpty() ? QStringLiteral("A") : script + QLatin1Char('%'));
    quFind->setVariable(QStringLiteral("stat"), cbFIndStat->currentText().left(1));
    quFind->setVariable(QStringLiteral("napaka"), orAll(edFindErr->text()));
    const QString filter = edFindFlt->text();
    // Trimming serves the test alone. A field of blanks becomes "A", while " x " is sent with its
    // blanks, so they count in the search.
    quFind->setVariable(QStringLiteral("filter"), filter.trimmed().isEmpty() ? QStringLiteral("A") : filter);
    // quFind is not closed after the answer, because the grid and the memos read from it; the
    // statistics query, by contrast, is copied out and closed.
    inBackground(*quFind, [this](const oracle::RunAnswer& answer) { showFailure(answer); });
}

void TfmScript::dbgSearchDblClick()
{
    if (!quFind->active() || quFind->isEmpty())
        return;
    // Name and counter are copied now, since the steps below run later, when quFind may stand on
    // another row or hold another answer.
    const QString name = quFind->fieldByName(QStringLiteral("SCRIPT_NAME"))->asString();
    const qint64 counter = quFind->fieldByName(QStringLiteral("SCRIPT_COUNTER"))->asInteger();
    showPage(tabExec, true);
    cbAllScripts->setEditText(name);
    fmMain.currentScript = name;
    cbShowType->setCurrentIndex(4);
    restoreRunPage();
    // The row is found in the list's answer (read whole: the search fetches nothing).
    whenFree([this, counter] {
        // The order matters: wait for the session, list the rows, and only then locate the counter
        // in them. showCurrentText runs in the last step even when quSkripte did not open.
        listRows([this, counter] {
            if (quSkripte->active())
                quSkripte->locate(QStringLiteral("SCRIPT_COUNTER"), counter);
            showCurrentText();
        });
    });
}

void TfmScript::tbStatClick()
{
    showPage(tabStat, false);
    // The item is null before the first fill and also after an answer without rows, as
    // clearContents removes the items. An empty result is therefore queried again on the next
    // visit, a filled one is kept.
    if (!sgStat->item(0, 0) || sgStat->item(0, 0)->text().isEmpty())
        btStatRefreshClick();
}

void TfmScript::btStatRefreshClick()
{
    refuseWhileSessionBusy();
    const QString script = edStatScript->text();
    quStat->setVariable(QStringLiteral("skripta"), script.isEmpty() ? QStringLiteral("A") : script + QLatin1Char('%'));
    if (p_owner)
        quStat->setVariable(QStringLiteral("upor"), logonUser());
    // The query ends up closed either way: fillStatistics closes it after reading the rows, and
    // the failure branch does so before showing the message.
    inBackground(*quStat, [this](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            fillStatistics();
            return;
        }
        quStat->close();
        showFailure(answer);
    });
}

// Reads the whole answer into rows, closes the query and lets statisticsGrid turn them into table
// lines. Each row read carries one status with its count (STEVEC).
void TfmScript::fillStatistics()
{
    QList<ScriptStatRow> rows;
    for (; !quStat->eof(); quStat->next()) {
        // The owner column may be absent: findField then gives null and the owner stays an empty
        // text. The other columns are required and read with fieldByName.
        const oracle::Field* owner = quStat->findField(QStringLiteral("SCRIPT_OWNER"));
        const oracle::Field* date = quStat->fieldByName(QStringLiteral("SCRIPT_DATE"));
        rows.append({owner ? owner->asString() : QString(), quStat->fieldByName(QStringLiteral("SCRIPT_NAME"))->asString(),
                     date->displayText(),
                     quStat->fieldByName(QStringLiteral("SCRIPT_STAT"))->asString(),
                     quStat->fieldByName(QStringLiteral("STEVEC"))->asInteger()});
    }
    quStat->close();
    // The flags go in the order not executed, errors, deleted; swapping them would filter by the
    // wrong box.
    const QList<QStringList> grid = statisticsGrid(rows, {cbN->isChecked(), cbE->isChecked(), cbD->isChecked()});
    sgStat->clearContents();
    // With no lines or one line the table still has two rows. The type is named because 2 is an
    // int and size() a qsizetype, which std::max would not accept together.
    sgStat->setRowCount(std::max<qsizetype>(2, grid.size()));
    for (int row = 0; row < grid.size(); ++row) {
        for (int column = 0; column < grid.at(row).size(); ++column)
            sgStat->setItem(row, column, new QTableWidgetItem(grid.at(row).at(column)));
    }
    // Selecting also makes row 0 the current one, so Show Script works without a click in the
    // table first.
    if (!grid.isEmpty())
        sgStat->selectRow(0);
}

void TfmScript::btShowScriptClick()
{
    // item() gives null when there is no current row or the row is an unfilled one, and both cases
    // end here.
    const QTableWidgetItem* cell = sgStat->item(sgStat->currentRow(), 0);
    if (!cell || cell->text().isEmpty())
        return;
    showPage(tabExec, true);
    cbAllScripts->setEditText(cell->text());
    p_zadVnosFilterSkripta = cell->text();
    // The later tests win when several boxes are checked: with deleted and not executed the index
    // goes to 2 and then 0, and with errors checked too it ends at 3. Reordering the tests changes
    // the result.
    if (cbD->isChecked())
        cbStat->setCurrentIndex(2);
    if (cbN->isChecked())
        cbStat->setCurrentIndex(0);
    if (cbE->isChecked())
        cbStat->setCurrentIndex(3);
    if (!cbD->isChecked() && !cbN->isChecked() && !cbE->isChecked())
        cbStat->setCurrentIndex(4);
    // Called last, after the name and the status have been set.
    spFltScriptClick();
}

// Takes the session's call lock and releases it on return, so nothing stays locked for the caller.
// There is no return value: a refusal can reach the caller only as an exception out of lockCalls.
// Callers run it first, before they change any query variable.
void TfmScript::refuseWhileSessionBusy() const
{
    const oracle::CallLock free = fmMain.osOracle->lockCalls();
}

void TfmScript::tbDeleteMoreClick()
{
    showPage(TabDeleteMore, false);
    // Unlike the search and statistics pages, this list is read again on every visit, and the
    // request waits for the session instead of being refused.
    whenFree([this] { refillDeletePage(); });
}

void TfmScript::refillDeletePage()
{
    // Emptied before the query starts, so that no name from the old list can be chosen while the
    // answer is on its way.
    lbSkripte->clear();
    currFile.clear();
    if (p_owner)
        quAllScripts->setVariable(QStringLiteral("upor"), logonUser());
    inBackground(*quAllScripts, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quAllScripts->close();
            showFailure(answer);
            return;
        }
        // Cleared a second time because another refill may have filled the list since the request;
        // without this the names would appear twice.
        lbSkripte->clear();
        for (; !quAllScripts->eof(); quAllScripts->next())
            lbSkripte->addItem(quAllScripts->fields().at(0)->asString());
        quAllScripts->close();
    });
}

void TfmScript::btDeleteClick()
{
    QStringList chosen;
    // The names are copied as text, since a refill deletes the list items.
    for (const QListWidgetItem* item : lbSkripte->selectedItems())
        chosen.append(item->text());
    if (chosen.isEmpty()) {
        message(nizNi);
        whenFree([this] { refillDeletePage(); });
        return;
    }
    // The question states the number of scripts, for instance " : 3 ?" after the text. A refusal
    // reloads the list, which also drops the selection.
    if (!ask(nizDelete + QStringLiteral(" : ") + QString::number(chosen.size()) + QStringLiteral(" ?"))) {
        whenFree([this] { refillDeletePage(); });
        return;
    }
    // Each script's delete is committed before the next one, the other windows' open work asked about first.
    whenFree([this, chosen] {
        // An Oracle commit covers the session's whole transaction, not just the delete. If the
        // open work is not settled, nothing is deleted and the list is merely reloaded.
        if (!fmMain.settleOpenWork(*fmMain.osOracle,
                                   {text("Commit in ", "Potrditev v oknu ") + windowTitle(), false, this})) {
            refillDeletePage();
            return;
        }
        quSql->setSQL(scriptsql::deleteScript(false));
        // Variables left from an earlier statement are dropped. The statement is set up once here;
        // deleteScripts then changes only the value of skripta for each name.
        quSql->deleteVariables();
        quSql->declareVariable(QStringLiteral("skripta"), oracle::VariableType::String);
        deleteScripts(chosen);
    });
}

// Works through the names by calling itself from the commit's answer. With A, B and C it deletes
// and commits A, goes on with B and C, then with C, and at the empty list refills the page. A
// failure stops the chain: names already done stay deleted, the rest are not tried.
void TfmScript::deleteScripts(QStringList names)
{
    if (names.isEmpty()) {
        refillDeletePage();
        return;
    }
    // takeFirst must come before the lambda below, which captures the shortened list; otherwise
    // the same name would be deleted again and the chain would not end.
    quSql->setVariable(QStringLiteral("skripta"), names.takeFirst());
    inBackground(*quSql, [this, names](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            showFailure(answer);
            // The refill is itself a query, so it is not started after an answer that reports
            // broken().
            if (!answer.broken())
                refillDeletePage();
            return;
        }
        // The next delete starts only inside this answer, so two scripts never share a transaction
        // here.
        commitInBackground([this, names](const oracle::RunAnswer& committed) {
            if (committed.failed()) {
                showFailure(committed);
                if (!committed.broken())
                    refillDeletePage();
                return;
            }
            btCommit->setEnabled(false);
            btRollback->setEnabled(false);
            deleteScripts(names);
        });
    });
}
