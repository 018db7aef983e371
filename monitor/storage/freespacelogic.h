#pragma once

#include <QString>
#include <QStringList>

// Texts of the free-space window.
namespace freespace {

// The last line of the segment list: by size (blocks, largest first) or by name, then blocks.
QString segmentOrder(bool bySize);

// "Tabela: " + table + "   (" + column + ")" for a LOB segment.
QString lobMessage(const QString& table, const QString& column);
// "Tabela: " + table + "    (" + each column followed by a blank + ")" for an index.
QString indexMessage(const QString& table, const QStringList& columns);
// The message when the dictionary holds no table for a segment.
QString notFoundMessage(const QString& owner, const QString& segment);

} // namespace freespace
