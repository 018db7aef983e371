/*
 * Checks a table for damage and salvages its rows, in chains of statements where the callback of
 * one starts the next. A check confirms that the table can be read from, looks up its primary
 * key's index and counts the rows, leaving owner_, table_, key_ and the p_ flags for the later
 * actions. Every way out of a chain has to pass setWorking(false), or the window stays busy.
 * quDSDyn serves the check and the record search, quDyn the changes; both are reused, so their
 * results must be read before the next statement is set.
 */
#include "sqleditor/utilities/checks/repair.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace windowparts;

TfmRepairTable::TfmRepairTable(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmRepairTable"));
    setWindowFlag(Qt::Window);
    resize(640, 420);
    // A table has at most one primary key, so readKey() takes only row 0. It asks for the index
    // name and not the constraint name, as the two may differ and both the hints and
    // ALL_IND_COLUMNS need the index.
    quPK = dataSet(fmMain.osOracle, this, QStringLiteral("quPK"),
                   {QStringLiteral("select index_name from all_constraints"),
                    QStringLiteral(" where owner=:lastnik and table_name=:tabela and constraint_type='P' and index_name is not null")},
                   {"lastnik", "tabela"});
    quPKKljuc = dataSet(fmMain.osOracle, this, QStringLiteral("quPKKljuc"),
                        {QStringLiteral("select column_name from ALL_IND_COLUMNS where index_owner=:lastnik and index_name=:konstraint"),
                         QStringLiteral("order by column_position")},
                        {"lastnik", "konstraint"});
    // readKey() loops up to recordCount(), which therefore has to cover all key columns and not
    // just a first batch.
    quPKKljuc->setQueryAllRecords(true);
    quDSDyn = dataSet(fmMain.osOracle, this, QStringLiteral("quDSDyn"), {});
    quDyn = new oracle::Query(fmMain.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    laTrenutna = label(this, QStringLiteral("laTrenutna"));
    laPK = label(this, QStringLiteral("laPK"));
    laPKKljuc = label(this, QStringLiteral("laPKKljuc"));
    laZapisi = label(this, QStringLiteral("laZapisi"));
    laNapaka = label(this, QStringLiteral("laNapaka"));
    laStatus = label(this, QStringLiteral("laStatus"));
    auto* top = new QGridLayout;
    top->addWidget(laTrenutna, 0, 0);
    top->addWidget(laPK, 0, 1);
    top->addWidget(laPKKljuc, 0, 2);
    top->addWidget(laZapisi, 1, 0);
    top->addWidget(laNapaka, 1, 1);
    top->addWidget(laStatus, 1, 2);

    pcRepair = new QTabWidget(this);
    pcRepair->setObjectName(QStringLiteral("pcRepair"));
    TabPrazno = new QWidget(pcRepair);
    TabPrazno->setObjectName(QStringLiteral("TabPrazno"));
    tabRocno = new QWidget(pcRepair);
    tabRocno->setObjectName(QStringLiteral("tabRocno"));
    tabDBMS = new QWidget(pcRepair);
    tabDBMS->setObjectName(QStringLiteral("tabDBMS"));
    // The order is fixed: setTexts() and btOsveziClick() address the DBMS_REPAIR page as 1 and the
    // COPY page as 2. A page inserted before them would shift titles and visibility to the wrong
    // page.
    pcRepair->addTab(TabPrazno, QString());
    pcRepair->addTab(tabDBMS, QString());
    pcRepair->addTab(tabRocno, QString());
    for (int tab = 0; tab < pcRepair->count(); ++tab)
        pcRepair->setTabVisible(tab, false);
    laRepaired_ = label(tabDBMS, QStringLiteral("laRepaired"));
    laPoprZap = label(tabDBMS, QStringLiteral("laPoprZap"));
    laPoprIndex = label(tabDBMS, QStringLiteral("laPoprIndex"));
    btFix = button(tabDBMS, QStringLiteral("btFix"), QStringLiteral("&FIX_CORRUPT_BLOCKS"));
    btFIndErrorRepair = button(tabDBMS, QStringLiteral("btFIndErrorRepair"), QString());
    auto* dbms = new QGridLayout(tabDBMS);
    dbms->addWidget(btFIndErrorRepair, 0, 0);
    dbms->addWidget(btFix, 1, 0);
    dbms->addWidget(laRepaired_, 2, 0);
    dbms->addWidget(laPoprZap, 2, 1);
    dbms->addWidget(laPoprIndex, 3, 0, 1, 2);
    dbms->setRowStretch(4, 1);
    dbms->setColumnStretch(2, 1);
    laNovaTabela_ = label(tabRocno, QStringLiteral("laNovaTabela"));
    edNewTable = upperEdit(tabRocno, QStringLiteral("edNewTable"));
    btCreateNew = button(tabRocno, QStringLiteral("btCreateNew"), QString());
    // Enabled only once a search has found an unreadable record; the next check disables it again.
    btCreateNew->setEnabled(false);
    laUseIndex_ = label(tabRocno, QStringLiteral("laUseIndex"));
    edUseIndex = upperEdit(tabRocno, QStringLiteral("edUseIndex"));
    edIndexFields = upperEdit(tabRocno, QStringLiteral("edIndexFields"));
    btAddRec = button(tabRocno, QStringLiteral("btAddRec"), QString());
    laRownum_ = label(tabRocno, QStringLiteral("Label1"), QStringLiteral("Rownum< :"));
    edRownum = lineEdit(tabRocno, QStringLiteral("edRownum"));
    btFindError = button(tabRocno, QStringLiteral("btFindError"), QString());
    auto* copy = new QGridLayout(tabRocno);
    copy->addWidget(laRownum_, 0, 0);
    copy->addWidget(edRownum, 0, 1);
    copy->addWidget(btFindError, 0, 2);
    copy->addWidget(laNovaTabela_, 1, 0);
    copy->addWidget(edNewTable, 1, 1);
    copy->addWidget(btCreateNew, 1, 2);
    copy->addWidget(laUseIndex_, 2, 0);
    copy->addWidget(edUseIndex, 2, 1);
    copy->addWidget(edIndexFields, 3, 1);
    copy->addWidget(btAddRec, 2, 2);
    copy->setRowStretch(4, 1);

    laOwner_ = label(this, QStringLiteral("laOwner"));
    edUser = upperEdit(this, QStringLiteral("edUser"));
    laTabela_ = label(this, QStringLiteral("laTabela"));
    edTabela = upperEdit(this, QStringLiteral("edTabela"));
    btOsvezi = button(this, QStringLiteral("btOsvezi"), QString());
    btOsvezi->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btKonec = button(this, QStringLiteral("btKonec"), QString());
    auto* bottom = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{laOwner_, edUser, laTabela_, edTabela, btOsvezi})
        bottom->addWidget(widget);
    bottom->addStretch();
    bottom->addWidget(btKonec);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcRepair, 1);
    layout->addLayout(bottom);

    paWait = new WindowWait(this);
    paWait->setSessionControls({btOsvezi, btFindError, btCreateNew, btAddRec, btFix, btFIndErrorRepair, edUser, edTabela});

    // Runs a button's handler inside reportErrors(); a handler connected directly would go around
    // it.
    const auto on = [this](QPushButton* b, void (TfmRepairTable::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btOsvezi, &TfmRepairTable::btOsveziClick);
    on(btFindError, &TfmRepairTable::btFindErrorClick);
    on(btCreateNew, &TfmRepairTable::btCreateNewClick);
    on(btAddRec, &TfmRepairTable::btAddRecClick);
    on(btFix, &TfmRepairTable::btFixClick);
    on(btFIndErrorRepair, &TfmRepairTable::btFIndErrorRepairClick);
    // Enter goes through the button's click, so it takes the same path as the mouse and does
    // nothing while the button is disabled.
    for (QLineEdit* edit : {edUser, edTabela})
        connect(edit, &QLineEdit::returnPressed, btOsvezi, &QPushButton::click);
    connect(btKonec, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    edUser->setText(fmMain.currOwner.toUpper());
    // Only SYS gets the repair tables, so only SYS can search for damaged blocks.
    sys_ = fmMain.connUser.toUpper() == QLatin1String("SYS");
    btFIndErrorRepair->setEnabled(sys_);
}

// The niz texts are kept in members because handlers and callbacks show them later; no widget
// holds them yet at this point.
void TfmRepairTable::setTexts()
{
    setWindowTitle(text("Repair table", "Popravi tabelo"));
    laOwner_->setText(text("Owner:", "Lastnik:"));
    laTabela_->setText(text("Table:", "Tabela:"));
    btKonec->setText(text("End", "Konec"));
    btOsvezi->setToolTip(QStringLiteral("Retry"));
    btFindError->setText(text("&Find Error", "Išči napake"));
    pcRepair->setTabText(1, text("DBMS_REPAIR method", "DBMS_REPAIR metoda"));
    pcRepair->setTabText(2, text("COPY method", "Ročna metoda"));
    laRepaired_->setText(text("Repaired records : ", "Popravljenih zapisov:"));
    btFIndErrorRepair->setText(text("&Find Error", "Išči napake"));
    nizPoprIndex = text("Some of indexes are broken !", "Nekateri indexi na tabeli so pokvarjeni !");
    laNovaTabela_->setText(text("New table: ", "Nova tabela:"));
    btCreateNew->setText(text("Create New Table", "Kreiranje nove tabele"));
    laUseIndex_->setText(text("Use Index:", "Uporabi index:"));
    btAddRec->setText(text("Add  Records", "Dodaj zapise"));
    nizNotExists = text("Table does not exists", "Tabela ne obstaja");
    nizCount = text("Counting", "Štetje zapisov");
    nizDel = text("Deleting records", "Brisanje zapisov");
    nizNiNi = text("No parameters", "Pomanjkljivi podatki");
    nizCopy = text("Copying records", "Kopiranje ostalih zapisov");
    nizCopyEnd = text("End of copying records", "Kopiranje zapisov končano");
    nizCrEnd = text("End of creating table", "Tabela je kreirana");
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// paWait alone is not enough: between two statements of a chain nothing runs, and only working_
// tells that more will follow.
bool TfmRepairTable::busy() const
{
    return working_ || paWait->running();
}

// Ending a chain replaces the progress text with the verdict of the last check. A table that could
// be counted gives an empty label. After a failed count, p_pkOK false with the key PK_A gives
// "POKVARJEN PRIMARY KEY: PK_A"; a table without a key gets "POKVARJENA TABELA", although
// countThroughKey() clears p_pkOK for it too.
void TfmRepairTable::setWorking(bool working)
{
    working_ = working;
    if (!working)
        laStatus->setText(p_tabelaOK ? QString()
                                     : (p_pkOK || key_.isEmpty() ? QStringLiteral("POKVARJENA TABELA")
                                               : QStringLiteral("POKVARJEN PRIMARY KEY: ") + key_));
}

// Callbacks return at once when this is true, because the chain has been ended here. A break is
// the user's own doing and is not reported. The message comes before setWorking(false), so busy()
// holds until error() returns.
bool TfmRepairTable::failed(const oracle::RunAnswer& answer)
{
    if (answer.failed() && !answer.broken())
        fmMain.prompts().error(this, answer.error->text());
    if (answer.failed())
        setWorking(false);
    return answer.failed();
}

// Starts a new check. The old count, key and flags are dropped before the names are read, so a
// check that stops early does not leave the previous table's findings behind. p_zapisov at -1 is
// also what makes btFindErrorClick() refuse to search.
void TfmRepairTable::btOsveziClick()
{
    if (busy())
        return;
    btCreateNew->setEnabled(false);
    key_.clear();
    edUseIndex->clear();
    edIndexFields->clear();
    laNapaka->clear();
    p_napaka = 0;
    p_zapisov = -1;
    p_tabelaOK = true;
    p_pkOK = true;
    owner_ = typedSqlName(edUser->text());
    table_ = typedSqlName(edTabela->text());
    if (owner_.isEmpty() || table_.isEmpty()) {
        fmMain.prompts().information(this, nizNiNi);
        return;
    }
    setWorking(true);
    // A record search leaves n declared on quDSDyn, while the statements of a check have no
    // variables. Clearing once here covers the counts that follow as well.
    quDSDyn->deleteVariables();
    quDSDyn->setSQL(repair::existsStatement(owner_, table_));
    // The test is that the statement runs, not that it returns a row, so an empty table passes. On
    // failure both method pages are hidden, and the server's text is shown unless the user broke
    // the statement.
    paWait->open(*quDSDyn, [this](const oracle::RunAnswer& answer) {
        quDSDyn->close();
        if (answer.failed()) {
            setWorking(false);
            pcRepair->setTabVisible(1, false);
            pcRepair->setTabVisible(2, false);
            laTrenutna->clear();
            if (!answer.broken())
                fmMain.prompts().information(this, nizNotExists + QStringLiteral(":\n") + answer.error->text());
            return;
        }
        pcRepair->setTabVisible(1, true);
        pcRepair->setTabVisible(2, true);
        pcRepair->setCurrentWidget(tabRocno);
        laTrenutna->setText(owner_ + QLatin1Char('.') + table_);
        readKey();
    });
}

// Without a key the column lookup is skipped and the count starts right away; otherwise it waits
// for the columns. Key columns ID and LINE_NO become "ID LINE_NO" in edIndexFields, the form that
// btAddRecClick() splits at the spaces again.
void TfmRepairTable::readKey()
{
    quPK->setVariable(QStringLiteral("lastnik"), owner_);
    quPK->setVariable(QStringLiteral("tabela"), table_);
    paWait->open(*quPK, [this](const oracle::RunAnswer& answer) {
        if (failed(answer))
            return;
        key_ = quPK->isEmpty() ? QString() : quPK->recordValue(0, 0).toString();
        quPK->close();
        edUseIndex->setText(key_);
        laPK->setText(key_);
        if (key_.isEmpty()) {
            laPKKljuc->clear();
            count();
            return;
        }
        quPKKljuc->setVariable(QStringLiteral("lastnik"), owner_);
        quPKKljuc->setVariable(QStringLiteral("konstraint"), key_);
        paWait->open(*quPKKljuc, [this](const oracle::RunAnswer& columns) {
            if (failed(columns))
                return;
            QStringList names;
            for (int row = 0; row < quPKKljuc->recordCount(); ++row)
                names << quPKKljuc->recordValue(row, 0).toString();
            quPKKljuc->close();
            edIndexFields->setText(names.join(QLatin1Char(' ')));
            laPKKljuc->setText(names.join(QLatin1Char(' ')));
            count();
        });
    });
}

// Tries the plain count first and falls back to the key's index only when that fails with an error
// of the statement itself.
void TfmRepairTable::count()
{
    laStatus->setText(nizCount);
    quDSDyn->setSQL(repair::countStatement(owner_, table_));
    paWait->open(*quDSDyn, [this](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            p_zapisov = quDSDyn->recordValue(0, 0).toLongLong();
            quDSDyn->close();
            checked();
            return;
        }
        quDSDyn->close();
        // A break or a lost connection says nothing about the table, so p_tabelaOK stays true and
        // no damage is shown. broken() is tested before error is dereferenced.
        if (answer.broken() || answer.error->isConnectionLost()) {
            failed(answer);
            return;
        }
        p_tabelaOK = false;
        countThroughKey();
    });
}

// Reached only after the plain count has failed. If the index can still be counted, p_zapisov gets
// a number and the record search becomes possible, while p_tabelaOK remains false. If that fails
// too, or there is no key, p_pkOK is cleared and p_zapisov stays at -1.
void TfmRepairTable::countThroughKey()
{
    if (key_.isEmpty()) {
        p_pkOK = false;
        checked();
        return;
    }
    quDSDyn->setSQL(repair::indexCountStatement(owner_, table_, key_));
    paWait->open(*quDSDyn, [this](const oracle::RunAnswer& answer) {
        if (answer.failed() && (answer.broken() || answer.error->isConnectionLost())) {
            failed(answer);
            return;
        }
        if (answer.failed())
            p_pkOK = false;
        else
            p_zapisov = quDSDyn->recordValue(0, 0).toLongLong();
        quDSDyn->close();
        checked();
    });
}

// Common end of both counts. An unknown count shows as an empty label, so it cannot be mistaken
// for a table with 0 rows.
void TfmRepairTable::checked()
{
    laZapisi->setText(p_zapisov < 0 ? QString() : QString::number(p_zapisov));
    setWorking(false);
}

// Searches among as many records as the last check counted, in the table of that check and not the
// one now typed in edTabela.
void TfmRepairTable::btFindErrorClick()
{
    if (busy() || table_.isEmpty())
        return;
    if (p_zapisov < 0) {
        fmMain.prompts().information(this, text("No count reads the table: its first unreadable record cannot be searched for.",
                                                "Tabele ni mogoče prešteti: prvega nečitljivega zapisa ni mogoče iskati."));
        return;
    }
    // Replaces the state of an earlier search, so each search starts afresh.
    bisection_.emplace(p_zapisov);
    quDSDyn->deleteVariables();
    // Set once for the whole search; probeNext() changes only the value of n between runs.
    quDSDyn->setSQL(repair::probeStatement(owner_, table_));
    quDSDyn->declareVariable(QStringLiteral("n"), oracle::VariableType::Integer);
    setWorking(true);
    probeNext();
}

// Runs one probe and is called again from its answer until bisection_ is done. A failing probe is
// an ordinary result here, not shown to the user: it means that the first n records cannot all be
// read. Only a break or a lost connection goes to failed() and ends the search without a result.
void TfmRepairTable::probeNext()
{
    if (bisection_->done()) {
        setWorking(false);
        p_napaka = bisection_->firstUnreadable();
        if (p_napaka == 0) {
            laNapaka->clear();
            fmMain.prompts().information(this, text("No unreadable record among %1.", "Med %1 zapisi ni nečitljivega.")
                                                   .arg(p_zapisov));
            return;
        }
        laNapaka->setText(QStringLiteral("Napaka se začne pri zapisu : ") + QString::number(p_napaka));
        // The position fits the "Rownum<" field unchanged: for a first unreadable record 500, the
        // 499 records before it are moved.
        edRownum->setText(QString::number(p_napaka));
        btCreateNew->setEnabled(true);
        return;
    }
    quDSDyn->setVariable(QStringLiteral("n"), bisection_->probe());
    paWait->open(*quDSDyn, [this](const oracle::RunAnswer& answer) {
        quDSDyn->close();
        if (answer.failed() && (answer.broken() || answer.error->isConnectionLost())) {
            failed(answer);
            return;
        }
        bisection_->answer(!answer.failed());
        probeNext();
    });
}

// Creates the empty table, moves the readable head into it and commits, each step started by the
// success of the one before. Oracle commits a create table by itself, so when the move fails the
// new table remains, and another try under the same name fails at the create step.
void TfmRepairTable::btCreateNewClick()
{
    if (busy() || table_.isEmpty())
        return;
    const QString newTable = typedSqlName(edNewTable->text());
    if (newTable.isEmpty() || edRownum->text().trimmed().isEmpty()) {
        fmMain.prompts().information(this, nizNiNi);
        return;
    }
    // Anything but a positive whole number comes back as 0 and is refused together with 1, which
    // would select no rows at all. With 2, one row is moved.
    const qint64 before = repair::positiveCount(edRownum->text());
    if (before < 2) {
        fmMain.prompts().information(this, text("Rownum< takes a whole number from 2 on: the rows before it are moved.",
                                                "Rownum< je celo število od 2 naprej: prenesejo se zapisi pred njim."));
        return;
    }
    // Creating the table ends the session's transaction; the move is then committed.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Create New Table", "Kreiranje nove tabele"), false}))
        return;
    setWorking(true);
    quDyn->deleteVariables();
    quDyn->setSQL(repair::createEmptyCopyStatement(owner_, table_, newTable));
    paWait->execute(*quDyn, [this, newTable, before](const oracle::RunAnswer& created) {
        if (failed(created))
            return;
        laStatus->setText(nizDel);
        quDyn->setSQL(repair::moveHeadBlock(owner_, table_, newTable));
        // Each bind of the block has to be declared before it runs. That includes deleted,
        // although only copied is shown: the block raises an error unless the two are equal.
        quDyn->declareVariable(QStringLiteral("n"), oracle::VariableType::Integer);
        quDyn->declareVariable(QStringLiteral("copied"), oracle::VariableType::Integer);
        quDyn->declareVariable(QStringLiteral("deleted"), oracle::VariableType::Integer);
        quDyn->setVariable(QStringLiteral("n"), before);
        paWait->execute(*quDyn, [this](const oracle::RunAnswer& moved) {
            if (failed(moved))
                return;
            // The count is put into the text before the call, because commitMove() deletes the
            // variables of quDyn.
            commitMove(nizCrEnd, text("%1 records moved", "prenesenih zapisov: %1")
                                     .arg(quDyn->getVariable(QStringLiteral("copied")).toLongLong()));
        });
    });
}

// Moves the rows that the index still reaches. Rows already moved by btCreateNewClick() are
// deleted from the old table and so do not come twice. The index and its columns are taken from
// the fields, which readKey() fills but the user may change.
void TfmRepairTable::btAddRecClick()
{
    if (busy() || table_.isEmpty())
        return;
    const QString newTable = typedSqlName(edNewTable->text());
    const QString index = typedSqlName(edUseIndex->text());
    const QStringList columns = edIndexFields->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (newTable.isEmpty() || index.isEmpty() || columns.isEmpty()) {
        fmMain.prompts().information(this, nizNiNi);
        return;
    }
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Add Records", "Dodaj zapise"), false}))
        return;
    setWorking(true);
    laStatus->setText(nizCopy);
    quDyn->deleteVariables();
    // Of "ID LINE_NO" only ID is used, for the not-null condition on the index's leading column.
    quDyn->setSQL(repair::moveRestBlock(owner_, table_, newTable, index, typedSqlName(columns.first())));
    quDyn->declareVariable(QStringLiteral("copied"), oracle::VariableType::Integer);
    quDyn->declareVariable(QStringLiteral("skipped"), oracle::VariableType::Integer);
    paWait->execute(*quDyn, [this](const oracle::RunAnswer& moved) {
        if (failed(moved))
            return;
        // Skipped rows do not make the block fail, so this count is the only sign of them. The
        // first arg() fills %1 and the second %2, so both languages must keep that numbering.
        commitMove(nizCopyEnd, text("%1 records copied, %2 left in the table", "kopiranih zapisov: %1, ostalo v tabeli: %2")
                                   .arg(quDyn->getVariable(QStringLiteral("copied")).toLongLong())
                                   .arg(quDyn->getVariable(QStringLiteral("skipped")).toLongLong()));
    });
}

// The copied and deleted rows become permanent only here, so success is announced after the commit
// has answered. The callback keeps its own copies of both texts, as it may run after the caller's
// temporaries are gone.
void TfmRepairTable::commitMove(const QString& done, const QString& counts)
{
    quDyn->deleteVariables();
    quDyn->setSQL(QStringLiteral("commit"));
    paWait->execute(*quDyn, [this, done, counts](const oracle::RunAnswer& committed) {
        if (failed(committed))
            return;
        setWorking(false);
        fmMain.prompts().information(this, done + QStringLiteral(": ") + counts);
    });
}

// Common entry of both DBMS_REPAIR buttons. The callback keeps block as a bare pointer, so it must
// point to text that outlives the run, as the constants in repair do. `then` is called with
// working_ still set and has to end the chain or continue it.
void TfmRepairTable::runRepairBlock(const char* block, const QStringList& outs, std::function<void()> then)
{
    if (busy() || table_.isEmpty())
        return;
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {QStringLiteral("DBMS_REPAIR"), false}))
        return;
    setWorking(true);
    laPoprIndex->clear();
    if (!sys_ || adminTables_) {
        executeRepairBlock(block, outs, then);
        return;
    }
    // The repair tables may be there already: only a break or a lost session stops here.
    quDyn->deleteVariables();
    quDyn->setSQL(QLatin1String(repair::kAdminTablesBlock));
    paWait->execute(*quDyn, [this, block, outs, then](const oracle::RunAnswer& made) {
        if (made.failed() && (made.broken() || made.error->isConnectionLost())) {
            failed(made);
            return;
        }
        // Set after an ordinary error too, so later runs in this window go straight to their own
        // block.
        adminTables_ = true;
        executeRepairBlock(block, outs, then);
    });
}

