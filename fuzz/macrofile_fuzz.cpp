// Macro files: any file parses into macros that are written back as the same macros, and any macros that
// pass the settings dialog's check read back exactly as they were: parse(write(x)) == x.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/shell/macrofile.h"

namespace {

// The text of a macro as the dialog keeps it: its lines joined with CR LF.
QString crLfLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

MacroFile writtenAndRead(const MacroFile& macros, const TextFormat& format)
{
    return MacroFile::parse(TextFile::decode(TextFile::encode(macros.lines(), format)).lines);
}

void anyFile(const QByteArray& bytes)
{
    const TextList file = TextFile::decode(bytes);
    const MacroFile macros = MacroFile::parse(file.lines);
    fuzz::expect(!macros.unwritable().has_value(), "macros read from a file can be written back");
    fuzz::expect(writtenAndRead(macros, file.format) == macros, "a file read and written holds the same macros");
}

QString someText(FuzzedDataProvider& provider, size_t maxLength)
{
    return QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(maxLength)));
}

void anyMacros(FuzzedDataProvider& provider)
{
    TextFormat format;
    format.encoding = provider.ConsumeBool() ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    format.lineEnd = provider.ConsumeBool() ? QStringLiteral("\r\n") : QStringLiteral("\n");
    MacroFile macros;
    while (macros.looseLines.size() < 2 && provider.ConsumeBool())
        macros.looseLines.append(someText(provider, 16));
    while (provider.remaining_bytes() > 0 && macros.shortcuts.size() + macros.popups.size() < 8) {
        const QString name = someText(provider, 8);
        const QString text = crLfLines(someText(provider, 64));
        if (provider.ConsumeBool())
            macros.shortcuts.append({name, text});
        else
            macros.popups.append({name, text});
    }
    const std::optional<MacroProblem> problem = macros.unwritable();
    if (!problem) {
        fuzz::expect(writtenAndRead(macros, format) == macros, "macros the dialog accepts read back as they were");
        return;
    }
    const bool startsMacro = problem->text.startsWith(u'#') || problem->text.startsWith(u'/');
    const bool lineBreak = problem->text.contains(u'\r') || problem->text.contains(u'\n');
    fuzz::expect(problem->line == 0 ? lineBreak || startsMacro : startsMacro,
                 "a refused macro names a line that would read back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    FuzzedDataProvider provider(data, size);
    anyMacros(provider);
    return 0;
}
