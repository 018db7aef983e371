#pragma once

#include "sqleditor/core/versioncheck/versionfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The version check's work, apart from any window: the versions found in the database, the compare with a
// version file, and the list of versions.

// The object types of a type list such as "PROCEDURE,FUNCTION,PACKAGE BODY" (items trimmed).
QStringList typeList(const QString& types);
inline const QString kDefaultTypes = QStringLiteral("PROCEDURE,FUNCTION,PACKAGE,PACKAGE BODY,TRIGGER");

// The version marker of a source line holding MIVO_VERSION: the six characters from the V of the line's
// first "'V" (the line's first six characters when it has none), never beyond the line's end.
QString versionFromSourceLine(const QString& line);
// The version marker of a trigger body: the same rule on the 50 characters from MIVO_VERSION; empty when
// the body holds no marker.
QString versionFromTriggerBody(const QString& body);

// A stored object of the database with its version (blanks when it has no marker).
struct VersionEntry {
    QString type;
    QString name;
    QString version = kNoVersion;
    QString timestamp;
    bool matched = false; // state "B": the file names it
};

// The objects of the listed types with their versions, looked up by type and name.
class VersionTable {
public:
    explicit VersionTable(const QString& types);

    // An object of the owner; ignored unless its type is listed.
    void addObject(const QString& type, const QString& name, const QString& timestamp);
    // A source line holding MIVO_VERSION sets the version of its object.
    void addSourceLine(const QString& type, const QString& name, const QString& text);
    // A trigger whose body holds MIVO_VERSION.
    void addTrigger(const QString& name, const QString& body);

    bool listed(const QString& type) const { return m_types.contains(type); }
    const QList<VersionEntry>& entries() const { return m_entries; }
    VersionEntry& entry(int index) { return m_entries[index]; }
    int find(const QString& type, const QString& name) const;

    // The lines of a version file written from the table, in table order.
    QList<VersionLine> fileLines() const;

private:
    QStringList m_types;
    QList<VersionEntry> m_entries;
    QHash<QString, int> m_index; // type + "\n" + name -> entry
};

// A row of the result grid: type, name, expected value, found value.
struct VersionRow {
    QString type;
    QString name;
    QString expected;
    QString found;
    friend bool operator==(const VersionRow&, const VersionRow&) = default;
};

struct VersionCompareTexts {
    QString missingFromFile;  // found value of an object absent from the file (nizNeObstaja)
    QString unreadableLine;   // found value of a line that cannot be read; "%1" takes the reason
};

// Compares the file with the table (whose entries it marks as matched): a listed object whose version
// differs, an older database timestamp when `compareTimestamp` is set, an object of the file that the
// database lacks (unless its version is blank or V00.00), an object of the database that the file lacks, and
// every line of the file that cannot be read.
QList<VersionRow> compareVersions(VersionTable& table, const VersionFile& file, bool compareTimestamp,
                                  const VersionCompareTexts& texts);

// The rows of "Show Version": each listed object with its version, the type on the first row of its group.
QList<VersionRow> versionRows(const VersionTable& table);
