/*
 * Lists disabled foreign keys and turns the chosen one into a query for its orphan rows. A refresh
 * or a click on the list leads to BuildOrphanQuery, which reads the key's columns and then the
 * referred key's, one run after the other, and ends in built(), where the query text is made. The
 * Errors, Copy and Enable buttons work from the key_ and orphanSql_ left by that chain, not from
 * the grid's current row. The runs go through paWait and carry on in callbacks, so handlers that
 * use the session first check busy().
 */
#include "sqleditor/utilities/checks/disref.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace windowparts;

namespace {

// Takes one column of all the set's records in row order. Both key queries sort by position, so
// the two lists made here pair index by index in the orphan query.
QStringList columnValues(const oracle::DataSet& set, int column)
{
    QStringList values;
    for (int row = 0; row < set.recordCount(); ++row)
        values << set.recordValue(row, column).toString();
    return values;
}

} // namespace

TfmDisRef::TfmDisRef(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmDisRef"));
    setWindowFlag(Qt::Window);
    resize(780, 560);
    // A null :upor switches the owner filter off. Constraint type 'R' is a foreign key.
    quConsNap = dataSet(fmMain.osOracle, this, QStringLiteral("quConsNap"),
                        {QStringLiteral("select owner,table_name,constraint_name,r_owner,r_constraint_name"),
                         QStringLiteral(" from all_constraints"),
                         QStringLiteral("where (:upor is null or owner=:upor) and status='DISABLED' and constraint_type='R'"),
                         QStringLiteral("order by owner,table_name,constraint_name")},
                        {"upor"});
    quConsNap->setQueryAllRecords(true);
    quCol = dataSet(fmMain.osOracle, this, QStringLiteral("quCol"),
                    {QStringLiteral("select column_name,position  from ALL_CONS_COLUMNS"),
                     QStringLiteral("where owner=:upor  and constraint_name=:cons_name"), QStringLiteral("order by position")},
                    {"upor", "cons_name"});
    quCol->setQueryAllRecords(true);
    // The table name comes along with the columns because the disabled key's own row names only
    // the referred constraint, not its table.
    quColName = dataSet(fmMain.osOracle, this, QStringLiteral("quColName"),
                        {QStringLiteral("select table_name,column_name from all_cons_columns"),
                         QStringLiteral("  where owner=:r_owner and constraint_name=:r_cons"),
                         QStringLiteral("order by position")},
                        {"r_owner", "r_cons"});
    quColName->setQueryAllRecords(true);
    // It has no statement yet: built() gives it one for each key that is read.
    quNapake = dataSet(fmMain.osOracle, this, QStringLiteral("quNapake"), {});
    quDyn = new oracle::Query(fmMain.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    dbgDisabled = grid(this, QStringLiteral("dbgDisabled"), quConsNap);
    laTable_ = label(this, QStringLiteral("laTable"));
    laTabela = label(this, QStringLiteral("laTabela"));
    laColumn_ = label(this, QStringLiteral("laColumn"));
    laKolone = label(this, QStringLiteral("laKolone"));
    dbgNapake = grid(this, QStringLiteral("dbgNapake"), quNapake);
    dbgNapake->hide();
    laUser_ = label(this, QStringLiteral("laUser"));
    edUser = upperEdit(this, QStringLiteral("edUser"));
    btRefrNap = button(this, QStringLiteral("btRefrNap"), QStringLiteral("."));
    btNapake = button(this, QStringLiteral("btNapake"), QString());
    btEnable = button(this, QStringLiteral("btEnable"), QString());
    spCapture = speedButton(this, QStringLiteral("spCapture"), QString());
    spCapture->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    laStat = label(this, QStringLiteral("laStat"));
    btExit = button(this, QStringLiteral("btExit"), QString());

    auto* keyLine = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{laTable_, laTabela, laColumn_, laKolone})
        keyLine->addWidget(widget);
    keyLine->addStretch();
    auto* bottom = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{laUser_, edUser, btRefrNap, btNapake, btEnable, spCapture, laStat})
        bottom->addWidget(widget);
    bottom->addStretch();
    bottom->addWidget(btExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgDisabled, 1);
    layout->addLayout(keyLine);
    layout->addWidget(dbgNapake, 1);
    layout->addLayout(bottom);

    paWait = new WindowWait(this);
    // The Copy button is not among these: it uses only the stored text and the clipboard, never
    // the session.
    paWait->setSessionControls({btRefrNap, btNapake, btEnable, edUser});

    // The handler pointer is captured by value, because the parameter is gone by the time a click
    // arrives.
    const auto on = [this](QAbstractButton* b, void (TfmDisRef::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefrNap, &TfmDisRef::btRefrNapClick);
    on(btNapake, &TfmDisRef::btNapakeClick);
    on(btEnable, &TfmDisRef::btEnableClick);
    on(spCapture, &TfmDisRef::spCaptureClick);
    // Going through the button's click() means Enter does nothing while the button is disabled.
    connect(edUser, &QLineEdit::returnPressed, btRefrNap, &QPushButton::click);
    connect(dbgDisabled, &QAbstractItemView::clicked, this, &TfmDisRef::dbgDisabledCellClick);
    connect(dbgDisabled, &QAbstractItemView::doubleClicked, btNapake, &QPushButton::click);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
    if (!fmMain.currOwner.isEmpty())
        edUser->setText(fmMain.connUser.toUpper());
    // Since the window hides on close and is kept, this fills the list only once; later lists come
    // from the refresh button, from Enter in the user field or after an Enable.
    btRefrNapClick();
}

