// INI files: any file reads without harm, and writing one key changes that key alone.
#include "fuzz/fuzzsupport.h"

#include "platform/ini/inicontent.h"
#include "platform/ini/inidocument.h"
#include "platform/text/textfile.h"

#include <QList>

namespace {

struct Entry {
    QString section;
    QString key;
    QString value;
};

// Every value that reads see, through the names the file lists.
QList<Entry> entriesOf(const IniContent& content)
{
    QList<Entry> entries;
    for (const QString& section : content.document().sections())
        for (const QString& key : content.document().keys(section))
            entries.append({section, key, content.read(section, key).value_or(QStringLiteral("<missing>"))});
    return entries;
}

bool sameName(const QString& a, const QString& b)
{
    return IniDocument::trimBlanks(a).compare(IniDocument::trimBlanks(b), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const QString section = QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(24)));
    const QString key = QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(24)));
    const QString value = fuzz::utf16Of(provider.ConsumeRandomLengthString(64));
    IniContent content(TextFile::decode(fuzz::bytesOf(provider.ConsumeRemainingBytesAsString())));

    const QList<Entry> before = entriesOf(content);
    if (!IniContent::nameProblem(section, key).isEmpty())
        return 0;
    content.write(section, key, value);
    const IniContent after(TextFile::decode(content.bytes()));

    fuzz::expect(after.read(section, key) == value, "a written value reads back exactly");
    for (const Entry& entry : before) {
        if (sameName(entry.section, section) && sameName(entry.key, key))
            continue;
        fuzz::expect(after.read(entry.section, entry.key) == entry.value, "every other key stays unchanged");
    }
    fuzz::expect(entriesOf(after).size() >= before.size(), "no key disappears");
    return 0;
}
