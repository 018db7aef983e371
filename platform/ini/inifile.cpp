#include "platform/ini/inifile.h"

#include "platform/ini/inidocument.h"
#include "platform/ini/inivalue.h"
#include "platform/text/textfile.h"

#include <QFile>

namespace {

// The file as it is on disk now: its lines, its format and what a new value may need of it.
struct Snapshot {
    IniDocument document;
    TextFormat format;
    IniValue::Room room = IniValue::Room::Open;
};

bool beyondAscii(const QStringList& lines)
{
    for (const QString& line : lines)
        for (const QChar c : line)
            if (c.unicode() >= 0x80)
                return true;
    return false;
}

IniValue::Room roomOf(const TextList& list)
{
    if (list.format.encoding == TextEncoding::Utf8)
        return IniValue::Room::Utf8;
    return beyondAscii(list.lines) ? IniValue::Room::Windows1250 : IniValue::Room::Open;
}

// A file that does not exist reads as empty; one that exists but cannot be read throws TextFileError.
Snapshot load(const QString& path)
{
    Snapshot snapshot;
    if (!QFile::exists(path))
        return snapshot;
    TextList list = TextFile::load(path);
    snapshot.room = roomOf(list);
    snapshot.format = list.format;
    snapshot.document = IniDocument(std::move(list.lines));
    return snapshot;
}

// For reading: a file that cannot be read counts as missing.
IniDocument readDocument(const QString& path)
{
    try {
        return load(path).document;
    } catch (const TextFileError&) {
        return IniDocument();
    }
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw IniWriteError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path, reason).toStdString());
}

// For writing: a file that exists but cannot be read is never replaced, or its other lines would be lost.
Snapshot loadForWrite(const QString& path)
{
    try {
        return load(path);
    } catch (const TextFileError& e) {
        throw IniWriteError(e.what());
    }
}

void store(const QString& path, const Snapshot& snapshot)
{
    try {
        TextFile::writeAtomically(path, TextFile::encode(snapshot.document.lines(), snapshot.format));
    } catch (const TextFileError& e) {
        throw IniWriteError(e.what());
    }
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

void checkNames(const QString& path, const QString& section, const QString& key)
{
    const QString s = section.trimmed();
    if (s.isEmpty() || hasLineBreak(section))
        fail(path, QStringLiteral("\"%1\" is not a valid section name").arg(section));
    const QString k = key.trimmed();
    if (k.isEmpty() || hasLineBreak(key) || key.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        fail(path, QStringLiteral("\"%1\" is not a valid key name").arg(key));
}

bool parseInteger(const QString& text, int* value)
{
    bool ok = false;
    if (text.startsWith(u'$'))
        *value = text.sliced(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        *value = text.sliced(2).toInt(&ok, 16);
    else
        *value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

const QString& IniFile::path() const
{
    return path_;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QString> raw = readDocument(path_).rawValue(section, key);
    return raw ? IniValue::read(*raw) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    return parseInteger(readString(section, key), &value) ? value : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    return readDocument(path_).hasSection(section);
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return readDocument(path_).rawValue(section, key).has_value();
}

QStringList IniFile::readSection(const QString& section) const
{
    return readDocument(path_).keys(section);
}

QStringList IniFile::readSections() const
{
    return readDocument(path_).sections();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    checkNames(path_, section, key);
    Snapshot snapshot = loadForWrite(path_);
    bool needsUtf8 = false;
    const QString raw = IniValue::write(value, snapshot.room, &needsUtf8);
    if (needsUtf8)
        snapshot.format.encoding = TextEncoding::Utf8;
    snapshot.document.setRawValue(section, key, raw);
    store(path_, snapshot);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Snapshot snapshot = loadForWrite(path_);
    if (snapshot.document.removeKey(section, key))
        store(path_, snapshot);
}

void IniFile::eraseSection(const QString& section)
{
    Snapshot snapshot = loadForWrite(path_);
    if (snapshot.document.removeSection(section))
        store(path_, snapshot);
}