// Writes to the labels, the buttons and paWait, so it may run only after the constructor has made
// them.
void TfmDisRef::setTexts()
{
    setWindowTitle(text("Disabled referencies", "Nevklopljeni konstrainti"));
    nizWorking = text("Searching", "Iščem");
    nizEnabling = text("Enabling", "Vklop konstrainta");
    laTable_->setText(text("TABLE:", "Tabela:"));
    laColumn_->setText(text("Column:", "Kolona:"));
    laUser_->setText(text("User:", "Lastnik:"));
    btNapake->setText(text("&Errors", "&Napake"));
    btExit->setText(text("Exit", "&Izhod"));
    btEnable->setText(text("Enable", "&Vklop"));
    spCapture->setToolTip(text("Copy query", "Kopiraj poizvedbo v clipboard"));
    paWait->setTexts(text("Running ... %1 s (Esc breaks)", "Poizvedba teče ... %1 s (Esc prekine)"),
                     text("Break", "Prekini"));
}

// building_ covers the whole chain of two reads, also the moment between them when no statement
// runs. The callback of btEnableClick calls btRefrNapClick, which does nothing when busy, so
// running() has to be false again by the time a callback is called.
bool TfmDisRef::busy() const
{
    return building_ || paWait->running();
}

// An empty result stands for no current record as well as for an unknown field; BuildOrphanQuery
// takes an empty constraint name as no key chosen.
QString TfmDisRef::current(const char* field) const
{
    const int row = quConsNap->recNo();
    const int column = quConsNap->fieldIndex(QLatin1String(field));
    return row < 0 || column < 0 ? QString() : quConsNap->recordValue(row, column).toString();
}

void TfmDisRef::btRefrNapClick()
{
    if (busy())
        return;
    quConsNap->setVariable(QStringLiteral("upor"), typedSqlName(edUser->text()));
    paWait->open(*quConsNap, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A run the user broke off ends without a message; other failures are shown.
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // The new list has its own current row, so the key details are read again for that row.
        BuildOrphanQuery();
    });
}

void TfmDisRef::dbgDisabledCellClick()
{
    if (busy()) {
        // A click during the chain is only noted, and built() starts over with the row current by
        // then. If B and then C are clicked while A is read, A is finished and C is read next; B
        // is skipped.
        rebuild_ = true;
        return;
    }
    BuildOrphanQuery();
}

