// Import program logs: the scanner takes any lines without crashing or hanging, in time linear in the log;
// every statement it hands over starts with its "CREATE TRIGGER" line and holds no double quote, and a
// statement whose lines were not split by the import program reads back as itself when scanned again.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/tenants/importlog.h"

namespace {

QList<tenants::LogStatement> scan(const QStringList& lines, QString* openTitle = nullptr)
{
    tenants::ImportLogScanner scanner;
    QList<tenants::LogStatement> statements;
    for (const QString& line : lines)
        if (scanner.addLine(line))
            statements.append(scanner.statement());
    if (openTitle && scanner.inStatement())
        *openTitle = scanner.openTitle();
    return statements;
}

void anyLog(const QByteArray& bytes)
{
    const QStringList lines = TextFile::decode(bytes).lines;
    qsizetype inputChars = 0;
    for (const QString& line : lines)
        inputChars += line.size() + 2;
    QString openTitle;
    const QList<tenants::LogStatement> statements = scan(lines, &openTitle);
    fuzz::expect(openTitle.isEmpty() || openTitle.contains(QStringLiteral("CREATE TRIGGER")),
                 "an open statement is named by its CREATE TRIGGER line");
    qsizetype outputChars = 0;
    for (const tenants::LogStatement& s : statements) {
        outputChars += s.text.size();
        fuzz::expect(s.title.contains(QStringLiteral("CREATE TRIGGER")), "the title is a CREATE TRIGGER line");
        fuzz::expect(s.text.startsWith(s.title), "a statement starts with its CREATE TRIGGER line");
        fuzz::expect(!s.text.contains(QLatin1Char('"')), "double quotes are removed");
        const QStringList own = s.text.split(QStringLiteral("\r\n"));
        bool split = false;
        for (const QString& line : own)
            split = split || line.size() >= tenants::ImportLogScanner::kWrappedLength;
        if (split)
            continue;
        const QList<tenants::LogStatement> again = scan(own);
        fuzz::expect(again.size() == 1 && again.first().text == s.text, "scan(statement lines) == statement");
    }
    fuzz::expect(outputChars <= inputChars, "the statements are no longer than the log");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyLog(fuzz::bytesOf(data, size));
    return 0;
}
