// The host application's log text as the log viewer reads it: pieces join into exactly the text they split,
// any text splits into well-formed entries that hold every line from the first header on, and a log written
// from entries reads back as those entries.
#include "fuzz/fuzzsupport.h"

#include "sqleditor/core/mivolog/logtext.h"

#include <vector>

namespace {

void piecesJoin(FuzzedDataProvider& provider, const QString& text)
{
    QStringList pieces;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype size = provider.ConsumeIntegralInRange<qsizetype>(1, text.size() - at);
        pieces.append(text.mid(at, size));
        at += size;
    }
    int next = 0;
    const mivolog::LogReading reading = mivolog::readPieces([&] {
        return next < pieces.size() ? pieces.at(next++) : QStringLiteral("END");
    });
    const bool answerInText = pieces.contains(QStringLiteral("NOK")) || pieces.contains(QStringLiteral("END"));
    if (!answerInText)
        fuzz::expect(reading.outcome == mivolog::LogReading::Outcome::Read && reading.text == text,
                     "the pieces join into the text");
}

void entriesHoldTheLines(const QString& text)
{
    const mivolog::ParsedLog log(text, QStringLiteral("07"), QStringLiteral("2026"));
    const QStringList lines = mivolog::splitLines(text);
    qsizetype firstHeader = -1;
    int headers = 0;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (lines.at(at).startsWith(QStringLiteral("##"))) {
            headers += 1;
            if (firstHeader < 0)
                firstHeader = at;
        }
    }
    fuzz::expect(std::size_t(headers) == log.entries().size(), "one entry per header line");
    QStringList held;
    for (std::size_t at = log.entries().size(); at-- > 0;) {
        const mivolog::LogEntry& entry = log.entries().at(at);
        fuzz::expect(entry.descriptionStart <= entry.descriptionEnd && entry.descriptionEnd <= text.size(),
                     "a description lies in the text");
        if (at + 1 < log.entries().size())
            fuzz::expect(entry.descriptionStart > log.entries().at(at + 1).descriptionStart, "newest first");
        held.append(QStringLiteral("#header"));
        for (const QString& line : log.descriptionLines(at)) {
            fuzz::expect(!line.startsWith(QStringLiteral("##")), "no header inside a description");
            held.append(line);
        }
    }
    QStringList expected;
    for (qsizetype at = firstHeader < 0 ? lines.size() : firstHeader; at < lines.size(); ++at)
        expected.append(lines.at(at).startsWith(QStringLiteral("##")) ? QStringLiteral("#header") : lines.at(at));
    fuzz::expect(held == expected, "the entries hold every line from the first header on");
}

// A field of a header or a description line: no line break, and no "/" in a header field.
QString field(FuzzedDataProvider& provider, bool header)
{
    QString text = QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(12)));
    text.remove(u'\r').remove(u'\n');
    if (header)
        text.remove(u'/');
    else if (text.startsWith(QStringLiteral("##")))
        text.prepend(u' ');
    return text;
}

void writtenEntriesReadBack(FuzzedDataProvider& provider)
{
    struct Written {
        QString day, time, user, action;
        QStringList description;
    };
    std::vector<Written> written;
    QString text;
    while (written.size() < 8 && provider.ConsumeBool()) {
        Written entry;
        entry.day = QStringLiteral("%1").arg(provider.ConsumeIntegralInRange(1, 31), 2, 10, QLatin1Char('0'));
        entry.time = field(provider, true);
        entry.user = field(provider, true);
        entry.action = field(provider, true);
        const int lines = provider.ConsumeIntegralInRange(0, 3);
        for (int line = 0; line < lines; ++line)
            entry.description.append(field(provider, false));
        text += QStringLiteral("##") + entry.day + QStringLiteral(" ") + entry.time + QStringLiteral("/")
                + entry.user + QStringLiteral("/") + entry.action + QStringLiteral("/\r\n");
        for (const QString& line : entry.description)
            text += line + QStringLiteral("\r\n");
        written.push_back(entry);
    }
    const mivolog::ParsedLog log(text, QStringLiteral("02"), QStringLiteral("2027"));
    fuzz::expect(log.entries().size() == written.size(), "every written entry is read");
    for (std::size_t at = 0; at < written.size(); ++at) {
        const Written& entry = written.at(written.size() - 1 - at);
        const mivolog::LogEntry& read = log.entries().at(at);
        fuzz::expect(read.when == QStringLiteral(" ") + entry.day + QStringLiteral(".02.2027  ") + entry.time
                         && read.user == QStringLiteral("  ") + entry.user
                         && read.action == QStringLiteral("  ") + entry.action,
                     "the cells read back");
        fuzz::expect(log.descriptionLines(at) == entry.description, "the description reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    switch (provider.ConsumeIntegralInRange(0, 1)) {
    case 0: {
        const QString text = QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(4096)));
        entriesHoldTheLines(text);
        piecesJoin(provider, text);
        break;
    }
    default:
        writtenEntriesReadBack(provider);
        break;
    }
    return 0;
}
