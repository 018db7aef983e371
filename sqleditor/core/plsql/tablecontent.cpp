/*
 * Fills a tree with the structure of one table, read from Oracle's data dictionary views by
 * background queries that run one after another. A single data set, quShowDelete, serves them all:
 * each step takes its rows, closes the set and starts the next step from inside its own callback.
 * The order is table check, triggers, constraint columns, constraints, index columns, indexes. The
 * roots are filled as the answers come in, so a failure or a break keeps the groups read so far
 * and skips the rest. The opener must set cUpor and cTabela before the window is activated.
 */
#include "sqleditor/core/plsql/tablecontent.h"

#include "platform/oracle/dataset.h"
#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "common/windowwait.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tree given as parent takes the item as a top-level row and owns it, so nothing here has to
// delete it.
QTreeWidgetItem* root(QTreeWidget* tree, const char* text)
{
    return new QTreeWidgetItem(tree, QStringList{QLatin1String(text)});
}

void addItem(QTreeWidgetItem* parent, const QString& text)
{
    new QTreeWidgetItem(parent, QStringList{text});
}

// A field of the current record as text; empty when the select has no such field.
QString fieldTextOrEmpty(const oracle::DataSet& dataSet, const char* name)
{
    const oracle::Field* found = dataSet.findField(QLatin1String(name));
    return found != nullptr ? found->asString() : QString();
}

} // namespace

TfmTableContent::TfmTableContent(TfmMain& context, QWidget* parent)
    : EditorWindow<QDialog>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmTableContent"));
    auto* column = new QVBoxLayout(this);
    TvTable = new QTreeWidget(this);
    TvTable->setObjectName(QStringLiteral("TvTable"));
    TvTable->setHeaderHidden(true);
    // The six roots are made once and live as long as the tree; fillTree only removes their
    // children, so the tn pointers stay valid from one filling to the next. The order of these
    // lines is the order on the screen.
    tnPrimary = root(TvTable, "primary key");
    tnIndices = root(TvTable, "indices");
    tnReferential = root(TvTable, "referential constraint");
    tnUnique = root(TvTable, "unique constraints");
    tnCheck = root(TvTable, "check constraint");
    tnTriggers = root(TvTable, "triggers");
    column->addWidget(TvTable, 1);
    auto* buttons = new QHBoxLayout;
    btShowExit = new QPushButton(this);
    btShowExit->setObjectName(QStringLiteral("btShowExit"));
    btShowExit->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btShowExit);
    column->addLayout(buttons);
    resize(560, 420);
    quShowDelete = new oracle::DataSet(context.osOracle, this);
    quShowDelete->setReadOnly(true);
    quShowDelete->setQueryAllRecords(true); // read whole on the worker: its rows are walked without a fetch
    paWait = new WindowWait(this);
    // Leaving the window stops its filling; nothing waits for the statement.
    connect(btShowExit, &QPushButton::clicked, this, [this] {
        paWait->breakRun();
        accept();
    });
    // Comes last because setTexts uses btShowExit and paWait, which must exist by the time the
    // texts are set.
    createWindow();
}

TfmTableContent::~TfmTableContent() = default;

void TfmTableContent::setTexts()
{
    setWindowTitle(QStringLiteral("Show Table Constructors"));
    btShowExit->setText(QStringLiteral("&Exit"));
    paWait->setTexts(QStringLiteral("Running... %1 s (Esc breaks)"), QStringLiteral("Break"));
}

bool TfmTableContent::busy() const
{
    return paWait->running();
}

// Each activation reads the table again, so a changed cUpor or cTabela takes effect when the
// window is next activated. An activation during a filling leaves that filling alone.
void TfmTableContent::FormActivate()
{
    if (!paWait->running())
        fillTree();
}

// Closing the set here drops the rows of the previous step, so the caller must have copied what it
// still needs. `read` has to close the set itself once it is done with the rows.
void TfmTableContent::openStep(const QString& sql, const char* ownerBind, const Step& read)
{
    quShowDelete->close();
    quShowDelete->setSQL(sql);
    // The owner's bind is called "lastnik" in the first query and "upor" in the others, so the old
    // variables are removed before the ones for this text are declared.
    quShowDelete->deleteVariables();
    quShowDelete->declareVariable(QLatin1String(ownerBind), oracle::VariableType::String);
    quShowDelete->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quShowDelete->setVariable(QLatin1String(ownerBind), cUpor);
    quShowDelete->setVariable(QStringLiteral("tabela"), cTabela);
    // `read` is captured by value because openStep returns before the answer arrives, when the
    // caller's temporary function is already gone.
    paWait->open(*quShowDelete, [this, read](const oracle::RunAnswer& answer) {
        // Later steps are started only from within `read`, so returning without calling it ends
        // the whole chain.
        if (answer.failed()) {
            quShowDelete->close();
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        read();
    });
}

// Copies all rows as text in the order of the query and closes the set, which frees it for the
// next openStep. It can therefore be called once per answer. Columns sorted by position in the
// query stay in that order.
QList<QPair<QString, QString>> TfmTableContent::pairs(const char* nameField, const char* columnField) const
{
    QList<QPair<QString, QString>> rows;
    for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next())
        rows.append({fieldTextOrEmpty(*quShowDelete, nameField), fieldTextOrEmpty(*quShowDelete, columnField)});
    quShowDelete->close();
    return rows;
}

