#pragma once

#include <QString>
#include <QStringList>

// The files of the batch language: report names, the database list "instance.txt", the error file of
// LASTVERSIONCHECK.

// The name of a report file: the folder of `name` (up to its last "\" or "/"; "a:\" when it has none),
// `prefix` and the registration number `registration`; prefix "DF" adds "!.txt". The drive folders of the
// defaults map to this system's folders (LegacyFolders).
QString reportFileName(const QString& name, const QString& prefix, const QString& registration);

// The databases of "instance.txt": one per line, blanks around a name dropped; a blank line names none.
QStringList databaseList(const QStringList& instanceLines);

// What keeps the command file `name` (given with "@") from being run: "command file not found: <name>", or
// that it is a folder, cannot be read, holds no command or is not a text file (a NUL byte); empty when it can
// be run.
QString commandFileProblem(const QString& name);

// The error file of LASTVERSIONCHECK, mapped from "c:\prenos\mivo_sql.err".
QString lastVersionErrorFile();

// Writes `lines` to `path`, creating the folder of a mapped default folder when it is missing. Throws
// TextFileError naming the file and the reason when it cannot be written.
void writeBatchFile(const QString& path, const QStringList& lines);
