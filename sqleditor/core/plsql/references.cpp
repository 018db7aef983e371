#include "sqleditor/core/plsql/references.h"

#include "platform/oracle/dataset.h"
#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

oracle::DataSet* dataSet(oracle::Session* session, QObject* parent, const QStringList& sql,
                         std::initializer_list<const char*> variables)
{
    auto* query = new oracle::DataSet(session, parent);
    query->setSQL(sql);
    for (const char* name : variables)
        query->declareVariable(QLatin1String(name), oracle::VariableType::String);
    query->setReadOnly(true);
    return query;
}

void upperCaseInput(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
}

void addItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<ReferenceItem>& items)
{
    for (const ReferenceItem& item : items) {
        auto* node = parent != nullptr ? new QTreeWidgetItem(parent, QStringList{item.text})
                                       : new QTreeWidgetItem(tree, QStringList{item.text});
        addItems(node, tree, item.children);
    }
}

} // namespace

TfmRef::TfmRef(TfmMain& context, QWidget* parent) : EditorWindow<QDialog>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmRef"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* form = new QFormLayout;
    laUser = new QLabel(this);
    laTabela = new QLabel(this);
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    upperCaseInput(edUser);
    edTabela = new QLineEdit(this);
    edTabela->setObjectName(QStringLiteral("edTabela"));
    upperCaseInput(edTabela);
    form->addRow(laUser, edUser);
    form->addRow(laTabela, edTabela);
    top->addLayout(form, 1);
    btPrikazi = new QPushButton(this);
    btPrikazi->setObjectName(QStringLiteral("btPrikazi"));
    btPrikazi->setDefault(true);
    btDep = new QPushButton(this);
    btDep->setObjectName(QStringLiteral("btDep"));
    top->addWidget(btPrikazi);
    top->addWidget(btDep);
    column->addLayout(top);
    tvRef = new QTreeWidget(this);
    tvRef->setObjectName(QStringLiteral("tvRef"));
    tvRef->setHeaderHidden(true);
    column->addWidget(tvRef, 1);
    auto* bottom = new QHBoxLayout;
    btExit = new QPushButton(this);
    btExit->setObjectName(QStringLiteral("btExit"));
    bottom->addStretch();
    bottom->addWidget(btExit);
    column->addLayout(bottom);
    resize(620, 460);

    oracle::Session* session = context.osOracle;
    const QStringList foreignKeys{QStringLiteral("select * from all_constraints"),
                                  QStringLiteral("  where owner= :oper and table_name= :tabela and constraint_type='R'")};
    quRef = dataSet(session, this, foreignKeys, {"oper", "tabela"});
    quRefIN = dataSet(session, this, foreignKeys, {"oper", "tabela"});
    quDeepRef = dataSet(session, this,
                        {QStringLiteral("select owner,table_name from all_constraints"),
                         QStringLiteral("    where owner= :oper and constraint_name= :cons")},
                        {"oper", "cons"});
    quColRef = dataSet(session, this,
                       {QStringLiteral("select column_name from all_cons_columns"),
                        QStringLiteral("    where owner= :oper and constraint_name= :cons"),
                        QStringLiteral("order by position")},
                       {"oper", "cons"});
    quPK = dataSet(session, this,
                   {QStringLiteral("select owner,constraint_name  from all_constraints"),
                    QStringLiteral("  where owner= :oper and table_name= :tabela and constraint_type='P'")},
                   {"oper", "tabela"});
    quDepen = dataSet(session, this,
                      {QStringLiteral("select owner,table_name from all_constraints"),
                       QStringLiteral("   where r_owner= :oper and r_constraint_name= :pk")},
                      {"oper", "pk"});

    const auto checked = [this](void (TfmRef::*handler)()) {
        return [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btPrikazi, &QPushButton::clicked, this, checked(&TfmRef::btPrikaziClick));
    connect(btDep, &QPushButton::clicked, this, checked(&TfmRef::btDepClick));
    connect(btExit, &QPushButton::clicked, this, &QDialog::accept);
    createWindow();
}

TfmRef::~TfmRef() = default;

