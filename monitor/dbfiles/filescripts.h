#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The verify and copy scripts written from the list of the database's files. Scripts are POSIX shell
// scripts: "#!/bin/sh" first, every path in single quotes; the program never runs them.
namespace filescripts {

// One file of the database: its kind ("DataFile", "ControlFile" or "LogFile") and full name.
struct DatabaseFile {
    QString kind;
    QString name;
};

inline const QString kLogFile = QStringLiteral("LogFile");
inline const QString kScriptHeader = QStringLiteral("#!/bin/sh");
// The verify program offered at first.
inline const QString kVerifyProgram = QStringLiteral("DBVERF80");

// The name after the last "/" or "\" (the whole text without one), at most 20 characters.
QString shortName(const QString& name);

// A word for the shell: in single quotes, a quote inside as '\''.
QString shellQuoted(const QString& text);

// One verify line: the program, FILE= the full name, LOGFILE= the short name of the file's name before its
// first "." with ".err", and BLOCKSIZE=512 for a redo log (a trailing blank for other files).
QString verifyLine(const QString& program, const DatabaseFile& file);
// The verify script: the header and a line per file in list order.
QStringList verifyScript(const QString& program, const QList<DatabaseFile>& files);

// The folder of the copies as a prefix: a "/" appended unless it ends in "/" or "\".
QString destinationFolder(const QString& destination);

// The names the files get in the destination folder, in list order: each its short name, except that a
// name already taken by an earlier file gets "_2", "_3", ... before its extension, so no copy overwrites
// another.
QStringList destinationNames(const QList<DatabaseFile>& files);

// The copy script: with a destination, the header and "cp <file> <copy>" per file (save) or
// "cp <copy> <file>" (restore); without one, the full names alone, one per line.
QStringList copyScript(const QString& destination, bool save, const QList<DatabaseFile>& files);

// The file name the save dialog offers for the copy script: "SaveFils.sh", "RestFils.sh", or none when no
// destination is given.
QString copyScriptFileName(const QString& destination, bool save);

// The folder offered for the copies at first: the default "c:\saveOra" on this system (LegacyFolders).
QString defaultDestination();

} // namespace filescripts
