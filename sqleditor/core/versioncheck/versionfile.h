#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A version file (".VER"): one line per stored object, four fields each closed by "#": the object type as
// the dictionary writes it, the object name, the version (six characters, blanks when the object has no
// marker) and the object's timestamp text. The name is the only field that may itself hold "#" (object
// names may), so a line is split at its first "#" and at its last three.

struct VersionLine {
    QString type;
    QString name;
    QString version;
    QString timestamp;
    friend bool operator==(const VersionLine&, const VersionLine&) = default;
};

// A line that cannot be read: its number (from 1), its text and why.
struct BadVersionLine {
    int line = 0;
    QString text;
    QString reason;
};

struct VersionFile {
    QList<VersionLine> lines;
    QList<BadVersionLine> bad; // each one makes the compare report a difference
};

// The version of an object that has no marker.
inline const QString kNoVersion = QStringLiteral("      ");

// A version file that cannot be read or written as a whole; the message names the file.
class VersionFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Blank lines are skipped. Throws VersionFileError naming `fileName` when the file holds no line at all.
VersionFile readVersionFile(const QStringList& lines, const QString& fileName);

// Throws VersionFileError naming the object when a field cannot be kept in the file: a line break in any
// field, a "#" in the type, version or timestamp.
QStringList writeVersionFile(const QList<VersionLine>& lines, const QString& fileName);

// The name a checked file takes: its last three characters replaced by "COP".
QString checkedFileName(const QString& versionFile);

// Renames a checked version file to its ".COP" name, replacing a file of that name in one step. Returns the
// new name; throws VersionFileError naming both files when the rename fails.
QString renameCheckedFile(const QString& versionFile);

// The version file of a folder-less default: "MIVO_OSN.VER" in the user's home folder.
QString defaultVersionFile();
