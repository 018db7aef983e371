// The storage manager's behaviour: the tree, the lists, loading the pages and applying them.

#include "monitor/storage/storage.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/storage/storageparts.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace storage;
using namespace storageparts;

namespace {

// The mode is compared as text: the Show methods store it in currNewUpdate, and the Apply methods
// and runPlan treat a value other than "New" as a change to an existing object.
const QString kNew = QStringLiteral("New");
const QString kModify = QStringLiteral("Modify");
// These two double as the kinds that takeSelectedNode derives from the root captions, so the
// captions in upper case must equal them.
const QString kTablespaces = QStringLiteral("TABLESPACES");
const QString kDatafiles = QStringLiteral("DATAFILES");

// The lists of the three root nodes, shown when a root is clicked. The free space and the file sizes are
// joined to every tablespace, so a full tablespace and a temporary one are listed with an empty value.
const QStringList kTablespaceList = {
    QStringLiteral("select a.tablespace_name tablespace,a.status,to_char(df.bytes,'999,999,999.99') \"  size (M)\","),
    QStringLiteral("       to_char(f.freeSpace,'999,999,999.99') \"  free (M)\""),
    QStringLiteral("  from dba_tablespaces a,"),
    QStringLiteral("       (select tablespace_name,sum(bytes)/(1024*1024) freeSpace  from dba_free_space   group by "
                   "tablespace_name) f,"),
    QStringLiteral("       (select tablespace_name,sum(bytes)/(1024*1024) bytes from dba_data_files  group by "
                   "tablespace_name) df"),
    QStringLiteral(" where a.tablespace_name=df.tablespace_name(+)  and  a.tablespace_name=f.tablespace_name(+)"),
    QStringLiteral(" order by df.bytes desc nulls last")};
// A path longer than 50 characters is cut in this list. The tree reads names uncut with its own
// query, because ShowDatafile looks a file up by its node text.
const QStringList kDatafileList = {
    QStringLiteral("select substr(file_name,1,50) file_name,to_char(bytes/(1024*1024),'999,999,999.99') \" SIZE (M)\","
                   "status"),
    QStringLiteral("  from dba_data_files"), QStringLiteral(" order by bytes desc")};
const QStringList kRollbackList = {QStringLiteral("select segment_name,status from dba_rollback_segs")};

// fillRoots reads the name from the first column of each tree query, so that column has to stay
// first. The order by clause alone sets the order of the nodes.
const QString kTreeTablespaces = QStringLiteral("select tablespace_name name from dba_tablespaces order by tablespace_name");
const QString kTreeDatafiles = QStringLiteral("select name from v$datafile order by name");
const QString kTreeRollback = QStringLiteral("select segment_name name from dba_rollback_segs order by segment_name");

// Whole kilobytes of a byte count; empty for NULL.
QString kilobytes(const oracle::Field* bytes)
{
    // The NULL test keeps an absent extent apart from one of 0. A count of 65536 bytes gives 64.
    return bytes->isNull() ? QString() : BytesToUnit(bytes->asInteger(), Unit::K);
}

QString text(const QLineEdit* edit)
{
    return edit->text().trimmed();
}

// Takes the K button of a K/M pair. When it is not checked the size counts as megabytes, even if
// neither button is down.
Unit unitOf(const QToolButton* k)
{
    return k->isChecked() ? Unit::K : Unit::M;
}

// Chooses an item of a list of names, adding the name when the list does not hold it.
void chooseName(QComboBox* combo, const QString& name)
{
    // The lists are filled by a separate read, so the object being loaded can name a tablespace
    // they do not hold yet. Adding it keeps the page's record from getting an empty tablespace.
    int index = combo->findText(name);
    if (index < 0) {
        combo->addItem(name);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Clearing the list loses the choice, so it is kept as text and looked up again in the new list.
// If the name is gone, findText gives -1 and nothing stays chosen.
void setNames(QComboBox* combo, const QStringList& names)
{
    const QString chosen = combo->currentText();
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(combo->findText(chosen));
}

} // namespace

// Puts the form into its starting state and then starts the background reads. The colours must be
// taken first, because the calls that enable or grey the entry edits below use them.
void TfmStorage::FormCreate()
{
    pcStorage->setCurrentWidget(TabEmpty);
    barvaForma = palette().color(QPalette::Window);
    // Read before this edit is disabled by the next line, so that it is the colour of an edit open
    // for entry.
    barvaVnos = edDFIncrement->palette().color(QPalette::Base);
    setEntryEnabled(edDFIncrement, false, barvaVnos, barvaForma);
    setEntryEnabled(edDFValue, false, barvaVnos, barvaForma);
    enableAutoExtendChanged();
    fileSizeChosen();
    clearState();
    sgTSDataFiles->setHorizontalHeaderLabels({QStringLiteral("DataFile"), QStringLiteral("Size(M)"), QStringLiteral("Blocks")});
    for (QTabWidget* page : {pcTablespace, pcDatafile, pcRollback})
        page->setCurrentIndex(0);
    // The tablespace names are read only after the tree is full, as the continuation of FillTree.
    // If a tree query fails, the continuation does not run and both combo boxes keep their
    // contents.
    fmMonitor.prompts().reportErrors(this, [this] { FillTree([this] { readAllTablespaces(); }); });
}

// Resets the texts only. The records rTS, rDF and rRB are taken from the controls each time a page
// is loaded.
void TfmStorage::clearState()
{
    currAction.clear();
    currNewUpdate.clear();
    currName.clear();
    currDFNiz.clear();
    mCurrTDR.clear();
    mCurrTDRName.clear();
}

// The caller closes the data set and sets its SQL or variables beforehand; `filled` walks the rows
// and closes it. Since `filled` is dropped on failure, a chain of nested reads stops at the first
// one that fails.
void TfmStorage::read(oracle::DataSet& dataSet, std::function<void()> filled)
{
    paWait->open(dataSet, [this, filled](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // Silence needs both conditions: the user pressed Break and the error is the one a
            // Break causes. Another error that arrives after a Break is still shown.
            if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
            return;
        }
        // The answer comes after the starting method has returned, so its reportErrors no longer
        // covers this code; the callback needs one of its own.
        fmMonitor.prompts().reportErrors(this, filled);
    });
}

// One read serves both the data file and the rollback page, and each combo box keeps its choice if
// the name still exists. `then` may be empty.
void TfmStorage::readAllTablespaces(std::function<void()> then)
{
    quAllTS->close();
    read(*quAllTS, [this, then] {
        QStringList names;
        // The field is fetched once and follows the current row, so it is read again after each
        // next().
        const oracle::Field* name = quAllTS->field(0);
        for (quAllTS->first(); !quAllTS->eof(); quAllTS->next())
            names.append(name->asString());
        quAllTS->close();
        setNames(cbDFTS, names);
        setNames(cbRBTableSpace, names);
        if (then)
            then();
    });
}

// ---- tree

void TfmStorage::FillTree(std::function<void()> then)
{
    // The selection is remembered as a root and a name, not as a child pointer, because fillRoots
    // deletes the child nodes. For a selected root the name stays empty, which selectNode takes to
    // mean the root itself.
    QTreeWidgetItem* node = tvStorage->currentItem();
    QTreeWidgetItem* root = node && node->parent() ? node->parent() : node;
    const QString name = node && node->parent() ? node->text(0) : QString();
    fillRoots({{tnTS, kTreeTablespaces}, {tnDF, kTreeDatafiles}, {tnRB, kTreeRollback}}, [this, root, name, then] {
        if (root)
            selectNode(root, name);
        if (then)
            then();
    });
}

void TfmStorage::fillRoots(QList<QPair<QTreeWidgetItem*, QString>> roots, std::function<void()> then)
{
    // End of the chain: each answer calls this method again with one root fewer, so with three
    // roots the fourth call lands here and runs `then`.
    if (roots.isEmpty()) {
        then();
        return;
    }
    const auto [root, sql] = roots.takeFirst();
    quTree_->close();
    quTree_->setSQL(sql);
    read(*quTree_, [this, root, roots, then] {
        QList<QTreeWidgetItem*> children;
        const oracle::Field* name = quTree_->field(0);
        for (quTree_->first(); !quTree_->eof(); quTree_->next())
            children.append(new QTreeWidgetItem(QStringList{name->asString()}));
        quTree_->close();
        // The old children go only once the new rows have been read, so a failed query leaves its
        // branch as it was. takeChildren hands over ownership, hence the delete. The root items
        // survive, which keeps tnTS, tnDF and tnRB valid for comparison.
        qDeleteAll(root->takeChildren());
        root->addChildren(children);
        fillRoots(roots, then);
    });
}

void TfmStorage::selectNode(QTreeWidgetItem* root, const QString& name)
{
    if (name.isEmpty()) {
        tvStorage->setCurrentItem(root);
        return;
    }
    for (int child = 0; child < root->childCount(); ++child) {
        if (root->child(child)->text(0) == name) {
            tvStorage->setCurrentItem(root->child(child));
            return;
        }
    }
    // The name no longer exists, as after a drop. With no current node, takeSelectedNode returns
    // false and Create and Delete ask for a choice.
    tvStorage->setCurrentItem(nullptr);
}

bool TfmStorage::takeSelectedNode()
{
    // Cleared first, so that a failed call leaves no kind or name from an earlier selection
    // behind.
    mCurrTDR.clear();
    mCurrTDRName.clear();
    QTreeWidgetItem* node = tvStorage->currentItem();
    if (!node)
        return false;
    if (node == tnTS)
        mCurrTDR = kTablespaces;
    else if (node == tnDF)
        mCurrTDR = kDatafiles;
    else if (node == tnRB)
        mCurrTDR = QStringLiteral("ROLLBACK SEGMENT");
    else {
        // The kind of a child comes from its root's caption: "Tablespaces" would become
        // TABLESPACES. Create and Delete treat a kind that matches neither constant as a rollback
        // segment, so a changed caption would send a tablespace down the wrong branch.
        mCurrTDR = node->parent()->text(0).toUpper();
        mCurrTDRName = node->text(0);
    }
    return true;
}

void TfmStorage::tvStorageClick()
{
    // Roots are tested before parents because a root has no parent. A root shows its list, a child
    // opens its page in Modify mode, and a child of neither tnTS nor tnDF counts as a rollback
    // segment.
    QTreeWidgetItem* node = tvStorage->currentItem();
    if (!node)
        return;
    fmMonitor.prompts().reportErrors(this, [this, node] {
        if (node == tnTS)
            showList(kTablespaceList);
        else if (node == tnDF)
            showList(kDatafileList);
        else if (node == tnRB)
            showList(kRollbackList);
        else if (node->parent() == tnTS)
            ShowTablespace(node->text(0), kModify);
        else if (node->parent() == tnDF)
            ShowDatafile(node->text(0), kModify);
        else
            ShowRollback(node->text(0), kModify);
    });
}

void TfmStorage::showList(const QStringList& sql)
{
    // Closed before the new SQL is set, but not after the read: the empty callback leaves the rows
    // open, unlike the reads that copy values into controls.
    quDyn->close();
    quDyn->setSQL(sql);
    pcStorage->setCurrentWidget(tabShow);
    read(*quDyn, [] {});
}

// ---- statements

void TfmStorage::ExecuteDDL(QStringList statements, std::function<void(bool)> done)
{
    // The list has run out, so all statements worked. Each success calls this method again with
    // the remainder, which means `done` gets true only here.
    if (statements.isEmpty()) {
        meSQL->hide();
        done(true);
        return;
    }
    const QString statement = statements.takeFirst();
    meSQL->setPlainText(statement);
    meSQL->show();
    // Comes before the statement is handed over, so the text can be read before anything changes
    // in the database.
    if (fmMonitor.debugFlag)
        fmMonitor.prompts().information(this, statement);
    quTemp->setSQL(statement);
    paWait->execute(*quTemp, [this, statements, done](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
            // The remaining statements are dropped. Those that ran before the failed one are not
            // undone here.
            meSQL->hide();
            done(false);
            return;
        }
        // Capturing by reference relies on reportErrors calling the function before it returns; a
        // delayed call would find `statements` and `done` gone.
        fmMonitor.prompts().reportErrors(this, [&] { ExecuteDDL(statements, done); });
    });
}

