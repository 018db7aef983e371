#include "sqleditor/core/plsql/filehistory.h"

#include "platform/ini/inifile.h"
#include "platform/text/pathname.h"

#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("EDITPL");
const QString kKey = QStringLiteral("HFILE");
const QString kMissing = QStringLiteral("X");

} // namespace

QString historyValue(const Tdatoteke& entry)
{
    return entry.ime + QLatin1Char('/') + entry.dir + QLatin1Char('/') + entry.datumUra;
}

std::optional<Tdatoteke> parseHistoryValue(const QString& value)
{
    const qsizetype first = value.indexOf(QLatin1Char('/'));
    const qsizetype last = value.lastIndexOf(QLatin1Char('/'));
    if (first <= 0 || last == first)
        return std::nullopt;
    return Tdatoteke{value.left(first), value.mid(first + 1, last - first - 1), value.mid(last + 1)};
}

QString historyStamp(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

QString FileHistory::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KvoTarvelo/PL_SQL.INI");
}

void FileHistory::load(const IniFile& file)
{
    entries_.clear();
    for (int i = 1; i <= maxEntries; ++i) {
        const QString value = file.readString(kSection, kKey + QString::number(i), kMissing);
        if (value == kMissing)
            break;
        if (std::optional<Tdatoteke> entry = parseHistoryValue(value))
            entries_.append(*entry);
    }
    sort();
}

void FileHistory::save(IniFile& file)
{
    sort();
    file.eraseSection(kSection);
    for (int i = 0; i < count(); ++i)
        file.writeString(kSection, kKey + QString::number(i + 1), historyValue(entries_.at(i)));
}

void FileHistory::sort()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Tdatoteke& a, const Tdatoteke& b) { return a.datumUra > b.datumUra; });
}

void FileHistory::add(const QString& name, const QString& folder, const QString& stamp)
{
    for (Tdatoteke& entry : entries_)
        if (entry.ime == name && entry.dir == folder) {
            entry.datumUra = stamp;
            return;
        }
    if (count() < maxEntries) {
        entries_.append(Tdatoteke{name, folder, stamp});
        return;
    }
    const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const Tdatoteke& a, const Tdatoteke& b) {
        return a.datumUra < b.datumUra;
    });
    *oldest = Tdatoteke{name, folder, stamp};
}

void FileHistory::touch(int index, const QString& stamp)
{
    entries_[index].datumUra = stamp;
}

void FileHistory::remove(int index)
{
    entries_.removeAt(index);
}

QStringList FileHistory::listLines() const
{
    QStringList lines;
    for (const Tdatoteke& entry : entries_)
        lines.append(entry.ime.toUpper().chopped(std::min<qsizetype>(4, entry.ime.size())) + QString(9, QLatin1Char(' ')) +
                     entry.dir);
    return lines;
}

QString FileHistory::filePath(int index) const
{
    return PathName::join(entries_.at(index).dir, entries_.at(index).ime);
}
