#include "sqleditor/core/scripts/scriptstats.h"

#include <QHash>

#include <array>

namespace {

constexpr int kColumns = 7;
constexpr int kFirstState = 3;
const QString kStates = QStringLiteral("XNED");

bool kept(const QStringList& cells, const ScriptStatFilter& filter)
{
    if (!filter.notExecuted && !filter.errors && !filter.deleted)
        return true;
    return (filter.notExecuted && !cells.at(4).isEmpty()) || (filter.errors && !cells.at(5).isEmpty())
           || (filter.deleted && !cells.at(6).isEmpty());
}

} // namespace

QList<QStringList> statisticsGrid(const QList<ScriptStatRow>& rows, const ScriptStatFilter& filter)
{
    QList<QStringList> grid;
    QList<std::array<qint64, 4>> counts;
    QHash<QString, qsizetype> rowOf;
    for (const ScriptStatRow& row : rows) {
        const QString key = row.owner + QLatin1Char('/') + row.name;
        auto found = rowOf.constFind(key);
        if (found == rowOf.constEnd()) {
            found = rowOf.insert(key, grid.size());
            QStringList cells(kColumns);
            cells[0] = row.name;
            cells[1] = row.owner;
            cells[2] = row.date;
            grid.append(cells);
            counts.append({-1, -1, -1, -1});
        }
        const qsizetype state = kStates.indexOf(row.stat);
        if (state < 0)
            continue;
        qint64& cell = counts[*found][std::size_t(state)];
        cell = (cell < 0 ? 0 : cell) + row.count;
        grid[*found][kFirstState + state] = QString::number(cell);
    }
    QList<QStringList> shown;
    for (const QStringList& cells : grid) {
        if (kept(cells, filter))
            shown.append(cells);
    }
    return shown;
}
