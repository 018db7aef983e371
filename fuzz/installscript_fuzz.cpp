// Install scripts: the statements of any script, put back together with "/" lines between them, split into
// the same statements again; their number is one more than the script's "/" lines. A statement as it is
// sent is cut of blanks at both ends, keeps at most one final ";", and trims to itself again.
#include "fuzz/fuzzsupport.h"

#include "monitor/install/installscript.h"
#include "platform/text/textfile.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

void anyScript(const QByteArray& bytes)
{
    const QStringList lines = TextFile::decode(bytes).lines;
    const QStringList statements = installscript::splitStatements(lines);
    qsizetype slashes = 0;
    for (const QString& line : lines)
        slashes += line.trimmed() == QLatin1String("/") ? 1 : 0;
    fuzz::expect(statements.size() == slashes + 1, "one statement more than the \"/\" lines");

    QStringList rebuilt;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (i > 0)
            rebuilt.append(QStringLiteral("/"));
        rebuilt.append(statements[i].split(u'\n'));
    }
    fuzz::expect(installscript::splitStatements(rebuilt) == statements, "rebuilt scripts split the same way");

    for (const QString& statement : statements) {
        const QString sent = installscript::TrimStatement(statement);
        fuzz::expect(installscript::TrimStatement(sent) == sent, "a trimmed statement trims to itself");
        if (sent.isEmpty())
            continue;
        fuzz::expect(!isBlank(sent.front()) && !isBlank(sent.back()), "no blanks at either end");
        fuzz::expect(!sent.endsWith(QLatin1String(";;")), "at most one final \";\"");
        const QString body = sent.endsWith(u';') ? sent.chopped(1) : sent;
        fuzz::expect(statement.contains(body), "the statement is a part of the text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyScript(fuzz::bytesOf(data, size));
    return 0;
}
