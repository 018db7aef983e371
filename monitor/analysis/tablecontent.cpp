/*
 * Fills a tree with the triggers, constraints and indexes of one table, read from the Oracle
 * dictionary views. FormActivate starts a chain of five statements that share the data set
 * quShowDelete: readStep opens one in the background, and its answer fills a part of the tree and
 * starts the next. The column lists pass from one step to the following one through aKolone, so
 * the order of the steps matters. cUpor and cTabela must be set before the chain starts.
 */
#include "monitor/analysis/tablecontent.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/analysis/analysislogic.h"
#include "monitor/analysis/analysisparts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

using namespace analysislogic;

namespace {

const QString kTriggers = QStringLiteral(
    "select owner,trigger_name from dba_triggers where table_owner=:owner and table_name=:table_name");
// Sorting by name and then position keeps the columns of one constraint together and in key order
// for readColumnLists. The name must stay the first column and the column name the second, since
// they are read by position.
const QString kConstraintColumns =
    QStringLiteral("select constraint_name,column_name from dba_cons_columns"
                   " where table_name=:table_name and owner=:owner order by constraint_name,position");
// showConstraints takes its fields from this result by name, among them search_condition,
// r_constraint_name and delete_rule.
const QString kConstraints = QStringLiteral(
    "select * from dba_constraints where owner=:owner and table_name=:table_name order by constraint_type");
// Same column layout as kConstraintColumns, because readColumnLists handles both results.
const QString kIndexColumns =
    QStringLiteral("select index_name,column_name from dba_ind_columns"
                   " where table_name=:table_name and table_owner=:owner order by index_name,column_position");
const QString kIndexes = QStringLiteral(
    "select owner,index_name,uniqueness from dba_indexes where table_owner=:owner and table_name=:table_name");

QString text(const oracle::DataSet& set, const char* field)
{
    return set.fieldByName(QString::fromLatin1(field))->asString();
}

// The parent item takes ownership of the new child.
void addLine(QTreeWidgetItem* parent, const QString& line)
{
    parent->addChild(new QTreeWidgetItem(QStringList{line}));
}

} // namespace

TfmTableContent::TfmTableContent(TfmMonitor& context, QWidget* parent)
    : ProgramWindow(WindowClose::Hide, parent), fmMonitor(context)
{
    setObjectName(QStringLiteral("fmTableContent"));
    // The SQL is left empty because readStep sets it for each step. The two variables are declared
    // once, so every statement in the chain has to use exactly :owner and :table_name.
    quShowDelete = analysisparts::dataSet(context.osOracle, this, QStringLiteral("quShowDelete"), {},
                                          {"owner", "table_name"});
    quShowDelete->setQueryAllRecords(true);
    TvTable = new QTreeWidget(this);
    TvTable->setObjectName(QStringLiteral("TvTable"));
    TvTable->setHeaderHidden(true);
    TvTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The top-level items are added in the order of the TreeNode values. node() relies on this:
    // the number of a TreeNode is also the index of its item.
    for (int index = 0; index < kTreeNodeCount; ++index)
        TvTable->addTopLevelItem(new QTreeWidgetItem(QStringList{nodeText(TreeNode(index))}));
    btShowExit = analysisparts::button(this, QStringLiteral("btShowExit"), QString());
    btShowExit->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btShowExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TvTable, 1);
    layout->addLayout(buttons);
    resize(640, 460);
    paWait = new WindowWait(this);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    connect(btShowExit, &QPushButton::clicked, this, &QDialog::accept);
    createWindow();
}

void TfmTableContent::setTexts()
{
    setWindowTitle(QStringLiteral("Prikaz indeksov,primarnega ključa,odvisnosti..."));
    btShowExit->setText(QStringLiteral("&Izhod"));
}

QTreeWidgetItem* TfmTableContent::node(int index) const
{
    return TvTable->topLevelItem(index);
}

