/*
 * Gathers the columns that hold the key of one table and writes a script, built from an old and a
 * new value, for replacing the key in them. Leaving the table field settles unsaved rules, reads
 * that table's rules file and loads its primary key; the list button then turns the query's
 * candidates into `result`, which the grid shows. Corrections by hand go into both `result` and
 * `rules`, and `rules` is what the .rpl file keeps between sessions. Queries run in the
 * background, so whatever needs their rows is passed on as a continuation.
 */
#include "sqleditor/utilities/replproc/genreplproc.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using replproc::ColumnRef;

namespace {

// The length is the precision where there is one, else the data length: NUMBER(6) gives 6,
// VARCHAR2(30) gives 30. A composite key returns a row per column, in no set order. loadKey()
// reads the four columns by position, so their order must stay.
const char* const kKeySql =
    "select c.column_name, k.constraint_name, t.data_type, nvl(t.data_precision, t.data_length) len\n"
    "  from all_constraints k, all_cons_columns c, all_tab_columns t\n"
    " where k.owner = :lastnik and k.table_name = :tabela and k.constraint_type = 'P'\n"
    "   and c.owner = k.owner and c.constraint_name = k.constraint_name\n"
    "   and t.owner = c.owner and t.table_name = c.table_name and t.column_name = c.column_name";

// The owner is looked up with a comma on both sides, so the bind must begin and end with one. In
// ',SCOTT,HR,' the owner HR is found, while an owner named H is not.
const char* const kSimilarSql =
    "select owner, table_name, column_name, data_type, nvl(data_precision, data_length) len\n"
    "  from all_tab_columns\n"
    " where column_name like :filter and instr(:lastniki, ','||owner||',') > 0\n"
    "order by 1, 2, 3";

// With `upper`, text is raised to capitals as it is typed, since the dictionary holds ordinary
// names that way. textEdited is not emitted by setText(), so the handler does not call itself;
// setText() moves the cursor to the end, so its place is put back. Text set by the program is not
// converted.
QLineEdit* edit(QWidget* parent, const char* name, bool upper, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    if (upper)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& typed) {
            const int cursor = e->cursorPosition();
            e->setText(typed.toUpper());
            e->setCursorPosition(cursor);
        });
    return e;
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Declares the bind and sets it in one step, which is why callers can drop the old variables with
// deleteVariables() before each run.
void string(oracle::DataSet& set, const char* name, const QString& value)
{
    set.declareVariable(QLatin1String(name), oracle::VariableType::String);
    set.setVariable(QLatin1String(name), value);
}

// Reads by position: owner, table, column, type, length. kSimilarSql and the listing query must
// both return their columns in this order.
replproc::Candidate candidateAt(oracle::DataSet& set)
{
    const auto at = [&](int i) { return set.fields().at(i)->asString(); };
    return {{at(0), at(1), at(2)}, at(3), at(4)};
}

} // namespace