void TfmStorage::runPlan(const Plan& plan, std::function<void()> succeeded)
{
    // Tested before anything is started, so `succeeded` is not called and no message claims a
    // change.
    if (plan.runsNothing()) {
        fmMonitor.prompts().information(this, QStringLiteral("Nothing changed: no statement was run."));
        return;
    }
    QStringList statements;
    // The order matters: the object must exist before its follow-up and its status change can
    // address it. Empty parts are left out, so a change of status alone runs one statement.
    for (const QString& statement : {plan.statement, plan.followUp, plan.statusChange})
        if (!statement.isEmpty())
            statements.append(statement);
    fmMonitor.prompts().reportErrors(this, [&] {
        ExecuteDDL(statements, [this, succeeded](bool done) {
            if (!done)
                return;
            // A new object has no node yet, so the tree is read again and `succeeded` waits for
            // that. A change keeps the names in the tree, and `succeeded` runs at once.
            if (currNewUpdate == kNew)
                FillTree(succeeded);
            else
                succeeded();
        });
    });
}

// ---- tablespace page

TaTS TfmStorage::tablespacePage() const
{
    // Names are taken as typed, while sizes and numbers are trimmed. This record serves both as
    // the snapshot rTS and as the page to apply, so the two are comparable field by field.
    TaTS page;
    page.Name = edTSName->text();
    // Derived from the Offline button, so a page with neither button chosen counts as online.
    page.Online = flag(!rbTSOffline->isChecked());
    page.ReadOnly = flag(cbTSReadOnly->isChecked());
    page.Permanent = flag(rbTSPermanent->isChecked());
    page.IniSize = text(edTSIniSize);
    page.NextSize = text(edTSNextSize);
    page.Inc = text(edTSInc);
    page.Min = text(edTSMin);
    page.Unlimited = flag(rbTSUnlimited->isChecked());
    page.Value = text(edTSValue);
    return page;
}

