// The editor's command line and command file: any parameters and any file give a command list and a start-up
// logon without harm, and a line of plain words splits back into those words.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/shell/commandline.h"

namespace {

void anyLine(const QString& line)
{
    const BatchLine split = splitBatchLine(line);
    fuzz::expect(!split.command.contains(u' ') && split.command == split.command.trimmed(),
                 "the command is one word");
    for (const QString* parameter : {&split.p1, &split.p2, &split.p3})
        fuzz::expect(*parameter == parameter->trimmed(), "a parameter is trimmed");
}

// Words without blanks or quotes, and one quoted parameter with blanks inside, come back as they were.
void plainWords(FuzzedDataProvider& provider)
{
    auto word = [&provider] {
        QString text;
        const int length = provider.ConsumeIntegralInRange(1, 8);
        for (int i = 0; i < length; ++i)
            text += QChar(provider.ConsumeIntegralInRange<char16_t>(u'!', u'~'));
        return text.remove(u'"').toUpper();
    };
    const QString command = word();
    const QString p1 = word();
    const QString quoted = word() + QStringLiteral(" ") + word();
    const QString p3 = word();
    const BatchLine split = splitBatchLine(command + QStringLiteral(" ") + p1 + QStringLiteral("  \"") + quoted
                                           + QStringLiteral("\" ") + p3);
    if (command.isEmpty() || p1.isEmpty())
        return;
    fuzz::expect(split.command == command && split.p1 == p1 && split.p2 == quoted.trimmed() && split.p3 == p3,
                 "a line of plain words splits back into them");
}

void anyCommandList(FuzzedDataProvider& provider)
{
    QStringList arguments;
    while (arguments.size() < 5 && provider.ConsumeBool())
        arguments.append(QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(24))));
    const TextList file = TextFile::decode(fuzz::bytesOf(provider.ConsumeRemainingBytesAsString()));
    const QStringList commands = buildCommandList(arguments, [&file](const QString&) { return file.lines; });
    fuzz::expect(isCommandFileForm(arguments) ? commands == file.lines : commands.size() <= 1,
                 "the command list is the file's lines or one line of the parameters");
    for (const QString& line : commands)
        anyLine(line);

    StartupLogon logon;
    const StartupServices services{[](const QString& user, const QString&) { return user.left(3); },
                                   [](StartupLogon& read) { read.connUser = QStringLiteral("STORED"); }};
    applyStartupCommands(commands, arguments, logon, services);
    hostsSeveralInstallations(file.lines, arguments.value(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyLine(QString::fromUtf8(fuzz::bytesOf(data, size)));
    FuzzedDataProvider provider(data, size);
    plainWords(provider);
    anyCommandList(provider);
    return 0;
}