// Has no busy() test, since it runs inside a chain that already holds working_. It deletes the
// variables of the block before, so `then` must read its results before starting another one. The
// names in outs have to match the binds in the block. Owner and table are bound as plain strings,
// because DBMS_REPAIR takes them as arguments and not as identifiers.
void TfmRepairTable::executeRepairBlock(const char* block, const QStringList& outs, std::function<void()> then)
{
    quDyn->deleteVariables();
    quDyn->setSQL(QLatin1String(block));
    quDyn->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quDyn->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quDyn->setVariable(QStringLiteral("upor"), owner_);
    quDyn->setVariable(QStringLiteral("tabela"), table_);
    for (const QString& out : outs)
        quDyn->declareVariable(out, oracle::VariableType::Integer);
    paWait->execute(*quDyn, [this, then](const oracle::RunAnswer& answer) {
        if (failed(answer))
            return;
        then();
    });
}

// Shows the number of damaged blocks in laNapaka, where the COPY search puts a record position.
// p_napaka is not changed.
void TfmRepairTable::btFIndErrorRepairClick()
{
    if (!sys_)
        return;
    runRepairBlock(repair::kCheckObjectBlock, {QStringLiteral("napak")}, [this] {
        laNapaka->setText(QString::number(quDyn->getVariable(QStringLiteral("napak")).toLongLong()));
        setWorking(false);
    });
}

// Marks the damaged blocks and, only if some were marked, runs the follow-up block that makes
// scans skip them.
void TfmRepairTable::btFixClick()
{
    runRepairBlock(repair::kFixCorruptBlocksBlock, {QStringLiteral("popravljeno")}, [this] {
        const qint64 fixed = quDyn->getVariable(QStringLiteral("popravljeno")).toLongLong();
        laPoprZap->setText(QString::number(fixed));
        if (fixed <= 0) {
            setWorking(false);
            return;
        }
        // The rows of the marked blocks are gone, but the indexes still hold their keys.
        laPoprIndex->setText(nizPoprIndex);
        // Calls executeRepairBlock() directly: the busy() test in runRepairBlock() would refuse
        // it, as working_ is still set.
        executeRepairBlock(repair::kAfterFixBlock, {}, [this] { setWorking(false); });
    });
}
