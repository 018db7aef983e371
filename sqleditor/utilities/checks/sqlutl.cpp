/*
 * Lists an owner's indexes that share no name with a constraint and drops the whole list, one
 * background statement at a time. A refresh binds the filters and, once the query has succeeded,
 * keeps the owner it was made for. A drop copies the listed names into a queue; the callback of
 * each statement starts the next one, and an empty queue ends the run with a new refresh. The kept
 * owner, not the text in the edit field, goes into each drop statement, so names and owner come
 * from the same listing.
 */
#include "sqleditor/utilities/checks/sqlutl.h"

#include "common/prompts.h"
#include "common/sqlname.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/checkslogic.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace windowparts;

TfmSQLUtl::TfmSQLUtl(TfmMain& context, QWidget* parent) : EditorWindow<QMainWindow>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmSQLUtl"));
    setWindowFlag(Qt::Window);
    resize(640, 480);
    // A null bind switches its condition off, so a null owner lists the indexes of all owners the
    // session can see. The NOT EXISTS part compares by name only: an index is left out when a
    // constraint of the same owner has exactly its name.
    quDropIndexes = dataSet(fmMain.osOracle, this, QStringLiteral("quDropIndexes"),
                            {QStringLiteral("select table_name,index_name from all_indexes"),
                             QStringLiteral("   where (:oper is null or owner= :oper )and "),
                             QStringLiteral("              (:indexName is null or index_name like :indexName )and"),
                             QStringLiteral("             (:tableName is null or table_name like :tableName )"),
                             QString(),
                             QStringLiteral("and NOT EXISTS (select constraint_name from all_constraints"),
                             QStringLiteral("    where owner=all_indexes.owner and"),
                             QStringLiteral("               constraint_name=all_indexes.index_name)"),
                             QStringLiteral("order by table_name,index_name")},
                            {"oper", "indexName", "tableName"});
    // btDropClick() queues as many rows as recordCount() gives, so the list has to be read to its
    // end, not only as far as the grid shows.
    quDropIndexes->setQueryAllRecords(true);
    quDyn = new oracle::Query(fmMain.osOracle, this);
    quDyn->setObjectName(QStringLiteral("quDyn"));

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&SQLUtil"));
    menu->setObjectName(QStringLiteral("mmSQLUtl"));
    mmDropindexes = menu->addAction(QStringLiteral("Drop indexes"));
    mmDropindexes->setObjectName(QStringLiteral("mmDropindexes"));
    mmDropindexes->setStatusTip(QStringLiteral("Drop indexes(not PK or FK)"));
    mmExit = menu->addAction(QStringLiteral("&Exit"));
    mmExit->setObjectName(QStringLiteral("mmExit"));

    pcSQLUtil = new QStackedWidget(this);
    pcSQLUtil->setObjectName(QStringLiteral("pcSQLUtil"));
    tabNull = new QWidget(pcSQLUtil);
    tabNull->setObjectName(QStringLiteral("tabNull"));
    tabDropIndexes = new QWidget(pcSQLUtil);
    tabDropIndexes->setObjectName(QStringLiteral("tabDropIndexes"));
    pcSQLUtil->addWidget(tabNull);
    pcSQLUtil->addWidget(tabDropIndexes);
    setCentralWidget(pcSQLUtil);

    edOwner = upperEdit(tabDropIndexes, QStringLiteral("edOwner"));
    edIdxFilter = lineEdit(tabDropIndexes, QStringLiteral("edIdxFilter"));
    edTabFilter = lineEdit(tabDropIndexes, QStringLiteral("edTabFilter"));
    DBGrid1 = grid(tabDropIndexes, QStringLiteral("DBGrid1"), quDropIndexes);
    btRefresh = button(tabDropIndexes, QStringLiteral("btRefresh"), QStringLiteral("."));
    btDrop = button(tabDropIndexes, QStringLiteral("btDrop"), QStringLiteral("&Drop Indexes"));
    auto* fields = new QGridLayout;
    fields->addWidget(label(tabDropIndexes, QStringLiteral("Label1"), QStringLiteral("DROP INDEXES")), 0, 0, 1, 2);
    fields->addWidget(label(tabDropIndexes, QStringLiteral("Label3"), QStringLiteral("Owner:")), 1, 0);
    fields->addWidget(edOwner, 1, 1);
    fields->addWidget(label(tabDropIndexes, QStringLiteral("Label2"), QStringLiteral("Index Filter:")), 2, 0);
    fields->addWidget(edIdxFilter, 2, 1);
    fields->addWidget(label(tabDropIndexes, QStringLiteral("Label4"), QStringLiteral("Table Filter:")), 3, 0);
    fields->addWidget(edTabFilter, 3, 1);
    fields->addWidget(btRefresh, 3, 2);
    auto* page = new QVBoxLayout(tabDropIndexes);
    page->addLayout(fields);
    page->addWidget(DBGrid1, 1);
    page->addWidget(btDrop, 0, Qt::AlignRight);

    paWait = new WindowWait(this);
    paWait->setSessionControls({btRefresh, btDrop, edOwner, edIdxFilter, edTabFilter});

    connect(mmDropindexes, &QAction::triggered, this, &TfmSQLUtl::mmDropindexesClick);
    connect(mmExit, &QAction::triggered, this, &QWidget::close);
    // Both buttons go through reportErrors(). The callbacks given to paWait run after the handler
    // has returned, so they report their own failures from the answer.
    const auto on = [this](QPushButton* b, void (TfmSQLUtl::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmSQLUtl::btRefreshClick);
    on(btDrop, &TfmSQLUtl::btDropClick);
    createWindow();
    pcSQLUtil->setCurrentWidget(tabNull);
    edOwner->setText(fmMain.connUser.toUpper());
}

