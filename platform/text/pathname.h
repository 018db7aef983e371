#pragma once

#include <QString>

// Parts of file paths written in either style: "/" and "\" both separate folders, and a leading drive such as
// "c:" belongs to the folder part. Nothing here touches the file system.
namespace PathName {

// The folder part including its final separator ("c:\prenos\a.sql" -> "c:\prenos\"); empty without one.
QString folder(const QString& path);

// The part after the last separator ("/tmp/a.sql" -> "a.sql").
QString fileName(const QString& path);

// The extension of the file name with its dot ("a.b.sql" -> ".sql"); empty when the name has no dot.
QString extension(const QString& path);

// The file name without its extension ("c:\x\a.sql" -> "a").
QString baseName(const QString& path);

// path with its extension replaced by ext (given with its dot, or empty to remove it).
QString changeExtension(const QString& path, const QString& ext);

// folder and name joined by one separator ("/" when folder does not already end with a separator).
QString join(const QString& folder, const QString& name);

} // namespace PathName
