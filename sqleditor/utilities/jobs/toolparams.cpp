/*
 * Edits one row of MIVO_UTIL.KVEL_PARAM in place: a data set with cached updates holds the row,
 * and a separate statement writes it back. open() fills the data set, and the navigator's buttons
 * then work on that row or lead out through clicked(). Post ends in save(), which builds an update
 * from the columns given at construction, finds the row by its ROWID and commits in the same
 * block. The cached edits are marked as sent only after that block has succeeded, so a failed Post
 * can be repeated.
 */
#include "sqleditor/utilities/jobs/toolparams.h"

#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "sqleditor/utilities/jobs/tablesizelogic.h"

#include <QStringList>
#include <QWidget>

namespace {

using Button = widgets::TDBNavigator::Button;

// Long and Clob share one bind type, and a field type not listed is bound as String.
oracle::VariableType variableType(oracle::FieldType type)
{
    switch (type) {
    case oracle::FieldType::Integer:
        return oracle::VariableType::Integer;
    case oracle::FieldType::Number:
        return oracle::VariableType::Number;
    case oracle::FieldType::Float:
        return oracle::VariableType::Float;
    case oracle::FieldType::Date:
        return oracle::VariableType::Date;
    case oracle::FieldType::Long:
    case oracle::FieldType::Clob:
        return oracle::VariableType::LongString;
    default:
        return oracle::VariableType::String;
    }
}

} // namespace

ToolParams::ToolParams(oracle::Session* session, WindowWait& wait, const QStringList& columns, QWidget* owner)
    : QObject(owner), wait_(wait), columns_(columns)
{
    quParam = new oracle::DataSet(session, this);
    quParam->setObjectName(QStringLiteral("quParam"));
    quParam->setSQL(tablesize::paramSql());
    quParam->setUpdatingTable(QStringLiteral("MIVO_UTIL.KVEL_PARAM"));
    // A post stays in the window until save() has sent it: the window never waits for the server.
    quParam->setCachedUpdates(true);
    dsParam = new widgets::DataSource(quParam, this);
    quSaveParam = new oracle::Query(session, this);
    quSaveParam->setObjectName(QStringLiteral("quSaveParam"));
    onParam = new widgets::TDBNavigator(owner);
    onParam->setObjectName(QStringLiteral("onParam"));
    onParam->setDataSource(dsParam);
    onParam->setVisibleButtons({Button::Post, Button::Cancel, Button::Refresh});
    onParam->setBeforeAction([this](Button button) {
        // False keeps the navigator from running a refresh of its own.
        if (button != Button::Refresh)
            return true;
        emit clicked(); // the window reads the row again with its job, in the background
        return false;
    });
    connect(onParam, &widgets::TDBNavigator::clicked, this, [this](Button button) {
        // Post reports from save(), once the server has accepted the row; Cancel sends no
        // statement and reports at once.
        if (button == Button::Post)
            save();
        else
            emit clicked();
    });
}

void ToolParams::open(const std::function<void()>& then, const Failed& failed)
{
    quParam->close();
    // An error can be thrown by the call itself or arrive in the answer, and both ways lead to
    // `failed`. When the user's break stopped the statement, neither callback runs.
    try {
        wait_.open(*quParam, [then, failed](const oracle::RunAnswer& answer) {
            if (!answer.failed()) {
                if (then)
                    then();
            } else if (!(answer.breakPressed && answer.broken()) && failed) {
                failed(*answer.error);
            }
        });
    } catch (const oracle::OracleError& error) {
        if (failed)
            failed(error);
    }
}

QString ToolParams::value(const QString& column) const
{
    if (!hasRow())
        return {};
    const oracle::Field* field = quParam->findField(column);
    return field ? field->asString() : QString();
}

bool ToolParams::hasRow() const
{
    return quParam->active() && !quParam->isEmpty();
}

void ToolParams::save()
{
    // Without pending edits nothing is sent, the guard is not asked and clicked() is not emitted.
    if (!quParam->updatesPending() || !hasRow())
        return;
    if (mayCommit_ && !mayCommit_())
        return; // what was typed stays shown for another Post; Refresh drops it
    QStringList assignments;
    // The same query object serves each Post, so the binds of the former one go first.
    quSaveParam->deleteVariables();
    // A column the data set lacks is left out of both the SET list and the binds. Columns A and B
    // give "set A=:A, B=:B".
    for (const QString& column : std::as_const(columns_)) {
        const oracle::Field* field = quParam->findField(column);
        if (!field)
            continue;
        assignments.append(column + QStringLiteral("=:") + column);
        quSaveParam->declareVariable(column, variableType(field->type()));
        quSaveParam->setVariable(column, field->value());
    }
    quSaveParam->declareVariable(QStringLiteral("ROWID_"), oracle::VariableType::String);
    quSaveParam->setVariable(QStringLiteral("ROWID_"), value(QStringLiteral("ROWID")));
    // Update and commit travel as one block: if the update raises an error, the commit is not
    // reached.
    quSaveParam->setSQL(QStringLiteral("begin update MIVO_UTIL.KVEL_PARAM set ") + assignments.join(QStringLiteral(", "))
                        + QStringLiteral(" where rowid=:ROWID_; commit; end;"));
    const auto failed = [this](const oracle::OracleError& error) {
        // What was typed stays in the row for another try; Refresh drops it.
        if (failed_)
            failed_(error);
    };
    try {
        wait_.execute(*quSaveParam, [this, failed](const oracle::RunAnswer& answer) {
            if (!answer.failed()) {
                // Only now do the edits stop being pending; on failure they stay so, and the next
                // Post passes the check at the top.
                quParam->commitUpdates();
                emit clicked();
            } else if (!(answer.breakPressed && answer.broken())) {
                failed(*answer.error);
            }
        });
    } catch (const oracle::OracleError& error) {
        failed(error);
    }
}

bool ToolParams::mayClose(const std::function<bool()>& mayDrop)
{
    if (dsParam->editing())
        emit dsParam->updateData();
    // `mayDrop` is asked only when the row is in edit and changed; otherwise the window may close
    // without a question.
    return !(dsParam->editing() && quParam->modified()) || mayDrop();
}