// Replaces the whole of aKolone, so the lists of the constraints are gone once those of the
// indexes are read. For example, the rows PK_A/ID and PK_A/LINE both go under the key PK_A.
void TfmTableContent::readColumnLists()
{
    QList<QPair<QString, QString>> rows;
    for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next())
        rows.append({quShowDelete->fields().at(0)->asString(), quShowDelete->fields().at(1)->asString()});
    aKolone = columnLists(rows);
}

void TfmTableContent::showTriggers()
{
    QTreeWidgetItem* triggers = node(int(TreeNode::Triggers));
    // takeChildren hands the items over to the caller, so they must be deleted here. Emptying the
    // node first keeps a repeated read from doubling its lines.
    qDeleteAll(triggers->takeChildren());
    for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next())
        addLine(triggers, triggerLine(text(*quShowDelete, "owner"), text(*quShowDelete, "trigger_name")));
}

void TfmTableContent::showConstraints()
{
    // The rows are spread over four nodes, so all four are emptied before the first row is placed.
    for (TreeNode which : {TreeNode::Check, TreeNode::PrimaryKey, TreeNode::Referential, TreeNode::Unique})
        qDeleteAll(node(int(which))->takeChildren());
    for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next()) {
        const Constraint constraint{text(*quShowDelete, "owner"),          text(*quShowDelete, "constraint_name"),
                                    text(*quShowDelete, "constraint_type"), text(*quShowDelete, "search_condition"),
                                    text(*quShowDelete, "r_constraint_name"), text(*quShowDelete, "delete_rule")};
        // constraintLine picks both the node and the text. A row for which it returns no line is
        // left out of the tree. A constraint without an entry in aKolone is passed on with an
        // empty column list.
        if (const auto line = constraintLine(constraint, aKolone.value(constraint.name)))
            addLine(node(int(line->node)), line->text);
    }
}

void TfmTableContent::showIndexes()
{
    QTreeWidgetItem* indices = node(int(TreeNode::Indices));
    qDeleteAll(indices->takeChildren());
    for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next()) {
        const QString index = text(*quShowDelete, "index_name");
        addLine(indices, indexLine(text(*quShowDelete, "owner"), index, aKolone.value(index)));
    }
}

void TfmTableContent::FormActivate()
{
    // A call during a running chain is dropped, because a second chain would change the SQL of the
    // data set the first one is using. A later call reads everything again from step 0.
    if (paWait->running())
        return;
    fmMonitor.prompts().reportErrors(this, [this] { readStep(0); });
}

void TfmTableContent::readStep(int step)
{
    struct Step {
        const QString& sql;
        void (TfmTableContent::*show)();
    };
    // Each readColumnLists must come directly before the method that uses its lists: constraints
    // at steps 1 and 2, indexes at steps 3 and 4.
    static const Step steps[] = {{kTriggers, &TfmTableContent::showTriggers},
                                 {kConstraintColumns, &TfmTableContent::readColumnLists},
                                 {kConstraints, &TfmTableContent::showConstraints},
                                 {kIndexColumns, &TfmTableContent::readColumnLists},
                                 {kIndexes, &TfmTableContent::showIndexes}};
    // With five entries, steps 0 to 4 read and step 5 ends the chain. The tree is expanded only
    // here, after the last part is filled.
    if (step >= int(std::size(steps))) {
        quShowDelete->close();
        TvTable->expandAll();
        return;
    }
    quShowDelete->close();
    quShowDelete->setSQL(steps[step].sql);
    quShowDelete->setVariable(QStringLiteral("owner"), cUpor);
    quShowDelete->setVariable(QStringLiteral("table_name"), cTabela);
    const auto show = steps[step].show;
    paWait->open(*quShowDelete, [this, step, show](const oracle::RunAnswer& answer) {
        // A failure ends the chain. Parts already filled stay, and the nodes of the later steps
        // keep what they had.
        if (answer.failed()) {
            quShowDelete->close();
            if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
            return;
        }
        // The answer arrives after FormActivate has returned, so its reportErrors no longer covers
        // this code and each step needs its own.
        fmMonitor.prompts().reportErrors(this, [this, step, show] {
            (this->*show)();
            readStep(step + 1);
        });
    });
}
