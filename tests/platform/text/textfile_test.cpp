/*
 * Pins down how text files turn into lines plus a format (encoding, byte order mark, line end) and
 * back again. Two tables drive decode() and encode() on bytes in memory, and the fixture tests
 * then go through save() and load() on files in a temporary folder. The common thread is that a
 * text must read back as it was written, so encode() may depart from the encoding asked for and
 * reports the one it used. Failures are expected as TextFileError, with the old file left as it
 * was.
 */
#include "platform/text/textfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kLf = QStringLiteral("\n");
const QString kCr = QStringLiteral("\r");

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    // The line ends are not part of the lines, and a final end opens no further line: "a\n\n"
    // gives "a" and "", not three lines.
    QStringList lines;
    TextFormat format;
};

class TextDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextDecode, SplitsLinesAndRecognisesTheFormat)
{
    const DecodeCase& c = GetParam();
    const TextList list = TextFile::decode(c.bytes);
    EXPECT_EQ(list.lines, c.lines);
    EXPECT_EQ(list.format, c.format);
}

// These short names keep the tables readable. In the decode table plain ASCII without a mark
// counts as Windows1250, since its bytes are the same in both encodings.
constexpr auto cp = TextEncoding::Windows1250;
constexpr auto u8 = TextEncoding::Utf8;

// The encoding is settled for the whole text, not line by line: C4 8D alone reads as "č" in UTF-8,
// but a stray E8 two lines later turns the same two bytes into "ÄŤ". The line end reported is the
// first one met, while the splitting still accepts the others, so "a\n\r\nb\r\n" gives "a", "",
// "b" with LF. One leading mark is taken off; further ones stay as characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDecode,
    ::testing::Values(
        DecodeCase{"empty", "", {}, {cp, false, kLf}},
        DecodeCase{"crlf", "a\r\nb\r\n", {"a", "b"}, {cp, false, kCrLf}},
        DecodeCase{"lf_without_final_end", "a\nb", {"a", "b"}, {cp, false, kLf}},
        DecodeCase{"lone_cr", "a\rb\r", {"a", "b"}, {cp, false, kCr}},
        DecodeCase{"mixed_first_wins", "a\n\r\nb\r\n", {"a", "", "b"}, {cp, false, kLf}},
        DecodeCase{"blank_last_line", "a\n\n", {"a", ""}, {cp, false, kLf}},
        DecodeCase{"utf8", "\xC4\x8D\xC5\xA1\n", {QStringLiteral("čš")}, {u8, false, kLf}},
        DecodeCase{"windows1250", "\xE8\x9A\n", {QStringLiteral("čš")}, {cp, false, kLf}},
        DecodeCase{"utf8_bom_with_ascii", "\xEF\xBB\xBFselect\r\n", {"select"}, {u8, true, kCrLf}},
        DecodeCase{"second_mark_is_text", "\xEF\xBB\xBF\xEF\xBB\xBFx\n", {QStringLiteral("\uFEFFx")}, {u8, true, kLf}},
        DecodeCase{"three_marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[A]\n",
                   {QStringLiteral("\uFEFF\uFEFF[A]")}, {u8, true, kLf}},
        DecodeCase{"invalid_utf8_after_valid", "\xC4\x8D\xE8\n", {QStringLiteral("ÄŤč")}, {cp, false, kLf}},
        DecodeCase{"invalid_utf8_in_a_later_line", "\xC4\x8D\r\nx\r\n\xE8\r\n",
                   {QStringLiteral("ÄŤ"), "x", QStringLiteral("č")}, {cp, false, kCrLf}},
        DecodeCase{"sequence_cut_by_a_line_end", "\xC4\n\x8D\n", {QStringLiteral("Ä"), QStringLiteral("Ť")}, {cp, false, kLf}},
        DecodeCase{"mark_starting_a_later_line_is_text", "\xC4\x8D\n\xEF\xBB\xBFx\n",
                   {QStringLiteral("č"), QStringLiteral("\uFEFFx")}, {u8, false, kLf}},
        DecodeCase{"nul_inside", QByteArray("a\0b\n", 4), {QString::fromUtf16(u"a\0b", 3)}, {cp, false, kLf}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
    const char* name;
    QStringList lines;
    TextFormat format;
    QByteArray bytes;
    // The encoding expected in the output, which can differ from the one in `format`.
    TextEncoding written;
};

class TextEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(TextEncode, WritesEveryLineWithItsEndAndLosesNothing)
{
    const EncodeCase& c = GetParam();
    TextFormat used;
    EXPECT_EQ(TextFile::encode(c.lines, c.format, &used), c.bytes);
    EXPECT_EQ(used.encoding, c.written);
}

// "čšž" would be E8 9A 9E in the code page, which is also one valid three-byte UTF-8 sequence, so
// decode() would misread it; it is written as UTF-8 instead. A single "č" stays in the code page
// because E8 before a line end is not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEncode,
    ::testing::Values(
        EncodeCase{"empty", {}, {cp, false, kCrLf}, "", cp},
        EncodeCase{"crlf", {"a", "b"}, {cp, false, kCrLf}, "a\r\nb\r\n", cp},
        EncodeCase{"windows1250", {QStringLiteral("č")}, {cp, false, kLf}, "\xE8\n", cp},
        EncodeCase{"utf8_kept", {QStringLiteral("č")}, {u8, false, kLf}, "\xC4\x8D\n", u8},
        EncodeCase{"utf8_bom_kept", {"x"}, {u8, true, kLf}, "\xEF\xBB\xBFx\n", u8},
        EncodeCase{"bytes_that_would_read_as_utf8_become_utf8", {QStringLiteral("čšž")}, {cp, false, kLf},
                   "\xC4\x8D\xC5\xA1\xC5\xBE\n", u8},
        EncodeCase{"outside_code_page_becomes_utf8", {QStringLiteral("č中")}, {cp, false, kLf},
                   "\xC4\x8D\xE4\xB8\xAD\n", u8}),
    [](const auto& info) { return std::string(info.param.name); });

class TextFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // An ASSERT leaves just this helper, so after a failed open the calling test still runs on.
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        // The marker text makes a failed open differ from an empty file in the comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
};

TEST_F(TextFiles, SavingWithoutAFormatKeepsTheFormatOfTheReplacedFile)
{
    const QString crlfAnsi = path("ansi.sql");
    writeBytes(crlfAnsi, "select 1\r\nfrom dual\r\n");
    TextFile::save(crlfAnsi, {"čas", "x"});
    // The literal is split after E8 because a hex escape takes in all following hex digits, and
    // the "a" would be one.
    EXPECT_EQ(readBytes(crlfAnsi), QByteArray("\xE8" "as\r\nx\r\n"));

    const QString utf8 = path("utf8.sql");
    writeBytes(utf8, "\xC5\xBE\n");
    TextFile::save(utf8, {"čas"});
    EXPECT_EQ(readBytes(utf8), QByteArray("\xC4\x8D" "as\n"));

    // With no file to replace, the format falls back to Windows1250 with LF.
    const QString fresh = path("new.sql");
    EXPECT_EQ(TextFile::save(fresh, {"čas"}), (TextFormat{cp, false, kLf}));
    EXPECT_EQ(readBytes(fresh), QByteArray("\xE8" "as\n"));
}

TEST_F(TextFiles, LoadReadsWhatSaveWrote)
{
    const QStringList lines{QStringLiteral("Geslo čšž"), QString(), QStringLiteral("中文")};
    // The code page is asked for, but "中文" lies outside it, so the whole file becomes UTF-8 and
    // the returned format says so.
    const TextFormat written = TextFile::save(path("a.txt"), lines, TextFormat{cp, false, kCrLf});
    const TextList loaded = TextFile::load(path("a.txt"));
    EXPECT_EQ(loaded.lines, lines);
    EXPECT_EQ(loaded.format, written);
    EXPECT_EQ(loaded.format, (TextFormat{u8, false, kCrLf}));
}

// Since decode() drops one leading mark, a text that itself begins with U+FEFF needs a real mark
// in front of it. The file then starts with EF BB BF twice, whichever encoding was asked for.
TEST_F(TextFiles, ATextStartingWithAByteOrderMarkCharacterKeepsIt)
{
    const QStringList lines{QStringLiteral("\uFEFFselect"), QStringLiteral("\uFEFF")};
    for (const TextFormat& format : {TextFormat{u8, false, kLf}, TextFormat{cp, false, kCrLf}}) {
        const QString file = path("mark.txt");
        QFile::remove(file);
        EXPECT_TRUE(TextFile::save(file, lines, format).byteOrderMark);
        EXPECT_EQ(TextFile::load(file).lines, lines);
        EXPECT_EQ(readBytes(file).left(6), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"));
    }
}

TEST_F(TextFiles, FailuresNameTheFileAndLeaveItIntact)
{
    const QString missing = path("no/such/folder/a.txt");
    try {
        TextFile::save(missing, {"x"});
        FAIL() << "saving into a missing folder succeeded";
    } catch (const TextFileError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(missing)) << e.what();
    }
    EXPECT_THROW(TextFile::load(missing), TextFileError);

    const QString readOnly = path("ro.txt");
    writeBytes(readOnly, "old\n");
    // Just the read permissions remain, so the save has to be refused before the old content is
    // touched.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    try {
        TextFile::save(readOnly, {"new"});
        FAIL() << "saving over a read-only file succeeded";
    } catch (const TextFileError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("read-only"))) << e.what();
    }
    EXPECT_EQ(readBytes(readOnly), QByteArray("old\n"));
}

} // namespace
