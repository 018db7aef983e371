#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

// The name a file's copy (and its verify log, with ".err") gets, a function of its full name alone, so a
// file keeps it whatever the list holds and in whatever order, and two files never share one: the name
// after its last "/" or "\" (at most 40 characters, any character but an ASCII letter, digit, ".", "_" or
// "-" as "_"), ".", and 16 hexadecimal digits of the SHA-256 of the full name in UTF-8.
QString copyName(const QString& name);

// A word for the shell: in single quotes, a quote inside as '\''.
QString shellQuoted(const QString& text);

// One verify line: the program, FILE= the full name, LOGFILE= the file's copy name with ".err", and
// BLOCKSIZE=512 for a redo log (a trailing blank for other files).
QString verifyLine(const QString& program, const DatabaseFile& file);
// The verify script: the header and a line per file in list order.
QStringList verifyScript(const QString& program, const QList<DatabaseFile>& files);

// Why a destination cannot take the copies, or nullopt when it can: it must be an absolute path of this
// system (beginning with "/"). An empty destination asks for the list of the files and is no problem.
std::optional<QString> destinationProblem(const QString& destination);

// The copy of a file in the destination folder: the folder, "/" and the file's copy name.
QString copyPath(const QString& destination, const QString& name);

// The copy script for an absolute destination: the header, "set -e" (the script stops at the first command
// that fails), then for a save "mkdir -p -- <folder>" and "cp -- <file> <copy>" per file, for a restore
// "mkdir -p -- <folder of the files>" per folder and "cp -- <copy> <file>" per file. Without a destination,
// the full names alone, one per line.
QStringList copyScript(const QString& destination, bool save, const QList<DatabaseFile>& files);

// The file name the save dialog offers for the copy script: "SaveFils.sh", "RestFils.sh", or none when no
// destination is given.
QString copyScriptFileName(const QString& destination, bool save);

// The folder offered for the copies at first: the default "c:\saveOra" on this system (LegacyFolders).
QString defaultDestination();

} // namespace filescripts