void TfmStorage::ShowTablespace(const QString& name, const QString& mode)
{
    // Runs last on both paths, once the controls hold their final values. The snapshot must follow
    // the two control rules, since they can still clear the read-only box or the maximum; taken
    // earlier, it would differ from the page without any edit by the user.
    const auto shown = [this, name, mode] {
        tablespaceStatusChosen();
        tablespaceMaximumChosen();
        currAction = QStringLiteral("Tablespace");
        currNewUpdate = mode;
        currName = name;
        rTS = tablespacePage();
        pcStorage->setCurrentWidget(TabTablespace);
    };
    edTSName->setText(name);
    edTSName->setEnabled(mode == kNew);
    btTSDFAdd->setEnabled(mode == kNew);
    sgTSDataFiles->setRowCount(0);
    if (name.isEmpty()) {
        rbTSOnline->setChecked(true);
        cbTSReadOnly->setChecked(false);
        rbTSPermanent->setChecked(true);
        for (QLineEdit* size : {edTSIniSize, edTSNextSize, edTSInc, edTSMin, edTSValue})
            size->clear();
        rbTSUnlimited->setChecked(true);
        // A new tablespace starts with one blank row. For an existing one the table stays at 0
        // rows until the second read appends its files.
        sgTSDataFiles->setRowCount(1);
        shown();
        return;
    }
    quTS->close();
    quTS->setVariable(QStringLiteral("ime"), name);
    read(*quTS, [this, name, shown] {
        const QString status = quTS->fieldByName(QStringLiteral("STATUS"))->asString();
        // READ ONLY is a status of its own in the dictionary, but the page shows it as online with
        // the box checked. For other values only ONLINE selects the Online button.
        if (status == QStringLiteral("READ ONLY")) {
            rbTSOnline->setChecked(true);
            cbTSReadOnly->setChecked(true);
        } else {
            (status != QStringLiteral("ONLINE") ? rbTSOffline : rbTSOnline)->setChecked(true);
            cbTSReadOnly->setChecked(false);
        }
        const bool permanent = quTS->fieldByName(QStringLiteral("CONTENTS"))->asString() == QStringLiteral("PERMANENT");
        (permanent ? rbTSPermanent : rbTSTemporary)->setChecked(true);
        // The K buttons are set before the sizes because those are written in kilobytes, and Apply
        // reads the unit from the buttons. With M left down, 64 would mean 64 megabytes.
        spTSKIni->setChecked(true);
        spTSKNext->setChecked(true);
        edTSIniSize->setText(kilobytes(quTS->fieldByName(QStringLiteral("INITIAL_EXTENT"))));
        edTSNextSize->setText(kilobytes(quTS->fieldByName(QStringLiteral("NEXT_EXTENT"))));
        edTSInc->setText(quTS->fieldByName(QStringLiteral("PCT_INCREASE"))->asString());
        edTSMin->setText(quTS->fieldByName(QStringLiteral("MIN_EXTENTS"))->asString());
        // A locally managed tablespace has no maximum: it counts as unlimited.
        const oracle::Field* maximum = quTS->fieldByName(QStringLiteral("MAX_EXTENTS"));
        // A maximum of 505 is shown as a value and so is 1000000000; from 1000000001 on the page
        // shows unlimited and the edit is emptied.
        if (!maximum->isNull() && maximum->asInteger() < 1000000001) {
            rbTSValue->setChecked(true);
            edTSValue->setText(maximum->asString());
        } else {
            rbTSUnlimited->setChecked(true);
            edTSValue->clear();
        }
        // The second read starts inside the first one's callback, so the files are listed only
        // after the tablespace itself was read. `shown` then waits for both.
        quTS->close();
        quTSDF->close();
        quTSDF->setVariable(QStringLiteral("tsName"), name);
        read(*quTSDF, [this, shown] {
            const oracle::Field* file = quTSDF->fieldByName(QStringLiteral("FILE_NAME"));
            const oracle::Field* bytes = quTSDF->fieldByName(QStringLiteral("BYTES"));
            const oracle::Field* blocks = quTSDF->fieldByName(QStringLiteral("BLOCKS"));
            for (quTSDF->first(); !quTSDF->eof(); quTSDF->next()) {
                const int row = sgTSDataFiles->rowCount();
                sgTSDataFiles->insertRow(row);
                sgTSDataFiles->setItem(row, 0, new QTableWidgetItem(file->asString()));
                sgTSDataFiles->setItem(row, 1, new QTableWidgetItem(BytesToUnit(bytes->asInteger(), Unit::M)));
                sgTSDataFiles->setItem(row, 2, new QTableWidgetItem(blocks->asString()));
            }
            quTSDF->close();
            shown();
        });
    });
}

