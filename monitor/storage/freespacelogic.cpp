/*
 * Builds the window's texts without touching any widget or query: the closing order clause and the
 * messages about a segment's table.
 */
#include "monitor/storage/freespacelogic.h"

namespace freespace {

QString segmentOrder(bool bySize)
{
    return bySize ? QStringLiteral("order by blocks desc") : QStringLiteral("order by segment_name,blocks");
}

QString lobMessage(const QString& table, const QString& column)
{
    return QStringLiteral("Tabela: ") + table + QStringLiteral("   (") + column + QLatin1Char(')');
}

QString indexMessage(const QString& table, const QStringList& columns)
{
    QString message = QStringLiteral("Tabela: ") + table + QStringLiteral("    (");
    // The blank follows the last name too: columns A and B give "(A B )", and an empty list gives
    // "()".
    for (const QString& column : columns)
        message += column + QLatin1Char(' ');
    return message + QLatin1Char(')');
}

QString notFoundMessage(const QString& owner, const QString& segment)
{
    return QStringLiteral("Tabela segmenta ") + owner + QLatin1Char('.') + segment + QStringLiteral(" ni najdena.");
}

} // namespace freespace
