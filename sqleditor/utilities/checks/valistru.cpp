/*
 * Validates tables one after another in the background and gathers two kinds of findings: rows the
 * server recorded in INVALID_ROWS and statements that failed. A listing fixes the owner and the
 * table names; a run then settles open work, gets the record table ready, goes through its queue
 * by callbacks and reads the recorded rows. Once open work is settled, the ways out of a run meet
 * in endRun(), which completes the outcome and emits runEnded(). The same grid shows the tables or
 * the damaged rows, so the handlers check which dataset it holds before they start a run.
 */
#include "sqleditor/utilities/checks/valistru.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/widgets/datasource.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/checkslogic.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace windowparts;

TfmValiStru::TfmValiStru(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmValiStru"));
    setWindowFlag(Qt::Window);
    resize(760, 540);
    quTables = dataSet(fmMain.osOracle, this, QStringLiteral("quTables"),
                       {QStringLiteral("select table_name from all_tables"),
                        QStringLiteral("where owner=:upor and table_name like :tabFilter")},
                       {"upor", "tabFilter"});
    quTables->setQueryAllRecords(true);
    // The columns come from the table itself, so ShowInvalidRows() finds the two it needs by name.
    quNapake = dataSet(fmMain.osOracle, this, QStringLiteral("quNapake"), {QStringLiteral("select * from invalid_rows")});
    quNapake->setQueryAllRecords(true);
    quDyn = new oracle::Query(fmMain.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    paValid = new QWidget(this);
    paValid->setObjectName(QStringLiteral("paValid"));
    // The grid hangs on this source, not on a dataset: ShowInvalidRows() switches it to quNapake
    // and listTables() back to quTables.
    dsTables = new widgets::DataSource(quTables, this);
    dbgTables = grid(paValid, QStringLiteral("dbgTables"), dsTables);
    paGumbi = new QWidget(paValid);
    paGumbi->setObjectName(QStringLiteral("paGumbi"));
    laEnaTabela_ = label(paGumbi, QStringLiteral("laEnaTabela"));
    laAnalTable = label(paGumbi, QStringLiteral("laAnalTable"));
    cbCascade = checkBox(paGumbi, QStringLiteral("cbCascade"), QString());
    btAnal = button(paGumbi, QStringLiteral("btAnal"), QString());
    btAnalAll = button(paGumbi, QStringLiteral("btAnalAll"), QString());
    btCancel = button(paGumbi, QStringLiteral("btCancel"), QString());
    meNapake = new QPlainTextEdit(paValid);
    meNapake->setObjectName(QStringLiteral("meNapake"));
    meNapake->setReadOnly(true);
    meNapake->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* actions = new QVBoxLayout(paGumbi);
    for (QWidget* widget : std::initializer_list<QWidget*>{laEnaTabela_, laAnalTable, cbCascade, btAnal, btAnalAll, btCancel})
        actions->addWidget(widget);
    actions->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(dbgTables, 1);
    top->addWidget(paGumbi);
    auto* valid = new QVBoxLayout(paValid);
    valid->setContentsMargins(0, 0, 0, 0);
    valid->addLayout(top, 3);
    valid->addWidget(meNapake, 1);
    // Stays hidden until a listing succeeds, so there is nothing to analyze before owner_ and the
    // table list are set.
    paValid->hide();

    laOwner_ = label(this, QStringLiteral("laOwner"));
    edUser = upperEdit(this, QStringLiteral("edUser"));
    laFilter_ = label(this, QStringLiteral("Label2"));
    edTabFilter = upperEdit(this, QStringLiteral("edTabFilter"));
    btRefresh = button(this, QStringLiteral("btRefresh"), QStringLiteral("."));
    btRepair = button(this, QStringLiteral("btRepair"), QString());
    btExit = button(this, QStringLiteral("btExit"), QString());
    auto* panel = new QHBoxLayout;
    panel->addWidget(laOwner_);
    panel->addWidget(edUser);
    panel->addWidget(laFilter_);
    panel->addWidget(edTabFilter);
    panel->addWidget(btRefresh);
    panel->addStretch();
    panel->addWidget(btRepair);
    panel->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paValid, 1);
    layout->addLayout(panel);

    tiStart = new QTimer(this);
    tiStart->setObjectName(QStringLiteral("tiStart"));
    tiStart->setInterval(500);
    paWait = new WindowWait(this);
    paWait->setSessionControls({btRefresh, btAnal, btAnalAll, edUser, edTabFilter});

    const auto on = [this](QPushButton* b, void (TfmValiStru::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmValiStru::btRefreshClick);
    on(btAnal, &TfmValiStru::btAnalClick);
    on(btAnalAll, &TfmValiStru::btAnalAllClick);
    on(btCancel, &TfmValiStru::btCancelClick);
    for (QLineEdit* edit : {edUser, edTabFilter})
        connect(edit, &QLineEdit::returnPressed, btRefresh, &QPushButton::click);
    connect(btRepair, &QPushButton::clicked, this, &TfmValiStru::btRepairClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(tiStart, &QTimer::timeout, this, [this] { fmMain.prompts().reportErrors(this, [this] { tiStartTimer(); }); });
    createWindow();
    edUser->setText(fmMain.currOwner.toUpper());
}

void TfmValiStru::setTexts()
{
    setWindowTitle(QStringLiteral("Validacija Struktur"));
    nizKonec = text("END OF ANALYZING TABLES", "KONEC ANALIZIRANJA TABEL");
    laOwner_->setText(text("Owner:", "Lastnik:"));
    laFilter_->setText(QStringLiteral("Filter:"));
    btRefresh->setToolTip(QStringLiteral("Refresh"));
    btRepair->setText(text("&Repair", "&Popravi"));
    btExit->setText(text("&Exit", "&Izhod"));
    laEnaTabela_->setText(text("ANALYZE TABLE:", "ANALIZIRANJE TABELE:"));
    cbCascade->setText(text("Cascade", "Kaskadno"));
    btAnal->setText(text("Analyze selected table", "Analiza izbrane tabele"));
    btAnalAll->setText(text("Analyze all tables", "Analiza vseh tabel"));
    btCancel->setText(text("Cancel", "Prekini"));
    paWait->setTexts(text("Validating ... %1 s (Esc breaks)", "Validacija teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// running_ bridges the moments between the statements of a run, when paWait has nothing to wait
// for.
bool TfmValiStru::busy() const
{
    return running_ || paWait->running();
}

// A negative record number means no current row; the empty name then makes btAnalClick() do
// nothing.
QString TfmValiStru::tableName() const
{
    const int row = quTables->recNo();
    return row < 0 ? QString() : quTables->recordValue(row, 0).toString();
}

void TfmValiStru::btRefreshClick()
{
    listTables({});
}

// Reads the table list in the background and calls `then`, if given, only after it succeeded.
// While a listing or run is under way the call is ignored and `then` is not called.
void TfmValiStru::listTables(std::function<void()> then)
{
    if (busy())
        return;
    // Undoes the view of an earlier run: the grid may still show the damaged rows, with the
    // analyze buttons hidden.
    quNapake->close();
    dsTables->setDataSet(quTables);
    paGumbi->show();
    laAnalTable->clear();
    outcome_ = {};
    const QString owner = typedSqlName(edUser->text());
    if (owner.isEmpty()) {
        fmMain.prompts().information(this, QStringLiteral("Owner is empty!"));
        // An unattended run has to end through endRun() here too, or whoever waits for runEnded()
        // would hear nothing.
        if (pAuto)
            endRun(QStringLiteral("Owner is empty!"));
        return;
    }
    quTables->setVariable(QStringLiteral("upor"), owner);
    quTables->setVariable(QStringLiteral("tabFilter"), edTabFilter->text().trimmed() + QLatin1Char('%'));
    paWait->open(*quTables, [this, owner, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            if (pAuto)
                endRun(answer.error->text());
            return;
        }
        // Set only after success, so owner_ and the listed names belong together when startRun()
        // builds statements from them.
        owner_ = owner;
        paValid->show();
        if (then)
            fmMain.prompts().reportErrors(this, then);
    });
}

void TfmValiStru::btAnalClick()
{
    // After a run with recorded rows the grid shows quNapake while quTables is still open. The
    // comparison keeps a run from starting on a table the user no longer sees selected.
    if (busy() || !quTables->active() || dsTables->dataSet() != quTables || tableName().isEmpty())
        return;
    // A stop left over from an earlier run would end this one before its first table.
    pKonec = false;
    startRun({tableName()});
}

// Queues every listed table. An empty list is allowed: the run then validates nothing and goes
// straight on to reading the recorded rows.
void TfmValiStru::btAnalAllClick()
{
    if (busy() || !quTables->active() || dsTables->dataSet() != quTables)
        return;
    pKonec = false;
    QStringList tables;
    for (int row = 0; row < quTables->recordCount(); ++row)
        tables << quTables->recordValue(row, 0).toString();
    startRun(tables);
}

// Only sets the flag. validateNext() looks at it between two tables, so the statement already
// running is finished first.
void TfmValiStru::btCancelClick()
{
    pKonec = true;
}

void TfmValiStru::btRepairClick()
{
    fmMain.mmRepairtables->trigger();
}

void TfmValiStru::tiStartTimer()
{
    // The timer repeats every 500 ms; without the stop it would fire again during the run.
    tiStart->stop();
    listTables([this] { btAnalAllClick(); });
}

void TfmValiStru::startRun(const QStringList& tables)
{
    // Each validation is a statement of definition: it ends the session's transaction.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Validate structure", "Validacija struktur"), false})) {
        if (pAuto)
            endRun(text("the open work of the session was not settled", "odprto delo seje ni urejeno"));
        return;
    }
    // Set before the first statement, so busy() holds from here until endRun(). The lines below
    // clear what the previous run left behind.
    running_ = true;
    outcome_ = {};
    queue_ = tables;
    next_ = 0;
    errorTables_.clear();
    meNapake->clear();
    emptyInvalidRows([this] { validateNext(); });
}

// Prepares INVALID_ROWS once per window and then calls `then`; later runs pass straight through.
// If the table cannot be emptied it is created, and if that fails too the run ends without calling
// `then`.
void TfmValiStru::emptyInvalidRows(std::function<void()> then)
{
    if (emptied_) {
        then();
        return;
    }
    quDyn->setSQL(QLatin1String(checks::kEmptyInvalidRows));
    paWait->execute(*quDyn, [this, then](const oracle::RunAnswer& emptied) {
        if (!emptied.failed()) {
            emptied_ = true;
            then();
            return;
        }
        // A break or a lost connection says nothing about the table, so creating it would make no
        // sense and the run ends. Any other error leads to the attempt to create it.
        if (emptied.broken() || emptied.error->isConnectionLost()) {
            if (!emptied.broken())
                fmMain.prompts().error(this, emptied.error->text());
            endRun(emptied.error->text());
            return;
        }
        // The table is not there yet (or cannot be emptied): it is made.
        quDyn->setSQL(QLatin1String(checks::kCreateInvalidRows));
        paWait->execute(*quDyn, [this, then](const oracle::RunAnswer& created) {
            if (created.failed()) {
                if (!created.broken())
                    fmMain.prompts().error(this, created.error->text());
                endRun(created.error->text());
                return;
            }
            // A table just created holds no rows, so it counts as emptied.
            emptied_ = true;
            then();
        });
    });
}

// Validates one table and is called again from the callback, so the statements run strictly in
// queue order. With two tables it is called three times; the third call finds next_ at 2 and goes
// on to the results.
void TfmValiStru::validateNext()
{
    // A stop takes the same way as the normal end, so the rows recorded before it are still shown.
    if (pKonec || next_ >= queue_.size()) {
        ShowInvalidRows();
        return;
    }
    const QString table = queue_.at(next_++);
    laAnalTable->setText(table);
    quDyn->setSQL(checks::validateStatement(owner_, table, cbCascade->isChecked()));
    paWait->execute(*quDyn, [this, table](const oracle::RunAnswer& answer) {
        laAnalTable->clear();
        if (answer.failed()) {
            // The order matters, since a broken statement also counts as failed. A break or a lost
            // connection ends the run, as the remaining tables could not be validated either; any
            // other error belongs to this table alone, is written down, and the run goes on.
            if (answer.broken()) {
                endRun(text("the validation was broken", "validacija je prekinjena"));
                return;
            }
            if (answer.error->isConnectionLost()) {
                fmMain.prompts().error(this, answer.error->text());
                endRun(answer.error->text());
                return;
            }
            meNapake->appendPlainText(table + QStringLiteral(": ") + answer.error->text());
            errorTables_ << owner_ + QLatin1Char('.') + table;
        }
        validateNext();
    });
}

void TfmValiStru::ShowInvalidRows()
{
    // Taken before the query starts: a Cancel pressed while the rows are being read, after the
    // last table, must not turn a complete run into a stopped one.
    const bool stopped = pKonec;
    paWait->open(*quNapake, [this, stopped](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            endRun(answer.error->text());
            return;
        }
        QStringList failed;
        const int owner = quNapake->fieldByName(QStringLiteral("OWNER_NAME"))->index();
        const int table = quNapake->fieldByName(QStringLiteral("TABLE_NAME"))->index();
        for (int row = 0; row < quNapake->recordCount(); ++row) {
            const QString name = quNapake->recordValue(row, owner).toString() + QLatin1Char('.') +
                                 quNapake->recordValue(row, table).toString();
            // A table can have many recorded rows and a failed statement as well, but is named
            // once: three rows for A.T and an error on A.T give the single entry "A.T".
            if (!failed.contains(name))
                failed << name;
        }
        for (const QString& name : std::as_const(errorTables_))
            if (!failed.contains(name))
                failed << name;
        // Without recorded rows the grid stays on the tables, ready for another run. Otherwise it
        // shows the rows and the analyze controls are hidden until the next refresh.
        if (quNapake->isEmpty()) {
            quNapake->close();
        } else {
            dsTables->setDataSet(quNapake);
            paGumbi->hide();
        }
        // Has to be filled before endRun(), which works out `clean` from it and then emits the
        // signal.
        outcome_.failedTables = failed;
        endRun(stopped ? text("stopped before the last table", "ustavljeno pred zadnjo tabelo") : QString());
        // Only an unattended run without findings closes the window; with findings it stays open
        // to show them.
        if (outcome_.clean && pAuto) {
            close();
            return;
        }
        if (!pAuto && failed.isEmpty())
            fmMain.prompts().information(this, nizKonec);
    });
}

// Ends a run, or an unattended listing that failed. An empty message means the run got through.
// The signal comes last, so a receiver sees the finished outcome and a window that is no longer
// running.
void TfmValiStru::endRun(const QString& message)
{
    running_ = false;
    laAnalTable->clear();
    outcome_.message = message;
    // A run that broke off never reached the gathering in ShowInvalidRows(). The tables whose
    // statements had failed by then are reported from errorTables_ instead.
    if (!message.isEmpty() && outcome_.failedTables.isEmpty())
        outcome_.failedTables = errorTables_;
    outcome_.clean = message.isEmpty() && outcome_.failedTables.isEmpty();
    emit runEnded();
}

void TfmValiStru::closeEvent(QCloseEvent* event)
{
    // Keeps a run that is still going from starting another table.
    pKonec = true;
    EditorWindow<QWidget>::closeEvent(event);
}