TfmGenReplProc::TfmGenReplProc(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmGenReplProc"));
    setWindowFlag(Qt::Window);
    resize(720, 560);
    // The three data sets work on the main window's one session and are children of this window,
    // which deletes them.
    quKey = new oracle::DataSet(fmMain.osOracle, this);
    quKey->setReadOnly(true);
    quKey->setSQL(QLatin1String(kKeySql));
    quList = new oracle::DataSet(fmMain.osOracle, this);
    quList->setReadOnly(true);
    quList->setSQL(replproc::listingSql());
    quSimilar = new oracle::DataSet(fmMain.osOracle, this);
    quSimilar->setReadOnly(true);
    quSimilar->setSQL(QLatin1String(kSimilarSql));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    edLastnik = edit(this, "edLastnik", true, fmMain.currOwner.toUpper());
    edTabela = edit(this, "edTabela", true);
    edLastniki = edit(this, "edLastniki", true);
    edPolje = edit(this, "edPolje", true);
    edPK = edit(this, "edPK", true);
    edType = edit(this, "edType", true);
    edLength = edit(this, "edLength", true);
    edOldNiz = edit(this, "edOldNiz", false, QStringLiteral("AAAAA"));
    edNewNiz = edit(this, "edNewNiz", false, QStringLiteral("BBBBB"));
    edFilter = edit(this, "edFilter", true, QStringLiteral("%"));
    // The order here must match the captions in setTexts(), which are assigned by index. Three
    // pairs go in a row: edType, index 4, has its label in row 1, column 2 and its field in column
    // 3. edPK has no label and is placed by hand below.
    const QList<QLineEdit*> edits = {edLastnik, edTabela, edLastniki, edPolje, edType, edLength, edOldNiz, edNewNiz, edFilter};
    for (int i = 0; i < edits.size(); ++i) {
        auto* label = new QLabel(this);
        label->setBuddy(edits.at(i));
        labels_ << label;
        form->addWidget(label, i / 3, (i % 3) * 2);
        form->addWidget(edits.at(i), i / 3, (i % 3) * 2 + 1);
    }
    form->addWidget(edPK, 3, 1);
    edPK->setReadOnly(true);
    layout->addLayout(form);

    sgTab = new QTableWidget(0, 3, this);
    sgTab->setObjectName(QStringLiteral("sgTab"));
    sgTab->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgTab->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTab->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(sgTab, 1);
    // Stays hidden, like spPrenos, until btDodatClick() finds columns to offer.
    cbDodatno = new QListWidget(this);
    cbDodatno->setObjectName(QStringLiteral("cbDodatno"));
    cbDodatno->hide();
    layout->addWidget(cbDodatno);

    auto* buttons = new QHBoxLayout;
    btRefresh = button(this, "btRefresh");
    spDelete = button(this, "spDelete");
    spInsert = button(this, "spInsert");
    spSaveInsert = button(this, "spSaveInsert");
    spSaveInsert->setEnabled(false);
    spSave = button(this, "spSave");
    btDodat = button(this, "btDodat");
    spPrenos = button(this, "spPrenos");
    spPrenos->hide();
    btPripraviProc = button(this, "btPripraviProc");
    btExit = button(this, "btExit");
    for (QPushButton* b : {btRefresh, spDelete, spInsert, spSaveInsert, spSave, btDodat, spPrenos, btPripraviProc, btExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    paWait = new WindowWait(this);
    paWait->setSessionControls({btRefresh, btDodat, spPrenos});

    // Typing another table name makes the key and the grid stale. Emptying edPolje is what makes
    // loadKey() query again, as it takes a filled field for a loaded key.
    connect(edTabela, &QLineEdit::textEdited, this, [this] {
        edPolje->clear();
        edPK->clear();
        sgTab->setRowCount(0);
    });
    connect(edTabela, &QLineEdit::editingFinished, this, [this] {
        fmMain.prompts().reportErrors(this, [this] { tableLeft(); });
    });
    // Qt does not support exceptions leaving a slot, so each handler runs inside reportErrors().
    // That covers just the synchronous part; continuations of a query are wrapped again where they
    // are called.
    const auto on = [this](QPushButton* b, void (TfmGenReplProc::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmGenReplProc::btRefreshClick);
    on(spDelete, &TfmGenReplProc::spDeleteClick);
    on(spInsert, &TfmGenReplProc::spInsertClick);
    on(spSaveInsert, &TfmGenReplProc::spSaveInsertClick);
    on(spSave, &TfmGenReplProc::spSaveClick);
    on(btDodat, &TfmGenReplProc::btDodatClick);
    on(spPrenos, &TfmGenReplProc::spPrenosClick);
    on(btPripraviProc, &TfmGenReplProc::btPripraviProcClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmGenReplProc::setTexts()
{
    setWindowTitle(text("Generate Replace procedure", "Priprava procedure za zamenjavo"));
    sgTab->setHorizontalHeaderLabels({text("OWNER", "Lastnik"), text("TABLE", "Tabela"), text("COLUMN", "Kolona")});
    const QStringList captions = {text("Owner:", "Lastnik:"), text("Table:", "Tabela:"), text("Owners:", "Vsi lastniki:"),
                                  text("Field:", "Polje:"),   text("Type:", "Tip:"),     text("Length:", "Dolžina:"),
                                  text("Old :", "Staro:"),    text("New:", "Novo:"),     text("Similar columns:", "Podobne kolone:")};
    for (int i = 0; i < labels_.size(); ++i)
        labels_.at(i)->setText(captions.at(i));
    btRefresh->setText(text("List", "Seznam"));
    btPripraviProc->setText(text("&Prepare procedure", "&Pripravi proceduro"));
    spDelete->setText(text("Delete", "Briši"));
    spInsert->setText(text("Insert", "Vnesi"));
    spSaveInsert->setText(text("Save Insert", "Shrani vnešeno"));
    spSave->setText(text("Save", "Shrani vse"));
    spPrenos->setText(text("Transfer", "Prenos"));
    btExit->setText(text("Exit", "Konec"));
    btDodat->setText(QStringLiteral("…"));
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// For owner SCOTT and table EMP this is SCOTT_EMP in the current directory; callers add the
// extension.
QString TfmGenReplProc::fileBase() const
{
    return QDir::current().filePath(edLastnik->text() + QLatin1Char('_') + edTabela->text());
}

// Built from the fields at each call, so a type or length corrected by hand counts from the next
// use on.
replproc::ReplKey TfmGenReplProc::key() const
{
    return {edLastnik->text(), edTabela->text(), edPolje->text(), edType->text(), edLength->text()};
}

// Returns false on Cancel alone, and the caller must then leave everything as it is. After No the
// rules stay in memory but no longer count as changed. If saving throws, the flag stays set and
// the question comes again.
bool TfmGenReplProc::settleRules()
{
    if (!rulesChanged)
        return true;
    const auto answer = fmMain.prompts().askYesNoCancel(
        this, text("Save the changed rules of %1?", "Shranim spremenjena pravila %1?").arg(replproc::rulesFileName(
                  key().owner, loadedTable_)));
    if (answer == Prompts::Answer::Cancel)
        return false;
    if (answer == Prompts::Answer::Yes) {
        // The file is named after loadedTable_, because edTabela may already show the next table
        // while the rules still belong to the previous one.
        TextFile::save(QDir::current().filePath(replproc::rulesFileName(edLastnik->text(), loadedTable_)),
                       replproc::writeRules(rules));
    }
    rulesChanged = false;
    return true;
}

// editingFinished also comes when nothing was changed, so an unchanged name is ignored. The old
// rules are settled before readRulesFile() overwrites them, and Cancel puts the old table name
// back.
void TfmGenReplProc::tableLeft()
{
    if (edTabela->text() == loadedTable_)
        return;
    if (!settleRules()) {
        edTabela->setText(loadedTable_);
        return;
    }
    loadedTable_ = edTabela->text();
    readRulesFile();
    // An empty continuation: the key fields are filled and nothing follows.
    loadKey({});
}

// Rules and result are emptied first, so a table without a rules file starts with none instead of
// inheriting those of the previous table.
void TfmGenReplProc::readRulesFile()
{
    rules = {};
    result.clear();
    const QString path = fileBase() + QStringLiteral(".rpl");
    if (!QFileInfo::exists(path))
        return;
    QStringList problems;
    rules = replproc::readRules(TextFile::load(path).lines, &problems);
    if (!problems.isEmpty())
        fmMain.prompts().information(this, text("Lines of %1 that name no column were left out:\n",
                                                "Vrstice %1, ki ne navajajo kolone, so izpuščene:\n")
                                                   .arg(path) + problems.join(QLatin1Char('\n')));
}

// A query has two phases: paWait covers the opening, and fetch_ is set while the remaining rows
// are being fetched.
bool TfmGenReplProc::busy() const
{
    return paWait->running() || fetch_ != nullptr;
}

// Calls `then` after the whole set has been read, and not at all when the opening or the fetch
// fails. The set is captured by reference and used after this method has returned, so it must be a
// member, not a local. A break asked for by the user ends quietly; other failures show the
// server's text.
void TfmGenReplProc::openWhole(oracle::DataSet& set, std::function<void()> then)
{
    const auto failed = [this](const oracle::RunAnswer& answer) {
        if (answer.failed() && !answer.broken())
            fmMain.prompts().error(this, answer.error->text());
        return answer.failed();
    };
    paWait->open(set, [this, &set, then, failed](const oracle::RunAnswer& opened) {
        if (failed(opened))
            return;
        // A short list may be complete after the opening, and then no second run is needed.
        if (!set.canFetchMore()) {
            fmMain.prompts().reportErrors(this, then);
            return;
        }
        // The rest of the rows come in the background too: the list is read only once it is whole.
        fetch_ = oracle::BackgroundRun::fetch(set, 0, 0, this, [this, then, failed](const oracle::RunAnswer& fetched) {
            fetch_.reset();
            if (!failed(fetched))
                fmMain.prompts().reportErrors(this, then);
        });
    });
}

// Fills the key fields from the primary key, then calls `then`. When edPolje is already filled, or
// no table is named, `then` is called at once, before this method returns; otherwise it runs after
// the query has answered. A failed query does not call it, so `then` may be empty but must not be
// relied on for cleaning up.
void TfmGenReplProc::loadKey(std::function<void()> then)
{
    if (!edPolje->text().isEmpty() || edTabela->text().isEmpty()) {
        if (then)
            then();
        return;
    }
    quKey->deleteVariables();
    string(*quKey, "lastnik", edLastnik->text());
    string(*quKey, "tabela", edTabela->text());
    paWait->open(*quKey, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // The first row gives the key.
        if (quKey->eof()) {
            // A table without a primary key gets placeholder names and a NUMBER key of length 6,
            // which can be overtyped except for the read-only edPK. As edPolje is no longer empty,
            // the query is not repeated until the table name is edited.
            edPolje->setText(QStringLiteral("*****"));
            edPK->setText(QStringLiteral("******"));
            edType->setText(QStringLiteral("NUMBER"));
            edLength->setText(QStringLiteral("6"));
        } else {
            edPolje->setText(quKey->fields().at(0)->asString());
            edPK->setText(quKey->fields().at(1)->asString());
            edType->setText(quKey->fields().at(2)->asString());
            edLength->setText(quKey->fields().at(3)->asString());
        }
        quKey->close();
        if (then)
            fmMain.prompts().reportErrors(this, then);
    });
}

// The binds are set inside the continuation because edPK and edPolje may be filled only by
// loadKey(). The rows are copied into candidates and the set is closed before the selection, which
// replaces the previous result as a whole.
void TfmGenReplProc::btRefreshClick()
{
    loadKey([this] {
        quList->deleteVariables();
        string(*quList, "lastnik", edLastnik->text());
        string(*quList, "kljuc", edPK->text());
        string(*quList, "kolona", edPolje->text());
        string(*quList, "lastniki", replproc::ownersBind(edLastnik->text(), edLastniki->text()));
        openWhole(*quList, [this] {
            QList<replproc::Candidate> candidates;
            for (; !quList->eof(); quList->next())
                candidates << candidateAt(*quList);
            quList->close();
            result = replproc::selectColumns(key(), candidates, rules);
            showResult();
        });
    });
}

// Grid row i shows result[i], and spDeleteClick() depends on that. Setting the row count also
// removes surplus rows, and the table owns the items, deleting those it replaces.
void TfmGenReplProc::showResult()
{
    sgTab->setRowCount(static_cast<int>(result.size()));
    for (int row = 0; row < result.size(); ++row) {
        const ColumnRef& ref = result.at(row);
        const QStringList cells = {ref.owner, ref.table, ref.column};
        for (int column = 0; column < 3; ++column)
            sgTab->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}

// Removes the column from the list and remembers it as excluded, dropping it from the added ones
// so that the two lists do not contradict each other. With no row selected the index is -1 and
// nothing happens.
void TfmGenReplProc::spDeleteClick()
{
    const int row = sgTab->currentRow();
    if (row < 0 || row >= result.size())
        return;
    const ColumnRef ref = result.takeAt(row);
    if (!rules.excluded.contains(ref))
        rules.excluded << ref;
    rules.added.removeAll(ref);
    sgTab->removeRow(row);
    rulesChanged = true;
}

// Opens an empty last row for typing. Until it is saved the grid has one row more than `result`,
// so deleting is disabled, as is a second insert.
void TfmGenReplProc::spInsertClick()
{
    const int row = sgTab->rowCount();
    sgTab->setRowCount(row + 1);
    for (int column = 0; column < 3; ++column)
        sgTab->setItem(row, column, new QTableWidgetItem);
    sgTab->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgTab->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sgTab->setCurrentCell(row, 0);
    spInsert->setEnabled(false);
    spDelete->setEnabled(false);
    spSaveInsert->setEnabled(true);
}

void TfmGenReplProc::spSaveInsertClick()
{
    const int row = sgTab->rowCount() - 1;
    const auto cell = [&](int column) {
        const QTableWidgetItem* item = sgTab->item(row, column);
        // A cell may have no item, which reads as empty text. Names are trimmed and raised to
        // capitals to match the dictionary's spelling.
        return item ? item->text().trimmed().toUpper() : QString();
    };
    const ColumnRef ref{cell(0), cell(1), cell(2)};
    if (ref.owner.isEmpty() || ref.table.isEmpty() || ref.column.isEmpty()) {
        fmMain.prompts().information(this, text("Type the owner, the table and the column.",
                                                "Vnesite lastnika, tabelo in kolono."));
        // The grid stays editable and the typed row remains, so the missing name can be filled in
        // and saved again.
        return;
    }
    sgTab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTab->setSelectionBehavior(QAbstractItemView::SelectRows);
    spInsert->setEnabled(true);
    spDelete->setEnabled(true);
    spSaveInsert->setEnabled(false);
    // A column typed by hand overrides an earlier exclusion. The checks keep it from being listed
    // twice.
    rules.excluded.removeAll(ref);
    if (!rules.added.contains(ref))
        rules.added << ref;
    if (!result.contains(ref))
        result << ref;
    // Redrawing from `result` also clears away a typed duplicate: with 5 columns listed, the sixth
    // row holds one of them again, and the grid returns to 5 rows.
    showResult();
    rulesChanged = true;
}

void TfmGenReplProc::spSaveClick()
{
    TextFile::save(fileBase() + QStringLiteral(".rpl"), replproc::writeRules(rules));
    // Cleared after the save, so if writing throws the rules still count as changed.
    rulesChanged = false;
}

// Offers further columns whose names match the LIKE pattern in edFilter, where '%' matches every
// name. Those that do not fit the key's type and length, are already listed or added, or were
// excluded are passed over. The key is not loaded here; key() takes the fields as they stand.
void TfmGenReplProc::btDodatClick()
{
    quSimilar->deleteVariables();
    string(*quSimilar, "filter", edFilter->text());
    string(*quSimilar, "lastniki", replproc::ownersBind(edLastnik->text(), edLastniki->text()));
    openWhole(*quSimilar, [this] {
        cbDodatno->clear();
        for (; !quSimilar->eof(); quSimilar->next()) {
            const replproc::Candidate c = candidateAt(*quSimilar);
            if (!replproc::fitsKey(key(), c) || rules.excluded.contains(c.ref) || rules.added.contains(c.ref)
                || result.contains(c.ref))
                continue;
            // Giving the list as parent both appends the item and hands over its ownership.
            auto* item = new QListWidgetItem(c.ref.owner + QLatin1Char(' ') + c.ref.table + QLatin1Char(' ') + c.ref.column,
                                             cbDodatno);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // The three names are kept apart from the display text, so spPrenosClick() need not
            // split a line in which a quoted name may contain spaces.
            item->setData(Qt::UserRole, QStringList{c.ref.owner, c.ref.table, c.ref.column});
        }
        quSimilar->close();
        cbDodatno->setVisible(cbDodatno->count() > 0);
        spPrenos->setVisible(cbDodatno->count() > 0);
    });
}

// Takes the ticked columns into both `rules.added` and `result`: the first keeps them for the
// rules file, the second puts them into the grid and the script. No check for duplicates is made
// here, since btDodatClick() passed over the columns known when it filled the list.
void TfmGenReplProc::spPrenosClick()
{
    for (int i = 0; i < cbDodatno->count(); ++i) {
        const QListWidgetItem* item = cbDodatno->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QStringList names = item->data(Qt::UserRole).toStringList();
        const ColumnRef ref{names.value(0), names.value(1), names.value(2)};
        rules.added << ref;
        result << ref;
        rulesChanged = true;
    }
    showResult();
    edFilter->setText(QStringLiteral("%"));
    cbDodatno->hide();
    spPrenos->hide();
}

// Builds the script from `result` as it stands in memory, not from the grid, so a row being typed
// but not yet saved is left out. The script is only written to a file, such as SCOTT_EMP.sql in
// the current directory; nothing is run on the server. The old and new values keep the case in
// which they were typed.
void TfmGenReplProc::btPripraviProcClick()
{
    const QStringList script = replproc::replaceScript(key(), edOldNiz->text(), edNewNiz->text(), result);
    const QString name = edLastnik->text() + QLatin1Char('_') + edTabela->text() + QStringLiteral(".sql");
    TextFile::save(QDir::current().filePath(name), script);
    fmMain.prompts().information(this, text("PROCEDURE %1  IS CREATED !", "PROCEDURA %1  JE KREIRANA !").arg(name));
}

void TfmGenReplProc::closeEvent(QCloseEvent* event)
{
    // Starts as false so that an exception out of settleRules(), such as a failed save, keeps the
    // window open just as Cancel does, and the changed rules are not lost.
    bool settled = false;
    fmMain.prompts().reportErrors(this, [&] { settled = settleRules(); });
    if (!settled) {
        event->ignore();
        return;
    }
    EditorWindow<QWidget>::closeEvent(event);
}
