/*
 * Builds the SQL and display texts of the analysis windows from plain strings, without touching a
 * session or a widget. Filters and statements go towards the server; the tree functions turn
 * dictionary rows into lines, with columnLists joining the columns that constraintLine and
 * indexLine then put in brackets. The functions keep no state, so they can be called in any order.
 */
#include "monitor/analysis/analysislogic.h"

#include "common/sqlname.h"

namespace analysislogic {

// "EMP" becomes "EMP%". The "*" is no LIKE pattern; the query that receives it has to test for it
// separately.
QString listFilter(const QString& typed)
{
    return typed.isEmpty() ? QStringLiteral("*") : typed + u'%';
}

QString analyzeStatement(const QString& owner, const QString& table, const QString& action)
{
    return QStringLiteral("ANALYZE TABLE ") + dictionaryName(owner) + u'.' + dictionaryName(table) + u' ' + action;
}

// The action ends in a blank and CASCADE begins with one, so two blanks stand between them.
QString validateStatement(const QString& owner, const QString& table, bool cascade)
{
    return analyzeStatement(owner, table, QStringLiteral("VALIDATE STRUCTURE ")) +
           (cascade ? QStringLiteral(" CASCADE") : QString());
}

// Rows of one name must stand together. (A,X), (A,Y), (B,Z) give A="X,Y" and B="Z", but a further
// (A,W) would replace the list of A with "W".
QMap<QString, QString> columnLists(const QList<QPair<QString, QString>>& rows)
{
    QMap<QString, QString> lists;
    QString previous;
    for (const auto& [name, column] : rows) {
        // The contains test matters for a first row with an empty name, which equals the still
        // empty previous.
        if (lists.contains(name) && name == previous)
            lists[name] += u',' + column;
        else
            lists.insert(name, column);
        previous = name;
    }
    return lists;
}

QString nodeText(TreeNode node)
{
    switch (node) {
    case TreeNode::PrimaryKey:
        return QStringLiteral("primary key ");
    case TreeNode::Indices:
        return QStringLiteral("indices");
    case TreeNode::Referential:
        return QStringLiteral("referential constraint");
    case TreeNode::Unique:
        return QStringLiteral("unique constraints");
    case TreeNode::Check:
        return QStringLiteral("check constraint");
    case TreeNode::Triggers:
        return QStringLiteral("triggers");
    }
    // Reached just for a value outside the enumeration.
    return {};
}

std::optional<TreeLine> constraintLine(const Constraint& c, const QString& columns)
{
    const QString head = c.owner + u'.' + c.name;
    if (c.type == QLatin1String("C"))
        return TreeLine{TreeNode::Check, head + QStringLiteral("        ") + c.searchCondition};
    if (c.type == QLatin1String("P"))
        return TreeLine{TreeNode::PrimaryKey, head + QStringLiteral("    (") + columns + u')'};
    if (c.type == QLatin1String("R"))
        return TreeLine{TreeNode::Referential, head + QStringLiteral("      (") + columns + QStringLiteral(")   ") +
                                                   c.rConstraintName + QStringLiteral("  (") + c.deleteRule + u')'};
    if (c.type == QLatin1String("U"))
        return TreeLine{TreeNode::Unique, head + QStringLiteral("  (") + columns + u')'};
    return std::nullopt;
}

QString indexLine(const QString& owner, const QString& index, const QString& columns)
{
    return owner + u'.' + index + QStringLiteral("     (") + columns + u')';
}

QString triggerLine(const QString& owner, const QString& trigger)
{
    return owner + u'.' + trigger;
}

// Unlike listFilter it adds no "%" to typed text, so "EMP" stays "EMP".
QString memoryFilter(const QString& typed)
{
    return typed.isEmpty() ? QStringLiteral("%") : typed;
}

QString memoryType(const QString& type)
{
    return type.isEmpty() || type == QLatin1String("ALL") ? QStringLiteral("%") : type;
}

// Blanks around the number are allowed. Empty text, "2.5" and numbers beyond the range of int,
// such as "3000000000", give no value.
std::optional<int> wholeNumber(const QString& typed)
{
    bool ok = false;
    const int value = typed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString notANumberMessage(const QString& field, const QString& typed)
{
    // Both values are put in by one call, so a "%1" or "%2" typed by the user is not replaced in
    // turn.
    return QStringLiteral("Polje \"%1\" mora biti celo število: \"%2\"").arg(field, typed);
}

} // namespace analysislogic
