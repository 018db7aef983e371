/*
 * Stores a list of tables in one settings section and converts between an entry's label and its
 * table and owner. The count S_STEVILO governs reading: entry n lies in S_TABn, S_COLn and
 * S_FILTn, with n starting at 1, so key names and numbering must agree between loading and saving.
 */
#include "sqleditor/utilities/structure/selection.h"

#include "platform/ini/inifile.h"

#include <algorithm>

namespace structure {

namespace {

const QString kSection = QStringLiteral("SELECTED");
// More entries than anyone keeps: a count beyond it is garbage and is not followed.
constexpr int kMostEntries = 10000;

} // namespace

QList<SelectionEntry> loadSelection(const IniFile& file)
{
    QList<SelectionEntry> entries;
    // A negative count becomes 0 and the loop does not run; 50000 becomes 10000.
    const int count = std::clamp(file.readInteger(kSection, QStringLiteral("S_STEVILO"), 0), 0, kMostEntries);
    for (int i = 1; i <= count; ++i) {
        const QString number = QString::number(i);
        SelectionEntry entry{file.readString(kSection, QStringLiteral("S_TAB") + number),
                             file.readString(kSection, QStringLiteral("S_COL") + number),
                             file.readString(kSection, QStringLiteral("S_FILT") + number)};
        if (!entry.label.trimmed().isEmpty())
            entries.append(entry);
    }
    return entries;
}

void saveSelection(IniFile& file, const QList<SelectionEntry>& entries)
{
    QList<SelectionEntry> kept;
    for (const SelectionEntry& entry : entries) {
        if (!entry.label.isEmpty())
            kept.append(entry);
    }
    // Numbering the kept entries closes gaps: labels "A", "", "B" are stored as 1 and 2. Groups
    // left from a longer list are not removed here; the smaller count keeps loadSelection() from
    // reading them.
    for (int i = 0; i < kept.size(); ++i) {
        const QString number = QString::number(i + 1);
        file.writeString(kSection, QStringLiteral("S_TAB") + number, kept.at(i).label);
        file.writeString(kSection, QStringLiteral("S_COL") + number, kept.at(i).columns);
        file.writeString(kSection, QStringLiteral("S_FILT") + number, kept.at(i).filter);
    }
    // The count last: a write that fails midway leaves the list the file had.
    file.writeInteger(kSection, QStringLiteral("S_STEVILO"), int(kept.size()));
}

QString selectionLabel(const QString& owner, const QString& table)
{
    return table + QLatin1Char('.') + owner;
}

void splitSelection(const QString& label, QString& table, QString& owner)
{
    // "EMP.HR" gives table "EMP" and owner "HR".
    const qsizetype dot = label.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        table = label;
        return;
    }
    table = label.left(dot);
    owner = label.mid(dot + 1);
}

bool selectionHasColumn(const QString& columns, const QString& column)
{
    return !column.isEmpty() && columns.contains(column);
}

} // namespace structure
