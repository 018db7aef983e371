// Refresh scripts: whatever a file holds, its events are those of the file a writer renders from them, and
// every table the events name is built from them without failing.
#include "fuzz/fuzzsupport.h"

#include "platform/text/textfile.h"
#include "sqleditor/utilities/refresh/refreshscript.h"

namespace {

using refresh::ScriptEvent;

QStringList rendered(const QList<ScriptEvent>& events)
{
    QStringList lines;
    for (const ScriptEvent& event : events) {
        switch (event.kind) {
        case ScriptEvent::Kind::Setting:
            lines << event.key + QLatin1Char('=') + event.value;
            break;
        case ScriptEvent::Kind::Ignored:
            lines << event.key;
            break;
        case ScriptEvent::Kind::Run:
            lines << QStringLiteral("#");
            break;
        case ScriptEvent::Kind::Unclosed:
            break;
        }
    }
    return lines;
}

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const QList<ScriptEvent> events = refresh::readRefreshScript(text.lines);
    const QStringList written = rendered(events);
    const QList<ScriptEvent> again =
        refresh::readRefreshScript(TextFile::decode(TextFile::encode(written, text.format)).lines);
    fuzz::expect(again == events, "the rendered script reads as the same events");
    const auto tables = refresh::scriptTables(events);
    fuzz::expect(tables.size() == std::count_if(events.begin(), events.end(), [](const ScriptEvent& e) {
                     return e.kind == ScriptEvent::Kind::Run || e.kind == ScriptEvent::Kind::Unclosed;
                 }), "one table for each closing line or unclosed group");
    for (const auto& table : tables) {
        QStringList refusals;
        refresh::scriptInput(table, {{QStringLiteral("ID"), QStringLiteral("NUMBER"), false}}, {}, refusals);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
