#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Structure scripts (".sfg": sections of a header line "###TYPE#NAME#..." and a body, ended by "###END##")
// compared as a reference against the current structure, and the differences file (".dfr") they give.
namespace structure {

struct StruDifference {
    QString ObjType;
    QString ObjName;
    QString Text; // lines separated by CR LF
    bool operator==(const StruDifference&) const = default;
};

struct CompareTexts {
    QString notExists = QStringLiteral("DOES NOT EXISTS");
    QString notEqual = QStringLiteral("NOT EQUAL");
};

struct CompareResult {
    QList<StruDifference> entries;
    bool tooMany = false; // the limit was reached: the entries after it were not looked for
};

// The most differences one comparison records.
inline constexpr int kMostDifferences = 500;

// A section of a structure script.
struct SfgSection {
    QString header;    // the whole header line
    QStringList body;  // the lines up to the next header line
};

// The sections of a script, up to its "###END##" line; lines before the first header belong to none.
QList<SfgSection> parseSfg(const QStringList& lines);

// Compares every reference section with the current section of the same header line. A section missing
// from the current script is one entry; a TABLE body is compared line by line (whole lines; a changed line is
// found by its first word at a line start); other bodies as whole texts. Lines only in the current script
// are not reported. At `limit` entries the comparison stops with tooMany.
CompareResult CompareStructures(const QStringList& reference, const QStringList& current,
                                const CompareTexts& texts = {}, int limit = kMostDifferences);

// The differences file: the report head, then for each entry the line type + " " + name + "  " and the
// lines of its text, each after six blanks.
QStringList differencesFileLines(const QStringList& head, const QList<StruDifference>& entries);
// The entries of a differences file whose head has `headLines` lines.
QList<StruDifference> readDifferencesFile(const QStringList& lines, int headLines);

// The object types the package writes; a differences line names one of them before the object's name.
const QStringList& structureTypes();

} // namespace structure