void TfmStorage::tablespaceStatusChosen()
{
    // An offline tablespace cannot be marked read-only on this page: the box is cleared before it
    // is disabled, so no hidden check reaches the record.
    if (rbTSOffline->isChecked())
        cbTSReadOnly->setChecked(false);
    cbTSReadOnly->setEnabled(!rbTSOffline->isChecked());
}

void TfmStorage::tablespaceMaximumChosen()
{
    // Clearing the edit keeps an old number from going into the record next to the unlimited
    // choice.
    if (rbTSUnlimited->isChecked())
        edTSValue->clear();
    edTSValue->setEnabled(rbTSValue->isChecked());
}

void TfmStorage::btTSApplyClick()
{
    // tablespacePlan gets the page, the snapshot from loading and the data file clause collected
    // by btDFApplyClick. A problem it reports stops the Apply before any statement.
    const Plan plan = tablespacePlan(tablespacePage(), rTS, currNewUpdate == kNew, currDFNiz,
                                     {unitOf(spTSKIni), unitOf(spTSKNext)});
    if (!plan.problem.isEmpty()) {
        fmMonitor.prompts().information(this, plan.problem);
        return;
    }
    // The word is copied into the callback because `plan` is gone by the time the background
    // statements finish. Once they have worked, the page becomes the new snapshot, so the next
    // Apply compares against what was just applied.
    runPlan(plan, [this, word = plan.word] {
        rTS = tablespacePage();
        readAllTablespaces([this, word] {
            fmMonitor.prompts().information(this, QStringLiteral("TABLESPACE ") + word + QLatin1Char('!'));
        });
    });
}

