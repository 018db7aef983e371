#include "sqleditor/core/plsql/tablecontent.h"

#include "platform/oracle/dataset.h"
#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidgetItem* root(QTreeWidget* tree, const char* text)
{
    return new QTreeWidgetItem(tree, QStringList{QLatin1String(text)});
}

void addItem(QTreeWidgetItem* parent, const QString& text)
{
    new QTreeWidgetItem(parent, QStringList{text});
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
    quShowDelete->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quShowDelete->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quShowDelete->setReadOnly(true);
    connect(btShowExit, &QPushButton::clicked, this, &QDialog::accept);
    createWindow();
}

TfmTableContent::~TfmTableContent() = default;

void TfmTableContent::setTexts()
{
    setWindowTitle(QStringLiteral("Show Table Constructors"));
    btShowExit->setText(QStringLiteral("&Exit"));
}

void TfmTableContent::FormActivate()
{
    fmMain.prompts().reportErrorsUnlessBusy(this, [this] { fillTree(); });
}

void TfmTableContent::openWith(const QString& sql)
{
    quShowDelete->close();
    quShowDelete->setSQL(sql);
    quShowDelete->setVariable(QStringLiteral("upor"), cUpor);
    quShowDelete->setVariable(QStringLiteral("tabela"), cTabela);
    quShowDelete->open();
}

void TfmTableContent::fillTree()
{
    for (QTreeWidgetItem* item : {tnPrimary, tnIndices, tnReferential, tnUnique, tnCheck, tnTriggers})
        qDeleteAll(item->takeChildren());
    if (!fmMain.tableExists(cUpor, cTabela)) {
        fmMain.prompts().information(this, QStringLiteral("Table %1.%2 does not exist").arg(cUpor, cTabela));
        return;
    }
    openWith(QStringLiteral("select owner,trigger_name from all_triggers where table_owner=:upor and table_name=:tabela"));
    for (; !quShowDelete->eof(); quShowDelete->next())
        addItem(tnTriggers, triggerItem(quShowDelete->fieldByName(QStringLiteral("OWNER"))->asString(),
                                        quShowDelete->fieldByName(QStringLiteral("TRIGGER_NAME"))->asString()));

    const auto readColumns = [this](const char* nameField, const char* columnField) {
        QList<QPair<QString, QString>> rows;
        for (; !quShowDelete->eof(); quShowDelete->next())
            rows.append({quShowDelete->fieldByName(QLatin1String(nameField))->asString(),
                         quShowDelete->fieldByName(QLatin1String(columnField))->asString()});
        return groupColumns(rows);
    };
    openWith(QStringLiteral("select constraint_name,column_name from all_cons_columns where table_name=:tabela and "
                            "owner=:upor order by constraint_name,position"));
    const QList<ColumnList> constraintColumns = readColumns("CONSTRAINT_NAME", "COLUMN_NAME");

    openWith(QStringLiteral("select * from all_constraints where owner=:upor and table_name=:tabela order by "
                            "constraint_type"));
    for (; !quShowDelete->eof(); quShowDelete->next()) {
        const auto field = [this](const char* name) {
            oracle::Field* found = quShowDelete->findField(QLatin1String(name));
            return found != nullptr ? found->asString() : QString();
        };
        const QString type = field("CONSTRAINT_TYPE");
        const QString name = field("CONSTRAINT_NAME");
        const QString item = constraintItem(type, field("OWNER"), name, columnsOf(constraintColumns, name),
                                            field("SEARCH_CONDITION"), field("R_CONSTRAINT_NAME"), field("DELETE_RULE"));
        if (item.isEmpty())
            continue;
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

    openWith(QStringLiteral("select index_name,column_name from all_ind_columns where table_name=:tabela and "
                            "table_owner=:upor order by index_name,column_position"));
    const QList<ColumnList> indexColumns = readColumns("INDEX_NAME", "COLUMN_NAME");
    openWith(QStringLiteral("select owner,index_name,uniqueness from all_indexes where table_owner=:upor and "
                            "table_name=:tabela"));
    for (; !quShowDelete->eof(); quShowDelete->next()) {
        const QString name = quShowDelete->fieldByName(QStringLiteral("INDEX_NAME"))->asString();
        addItem(tnIndices, indexItem(quShowDelete->fieldByName(QStringLiteral("OWNER"))->asString(), name,
                                     quShowDelete->fieldByName(QStringLiteral("UNIQUENESS"))->asString(),
                                     columnsOf(indexColumns, name)));
    }
    quShowDelete->close();
    TvTable->expandAll();
}
