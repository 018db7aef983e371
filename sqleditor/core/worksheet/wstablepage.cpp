#include "sqleditor/core/worksheet/wstablepage.h"

#include "common/prompts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/worksheet/wsprocpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList sqlTables = {QStringLiteral("SELECT owner,table_name,tablespace_name FROM  ALL_TABLES"),
                               QStringLiteral("WHERE OWNER like :upor AND"),
                               QStringLiteral("              TABLE_NAME like :tabela"),
                               QStringLiteral(" order by owner,table_name")};
const QStringList sqlTabCol = {QStringLiteral("SELECT *  FROM  ALL_TAB_COLUMNS"),
                               QStringLiteral("WHERE OWNER=:upor AND"),
                               QStringLiteral("              TABLE_NAME= :tabela "),
                               QStringLiteral("order by column_id")};
const char* columnFields[] = {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE",
                              "NULLABLE", "DATA_DEFAULT"};

oracle::DataSet* dataSet(QObject* parent, const QStringList& sql)
{
    auto* set = new oracle::DataSet(nullptr, parent);
    set->setSQL(sql);
    set->setReadOnly(true);
    set->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    set->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    return set;
}

const QString shownMark = QStringLiteral("+");
const QString hiddenMark = QStringLiteral(" ");

} // namespace

TWsTablePage::TWsTablePage(TfmMain& context, std::function<oracle::Session*()> session, QWidget* parent)
    : QWidget(parent), fmMain(context), m_session(std::move(session))
{
    setObjectName(QStringLiteral("tabTabela"));
    quTables = dataSet(this, sqlTables);
    quTabCol = dataSet(this, sqlTabCol);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QHBoxLayout;
    laName1 = new QLabel(this);
    edUserTabela = new QLineEdit(this);
    edUserTabela->setObjectName(QStringLiteral("edUserTabela"));
    makeUpperCase(edUserTabela);
    edTable = new QLabel(this);
    edFilterTabela = new QLineEdit(QStringLiteral("%"), this);
    edFilterTabela->setObjectName(QStringLiteral("edFilterTabela"));
    makeUpperCase(edFilterTabela);
    laTebela = new QLabel(this);
    cbTabela = new QComboBox(this);
    cbTabela->setObjectName(QStringLiteral("cbTabela"));
    cbTabela->setEditable(true);
    cbTabela->setInsertPolicy(QComboBox::NoInsert);
    cbTabela->setMinimumContentsLength(30);
    cbTabela->installEventFilter(this);
    cbLive = new QCheckBox(this);
    cbLive->setObjectName(QStringLiteral("cbLive"));
    cbLive->setChecked(true);
    btStavek = new QPushButton(this);
    btStavek->setObjectName(QStringLiteral("btStavek"));
    for (QWidget* widget : std::initializer_list<QWidget*>{laName1, edUserTabela, edTable, edFilterTabela, laTebela,
                                                          cbTabela, cbLive, btStavek})
        tools->addWidget(widget);
    tools->addStretch();
    layout->addLayout(tools);

    sgColumns = new QTableWidget(0, ColumnCount, this);
    sgColumns->setObjectName(QStringLiteral("sgColumns"));
    sgColumns->setHorizontalHeaderLabels({QStringLiteral("Show"), QStringLiteral("Column name"), QStringLiteral("Type"),
                                          QStringLiteral("Len"), QStringLiteral("Prec"), QStringLiteral("Scale"),
                                          QStringLiteral("Null"), QStringLiteral("Default"), QStringLiteral("Filter")});
    sgColumns->horizontalHeader()->setStretchLastSection(true);
    sgColumns->verticalHeader()->hide();
    sgColumns->hide();
    layout->addWidget(sgColumns, 1);

    connect(cbTabela, &QComboBox::currentTextChanged, this, &TWsTablePage::cbTabelaChange);
    connect(sgColumns, &QTableWidget::cellClicked, this, &TWsTablePage::sgColumnsClick);
    connect(btStavek, &QPushButton::clicked, this, &TWsTablePage::btStavekClick);
    setTexts();
}