void TfmStorage::btTSDFAddClick()
{
    // Borrows the data file page for a file of the new tablespace. currAction is left at
    // "Tablespace", which is how btDFApplyClick knows to hand back a clause instead of running a
    // statement.
    clearDatafilePage();
    edDFName->setEnabled(true);
    // The file belongs to the tablespace being created, so its tablespace and status are not open
    // to choice. ShowDatafile enables the status buttons again.
    cbDFTS->setEnabled(false);
    rbDFOnline->setEnabled(false);
    rbDFOffline->setEnabled(false);
    // Only one clause is held: adding again discards the previous one, even if the data file page
    // is then left without Apply.
    currDFNiz.clear();
    rDF = datafilePage();
    pcDatafile->setCurrentIndex(0);
    pcStorage->setCurrentWidget(TabDatafile);
}

// ---- data file page

TaDF TfmStorage::datafilePage() const
{
    TaDF page;
    page.Name = edDFName->text();
    page.Online = flag(!rbDFOffline->isChecked());
    page.TableSpace = cbDFTS->currentText();
    page.UseExisting = flag(!rbDFUseExFile->isChecked());
    page.FileSize = text(edDFSize);
    page.EnableAuto = flag(cbDFEnableAuto->isChecked());
    page.Increment = text(edDFIncrement);
    page.Unlimited = flag(rbDFUnlimited->isChecked());
    page.Value = text(edDFValue);
    return page;
}

