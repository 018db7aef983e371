#include "sqleditor/core/worksheet/wsprocpage.h"

#include "common/prompts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QStringList sqlObjekti = {QStringLiteral("select owner,object_type,object_name,timestamp from all_objects"),
                                QStringLiteral("where owner like :upor  and object_name like :objekt and "),
                                QStringLiteral(" object_type in ('PROCEDURE','FUNCTION')"),
                                QStringLiteral("order by object_type,object_name")};
const QStringList sqlPackages = {QStringLiteral("select owner,package_name,object_name from all_arguments"),
                                 QStringLiteral("where package_name is not null and"),
                                 QStringLiteral("          owner like :upor  and object_name like :objekt "),
                                 QStringLiteral("group by owner,package_name,object_name"),
                                 QStringLiteral("order by owner,package_name,object_name")};
const QStringList sqlInOut = {QStringLiteral("select argument_name,data_type,default_value,in_out from all_arguments "),
                              QStringLiteral("where object_name=:objekt and owner=:upor and "),
                              QStringLiteral("   (:pack='A' or package_name=:pack)"),
                              QStringLiteral("order by position")};

oracle::DataSet* dataSet(QObject* parent, const QStringList& sql, const QStringList& variables)
{
    auto* set = new oracle::DataSet(nullptr, parent);
    set->setSQL(sql);
    set->setReadOnly(true);
    for (const QString& name : variables)
        set->declareVariable(name, oracle::VariableType::String);
    return set;
}

QString text(const oracle::DataSet* set, const char* field)
{
    return set->fieldByName(QString::fromLatin1(field))->asString();
}

QTableWidgetItem* fixedCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

void makeUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const int at = edit->cursorPosition();
        edit->setText(typed.toUpper());
        edit->setCursorPosition(at);
    });
}

TWsProcPage::TWsProcPage(TfmMain& context, std::function<oracle::Session*()> session, QWidget* parent)
    : QWidget(parent), fmMain(context), m_session(std::move(session))
{
    setObjectName(QStringLiteral("tabProcFunc"));
    quObjekti = dataSet(this, sqlObjekti, {QStringLiteral("upor"), QStringLiteral("objekt")});
    quPackages = dataSet(this, sqlPackages, {QStringLiteral("upor"), QStringLiteral("objekt")});
    quInOut = dataSet(this, sqlInOut, {QStringLiteral("objekt"), QStringLiteral("upor"), QStringLiteral("pack")});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QHBoxLayout;
    laUser = new QLabel(this);
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    makeUpperCase(edUser);
    laName = new QLabel(this);
    edFilter = new QLineEdit(this);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    makeUpperCase(edFilter);
    btRefresh = new QPushButton(this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btInsert = new QPushButton(this);
    btInsert->setObjectName(QStringLiteral("btInsert"));
    btInsert->setEnabled(false);
    tools->addWidget(laUser);
    tools->addWidget(edUser);
    tools->addWidget(laName);
    tools->addWidget(edFilter);
    tools->addWidget(btRefresh);
    tools->addWidget(btInsert);
    tools->addStretch();
    layout->addLayout(tools);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    tvSQL = new QTreeWidget(splitter);
    tvSQL->setObjectName(QStringLiteral("tvSQL"));
    tvSQL->setHeaderHidden(true);
    tvSQL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tnProc = new QTreeWidgetItem(tvSQL, {QStringLiteral("PROCEDURE")});
    tnFunc = new QTreeWidgetItem(tvSQL, {QStringLiteral("FUNCTION")});
    tnPck = new QTreeWidgetItem(tvSQL, {QStringLiteral("PACKAGE")});
    sgParams = new QTableWidget(0, 4, splitter);
    sgParams->setObjectName(QStringLiteral("sgParams"));
    sgParams->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Data_Type"),
                                         QStringLiteral("In/Out"), QStringLiteral("Value")});
    sgParams->horizontalHeader()->setStretchLastSection(true);
    sgParams->verticalHeader()->hide();
    sgParams->hide();
    splitter->addWidget(tvSQL);
    splitter->addWidget(sgParams);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // Leaving the owner refreshes the tree; Return in the name filter presses Refresh, the page's default.
    connect(edUser, &QLineEdit::editingFinished, this, &TWsProcPage::btRefreshClick);
    connect(edFilter, &QLineEdit::returnPressed, this, &TWsProcPage::btRefreshClick);
    connect(btRefresh, &QPushButton::clicked, this, &TWsProcPage::btRefreshClick);
    connect(btInsert, &QPushButton::clicked, this, &TWsProcPage::btInsertClick);
    connect(tvSQL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tvSQLClick(node); });
    setTexts();
}

