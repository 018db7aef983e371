#include "platform/ini/inifile.h"

#include "platform/ini/inicontent.h"
#include "platform/ini/inidocument.h"
#include "platform/text/textfile.h"

#include <QFile>

namespace {

// A file that does not exist reads as empty; one that exists but cannot be read throws TextFileError.
IniContent load(const QString& path)
{
    if (!QFile::exists(path))
        return IniContent();
    return IniContent(TextFile::load(path));
}

// For reading: a file that cannot be read counts as missing.
IniContent readContent(const QString& path)
{
    try {
        return load(path);
    } catch (const TextFileError&) {
        return IniContent();
    }
}

// For writing: a file that exists but cannot be read is never replaced, or its other lines would be lost.
IniContent loadForWrite(const QString& path)
{
    try {
        return load(path);
    } catch (const TextFileError& e) {
        throw IniWriteError(e.what());
    }
}

void store(const QString& path, const IniContent& content)
{
    try {
        TextFile::writeAtomically(path, content.bytes());
    } catch (const TextFileError& e) {
        throw IniWriteError(e.what());
    }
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
    return readContent(path_).read(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    return parseInteger(readString(section, key), &value) ? value : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    return readContent(path_).document().hasSection(section);
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return readContent(path_).document().rawValue(section, key).has_value();
}

QStringList IniFile::readSection(const QString& section) const
{
    return readContent(path_).document().keys(section);
}

QStringList IniFile::readSections() const
{
    return readContent(path_).document().sections();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString problem = IniContent::nameProblem(section, key);
    if (!problem.isEmpty())
        throw IniWriteError(QStringLiteral("Cannot write the file \"%1\": %2").arg(path_, problem).toStdString());
    IniContent content = loadForWrite(path_);
    content.write(section, key, value);
    store(path_, content);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    IniContent content = loadForWrite(path_);
    if (content.document().removeKey(section, key))
        store(path_, content);
}

void IniFile::eraseSection(const QString& section)
{
    IniContent content = loadForWrite(path_);
    if (content.document().removeSection(section))
        store(path_, content);
}