void TfmStorage::clearDatafilePage()
{
    edDFName->clear();
    cbDFTS->setCurrentIndex(-1);
    rbDFOnline->setChecked(true);
    rbDFUseExFile->setChecked(true);
    edDFSize->clear();
    cbDFEnableAuto->setChecked(false);
    // Called directly because setChecked(false) emits no signal when the box was already clear. It
    // also releases the maximum choice and empties its edit.
    enableAutoExtendChanged();
    edDFIncrement->clear();
}

void TfmStorage::ShowDatafile(const QString& name, const QString& mode)
{
    // Enables the controls that btTSDFAddClick may have disabled and sets currAction to
    // "Datafile", so that Apply runs a statement again. The snapshot comes after the fields are
    // filled.
    const auto shown = [this, name, mode] {
        edDFName->setEnabled(mode == kNew);
        cbDFTS->setEnabled(mode == kNew);
        rbDFOnline->setEnabled(true);
        rbDFOffline->setEnabled(true);
        currAction = QStringLiteral("Datafile");
        currNewUpdate = mode;
        currName = name;
        rDF = datafilePage();
        pcStorage->setCurrentWidget(TabDatafile);
    };
    clearDatafilePage();
    edDFName->setText(name);
    if (name.isEmpty()) {
        shown();
        return;
    }
    quDF->close();
    quDF->setVariable(QStringLiteral("ime"), name);
    read(*quDF, [this, shown] {
        // The size is converted to whichever unit button is down now, so the number and the unit
        // agree when Apply reads them.
        edDFSize->setText(BytesToUnit(quDF->fieldByName(QStringLiteral("BYTES"))->asInteger(), unitOf(spDFKNewFS)));
        // A file of the SYSTEM tablespace reports the status SYSTEM while it is online.
        const QString status = quDF->fieldByName(QStringLiteral("STATONLINE"))->asString();
        const bool online = status == QStringLiteral("ONLINE") || status == QStringLiteral("SYSTEM");
        (online ? rbDFOnline : rbDFOffline)->setChecked(true);
        chooseName(cbDFTS, quDF->fieldByName(QStringLiteral("TABLESPACE_NAME"))->asString());
        // findField is used for columns the row may lack: without AUTOEXTENSIBLE the automatic
        // growth stays off, and without a BLOCKSIZE value the default block size is used.
        const oracle::Field* autoextensible = quDF->findField(QStringLiteral("AUTOEXTENSIBLE"));
        const oracle::Field* blockField = quDF->findField(QStringLiteral("BLOCKSIZE"));
        const int blockSize = blockField && !blockField->isNull() ? int(blockField->asInteger()) : kDefaultBlockSize;
        if (autoextensible && autoextensible->asString() == QStringLiteral("YES")) {
            cbDFEnableAuto->setChecked(true);
            const qint64 increment = quDF->fieldByName(QStringLiteral("INCREMENT_BY"))->asInteger();
            // The growth step is stored in blocks. With blocks of 8192 bytes, 128 blocks are
            // 1048576 bytes and are shown in megabytes, while 127 blocks are 1040384 bytes and are
            // shown in kilobytes, as 1016.
            const Unit incrementUnit = increment * blockSize >= 1048576 ? Unit::M : Unit::K;
            (incrementUnit == Unit::M ? spDFMIncrement : spDFKIncrement)->setChecked(true);
            edDFIncrement->setText(BlocksToUnit(increment, incrementUnit, blockSize));
            const qint64 maxBlocks = quDF->fieldByName(QStringLiteral("MAXBLOCKS"))->asInteger();
            // From 4194302 blocks on the file counts as unlimited. Below that the limit is shown
            // in megabytes: 131072 blocks of 8192 bytes make 1024.
            if (maxBlocks >= 4194302) {
                rbDFUnlimited->setChecked(true);
            } else {
                rbDFValue->setChecked(true);
                spDFMExtent->setChecked(true);
                edDFValue->setText(BlocksToUnit(maxBlocks, Unit::M, blockSize));
            }
        }
        quDF->close();
        shown();
    });
}