void TWsProcPage::setTexts()
{
    const bool slo = fmMain.currLanguage == QLatin1String("SLO");
    laUser->setText(slo ? QStringLiteral("Upor:") : QStringLiteral("User:"));
    laName->setText(slo ? QStringLiteral("Ime:") : QStringLiteral("Name:"));
    btRefresh->setText(slo ? QStringLiteral("&Osveži") : QStringLiteral("&Refresh"));
    btInsert->setText(slo ? QStringLiteral("&Pripravi stavek") : QStringLiteral("&Prepare Statement"));
}

void TWsProcPage::guarded(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

void TWsProcPage::btRefreshClick()
{
    guarded([this] { fillTree(); });
}

void TWsProcPage::fillTree()
{
    for (QTreeWidgetItem* root : {tnProc, tnFunc, tnPck})
        qDeleteAll(root->takeChildren());
    sgParams->hide();
    btInsert->setEnabled(tvSQL->currentItem() != nullptr);
    const QString upor = edUser->text() + QLatin1Char('%');
    const QString objekt = edFilter->text() + QLatin1Char('%');
    for (oracle::DataSet* set : {quObjekti, quPackages}) {
        set->close();
        set->setSession(m_session());
        set->setVariable(QStringLiteral("upor"), upor);
        set->setVariable(QStringLiteral("objekt"), objekt);
    }

    quObjekti->open();
    for (; !quObjekti->eof(); quObjekti->next()) {
        QTreeWidgetItem* root = text(quObjekti, "OBJECT_TYPE") == QLatin1String("FUNCTION") ? tnFunc : tnProc;
        new QTreeWidgetItem(root, {text(quObjekti, "OWNER").toLower() + QLatin1Char('.') + text(quObjekti, "OBJECT_NAME")});
    }
    quObjekti->close();

    quPackages->open();
    QTreeWidgetItem* package = nullptr;
    QString owner;
    QString packageName;
    for (; !quPackages->eof(); quPackages->next()) {
        if (!package || text(quPackages, "OWNER") != owner || text(quPackages, "PACKAGE_NAME") != packageName) {
            owner = text(quPackages, "OWNER");
            packageName = text(quPackages, "PACKAGE_NAME");
            package = new QTreeWidgetItem(tnPck, {owner.toLower() + QLatin1Char('.') + packageName.toUpper()});
        }
        new QTreeWidgetItem(package, {text(quPackages, "OBJECT_NAME")});
    }
    quPackages->close();
    for (QTreeWidgetItem* root : {tnProc, tnFunc, tnPck})
        root->setExpanded(true);
}

void TWsProcPage::tvSQLClick(QTreeWidgetItem* node)
{
    guarded([this, node] { fillParameters(node); });
}

void TWsProcPage::fillParameters(QTreeWidgetItem* node)
{
    sgParams->setRowCount(0);
    sgParams->hide();
    btInsert->setEnabled(node != nullptr);
    if (!node)
        return;
    const bool member = node->parent() && node->parent()->parent();
    const CallTarget target = callTarget(node->text(0), member ? node->parent()->text(0) : QString());
    if (!target.valid)
        return;
    quInOut->close();
    quInOut->setSession(m_session());
    quInOut->setVariable(QStringLiteral("upor"), target.owner);
    quInOut->setVariable(QStringLiteral("objekt"), target.object);
    quInOut->setVariable(QStringLiteral("pack"), target.package);
    quInOut->open();
    QList<ParamRow> arguments;
    for (; !quInOut->eof(); quInOut->next())
        arguments.append({text(quInOut, "ARGUMENT_NAME"), text(quInOut, "DATA_TYPE"), text(quInOut, "IN_OUT"), QString()});
    quInOut->close();
    const QList<ParamRow> rows = parameterRows(arguments);
    sgParams->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        sgParams->setItem(r, 0, fixedCell(rows.at(r).name));
        sgParams->setItem(r, 1, fixedCell(rows.at(r).dataType));
        sgParams->setItem(r, 2, fixedCell(rows.at(r).inOut));
        sgParams->setItem(r, 3, new QTableWidgetItem(QString()));
    }
    sgParams->setVisible(!rows.isEmpty());
}

QList<ParamRow> TWsProcPage::gridRows() const
{
    auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = sgParams->item(row, column);
        return item ? item->text() : QString();
    };
    QList<ParamRow> rows;
    for (int r = 0; r < sgParams->rowCount(); ++r)
        rows.append({cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)});
    return rows;
}

void TWsProcPage::btInsertClick()
{
    const QTreeWidgetItem* node = tvSQL->currentItem();
    if (!node)
        return;
    const bool member = node->parent() && node->parent()->parent();
    const QString name = calledName(node->text(0), member ? node->parent()->text(0) : QString());
    emit statementPrepared(callBlock(name, gridRows(), !sgParams->isHidden(), fmMain.p_newLine));
}
