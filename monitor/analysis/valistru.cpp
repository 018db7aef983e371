/*
 * Validates the structure of one table or of all listed tables of an owner, with one statement at
 * a time in the background. btRefreshClick reads the list into quTables and keeps its owner in
 * listedOwner_. ValidateTable runs the statement for one row, and its answer either moves on to
 * the next row or calls endRun. Errors of single tables are collected in meNapake. pKonec is the
 * shared stop flag: cancelling and closing set it, and it is checked before each table.
 */
#include "monitor/analysis/valistru.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/analysis/analysislogic.h"
#include "monitor/analysis/analysisparts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace analysisparts;

TfmValiStru::TfmValiStru(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmValiStru"));
    quTables = dataSet(context.osOracle, this, QStringLiteral("quTables"),
                       {QStringLiteral("select table_name from dba_tables"),
                        QStringLiteral("where owner=:upor and table_name like :tabFilter")},
                       {"upor", "tabFilter"});
    // ValidateTable ends its walk at recordCount(), so the count has to cover the whole list and
    // not just the rows fetched so far.
    quTables->setQueryAllRecords(true);
    quDyn = new oracle::Query(context.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    auto* client = new QWidget;
    edUser = upperEdit(client, QStringLiteral("edUser"));
    edTabFilter = upperEdit(client, QStringLiteral("edTabFilter"));
    btRefresh = button(client, QStringLiteral("btRefresh"), QStringLiteral("."));
    btRefresh->setToolTip(QStringLiteral("Refresh"));
    btRefresh->setDefault(true);
    Button1 = button(client, QStringLiteral("Button1"), QString());

    paValid = new QWidget(client);
    paValid->setObjectName(QStringLiteral("paValid"));
    dbgTables = new TThemedDBGrid(paValid);
    dbgTables->setObjectName(QStringLiteral("dbgTables"));
    dbgTables->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgTables->setDataSource(new widgets::DataSource(quTables, this));
    cbCascade = new QCheckBox(QStringLiteral("Kaskadno"), paValid);
    cbCascade->setObjectName(QStringLiteral("cbCascade"));
    btAnal = button(paValid, QStringLiteral("btAnal"), QString());
    btAnalyzeAll = button(paValid, QStringLiteral("btAnalyzeAll"), QString());
    btCancel = button(paValid, QStringLiteral("btCancel"), QString());
    laAnalTable = label(paValid, QStringLiteral("laAnalTable"));
    meNapake = new QPlainTextEdit(paValid);
    meNapake->setObjectName(QStringLiteral("meNapake"));
    meNapake->setReadOnly(true);
    meNapake->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* filters = new QHBoxLayout;
    auto* userForm = new QFormLayout;
    userForm->addRow(QStringLiteral("Lastnik:"), edUser);
    auto* filterForm = new QFormLayout;
    filterForm->addRow(QStringLiteral("Filter:"), edTabFilter);
    filters->addLayout(userForm);
    filters->addLayout(filterForm);
    filters->addWidget(btRefresh);
    filters->addStretch();
    filters->addWidget(Button1);
    auto* actions = new QVBoxLayout;
    actions->addWidget(cbCascade);
    actions->addWidget(btAnal);
    actions->addWidget(btAnalyzeAll);
    actions->addWidget(btCancel);
    actions->addWidget(new QLabel(QStringLiteral("ANALIZIRANJE TABELE:"), paValid));
    actions->addWidget(laAnalTable);
    actions->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(dbgTables, 1);
    top->addLayout(actions);
    auto* valid = new QVBoxLayout(paValid);
    valid->setContentsMargins(0, 0, 0, 0);
    valid->addLayout(top, 2);
    valid->addWidget(meNapake, 1);
    // The grid and the validation buttons appear only after a list has been read successfully.
    paValid->hide();
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(filters);
    layout->addWidget(paValid, 1);
    layout->addStretch();
    setWidget(client);
    resize(700, 520);
    paWait = new WindowWait(client);
    // btCancel is not in the list below, since it has to work during a run.
    paWait->setTexts(QStringLiteral("Validacija teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    // While a validation runs, only "Prekini" and closing are open to the user.
    paWait->setSessionControls({btRefresh, btAnal, btAnalyzeAll, edUser, edTabFilter});

    for (QLineEdit* edit : {edUser, edTabFilter})
        connect(edit, &QLineEdit::returnPressed, this, &TfmValiStru::btRefreshClick);
    connect(btRefresh, &QPushButton::clicked, this, &TfmValiStru::btRefreshClick);
    connect(btAnal, &QPushButton::clicked, this, &TfmValiStru::btAnalClick);
    connect(btAnalyzeAll, &QPushButton::clicked, this, &TfmValiStru::btAnalyzeAllClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmValiStru::btCancelClick);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    FormCreate();
}

void TfmValiStru::setTexts()
{
    setWindowTitle(QStringLiteral("Validacija Struktur"));
    btAnal->setText(QStringLiteral("Analiza izbrane tabele"));
    btAnalyzeAll->setText(QStringLiteral("Analiza vseh tabel"));
    btCancel->setText(QStringLiteral("Prekini"));
    Button1->setText(QStringLiteral("&Izhod"));
}

void TfmValiStru::FormCreate()
{
    edUser->setText(fmMonitor.currBaseUser);
    laAnalTable->clear();
}

void TfmValiStru::closeEvent(QCloseEvent* event)
{
    // Set before the base class handles the closing, so an answer that arrives afterwards starts
    // no further table.
    pKonec = true;
    MonitorChild::closeEvent(event);
}

void TfmValiStru::btRefreshClick()
{
    if (paWait->running())
        return;
    if (edUser->text().isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("Owner is empty!"));
        return;
    }
    laAnalTable->clear();
    // The answer callback runs later and keeps its own copy of the owner. The text in edUser may
    // be different by then.
    const QString owner = edUser->text();
    fmMonitor.prompts().reportErrors(this, [&] {
        quTables->close();
        quTables->setVariable(QStringLiteral("upor"), owner);
        // The filter is a prefix: "EMP" becomes "EMP%" and finds both EMP and EMPLOYEES, while an
        // empty filter becomes "%" and finds every table of the owner.
        quTables->setVariable(QStringLiteral("tabFilter"), edTabFilter->text() + u'%');
        paWait->open(*quTables, [this, owner](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!(answer.breakPressed && answer.broken()))
                    fmMonitor.prompts().error(this, answer.error->text());
                return;
            }
            // Set only on success. Validation uses this owner and not edUser, so editing the field
            // without a refresh cannot pair the listed tables with another owner.
            listedOwner_ = owner;
            paValid->show();
        });
    });
}

