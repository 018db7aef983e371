// The foreign-key pages of the table structure browser: the references tree, the dependencies, and the
// scripts that disable (or drop) the keys pointing at the table and bring them back.

#include "sqleditor/utilities/structure/tabstru.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/structure/structuresets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using structure::fieldText;
using structure::listSet;

namespace {

// A list of an owner's objects: the statement reads the owner from the variable "upor".
oracle::DataSet* ownerListSet(oracle::Session* session, QObject* parent, const QString& sql)
{
    oracle::DataSet* dataSet = listSet(session, parent, sql);
    // Declared here for all the sets of these pages; the caller adds the second variable, a table
    // or a key name.
    dataSet->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    return dataSet;
}

QPlainTextEdit* scriptMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    // A script holds one statement on each line, so long statements scroll sideways instead of
    // looking like several.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return memo;
}

} // namespace

// Creates the four data sets, then the three pages. The views page must already be in pcTable,
// because the new pages are placed by its index.
void TfmTableStru::buildReferencePages()
{
    oracle::Session* session = fmMain.osOracle;
    quRef = ownerListSet(session, this, structure::referencesSql());
    quRef->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quPK = ownerListSet(session, this, structure::primaryKeySql());
    quPK->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quDepen = ownerListSet(session, this, structure::dependentsSql());
    // This set is asked by the name of a primary key, not by table, so it can run only after quPK
    // has delivered the keys.
    quDepen->declareVariable(QStringLiteral("pk"), oracle::VariableType::String);
    quAllFK = ownerListSet(session, this, structure::allForeignKeysSql());
    quAllFK->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);

    tabRef = new QWidget(pcTable);
    tabRef->setObjectName(QStringLiteral("tabRef"));
    tvRef = new QTreeWidget(tabRef);
    tvRef->setObjectName(QStringLiteral("tvRef"));
    tvRef->setHeaderHidden(true);
    (new QVBoxLayout(tabRef))->addWidget(tvRef);
    tabDep = new QWidget(pcTable);
    tabDep->setObjectName(QStringLiteral("tabDep"));
    tvDep = new QTreeWidget(tabDep);
    tvDep->setObjectName(QStringLiteral("tvDep"));
    tvDep->setHeaderHidden(true);
    (new QVBoxLayout(tabDep))->addWidget(tvDep);

    tabEnDis = new QWidget(pcTable);
    tabEnDis->setObjectName(QStringLiteral("tabEnDis"));
    auto* page = new QVBoxLayout(tabEnDis);
    meBrisi = scriptMemo(tabEnDis, "meBrisi");
    meNazaj = scriptMemo(tabEnDis, "meNazaj");
    page->addWidget(meBrisi, 1);
    page->addWidget(meNazaj, 2);
    auto* buttons = new QHBoxLayout;
    btPrepare = new QPushButton(tabEnDis);
    btPrepare->setObjectName(QStringLiteral("btPrepare"));
    // The buttons open up in turn: btDisable after a prepare has saved the restoring script,
    // btEnable after the disabling script has run.
    btPrepare->setEnabled(false);
    cbDrop = new QCheckBox(tabEnDis);
    cbDrop->setObjectName(QStringLiteral("cbDrop"));
    btDisable = new QPushButton(tabEnDis);
    btDisable->setObjectName(QStringLiteral("btDisable"));
    btDisable->setEnabled(false);
    btEnable = new QPushButton(tabEnDis);
    btEnable->setObjectName(QStringLiteral("btEnable"));
    btEnable->setEnabled(false);
    buttons->addWidget(btPrepare);
    buttons->addWidget(cbDrop);
    buttons->addStretch(1);
    buttons->addWidget(btDisable);
    buttons->addWidget(btEnable);
    page->addLayout(buttons);

    // The index is taken once, before the inserts. With the views page at 6, the new pages get 6,
    // 7 and 8, and the views page moves to 9.
    const int views = pcTable->indexOf(tabView);
    pcTable->insertTab(views, tabRef, QString());
    pcTable->insertTab(views + 1, tabDep, QString());
    pcTable->insertTab(views + 2, tabEnDis, QString());

    connect(btPrepare, &QPushButton::clicked, this, &TfmTableStru::btPrepareClick);
    connect(btDisable, &QPushButton::clicked, this, &TfmTableStru::btDisableClick);
    connect(btEnable, &QPushButton::clicked, this, &TfmTableStru::btEnableClick);
    // clicked is emitted for the user's clicks and not for setChecked, so code that sets the box
    // must call cbDropClick itself to change the button texts.
    connect(cbDrop, &QCheckBox::clicked, this, &TfmTableStru::cbDropClick);
}