void TfmRef::setTexts()
{
    setWindowTitle(QStringLiteral("REFERENCES/DEPENDENCES"));
    laUser->setText(QStringLiteral("User:"));
    laTabela->setText(QStringLiteral("Table:"));
    btPrikazi->setText(QStringLiteral("&References"));
    btDep->setText(QStringLiteral("&Dependences"));
    btExit->setText(QStringLiteral("&Exit"));
}

void TfmRef::FormActivate()
{
    edUser->setText(currUser.toUpper());
    edTabela->setText(currTable.toUpper());
}

bool TfmRef::tableFound()
{
    if (fmMain.tableExists(edUser->text(), edTabela->text()))
        return true;
    fmMain.prompts().information(this, QStringLiteral("Table %1.%2 does not exist").arg(edUser->text(), edTabela->text()));
    return false;
}

QString TfmRef::constraintColumns(const QString& owner, const QString& constraint)
{
    quColRef->close();
    quColRef->setVariable(QStringLiteral("oper"), owner);
    quColRef->setVariable(QStringLiteral("cons"), constraint);
    quColRef->open();
    QStringList columns;
    for (; !quColRef->eof(); quColRef->next())
        columns.append(quColRef->fieldByName(QStringLiteral("COLUMN_NAME"))->asString());
    quColRef->close();
    return columns.join(QLatin1Char(','));
}

void TfmRef::btPrikaziClick()
{
    tvRef->clear();
    if (!tableFound())
        return;
    ReferenceDictionary dictionary;
    dictionary.foreignKeys = [this](const QString& owner, const QString& table, bool top) {
        oracle::DataSet* query = top ? quRef : quRefIN;
        query->close();
        query->setVariable(QStringLiteral("oper"), owner);
        query->setVariable(QStringLiteral("tabela"), table);
        query->open();
        QList<ReferenceDictionary::ForeignKey> keys;
        for (; !query->eof(); query->next())
            keys.append({query->fieldByName(QStringLiteral("R_OWNER"))->asString(),
                         query->fieldByName(QStringLiteral("R_CONSTRAINT_NAME"))->asString()});
        query->close();
        return keys;
    };
    dictionary.constraintTable = [this](const QString& owner, const QString& constraint) {
        quDeepRef->close();
        quDeepRef->setVariable(QStringLiteral("oper"), owner);
        quDeepRef->setVariable(QStringLiteral("cons"), constraint);
        quDeepRef->open();
        ReferenceDictionary::Table table;
        if (!quDeepRef->eof())
            table = {quDeepRef->fieldByName(QStringLiteral("OWNER"))->asString(),
                     quDeepRef->fieldByName(QStringLiteral("TABLE_NAME"))->asString()};
        quDeepRef->close();
        return table;
    };
    dictionary.constraintColumns = [this](const QString& owner, const QString& constraint) {
        return constraintColumns(owner, constraint);
    };
    addItems(nullptr, tvRef, referencesWalk(dictionary, edUser->text(), edTabela->text()));
    tvRef->expandAll();
}

void TfmRef::btDepClick()
{
    tvRef->clear();
    if (!tableFound())
        return;
    quPK->close();
    quPK->setVariable(QStringLiteral("oper"), edUser->text());
    quPK->setVariable(QStringLiteral("tabela"), edTabela->text());
    quPK->open();
    QList<QPair<QString, QString>> keys;
    for (; !quPK->eof(); quPK->next())
        keys.append({quPK->fieldByName(QStringLiteral("OWNER"))->asString(),
                     quPK->fieldByName(QStringLiteral("CONSTRAINT_NAME"))->asString()});
    quPK->close();
    for (const auto& [owner, constraint] : keys) {
        auto* top = new QTreeWidgetItem(tvRef, QStringList{dependenceItem(owner, constraint,
                                                                          constraintColumns(owner, constraint))});
        quDepen->close();
        quDepen->setVariable(QStringLiteral("oper"), owner);
        quDepen->setVariable(QStringLiteral("pk"), constraint);
        quDepen->open();
        for (; !quDepen->eof(); quDepen->next())
            new QTreeWidgetItem(top, QStringList{quDepen->fieldByName(QStringLiteral("TABLE_NAME"))->asString()});
        quDepen->close();
    }
    tvRef->expandAll();
}
