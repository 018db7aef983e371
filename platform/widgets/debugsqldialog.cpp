#include "platform/widgets/debugsqldialog.h"

#include "platform/oracle/query.h"
#include "platform/widgets/fieldtext.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace widgets {

using oracle::VariableType;

DebugSqlDialog::DebugSqlDialog(const QString& sql, const QList<oracle::Variables::Variable>& variables,
                               QWidget* parent)
    : QDialog(parent), m_sql(new QPlainTextEdit(this)), m_variables(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("SQL"));
    m_sql->setReadOnly(true);
    m_sql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_sql->setPlainText(sql);

    m_variables->setColumnCount(3);
    m_variables->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Type"),
                                            QStringLiteral("Value")});
    m_variables->verticalHeader()->hide();
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_variables->setRowCount(int(variables.size()));
    for (int row = 0; row < variables.size(); ++row) {
        const auto& variable = variables[row];
        m_variables->setItem(row, 0, new QTableWidgetItem(QLatin1Char(':') + variable.name));
        m_variables->setItem(row, 1, new QTableWidgetItem(typeName(variable.type)));
        m_variables->setItem(row, 2, new QTableWidgetItem(valueText(variable)));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sql, 3);
    layout->addWidget(m_variables, 2);
    layout->addWidget(buttons);
    resize(640, 480);
}

QString DebugSqlDialog::sqlText() const
{
    return m_sql->toPlainText();
}

QList<QStringList> DebugSqlDialog::variableRows() const
{
    QList<QStringList> rows;
    for (int row = 0; row < m_variables->rowCount(); ++row)
        rows << QStringList{m_variables->item(row, 0)->text(), m_variables->item(row, 1)->text(),
                            m_variables->item(row, 2)->text()};
    return rows;
}

QString DebugSqlDialog::typeName(VariableType type)
{
    switch (type) {
    case VariableType::String: return QStringLiteral("String");
    case VariableType::LongString: return QStringLiteral("Long string");
    case VariableType::Integer: return QStringLiteral("Integer");
    case VariableType::Float: return QStringLiteral("Float");
    case VariableType::Number: return QStringLiteral("Number");
    case VariableType::Date: return QStringLiteral("Date");
    case VariableType::Raw: return QStringLiteral("Raw");
    case VariableType::Cursor: return QStringLiteral("Cursor");
    }
    return {};
}

QString DebugSqlDialog::valueText(const oracle::Variables::Variable& variable)
{
    if (variable.type == VariableType::Cursor)
        return QStringLiteral("(cursor)");
    if (variable.value.isNull())
        return QStringLiteral("NULL");
    switch (variable.type) {
    case VariableType::Date: return widgets::valueText(variable.value, oracle::FieldType::Date);
    case VariableType::Raw: return widgets::valueText(variable.value, oracle::FieldType::Raw);
    case VariableType::Float: return widgets::valueText(variable.value, oracle::FieldType::Float);
    default: return variable.value.toString();
    }
}

void installDebugSqlDialog()
{
    oracle::setDebugHook([](const QString& sql, const QList<oracle::Variables::Variable>& variables) {
        DebugSqlDialog dialog(sql, variables, QApplication::activeWindow());
        dialog.exec();
    });
}

} // namespace widgets