// ---- References ----

void TfmTableStru::FillReferences()
{
    const structure::TableKey key = currentKey();
    // Noted before the walk starts, so the page counts as filled for this table while the steps
    // are still running; a failed step takes it back.
    ctReferences = key;
    tvRef->clear();
    // clear() on the tree deletes its items, so the list of pointers to them must be emptied along
    // with it.
    refItems_.clear();
    walk_.start(key.owner, key.table);
    walkReferences();
}

// Does one step of the walk: takes the next request, reads its foreign keys in the background,
// adds the new nodes to the tree and calls itself from the answer. It ends when the walk has no
// request left.
void TfmTableStru::walkReferences()
{
    structure::ReferenceWalk::Request request;
    if (!walk_.next(request))
        return;
    quRef->setVariable(QStringLiteral("upor"), request.owner);
    quRef->setVariable(QStringLiteral("tabela"), request.table);
    wait->open(*quRef, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // The empty key lets the page be filled again later. Nodes found by the earlier steps
            // stay in the tree, and a break by the user shows no message.
            ctReferences = {};
            if (!(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        QList<structure::ReferenceRow> rows;
        // The rows are copied out before the set is closed, since the next step runs the same
        // quRef with other variables.
        for (quRef->first(); !quRef->eof(); quRef->next())
            rows.append({fieldText(*quRef, "CONSTRAINT_NAME"), fieldText(*quRef, "R_OWNER"), fieldText(*quRef, "R_CONSTRAINT_NAME"),
                         fieldText(*quRef, "TARGET_OWNER"), fieldText(*quRef, "TARGET_TABLE"), fieldText(*quRef, "COLUMN_NAME")});
        quRef->close();
        // Nodes are only looked at from this index on. With 3 nodes before and 2 added, the loop
        // handles 3 and 4, and their items land at the same positions in refItems_, which keeps
        // node.parent usable as an index there.
        const qsizetype before = walk_.nodes().size();
        walk_.answer(rows);
        // The new nodes, each under its parent.
        for (qsizetype i = before; i < walk_.nodes().size(); ++i) {
            const structure::ReferenceNode& node = walk_.nodes().at(i);
            // A negative parent means a top-level node. value() also gives null for an index
            // outside the list, and such a node goes to the top level too.
            QTreeWidgetItem* parent = node.parent < 0 ? nullptr : refItems_.value(node.parent);
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvRef);
            item->setText(0, node.text());
            refItems_.append(item);
            if (parent)
                parent->setExpanded(true);
        }
        walkReferences();
        // If the call above started another read, the walk is not over and the pages must wait.
        // Only after the last step does pcTableChange get its turn.
        if (!wait->running())
            pcTableChange();
    });
}

// ---- Dependencies ----

void TfmTableStru::FillDependencies()
{
    // Works in two stages: quPK gives the table's keys with their columns, each a top-level item,
    // and fillDependents then reads the dependents of one key after another.
    const structure::TableKey key = currentKey();
    ctDependencies = key;
    tvDep->clear();
    quPK->setVariable(QStringLiteral("upor"), key.owner);
    quPK->setVariable(QStringLiteral("tabela"), key.table);
    openStep(*quPK, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            ctDependencies = {};
            return;
        }
        QList<QStringList> keys; // owner, name, columns...
        for (quPK->first(); !quPK->eof(); quPK->next()) {
            const QString owner = fieldText(*quPK, "OWNER");
            const QString name = fieldText(*quPK, "CONSTRAINT_NAME");
            // One row comes for each key column, and a new entry starts when owner or name
            // changes. SCOTT, PK_A, ID followed by SCOTT, PK_A, NR gives the single entry SCOTT,
            // PK_A, ID, NR. This relies on the rows of a key being next to each other.
            if (keys.isEmpty() || keys.constLast().at(0) != owner || keys.constLast().at(1) != name)
                keys.append({owner, name});
            keys.last().append(fieldText(*quPK, "COLUMN_NAME"));
        }
        quPK->close();
        // The items are added in the order of keys, so the position in the list is also the
        // position in the tree.
        for (const QStringList& pk : keys)
            (new QTreeWidgetItem(tvDep))->setText(0, structure::primaryKeyNodeText(pk.at(1), pk.at(0), pk.mid(2)));
        fillDependents(keys, 0);
    });
}

