#pragma once

#include "platform/oracle/variables.h"

#include <QDialog>

class QPlainTextEdit;
class QTableWidget;

namespace widgets {

// Shows a statement and its bind variables (name, type, value) before it runs; a query's debug flag
// brings it up. installDebugSqlDialog() makes the Oracle layer show it for every query whose debug flag
// is on; the programs call it once at start-up.
class DebugSqlDialog : public QDialog {
    Q_OBJECT
public:
    DebugSqlDialog(const QString& sql, const QList<oracle::Variables::Variable>& variables,
                   QWidget* parent = nullptr);

    QString sqlText() const;
    // One row per variable: name, type and value as shown.
    QList<QStringList> variableRows() const;

    static QString typeName(oracle::VariableType type);
    static QString valueText(const oracle::Variables::Variable& variable);

private:
    QPlainTextEdit* m_sql;
    QTableWidget* m_variables;
};

void installDebugSqlDialog();

} // namespace widgets