void TfmTableContent::fillTree()
{
    if (paWait->running())
        return;
    // takeChildren detaches the items from their root, and with that the duty to delete them
    // passes to this code.
    for (QTreeWidgetItem* item : {tnPrimary, tnIndices, tnReferential, tnUnique, tnCheck, tnTriggers})
        qDeleteAll(item->takeChildren());
    // count(*) gives one row even when nothing matches, so a missing table is seen as 0 and not as
    // an empty set. all_tables lists only tables the session may access. The names are compared as
    // they stand: for a table created without quotes "EMP" is found and "emp" is not.
    openStep(QStringLiteral("select count(*) stevilo from all_tables\nwhere owner=:lastnik and table_name=:tabela"),
             "lastnik", [this] {
                 const bool exists = fieldTextOrEmpty(*quShowDelete, "STEVILO").toLongLong() > 0;
                 quShowDelete->close();
                 if (!exists) {
                     fmMain.prompts().information(this, QStringLiteral("Table %1.%2 does not exist").arg(cUpor, cTabela));
                     return;
                 }
                 readTriggers();
             });
}

// A trigger may belong to another owner than its table, so the filter is on table_owner while the
// trigger's own owner goes into the item's text.
void TfmTableContent::readTriggers()
{
    openStep(QStringLiteral("select owner,trigger_name from all_triggers where table_owner=:upor and table_name=:tabela"),
             "upor", [this] {
                 for (const auto& [owner, name] : pairs("OWNER", "TRIGGER_NAME"))
                     addItem(tnTriggers, triggerItem(owner, name));
                 readConstraints();
             });
}

// all_constraints does not hold the column names, so two queries are needed: the first collects
// the columns of each constraint, the second reads the constraints that are joined with them by
// name.
void TfmTableContent::readConstraints()
{
    openStep(QStringLiteral("select constraint_name,column_name from all_cons_columns where table_name=:tabela and "
                            "owner=:upor order by constraint_name,position"),
             "upor", [this] {
                 const QList<ColumnList> constraintColumns = groupColumns(pairs("CONSTRAINT_NAME", "COLUMN_NAME"));
                 // The grouped columns travel by value in the inner callback, because this outer
                 // one has returned long before the second answer comes.
                 openStep(QStringLiteral("select * from all_constraints where owner=:upor and table_name=:tabela "
                                         "order by constraint_type"),
                          "upor", [this, constraintColumns] {
                              addConstraints(constraintColumns);
                              readIndexes();
                          });
             });
}

void TfmTableContent::addConstraints(const QList<ColumnList>& constraintColumns)
{
    for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next()) {
        const auto field = [this](const char* name) { return fieldTextOrEmpty(*quShowDelete, name); };
        const QString type = field("CONSTRAINT_TYPE");
        const QString name = field("CONSTRAINT_NAME");
        const QString item = constraintItem(type, field("OWNER"), name, columnsOf(constraintColumns, name),
                                            field("SEARCH_CONDITION"), field("R_CONSTRAINT_NAME"), field("DELETE_RULE"));
        // An empty text means that the row is not shown. The test also guards type.at(0) below,
        // which needs at least one character, so constraintItem has to give an empty text for an
        // empty type.
        if (item.isEmpty())
            continue;
        // The letter of all_constraints picks the root: C check, P primary key, R foreign key. Any
        // other type that got a text, such as U, goes under the unique constraints.
        switch (type.at(0).unicode()) {
        case 'C':
            addItem(tnCheck, item);
            break;
        case 'P':
            addItem(tnPrimary, item);
            break;
        case 'R':
            addItem(tnReferential, item);
            break;
        default:
            addItem(tnUnique, item);
            break;
        }
    }
    quShowDelete->close();
}

// Works in two queries like readConstraints. An index may lie in another schema than its table, so
// both queries filter on table_owner.
void TfmTableContent::readIndexes()
{
    openStep(QStringLiteral("select index_name,column_name from all_ind_columns where table_name=:tabela and "
                            "table_owner=:upor order by index_name,column_position"),
             "upor", [this] {
                 const QList<ColumnList> indexColumns = groupColumns(pairs("INDEX_NAME", "COLUMN_NAME"));
                 openStep(QStringLiteral("select owner,index_name,uniqueness from all_indexes where table_owner=:upor "
                                         "and table_name=:tabela"),
                          "upor", [this, indexColumns] {
                              for (quShowDelete->first(); !quShowDelete->eof(); quShowDelete->next()) {
                                  const QString name = fieldTextOrEmpty(*quShowDelete, "INDEX_NAME");
                                  addItem(tnIndices, indexItem(fieldTextOrEmpty(*quShowDelete, "OWNER"), name,
                                                               fieldTextOrEmpty(*quShowDelete, "UNIQUENESS"),
                                                               columnsOf(indexColumns, name)));
                              }
                              quShowDelete->close();
                              // This is the end of the chain, reached only when all earlier steps
                              // have succeeded; a filling that stops before it does not expand the
                              // tree.
                              TvTable->expandAll();
                          });
             });
}