// Handles the key at position at and calls itself for the next one from the answer, because
// quDepen can serve only one key at a time. An empty list, for a table without a key, ends at
// once.
void TfmTableStru::fillDependents(QList<QStringList> keys, int at)
{
    if (at >= keys.size())
        return;
    quDepen->setVariable(QStringLiteral("upor"), keys.at(at).at(0));
    quDepen->setVariable(QStringLiteral("pk"), keys.at(at).at(1));
    openStep(*quDepen, [this, keys, at](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A failure ends the chain: the later keys keep their items without children, and the
            // page may be filled again.
            ctDependencies = {};
            return;
        }
        // Looked up when the answer arrives instead of keeping a pointer during the background
        // run, as clearing the tree would delete the item. Hence also the null checks.
        QTreeWidgetItem* node = tvDep->topLevelItem(at);
        for (quDepen->first(); !quDepen->eof(); quDepen->next()) {
            if (node)
                (new QTreeWidgetItem(node))->setText(0, structure::dependentNodeText(keys.at(at).at(0),
                                                                                     fieldText(*quDepen, "OWNER"),
                                                                                     fieldText(*quDepen, "TABLE_NAME")));
        }
        if (node)
            node->setExpanded(true);
        quDepen->close();
        fillDependents(keys, at + 1);
    });
}

// ---- Enable/Disable ----

QString TfmTableStru::restoreFile() const
{
    // The owner is not part of what the name is made from, so tables of the same name under two
    // owners share one file. That is why the question before replacing it says which table the
    // file is for.
    return structure::restoreFileName(fmMain.currCommentsFile, currTableName);
}

// Changes nothing in the database: it reads the keys that point at the table, writes both scripts
// into the memos and saves the restoring one to a file.
void TfmTableStru::btPrepareClick()
{
    if (currTableName.isEmpty() || wait->running())
        return;
    // Emptied before the read, so a failure leaves no scripts of an earlier table on the page.
    meBrisi->clear();
    meNazaj->clear();
    const structure::TableKey key = currentKey();
    quAllFK->setVariable(QStringLiteral("upor"), key.owner);
    quAllFK->setVariable(QStringLiteral("tabela"), key.table);
    // Taken at the click and carried into the answer, so ticking the box during the read does not
    // change the kind of script.
    const bool drop = cbDrop->isChecked();
    openStep(*quAllFK, [this, key, drop](const oracle::RunAnswer& answer) {
        if (answer.failed())
            return;
        QList<structure::ForeignKeyRow> rows;
        for (quAllFK->first(); !quAllFK->eof(); quAllFK->next())
            rows.append({fieldText(*quAllFK, "OWNER"), fieldText(*quAllFK, "TABLE_NAME"), fieldText(*quAllFK, "CONSTRAINT_NAME"),
                         fieldText(*quAllFK, "COLUMN_NAME"), fieldText(*quAllFK, "DELETE_RULE")});
        quAllFK->close();
        const structure::ReferenceScripts scripts = structure::referenceScripts(rows, key.owner, key.table, drop);
        meBrisi->setPlainText(scripts.disable.join(QLatin1Char('\n')));
        meNazaj->setPlainText(scripts.restore.join(QLatin1Char('\n')));
        const QString file = restoreFile();
        // A restoring script saved earlier may be all that can bring dropped keys back: replaced only on a yes.
        if (QFileInfo::exists(file)) {
            QString named;
            try {
                // If the file can't be read, named stays empty and the question shows "?" in its
                // place; the user still decides.
                named = structure::restoreFileTable(TextFile::load(file).lines);
            } catch (const TextFileError&) {
            }
            if (!fmMain.prompts().question(this, nizReplace.arg(file, named.isEmpty() ? QStringLiteral("?") : named))) {
                // A no keeps the old file. The new scripts stay in the memos, but this run ends
                // before it enables btDisable.
                fmMain.prompts().information(this, nizNotSaved);
                return;
            }
        }
        try {
            TextFile::save(file, structure::restoreFileLines(key.owner, key.table, scripts.restore));
        } catch (const TextFileError& error) {
            fmMain.prompts().error(this, nizNotSaved + QLatin1Char('\n') + QString::fromUtf8(error.what()));
            return;
        }
        // Reached only when the restoring script has been written, so this step never offers to
        // drop keys without a file that can bring them back.
        btDisable->setEnabled(true);
        fmMain.prompts().information(this, nizBack + file + QLatin1Char('!'));
    });
}

