#include "platform/widgets/debugsqldialog.h"

#include "platform/oracle/dataset.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QApplication>
#include <QTimer>

using oracle::VariableType;
using oracle::Variables;
using widgets::DebugSqlDialog;

TEST(DebugSqlDialog, ShowsTheStatementAndEachVariable)
{
    const QList<Variables::Variable> variables = {
        {QStringLiteral("NAME"), VariableType::String, QStringLiteral("SCOTT"), nullptr},
        {QStringLiteral("EMPNO"), VariableType::Integer, qint64(7839), nullptr},
        {QStringLiteral("SINCE"), VariableType::Date, QDateTime(QDate(2021, 4, 3), QTime(0, 0)), nullptr},
        {QStringLiteral("RATE"), VariableType::Float, QVariant(), nullptr},
        {QStringLiteral("RC"), VariableType::Cursor, QVariant(), nullptr},
    };
    DebugSqlDialog dialog(QStringLiteral("select *\nfrom emp where ename = :name"), variables);
    EXPECT_EQ(dialog.sqlText(), QStringLiteral("select *\nfrom emp where ename = :name"));
    const QList<QStringList> expected = {
        {":NAME", "String", "SCOTT"},   {":EMPNO", "Integer", "7839"}, {":SINCE", "Date", "03.04.2021"},
        {":RATE", "Float", "NULL"},     {":RC", "Cursor", "(cursor)"},
    };
    EXPECT_EQ(dialog.variableRows(), expected);
}

class DebugFlagTest : public widgetstest::EmpTest {};

TEST_F(DebugFlagTest, ADataSetWithItsDebugFlagShowsTheDialogBeforeItRuns)
{
    widgets::installDebugSqlDialog();
    QStringList shown;
    // Close the dialog as the user would once it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<DebugSqlDialog*>(QApplication::activeModalWidget())) {
            shown << dialog->sqlText();
            dialog->accept();
        }
    });
    closer.start(10);
    emp.setDebug(true);
    openEmp(2);
    oracle::setDebugHook({});
    EXPECT_EQ(shown, QStringList{widgetstest::empSql});
    EXPECT_EQ(emp.recordCount(), 2);
}