void TWsTablePage::setTexts()
{
    const bool slo = fmMain.currLanguage == QLatin1String("SLO");
    laName1->setText(slo ? QStringLiteral("Upor:") : QStringLiteral("User:"));
    edTable->setText(QStringLiteral("Filter:"));
    laTebela->setText(slo ? QStringLiteral("Tabela:") : QStringLiteral("Table:"));
    btStavek->setText(slo ? QStringLiteral("Stavek") : QStringLiteral("Statement"));
    cbLive->setText(slo ? QStringLiteral("\"Live\" stavek") : QStringLiteral("Live query"));
}

bool TWsTablePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbTabela && event->type() == QEvent::FocusIn)
        cbTabelaEnter();
    return QWidget::eventFilter(watched, event);
}

void TWsTablePage::guarded(const std::function<void()>& work)
{
    fmMain.prompts().reportErrors(this, work);
}

void TWsTablePage::cbTabelaEnter()
{
    guarded([this] { fillTables(); });
}

void TWsTablePage::fillTables()
{
    const QString filter = edFilterTabela->text().toUpper();
    quTables->close();
    quTables->setSession(m_session());
    quTables->setVariable(QStringLiteral("upor"), edUserTabela->text().toUpper());
    quTables->setVariable(QStringLiteral("tabela"), filter.isEmpty() ? QStringLiteral("%") : filter + QLatin1Char('%'));
    quTables->open();
    QStringList names;
    for (; !quTables->eof(); quTables->next())
        names.append(quTables->fieldByName(QStringLiteral("TABLE_NAME"))->asString());
    quTables->close();
    // The list changes, the table named does not.
    const QString typed = cbTabela->currentText();
    const QSignalBlocker blocker(cbTabela);
    cbTabela->clear();
    cbTabela->addItems(names);
    cbTabela->setCurrentIndex(int(names.indexOf(typed)));
    cbTabela->setEditText(typed);
}

void TWsTablePage::cbTabelaChange()
{
    guarded([this] { fillColumns(); });
}

void TWsTablePage::fillColumns()
{
    quTabCol->close();
    quTabCol->setSession(m_session());
    quTabCol->setVariable(QStringLiteral("upor"), edUserTabela->text().toUpper());
    quTabCol->setVariable(QStringLiteral("tabela"), cbTabela->currentText().toUpper());
    quTabCol->open();
    QList<QStringList> rows;
    for (; !quTabCol->eof(); quTabCol->next()) {
        QStringList cells = {hiddenMark};
        for (const char* field : columnFields)
            cells.append(quTabCol->fieldByName(QString::fromLatin1(field))->asString());
        rows.append(cells);
    }
    quTabCol->close();
    // The filters typed stay in their rows.
    sgColumns->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = ShowColumn; c < FilterColumn; ++c) {
            auto* item = new QTableWidgetItem(rows.at(r).at(c));
            if (c == ShowColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            sgColumns->setItem(r, c, item);
        }
        if (!sgColumns->item(r, FilterColumn))
            sgColumns->setItem(r, FilterColumn, new QTableWidgetItem(QString()));
    }
    sgColumns->setVisible(!rows.isEmpty());
}

void TWsTablePage::sgColumnsClick(int row, int column)
{
    QTableWidgetItem* item = sgColumns->item(row, column);
    if (column != ShowColumn || !item)
        return;
    item->setText(item->text() == shownMark ? hiddenMark : shownMark);
}

QList<SelectColumn> TWsTablePage::gridColumns() const
{
    auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = sgColumns->item(row, column);
        return item ? item->text() : QString();
    };
    QList<SelectColumn> columns;
    for (int r = 0; r < sgColumns->rowCount(); ++r)
        columns.append({cell(r, ShowColumn) == shownMark, cell(r, NameColumn), cell(r, TypeColumn), cell(r, FilterColumn)});
    return columns;
}

void TWsTablePage::btStavekClick()
{
    emit statementPrepared(selectStatement(gridColumns(), edUserTabela->text(), cbTabela->currentText(),
                                           cbLive->isChecked()));
}