// Runs the memo's present text, not the saved file. done is not called when another run is going
// on or the guard refuses, so callers must not count on it to undo something they did beforehand.
void TfmTableStru::RunScript(QPlainTextEdit* memo, std::function<void(const QString&)> done)
{
    if (wait->running())
        return;
    // DDL commits the session's transaction: open work is settled first, as the user says.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Change of ", "Sprememba ") + currTableName, false, nullptr}))
        return;
    runStatements(structure::scriptStatements(memo->toPlainText().split(QLatin1Char('\n'))), QString(), std::move(done));
}

// Runs the first statement and passes the rest, with the failures so far, to itself from the
// answer. An error does not stop the script: if the second of three fails, the third still runs,
// and the end shows one message and reports nizUnSucc.
void TfmTableStru::runStatements(QStringList statements, QString failures, std::function<void(const QString&)> done)
{
    // Also reached at once for a script without statements, which counts as successful.
    if (statements.isEmpty()) {
        if (!failures.isEmpty())
            fmMain.prompts().error(this, failures);
        done(failures.isEmpty() ? nizSucc : nizUnSucc);
        return;
    }
    // Taken out before the lambda copies the list, so the copy holds only what is still to run.
    const QString statement = statements.takeFirst();
    quDyn->setSQL(statement);
    wait->execute(*quDyn, [this, statements, failures, statement, done](const oracle::RunAnswer& answer) {
        QString failed = failures;
        if (answer.failed())
            failed += statement + QStringLiteral("\r\n") + answer.error->text() + QStringLiteral("\n\r\n\r");
        if (answer.breakPressed && answer.broken()) {
            // The rest of the script is not run; what ran is reported.
            fmMain.prompts().error(this, failed);
            done(nizUnSucc);
            return;
        }
        runStatements(statements, failed, done);
    });
}

// The buttons change whatever the outcome, since a partly failed script may still have changed
// some keys and btEnable must be there to restore them. btPrepare goes off because a new prepare
// would read the keys as the script left them.
void TfmTableStru::btDisableClick()
{
    RunScript(meBrisi, [this](const QString& outcome) {
        fmMain.prompts().information(this, btDisable->text() + QStringLiteral("  ") + outcome);
        btEnable->setEnabled(true);
        btPrepare->setEnabled(false);
        btDisable->setEnabled(false);
    });
}

// Runs the restoring script and makes btPrepare available again, even after failures. btDisable is
// left alone, so the next round starts with a fresh prepare and a newly saved script.
void TfmTableStru::btEnableClick()
{
    RunScript(meNazaj, [this](const QString& outcome) {
        fmMain.prompts().information(this, btEnable->text() + QStringLiteral("  ") + outcome);
        btEnable->setEnabled(false);
        btPrepare->setEnabled(true);
    });
}

// Changes only the button texts. Scripts already in the memos keep the mode they were prepared in;
// the box takes effect at the next btPrepareClick.
void TfmTableStru::cbDropClick()
{
    btDisable->setText(cbDrop->isChecked() ? nizDrop : nizDisable);
    btEnable->setText(cbDrop->isChecked() ? nizCreate : nizEnable);
}
