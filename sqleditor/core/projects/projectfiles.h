#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Where the files of a project lie. Project rows name their folder either directly or through a short key
// ("#SRC") that the pseudo-project DIRECTORY maps to a folder; a DIRECTORY folder may begin with "#DRIVE",
// which stands for the root folder held by the row named "#DRIVE". Folders are kept upper-cased, as they
// always were, and separated by "\" or "/"; on this system each part of a path is found ignoring case.
namespace projects {

// One row of DIRECTORY: its key (NAME) and its folder (FILE_DIR).
struct DirectoryRow {
    QString name;
    QString fileDir;
};

class DirectoryMap {
public:
    // Every key of DIRECTORY is kept, however many there are; the row named "#DRIVE" gives the root that
    // replaces a leading "#DRIVE" in the other rows' folders.
    static DirectoryMap fromRows(const QList<DirectoryRow>& rows);

    // The folder a project row's FILE_DIR stands for: upper-cased; a key is replaced by the folder of the
    // first equal key, and a key that is not in the map stays as it is.
    QString pretvoriDirektorij(const QString& fileDir) const;
    // The key of a folder: upper-cased; the first key whose folder equals it (either separator, a final one
    // or not), otherwise the folder itself.
    QString directoryKey(const QString& folder) const;
    // True when `fileDir` is a key ("#...") that no row of DIRECTORY maps.
    bool unknownKey(const QString& fileDir) const;

    QString root() const { return root_; }
    int size() const { return static_cast<int>(pairs_.size()); }

private:
    QString root_;
    QList<QPair<QString, QString>> pairs_; // key, folder
};

// The 1-based position of the last folder separator ("\" or "/") of `text`, -1 when there is none.
int desnaPozicija(const QString& text);

// A file chosen to join a project: its folder (without the final separator) and its name without the
// four-character extension, the name cut to 100 characters first.
struct ChosenFile {
    QString folder;
    QString name;
};
ChosenFile splitChosenFile(const QString& path);

// The file of a project row on this system: folder + NAME + ".SQL", the old drive folders ("c:\...")
// mapped to theirs, each part found ignoring case. `unknownKey` when the row's folder key leads nowhere.
struct RowFile {
    QString path;
    bool unknownKey = false;
};
RowFile rowFile(const DirectoryMap& map, const QString& fileDir, const QString& name);

// The lines of a project file. Throws TextFileError with a clear message when the file is missing, cannot
// be read or is not text (it holds NUL characters).
QStringList loadProjectFile(const QString& path);

// Compile-all and the script take the rows whose POSITION lies between -99 and 99.
bool buildsPosition(qint64 position);

// The type the script collects: the type chosen in the project window, or every row once ("ALL").
QString scriptType(const QString& chosenType);

// The script file in `folder`: folder + name + ".SQL", with one separator between them.
QString scriptFilePathIn(const QString& folder, const QString& name);

} // namespace projects