void TfmStorage::fileSizeChosen()
{
    const bool newSize = !rbDFUseExFile->isChecked();
    setEntryEnabled(edDFSize, newSize, barvaVnos, barvaForma);
    spDFKNewFS->setEnabled(newSize);
    spDFMNewFS->setEnabled(newSize);
}

void TfmStorage::enableAutoExtendChanged()
{
    const bool on = cbDFEnableAuto->isChecked();
    setEntryEnabled(edDFIncrement, on, barvaVnos, barvaForma);
    spDFKIncrement->setEnabled(on);
    spDFMIncrement->setEnabled(on);
    rbDFUnlimited->setEnabled(on);
    rbDFValue->setEnabled(on);
    if (!on) {
        // An exclusive button group does not let its checked button be unchecked directly, so the
        // helper releases it. Without this, a maximum would stay chosen while automatic growth is
        // off.
        unchoose(dfMaximum_);
        edDFValue->clear();
    }
    // Must come last: with both maximum buttons released, it also disables the value edit and its
    // unit buttons.
    datafileMaximumChosen();
}

void TfmStorage::datafileMaximumChosen()
{
    const bool value = rbDFValue->isChecked();
    if (rbDFUnlimited->isChecked())
        edDFValue->clear();
    setEntryEnabled(edDFValue, value, barvaVnos, barvaForma);
    spDFKExtent->setEnabled(value);
    spDFMExtent->setEnabled(value);
}

void TfmStorage::btDFApplyClick()
{
    // Cleared before the plan is checked, so a page with a problem leaves no older clause for the
    // tablespace statement.
    currDFNiz.clear();
    const bool forTablespace = currAction == QStringLiteral("Tablespace");
    const Plan plan = datafilePlan(datafilePage(), rDF, currNewUpdate == kNew, forTablespace,
                                   {unitOf(spDFKNewFS), unitOf(spDFKIncrement), unitOf(spDFKExtent)});
    if (!plan.problem.isEmpty()) {
        fmMonitor.prompts().information(this, plan.problem);
        return;
    }
    if (forTablespace) {
        // Nothing runs here. The clause waits until btTSApplyClick builds it into the statement
        // that creates the tablespace.
        currDFNiz = plan.statement;
        pcStorage->setCurrentWidget(TabTablespace);
        return;
    }
    runPlan(plan, [this, word = plan.word] {
        fmMonitor.prompts().information(this, QStringLiteral("DATAFILE ") + word + QLatin1Char('!'));
        // Acts as a click on the selected node: for a changed file it loads the page again and so
        // renews rDF, and for a selected root it shows the list.
        tvStorageClick();
    });
}

// ---- rollback segment page

TaRB TfmStorage::rollbackPage() const
{
    TaRB page;
    page.Name = edRBName->text();
    page.Online = flag(!rbRBOffline->isChecked());
    page.TableSpace = cbRBTableSpace->currentText();
    page.IniSize = text(edRBInitSize);
    page.NextSize = text(edRBNextSize);
    page.OptSize = text(edRBOptSize);
    page.MinNum = text(edRBMinNum);
    page.Max = text(edRBMax);
    return page;
}