void TfmDisRef::BuildOrphanQuery()
{
    // The former key's result, labels and query are cleared first, so that nothing of it can be
    // run or copied while the next key is read.
    dbgNapake->hide();
    quNapake->close();
    laKolone->setText(QStringLiteral(" "));
    laTabela->clear();
    orphanSql_.clear();
    // The values follow the field order of checks::ForeignKey. The three left empty, the key's
    // columns, the parent table and the parent's columns, are filled in by the callbacks below.
    key_ = {current("OWNER"), current("TABLE_NAME"), current("CONSTRAINT_NAME"), {}, current("R_OWNER"), {}, {}};
    quNapake->setSQL(QString());
    // With an empty list the chain ends here, before building_ is set.
    if (key_.constraint.isEmpty())
        return;
    laTabela->setText(key_.owner + QLatin1Char('.') + key_.table);
    building_ = true;
    // Must be cleared before the reads: otherwise built() would find it still set and start the
    // chain again without end.
    rebuild_ = false;
    quCol->setVariable(QStringLiteral("upor"), key_.owner);
    quCol->setVariable(QStringLiteral("cons_name"), key_.constraint);
    // Taken now and captured by value, because the grid's current row can move while quCol is
    // read.
    const QString referred = current("R_CONSTRAINT_NAME");
    paWait->open(*quCol, [this, referred](const oracle::RunAnswer& columns) {
        if (columns.failed()) {
            // Each way out of the chain has to reset building_, or the window would stay busy for
            // good.
            building_ = false;
            if (!columns.broken())
                fmMain.prompts().error(this, columns.error->text());
            return;
        }
        key_.columns = columnValues(*quCol, 0);
        laKolone->setText(key_.columns.join(QLatin1Char(' ')) + QLatin1Char(' '));
        // Without a referred constraint the parent's fields stay empty, and built() then gets an
        // empty query.
        if (referred.isEmpty()) {
            built();
            return;
        }
        quColName->setVariable(QStringLiteral("r_owner"), key_.parentOwner);
        quColName->setVariable(QStringLiteral("r_cons"), referred);
        paWait->open(*quColName, [this](const oracle::RunAnswer& parent) {
            if (parent.failed()) {
                building_ = false;
                if (!parent.broken())
                    fmMain.prompts().error(this, parent.error->text());
                return;
            }
            // Each row carries the same table name, so the first is enough. No rows come back when
            // the session may not see the referred key; parentTable then stays empty and no query
            // is made.
            if (!quColName->isEmpty())
                key_.parentTable = quColName->recordValue(0, 0).toString();
            key_.parentColumns = columnValues(*quColName, 1);
            built();
        });
    });
}

void TfmDisRef::built()
{
    // Reset before the restart below, because BuildOrphanQuery can return early on an empty list
    // and would then leave it set.
    building_ = false;
    orphanSql_ = checks::orphanQuery(key_);
    quNapake->setSQL(orphanSql_);
    if (rebuild_)
        BuildOrphanQuery();
}

void TfmDisRef::btNapakeClick()
{
    if (busy())
        return;
    // Told to the user here and not when the key is read, since such a key can still be enabled
    // without the query.
    if (orphanSql_.isEmpty()) {
        fmMain.prompts().information(this, text("The key referred to by %1 could not be read: there is no query.",
                                                "Ključa, na katerega kaže %1, ni mogoče prebrati: poizvedbe ni.")
                                               .arg(key_.constraint));
        return;
    }
    laStat->setText(nizWorking);
    paWait->open(*quNapake, [this](const oracle::RunAnswer& answer) {
        laStat->clear();
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        // Shown only after a successful run; an empty grid then means that no orphan rows were
        // found.
        dbgNapake->show();
    });
}

void TfmDisRef::spCaptureClick()
{
    QApplication::clipboard()->setText(orphanSql_);
}

void TfmDisRef::btEnableClick()
{
    if (busy() || key_.constraint.isEmpty())
        return;
    // ALTER TABLE commits the session's transaction, so open work is settled first, and the key is
    // left alone if that is refused.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {text("Enable ", "Vklop ") + key_.constraint, false}))
        return;
    laStat->setText(nizEnabling);
    quDyn->setSQL(checks::enableConstraintStatement(key_.owner, key_.table, key_.constraint));
    paWait->execute(*quDyn, [this](const oracle::RunAnswer& answer) {
        laStat->clear();
        if (answer.failed() && !answer.broken())
            fmMain.prompts().error(this, answer.error->text());
        // Runs after failure too. After success the enabled key drops out of the list, and key_
        // moves on to the new current row.
        btRefrNapClick();
    });
}
