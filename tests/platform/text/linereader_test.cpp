#include "platform/text/linereader.h"
#include "platform/text/textfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

constexpr qsizetype kChunk = 1 << 16; // the reader's read size

struct ReadCase {
    const char* name;
    QByteArray bytes;
};

class LineReaderMatchesTextFile : public ::testing::TestWithParam<ReadCase> {};

// The streaming reader gives the lines and the format that reading the whole file gives.
TEST_P(LineReaderMatchesTextFile, SameLinesAndFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    file.close();

    const TextList whole = TextFile::decode(GetParam().bytes);
    LineReader reader(path);
    QStringList lines;
    QString text = QStringLiteral("kept");
    for (qsizetype length; (length = reader.readLine(text, 4)) >= 0;) {
        EXPECT_TRUE(text.startsWith(QLatin1StringView("kept")));
        lines.append(text.sliced(4, length));
    }
    EXPECT_EQ(reader.format(), whole.format);
    EXPECT_EQ(lines, whole.lines);
    EXPECT_EQ(reader.position(), GetParam().bytes.size());
}

QByteArray padded(qsizetype size, const QByteArray& tail)
{
    return QByteArray(size - 1, 'x') + "\n" + tail;
}

// Lines of every length up to 80 with the given pieces at every place in them: line ends, letters above
// ASCII and control characters land at each byte of a sixteen-byte block, before and after a line end in it.
QByteArray mixed(const QList<QByteArray>& pieces)
{
    QByteArray bytes;
    std::uint32_t state = 12345;
    for (int line = 0; line < 400; ++line) {
        const int length = line % 81;
        QByteArray text;
        while (text.size() < length) {
            state = state * 1103515245u + 12345u;
            const std::uint32_t pick = (state >> 16) % 8;
            text += pick < std::uint32_t(pieces.size()) ? pieces[qsizetype(pick)] : QByteArray(1, char('a' + pick));
        }
        bytes += text + (line % 7 == 0 ? "\n" : line % 11 == 0 ? "\r" : "\r\n");
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderMatchesTextFile,
    ::testing::Values(
        ReadCase{"empty", ""},
        ReadCase{"crlf", "select 1\r\n/\r\n"},
        ReadCase{"no_final_end", "a\nb"},
        ReadCase{"lone_cr", "a\rb\r\rc"},
        ReadCase{"utf8", "\xC4\x8D\xC5\xA1\n/\n"},
        ReadCase{"windows1250", "insert '\xE8\x9A\x9E'\r\n/\r\n"},
        ReadCase{"utf8_bom_ascii", "\xEF\xBB\xBFselect\r\n"},
        ReadCase{"bom_only", "\xEF\xBB\xBF"},
        ReadCase{"invalid_after_valid", "\xC4\x8D\xE8\n"},
        ReadCase{"overlong", "\xC0\xAF\n"},
        ReadCase{"surrogate", "\xED\xA0\x80\n"},
        ReadCase{"above_unicode", "\xF4\x90\x80\x80\n"},
        ReadCase{"noncharacter", "\xEF\xBF\xBE\n"},
        ReadCase{"truncated_sequence", "ok\n\xE2\x82"},
        ReadCase{"nul_inside", QByteArray("a\0b\n", 4)},
        ReadCase{"cr_lf_split_by_chunk", padded(kChunk - 1, "y\r\nz\r\n")},
        ReadCase{"lone_cr_at_chunk_end", padded(kChunk - 1, "y\rz\n")},
        ReadCase{"cr_last_byte_of_chunk", QByteArray(kChunk - 1, 'q') + "\r\nnext"},
        ReadCase{"line_longer_than_chunk", QByteArray(3 * kChunk + 7, 'l') + "\r\nshort\r\n"},
        ReadCase{"utf8_sequence_split_by_chunk", QByteArray(kChunk - 1, 'a') + "\xC5\xA1\n"},
        ReadCase{"late_windows1250_byte", QByteArray(2 * kChunk, 'a') + "\n\xC4\x8D\xE8\n"},
        ReadCase{"windows1250_letters_and_tabs_everywhere", mixed({"\xE8", "\x9A\x8A", "\t", "\x01", "\xFF"})},
        ReadCase{"utf8_letters_and_tabs_everywhere", mixed({"\xC4\x8D", "\xE2\x82\xAC", "\t", "\x0B"})},
        ReadCase{"ascii_controls_everywhere", mixed({"\t", "\x0C", QByteArray(1, '\0'), "\x1F", "\x7F"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, MissingFileNamesIt)
{
    try {
        LineReader reader(QStringLiteral("/nonexistent/folder/v701.sql"));
        FAIL() << "no error";
    } catch (const TextFileError& error) {
        EXPECT_NE(QString::fromStdString(error.what()).indexOf(QStringLiteral("v701.sql")), -1);
    }
}

} // namespace
