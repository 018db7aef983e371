/*
 * Translates between the folder keys stored with project rows and real folders, and builds and
 * reads the files those rows name. DirectoryMap::fromRows prepares the key and folder pairs in
 * upper case, and the lookups upper-case their argument to match. rowFile turns a row into a path
 * through that map, and loadProjectFile reads a path as lines, throwing TextFileError when it
 * refuses one.
 */
#include "sqleditor/core/projects/projectfiles.h"

#include "platform/text/legacyfolders.h"
#include "platform/text/scriptfilepath.h"
#include "platform/text/textfile.h"

#include <QFileInfo>

namespace projects {

namespace {

const QString kDrive = QStringLiteral("#DRIVE");

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// A folder as compared: either separator, no final one.
QString comparable(const QString& folder)
{
    QString text = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size check keeps a lone "/" from shrinking to nothing.
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

DirectoryMap DirectoryMap::fromRows(const QList<DirectoryRow>& rows)
{
    DirectoryMap map;
    for (const DirectoryRow& row : rows) {
        if (row.name.toUpper() == kDrive)
            map.root_ = row.fileDir.toUpper();
        else
            map.pairs_.append({row.name.toUpper(), row.fileDir.toUpper()});
    }
    // A second pass, since the #DRIVE row may come after rows that build on it. With a root of
    // "D:", "#DRIVE\SRC" becomes "D:\SRC".
    for (auto& pair : map.pairs_) {
        if (pair.second.startsWith(kDrive))
            pair.second = map.root_ + pair.second.mid(kDrive.size());
    }
    return map;
}

QString DirectoryMap::pretvoriDirektorij(const QString& fileDir) const
{
    const QString text = fileDir.toUpper();
    if (!text.startsWith(QLatin1Char('#')))
        return text;
    for (const auto& pair : pairs_) {
        if (pair.first == text)
            return pair.second;
    }
    // A key without a pair comes back as it is; unknownKey tells that case apart from a real
    // folder.
    return text;
}

QString DirectoryMap::directoryKey(const QString& folder) const
{
    const QString text = folder.toUpper();
    const QString wanted = comparable(text);
    for (const auto& pair : pairs_) {
        if (comparable(pair.second) == wanted)
            return pair.first;
    }
    // A folder without a key is its own key, which pretvoriDirektorij later passes through
    // unchanged.
    return text;
}

bool DirectoryMap::unknownKey(const QString& fileDir) const
{
    const QString text = fileDir.toUpper();
    if (!text.startsWith(QLatin1Char('#')))
        return false;
    for (const auto& pair : pairs_) {
        if (pair.first == text)
            return false;
    }
    return true;
}

int desnaPozicija(const QString& text)
{
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
        if (isSeparator(text.at(i)))
            return i + 1;
    }
    return -1;
}

ChosenFile splitChosenFile(const QString& path)
{
    const int at = desnaPozicija(path);
    ChosenFile file;
    // For "C:\src\abc.sql" the position is 7, just past the last separator, so the folder is
    // "C:\src" and the name starts at "abc.sql".
    file.folder = at > 0 ? path.left(at - 1) : QString();
    const QString name = path.mid(at > 0 ? at : 0).left(100);
    // The limit of 100 counts the four characters cut here, so at most 96 remain.
    file.name = name.left(qMax(0, static_cast<int>(name.size()) - 4));
    return file;
}

RowFile rowFile(const DirectoryMap& map, const QString& fileDir, const QString& name)
{
    RowFile file;
    file.unknownKey = map.unknownKey(fileDir);
    QString folder = map.pretvoriDirektorij(fileDir);
    // Drops final separators so that the join below adds exactly one.
    while (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    const QString written = folder.isEmpty() ? name + QStringLiteral(".SQL")
                                             : folder + QLatin1Char('/') + name + QStringLiteral(".SQL");
    file.path = scriptFilePath(QString(), LegacyFolders::map(written));
    return file;
}

QStringList loadProjectFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw TextFileError(QStringLiteral("The file %1 does not exist").arg(path).toStdString());
    TextList list = TextFile::load(path);
    for (const QString& line : list.lines) {
        // A NUL character in a line marks the file as binary.
        if (line.contains(QChar(0)))
            throw TextFileError(QStringLiteral("The file %1 is not a text file").arg(path).toStdString());
    }
    return list.lines;
}

bool buildsPosition(qint64 position)
{
    return position >= -99 && position <= 99;
}

QString scriptType(const QString& chosenType)
{
    const QString type = chosenType.trimmed().toUpper();
    return type.isEmpty() ? QStringLiteral("ALL") : type;
}

QString scriptFilePathIn(const QString& folder, const QString& name)
{
    QString base = folder;
    if (!base.isEmpty() && !isSeparator(base.back()))
        base += QLatin1Char('/');
    return base + name + QStringLiteral(".SQL");
}

} // namespace projects