// Validates the table at `row`, counted from 0. `last` marks a run of a single table; otherwise
// each answer goes on to the next row. With three tables, rows 0, 1 and 2 are validated and the
// call with row 3 ends the run.
void TfmValiStru::ValidateTable(int row, bool last)
{
    // A cancelled run also ends here and gets the same closing message as a completed one.
    if (pKonec || row >= quTables->recordCount()) {
        endRun(false, !last);
        return;
    }
    // quTables also feeds the grid, so its current row moves along with the run.
    quTables->setRecNo(row);
    const QString table = quTables->fieldByName(QStringLiteral("table_name"))->asString();
    laAnalTable->setText(table);
    // The check box is read again for each table, so its state counts at the moment the statement
    // is built.
    quDyn->setSQL(analysislogic::validateStatement(listedOwner_, table, cbCascade->isChecked()));
    // Captures by value because it runs after ValidateTable has returned.
    const auto done = [this, row, last](const oracle::RunAnswer& answer) {
        laAnalTable->clear();
        if (answer.failed()) {
            // A break by the user ends the whole run, not just the current table, and does so
            // without a message.
            const bool broken = answer.breakPressed && answer.broken();
            if (broken) {
                endRun(true, !last);
                return;
            }
            // Any other error is logged and the run continues, so one bad table does not keep the
            // rest from being validated.
            meNapake->appendPlainText(answer.error->text());
            meNapake->appendPlainText(analysislogic::kErrorSeparator);
            // Without a connection the remaining tables would all fail in the same way, so the run
            // stops after logging the first such error.
            if (answer.error->isConnectionLost() || !fmMonitor.osOracle->connected()) {
                endRun(false, !last);
                return;
            }
        }
        if (last)
            endRun(false, false);
        else
            ValidateTable(row + 1, false);
    };
    // execute may throw before anything runs, and then `done` has no answer to handle. The error
    // is shown here, and endRun is told the run was broken so that no closing message follows it.
    try {
        paWait->execute(*quDyn, done);
    } catch (const oracle::OracleError& failure) {
        laAnalTable->clear();
        fmMonitor.prompts().error(this, failure.text());
        endRun(true, !last);
    }
}

void TfmValiStru::endRun(bool broken, bool all)
{
    laAnalTable->clear();
    // The window may have been closed while the last statement ran; a hidden window shows no
    // message.
    if (broken || !isVisible())
        return;
    fmMonitor.prompts().information(this, all ? QStringLiteral("END OF ANALYZING TABLES")
                                              : QStringLiteral("END OF ANALYZING TABLE"));
}

// When this returns false, neither button starts a validation.
bool TfmValiStru::mayValidate()
{
    // Each ANALYZE commits the session's transaction: other windows' open work is settled first.
    return settleOpenWork(this, fmMonitor.prompts(), *fmMonitor.osOracle, {QStringLiteral("Validacija struktur"), false});
}

void TfmValiStru::btAnalClick()
{
    if (paWait->running())
        return;
    meNapake->clear();
    // mayValidate comes last, so open work is settled only when there is a table to validate.
    if (!quTables->active() || quTables->isEmpty() || !mayValidate())
        return;
    // A cancel or close leaves the flag set. Without this reset the new run would end at its first
    // check.
    pKonec = false;
    ValidateTable(quTables->recNo(), true);
}

void TfmValiStru::btAnalyzeAllClick()
{
    if (paWait->running())
        return;
    pKonec = false;
    meNapake->clear();
    // An empty list is let through: ValidateTable finds row 0 beyond the count of 0 and goes
    // straight to the closing message.
    if (!quTables->active() || !mayValidate())
        return;
    ValidateTable(0, false);
}

void TfmValiStru::btCancelClick()
{
    // Only sets the flag and does not interrupt the running statement. Pressed during row 4 of a
    // full run, it lets row 4 finish and stops before row 5. In a run of a single table no further
    // check follows, so it changes nothing.
    pKonec = true;
}
