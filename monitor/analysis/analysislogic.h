#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

// The statements and texts of the table and system analysis windows.
namespace analysislogic {

// A list filter: the typed text followed by "%", or "*" (everything) when nothing is typed.
QString listFilter(const QString& typed);

// "ANALYZE TABLE <owner>.<table> <action>" with the names as the server reads them.
QString analyzeStatement(const QString& owner, const QString& table, const QString& action);
inline const QString kEstimate = QStringLiteral("ESTIMATE STATISTICS");
inline const QString kDeleteStatistics = QStringLiteral("DELETE STATISTICS");
// The structure validation of one table, " CASCADE" added when asked for.
QString validateStatement(const QString& owner, const QString& table, bool cascade);

// The column lists of constraints or indexes from rows of (name, column) in order: the columns of
// consecutive rows of one name joined by ",".
QMap<QString, QString> columnLists(const QList<QPair<QString, QString>>& rows);

// The top nodes of the table tree, in order.
enum class TreeNode { PrimaryKey, Indices, Referential, Unique, Check, Triggers };
inline constexpr int kTreeNodeCount = 6;
QString nodeText(TreeNode node);

struct Constraint {
    QString owner;
    QString name;
    QString type;
    QString searchCondition;
    QString rConstraintName;
    QString deleteRule;
};
struct TreeLine {
    TreeNode node;
    QString text;
};
// The line of a constraint under its node; none for types the tree does not show.
std::optional<TreeLine> constraintLine(const Constraint& constraint, const QString& columns);
QString indexLine(const QString& owner, const QString& index, const QString& columns);
QString triggerLine(const QString& owner, const QString& trigger);

// An object-memory filter: the text, or "%" when empty; the type "%" also for "ALL".
QString memoryFilter(const QString& typed);
QString memoryType(const QString& type);

// The whole number typed into a field; none when it is not one.
std::optional<int> wholeNumber(const QString& typed);
// The message for a field that does not hold a whole number.
QString notANumberMessage(const QString& field, const QString& typed);

// The line between two errors of the structure validation.
inline const QString kErrorSeparator = QString(53, u'-');

} // namespace analysislogic