void TfmStorage::ShowRollback(const QString& name, const QString& mode)
{
    // The mode decides here whether the segment is read, not an empty name as on the other two
    // pages.
    const bool modify = mode == kModify;
    const auto shown = [this, name, mode, modify] {
        // For an existing segment these stay fixed; the next and optimal sizes, the maximum and
        // the status remain open for change.
        for (QWidget* fixed : std::initializer_list<QWidget*>{edRBName, cbRBTableSpace, edRBInitSize, spRBKIniS,
                                                              spRBMIniS, edRBMinNum})
            fixed->setEnabled(!modify);
        currAction = QStringLiteral("RollbackSegment");
        cbDFTS->setEnabled(true);
        rbDFOnline->setEnabled(true);
        rbDFOffline->setEnabled(true);
        currNewUpdate = mode;
        currName = name;
        rRB = rollbackPage();
        pcStorage->setCurrentWidget(TabRollback);
    };
    edRBName->setText(name);
    if (!modify) {
        rbRBOnline->setChecked(true);
        cbRBTableSpace->setCurrentIndex(-1);
        for (QLineEdit* edit : {edRBInitSize, edRBNextSize, edRBOptSize, edRBMinNum, edRBMax})
            edit->clear();
        shown();
        return;
    }
    quRB->close();
    quRB->setVariable(QStringLiteral("ime"), name);
    read(*quRB, [this, shown] {
        const bool online = quRB->fieldByName(QStringLiteral("STATUS"))->asString() == QStringLiteral("ONLINE");
        (online ? rbRBOnline : rbRBOffline)->setChecked(true);
        chooseName(cbRBTableSpace, quRB->fieldByName(QStringLiteral("TABLESPACE_NAME"))->asString());
        // Both extents are written in kilobytes, so the unit buttons have to say K before Apply
        // reads them.
        spRBKIniS->setChecked(true);
        spRBKNextS->setChecked(true);
        edRBInitSize->setText(kilobytes(quRB->fieldByName(QStringLiteral("INITIAL_EXTENT"))));
        edRBNextSize->setText(kilobytes(quRB->fieldByName(QStringLiteral("NEXT_EXTENT"))));
        // The segment's dictionary row holds no optimal size: the edit stays empty.
        edRBOptSize->clear();
        edRBMinNum->setText(quRB->fieldByName(QStringLiteral("MIN_EXTENTS"))->asString());
        edRBMax->setText(quRB->fieldByName(QStringLiteral("MAX_EXTENTS"))->asString());
        quRB->close();
        shown();
    });
}

void TfmStorage::btRBApplyClick()
{
    // rollbackPlan takes a unit for each of the three sizes, in the order initial, next, optimal,
    // to match the edits on the page.
    const Plan plan = rollbackPlan(rollbackPage(), rRB, currNewUpdate == kNew,
                                   {unitOf(spRBKIniS), unitOf(spRBKNextS), unitOf(spRBKOptimal)});
    if (!plan.problem.isEmpty()) {
        fmMonitor.prompts().information(this, plan.problem);
        return;
    }
    runPlan(plan, [this, word = plan.word] {
        fmMonitor.prompts().information(this, QStringLiteral("ROLLBACK SEGMENT ") + word);
    });
}

// ---- Create and Delete

void TfmStorage::ppmCreateClick()
{
    // While a background step runs, its callback may still fill these controls, so a new page is
    // not started over it.
    if (paWait->running())
        return;
    if (!takeSelectedNode()) {
        fmMonitor.prompts().information(this, QStringLiteral("Choose Action !"));
        return;
    }
    fmMonitor.prompts().reportErrors(this, [this] {
        // An empty name makes the Show methods set defaults without a read. A root and its
        // children give the same kind, so Create works from either.
        if (mCurrTDR == kTablespaces)
            ShowTablespace({}, kNew);
        else if (mCurrTDR == kDatafiles)
            ShowDatafile({}, kNew);
        else
            ShowRollback({}, kNew);
    });
}

void TfmStorage::ppmDeleteClick()
{
    if (paWait->running())
        return;
    if (!takeSelectedNode()) {
        fmMonitor.prompts().information(this, QStringLiteral("Choose Action !"));
        return;
    }
    // A root was selected: it has a kind but no name, so there is nothing to drop.
    if (mCurrTDRName.isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("Chose ") + mCurrTDR);
        return;
    }
    if (!fmMonitor.prompts().question(this, QStringLiteral("DELETE ") + mCurrTDR + QStringLiteral("   ") + mCurrTDRName))
        return;
    // Ends here for a data file even after the question was confirmed; no statement is built.
    if (mCurrTDR == kDatafiles) {
        fmMonitor.prompts().information(this, QStringLiteral("YOU CAN DELETE DATAFILE ONLY WITH DROP TABLESPACE STATEMENT"));
        return;
    }
    const QString statement =
        mCurrTDR == kTablespaces ? dropTablespace(mCurrTDRName) : dropRollbackSegment(mCurrTDRName);
    fmMonitor.prompts().reportErrors(this, [&] {
        // The tree is read again only after the drop worked. The dropped name is then not found,
        // so no node stays selected.
        ExecuteDDL({statement}, [this](bool dropped) {
            if (dropped)
                FillTree();
        });
    });
}
