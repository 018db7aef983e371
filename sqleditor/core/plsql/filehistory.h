#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile;

// One recently used file of the PL/SQL editor.
struct Tdatoteke {
    QString ime;       // file name without folder
    QString dir;       // folder, ending in a separator
    QString datumUra;  // time stamp "YYYY.MM.DD hh:mm:ss": the newest is the greatest

    friend bool operator==(const Tdatoteke&, const Tdatoteke&) = default;
};

// The stored value of an entry: name, "/", folder, "/", stamp. A folder may itself hold "/": the name ends
// at the first "/" and the stamp begins after the last one.
QString historyValue(const Tdatoteke& entry);
// Nothing for a value that lacks a name or one of the two separators.
std::optional<Tdatoteke> parseHistoryValue(const QString& value);
// The stamp of a moment.
QString historyStamp(const QDateTime& moment);

// The list of recently used files, kept in "PL_SQL.INI", section EDITPL, keys HFILE1 to HFILEn, newest first.
class FileHistory {
public:
    static constexpr int maxEntries = 25;

    // "PL_SQL.INI" in the user's configuration folder.
    static QString defaultPath();

    const QList<Tdatoteke>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }

    // Reads HFILE1 to HFILE25 up to the first missing key; values that cannot be read are skipped.
    void load(const IniFile& file);
    // Erases the section and writes the sorted entries. Throws IniWriteError.
    void save(IniFile& file);

    // Newest first; of equal stamps the earlier entry stays first.
    void sort();
    // A file opened at `stamp`: an entry of the same name and folder gets the stamp; otherwise the file is
    // added, in place of the oldest entry when the list is full.
    void add(const QString& name, const QString& folder, const QString& stamp);
    // Gives the entry a new stamp.
    void touch(int index, const QString& stamp);
    void remove(int index);

    // The lines of the history list: the name upper-cased without its last four characters, nine blanks,
    // the folder.
    QStringList listLines() const;
    // The full file name of an entry.
    QString filePath(int index) const;

private:
    QList<Tdatoteke> entries_;
};