void TfmSQLUtl::setTexts()
{
    setWindowTitle(QStringLiteral("SQL-utilities"));
    paWait->setTexts(QStringLiteral("Running ... %1 s (Esc breaks)"), QStringLiteral("Break"));
}

// paWait alone does not cover a drop run: between two statements nothing is running, and dropping_
// keeps a refresh or a second drop out of that gap.
bool TfmSQLUtl::busy() const
{
    return dropping_ || paWait->running();
}

void TfmSQLUtl::mmDropindexesClick()
{
    pcSQLUtil->setCurrentWidget(tabDropIndexes);
}

void TfmSQLUtl::btRefreshClick()
{
    if (busy())
        return;
    const QString owner = typedSqlName(edOwner->text());
    quDropIndexes->setVariable(QStringLiteral("oper"), owner);
    // The filters work as prefixes: "EMP" is bound as "EMP%", and an empty field as "%", which
    // matches every name.
    quDropIndexes->setVariable(QStringLiteral("indexName"), edIdxFilter->text() + QLatin1Char('%'));
    quDropIndexes->setVariable(QStringLiteral("tableName"), edTabFilter->text() + QLatin1Char('%'));
    // The owner is captured by value and stored only on success, so owner_ fits the rows even when
    // the field is edited during the query. A break ends silently, other failures are shown.
    paWait->open(*quDropIndexes, [this, owner](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        owner_ = owner;
    });
}

void TfmSQLUtl::btDropClick()
{
    if (busy() || !quDropIndexes->active() || quDropIndexes->isEmpty())
        return;
    // A list of every owner's indexes names no owner to drop them from.
    if (owner_.isEmpty()) {
        fmMain.prompts().information(this, QStringLiteral("Owner is empty: list the indexes of one owner first."));
        return;
    }
    if (!fmMain.prompts().question(this, QStringLiteral("Are you sure")))
        return;
    // DROP INDEX is a statement of definition, and Oracle commits the session's transaction with
    // it. Open work is therefore settled first; if it is not, nothing is dropped.
    if (!fmMain.settleOpenWork(*fmMain.osOracle, {QStringLiteral("Drop indexes"), false}))
        return;
    // The names (column 1, index_name) are copied out before the first drop, so the run does not
    // depend on the dataset, which the closing refresh opens again.
    queue_.clear();
    for (int row = 0; row < quDropIndexes->recordCount(); ++row)
        queue_ << quDropIndexes->recordValue(row, 1).toString();
    dropping_ = true;
    dropNext();
}

// Runs one drop and is called again from its callback, so quDyn carries one statement at a time.
// With a queue of A, B and C it is called four times; the fourth call finds the queue empty and
// finishes.
void TfmSQLUtl::dropNext()
{
    if (queue_.isEmpty()) {
        // Has to be cleared before the refresh, because btRefreshClick() returns at once while
        // busy() is true.
        dropping_ = false;
        btRefreshClick();
        return;
    }
    const QString index = queue_.takeFirst();
    quDyn->setSQL(checks::dropIndexStatement(owner_, index));
    paWait->execute(*quDyn, [this, index](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // Emptying the queue makes the dropNext() below take its finishing branch: dropping_
            // is cleared and the list is read again without the indexes already dropped.
            queue_.clear();
            if (!answer.broken())
                fmMain.prompts().error(this, QStringLiteral("ERROR ON DELETING INDEX :") + index + QLatin1Char('\n') +
                                                 answer.error->text());
        }
        dropNext();
    });
}
