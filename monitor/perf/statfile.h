#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statistics selection file (".sta"): a comment line, then one line per statistic, its number
// right-aligned in three characters (four digits take four), two blanks and its name. The entries of the
// statistic lists of the windows have the same form.
namespace statfile {

struct Selection {
    QString comment;
    QList<qint64> numbers;   // in file order
    QStringList badLines;    // "line N: text" of the lines that hold no statistic number
};

// A list entry or file line: "  5  name", " 42  name", "1234  name".
QString entryText(qint64 number, const QString& name);
// The statistic number at the start of an entry (leading blanks skipped, the whole number read); -1 when
// the entry does not start with one.
qint64 entryNumber(const QString& entry);

// The selection held by a file's lines; empty lines after the comment are skipped.
Selection parse(const QStringList& lines);
// The lines of a file: the comment (its line breaks become blanks) and then the entries as given.
QStringList write(const QString& comment, const QStringList& entries);

// The comma list of the numbers: "," followed by each number and a ",": ",9,12,"; "," when there are none.
QString numberList(const QList<qint64>& numbers);
// Whether the comma list holds the number as a whole item.
bool listHolds(const QString& list, qint64 number);

// What readStatistics gives: the comma list and the comment of a selection file.
struct ReadResult {
    QString list = QStringLiteral(",");
    QString comment;
    QString problem; // names the file and what is wrong; empty when it read well or no file is named
};
// Reads the selection file `fileName` in `folder`. No file named: an empty selection and no problem.
ReadResult readStatistics(const QString& folder, const QString& fileName);

} // namespace statfile
