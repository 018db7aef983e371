#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// The favourite tables of the table structure browser: each with the columns to read and the filter last
// used, kept in section SELECTED of the settings file.
namespace structure {

struct SelectionEntry {
    QString label;   // table + "." + owner
    QString columns; // column names joined by ","
    QString filter;
    bool operator==(const SelectionEntry&) const = default;
};

// The entries of section SELECTED; numbers without a table and a count that is no number are skipped.
QList<SelectionEntry> loadSelection(const IniFile& file);
// Writes the entries that have a label, numbered from 1, and their count. Raises IniWriteError.
void saveSelection(IniFile& file, const QList<SelectionEntry>& entries);

// An entry's label: table + "." + owner.
QString selectionLabel(const QString& owner, const QString& table);
// The table before the first "." and the owner after it; without a "." the owner stays as given.
void splitSelection(const QString& label, QString& table, QString& owner);
// Whether a column is one of an entry's columns: the column's name occurs within the entry's text.
bool selectionHasColumn(const QString& columns, const QString& column);

} // namespace structure
