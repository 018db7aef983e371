#pragma once

#include <QList>
#include <QString>

// The drive folders that the programs' defaults and old command files name ("a:\", "c:\prenos\") and the
// folders they stand for on this system. A path that begins with one of them (in either separator style and
// any letter case) is read as the same path under the mapped folder; every other path is left as written.
// The longest folder that fits decides ("c:\prenos\x" is under prenos, "c:\x" under c).
//
//   a:\            ->  $HOME/mivo/a/          (report files of the batch language: COMPARE, SISTEM, ...)
//   c:\prenos\     ->  $HOME/mivo/prenos/     (the error file of LASTVERSIONCHECK and other transfer files)
//   c:\importlog\  ->  $HOME/mivo/importlog/  (the import program's log files)
//   c:\            ->  $HOME/mivo/c/          (any other default on drive c, e.g. the monitor's "c:\saveOra")
//   d:\            ->  $HOME/mivo/d/
//
// The environment variables MIVO_A_DIR, MIVO_PRENOS_DIR, MIVO_IMPORTLOG_DIR, MIVO_C_DIR and MIVO_D_DIR name
// other folders in their place.
namespace LegacyFolders {

struct Mapping {
    QString windowsFolder;  // as the programs write it, e.g. "a:\"
    QString folder;         // the folder it stands for, ending in "/"
};

// The table above, with the home folder and the environment applied.
QList<Mapping> table();

// `path` under its mapped folder when it begins with a mapped drive folder; otherwise `path` itself.
QString map(const QString& path);

} // namespace LegacyFolders
