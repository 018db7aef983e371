#include "sqleditor/core/plsql/references.h"

#include "common/windowparts.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/core/plsql/structuretexts.h"
#include "sqleditor/core/plsql/wholereadset.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "common/windowwait.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString fieldText(const oracle::DataSet& query, const char* name)
{
    return query.fieldByName(QLatin1String(name))->asString();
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
    windowparts::upperCaseAsTyped(edUser);
    edTabela = new QLineEdit(this);
    edTabela->setObjectName(QStringLiteral("edTabela"));
    windowparts::upperCaseAsTyped(edTabela);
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
    quRef = wholeReadSet(session, this, foreignKeys, {"oper", "tabela"});
    quRefIN = wholeReadSet(session, this, foreignKeys, {"oper", "tabela"});
    quDeepRef = wholeReadSet(session, this,
                        {QStringLiteral("select owner,table_name from all_constraints"),
                         QStringLiteral("    where owner= :oper and constraint_name= :cons")},
                        {"oper", "cons"});
    quColRef = wholeReadSet(session, this,
                       {QStringLiteral("select column_name from all_cons_columns"),
                        QStringLiteral("    where owner= :oper and constraint_name= :cons"),
                        QStringLiteral("order by position")},
                       {"oper", "cons"});
    quPK = wholeReadSet(session, this,
                   {QStringLiteral("select owner,constraint_name  from all_constraints"),
                    QStringLiteral("  where owner= :oper and table_name= :tabela and constraint_type='P'")},
                   {"oper", "tabela"});
    quDepen = wholeReadSet(session, this,
                      {QStringLiteral("select owner,table_name from all_constraints"),
                       QStringLiteral("   where r_owner= :oper and r_constraint_name= :pk")},
                      {"oper", "pk"});

    quExists = wholeReadSet(session, this,
                       {QStringLiteral("select count(*) stevilo from all_tables"),
                        QStringLiteral("where owner=:lastnik and table_name=:tabela")},
                       {"lastnik", "tabela"});

    paWait = new WindowWait(this);
    paWait->setSessionControls({btPrikazi, btDep});
    const auto checked = [this](void (TfmRef::*handler)()) {
        return [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btPrikazi, &QPushButton::clicked, this, checked(&TfmRef::btPrikaziClick));
    connect(btDep, &QPushButton::clicked, this, checked(&TfmRef::btDepClick));
    connect(btExit, &QPushButton::clicked, this, &QDialog::accept);
    // Leaving the window, however it is left, ends its reads; nothing waits for the statement.
    connect(this, &QDialog::finished, paWait, &WindowWait::breakRun);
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
    paWait->setTexts(QStringLiteral("Running... %1 s (Esc breaks)"), QStringLiteral("Break"));
}

void TfmRef::FormActivate()
{
    edUser->setText(currUser.toUpper());
    edTabela->setText(currTable.toUpper());
}

bool TfmRef::busy() const
{
    return paWait->running();
}

void TfmRef::openStep(oracle::DataSet& query, const Step& read, const Step& stopped)
{
    const auto stop = [this, &query, stopped](const QString& error) {
        query.close();
        if (!error.isEmpty())
            fmMain.prompts().error(this, error);
        if (stopped)
            stopped();
    };
    try {
        paWait->open(query, [&query, read, stop](const oracle::RunAnswer& answer) {
            // An answer that comes after a break, or after the window was left, is dropped.
            if (answer.failed() || answer.breakPressed) {
                stop(answer.failed() && !answer.broken() && !answer.breakPressed ? answer.error->text() : QString());
                return;
            }
            try {
                read();
            } catch (const oracle::OracleError& failure) {
                stop(failure.text());
            }
        });
    } catch (const oracle::OracleError& failure) {
        stop(failure.text());
    }
}

void TfmRef::checkTable(const QString& owner, const QString& table, const Step& found)
{
    quExists->setVariable(QStringLiteral("lastnik"), owner);
    quExists->setVariable(QStringLiteral("tabela"), table);
    openStep(*quExists, [this, owner, table, found] {
        const bool exists = fieldText(*quExists, "STEVILO").toLongLong() > 0;
        quExists->close();
        if (exists) {
            found();
            return;
        }
        fmMain.prompts().information(this, QStringLiteral("Table %1.%2 does not exist").arg(owner, table));
    });
}

void TfmRef::readColumns(const QString& owner, const QString& constraint,
                         const std::function<void(const QString&)>& read, const Step& stopped)
{
    quColRef->setVariable(QStringLiteral("oper"), owner);
    quColRef->setVariable(QStringLiteral("cons"), constraint);
    openStep(*quColRef, [this, read] {
        QStringList columns;
        for (; !quColRef->eof(); quColRef->next())
            columns.append(fieldText(*quColRef, "COLUMN_NAME"));
        quColRef->close();
        read(columns.join(QLatin1Char(',')));
    }, stopped);
}

void TfmRef::btPrikaziClick()
{
    if (paWait->running())
        return;
    tvRef->clear();
    walk_.reset();
    const QString owner = edUser->text();
    const QString table = edTabela->text();
    checkTable(owner, table, [this, owner, table] {
        walk_.emplace(owner, table);
        walkNext();
    });
}

void TfmRef::walkNext()
{
    const std::optional<ReferencesWalk::Read> read = walk_->next();
    if (!read) {
        showWalk();
        return;
    }
    using Kind = ReferencesWalk::Read::Kind;
    const Step stopped = [this] { showWalk(); };
    switch (read->kind) {
    case Kind::ForeignKeys: {
        // The top level has its own data set; every deeper level shares the other.
        oracle::DataSet* query = read->top ? quRef : quRefIN;
        query->setVariable(QStringLiteral("oper"), read->owner);
        query->setVariable(QStringLiteral("tabela"), read->name);
        openStep(*query, [this, query] {
            QList<ReferencesWalk::ForeignKey> keys;
            for (; !query->eof(); query->next())
                keys.append({fieldText(*query, "R_OWNER"), fieldText(*query, "R_CONSTRAINT_NAME")});
            query->close();
            walk_->foreignKeysRead(keys);
            walkNext();
        }, stopped);
        break;
    }
    case Kind::ConstraintTable:
        quDeepRef->setVariable(QStringLiteral("oper"), read->owner);
        quDeepRef->setVariable(QStringLiteral("cons"), read->name);
        openStep(*quDeepRef, [this] {
            ReferencesWalk::Table table;
            if (!quDeepRef->eof())
                table = {fieldText(*quDeepRef, "OWNER"), fieldText(*quDeepRef, "TABLE_NAME")};
            quDeepRef->close();
            walk_->constraintTableRead(table);
            walkNext();
        }, stopped);
        break;
    case Kind::ConstraintColumns:
        readColumns(read->owner, read->name, [this](const QString& columns) {
            walk_->constraintColumnsRead(columns);
            walkNext();
        }, stopped);
        break;
    }
}

void TfmRef::showWalk()
{
    tvRef->clear();
    addItems(nullptr, tvRef, walk_->items());
    tvRef->expandAll();
}

void TfmRef::btDepClick()
{
    if (paWait->running())
        return;
    tvRef->clear();
    const QString owner = edUser->text();
    const QString table = edTabela->text();
    checkTable(owner, table, [this, owner, table] {
        quPK->setVariable(QStringLiteral("oper"), owner);
        quPK->setVariable(QStringLiteral("tabela"), table);
        openStep(*quPK, [this] {
            QList<QPair<QString, QString>> keys;
            for (; !quPK->eof(); quPK->next())
                keys.append({fieldText(*quPK, "OWNER"), fieldText(*quPK, "CONSTRAINT_NAME")});
            quPK->close();
            dependencesFrom(keys, 0);
        });
    });
}

// The primary keys from `at` on, one after another: the key with its columns, then the tables referencing it.
void TfmRef::dependencesFrom(const QList<QPair<QString, QString>>& keys, qsizetype at)
{
    if (at == keys.size()) {
        tvRef->expandAll();
        return;
    }
    const QString owner = keys.at(at).first;
    const QString constraint = keys.at(at).second;
    const Step stopped = [this] { tvRef->expandAll(); };
    readColumns(owner, constraint, [this, keys, at, owner, constraint, stopped](const QString& columns) {
        auto* top = new QTreeWidgetItem(tvRef, QStringList{dependenceItem(owner, constraint, columns)});
        quDepen->setVariable(QStringLiteral("oper"), owner);
        quDepen->setVariable(QStringLiteral("pk"), constraint);
        openStep(*quDepen, [this, keys, at, top] {
            for (; !quDepen->eof(); quDepen->next())
                new QTreeWidgetItem(top, QStringList{fieldText(*quDepen, "TABLE_NAME")});
            quDepen->close();
            dependencesFrom(keys, at + 1);
        }, stopped);
    }, stopped);
}
