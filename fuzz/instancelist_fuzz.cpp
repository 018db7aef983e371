// The database list "instance.txt" of the editor's batch runs: any bytes give a list of database names, each
// one trimmed and not empty; the list written back one name a line reads back as the same list.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/batch/batchfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TextList file = TextFile::decode(fuzz::bytesOf(data, size));
    const QStringList databases = databaseList(file.lines);
    for (const QString& name : databases) {
        fuzz::expect(!name.isEmpty() && name == name.trimmed(), "a database name is trimmed and not empty");
        fuzz::expect(!name.contains(u'\n') && !name.contains(u'\r'), "a database name is one line");
    }
    fuzz::expect(databases.size() <= file.lines.size(), "a line names at most one database");
    const QByteArray written = TextFile::encode(databases, file.format);
    fuzz::expect(databaseList(TextFile::decode(written).lines) == databases, "the list reads back as written");
    return 0;
}
