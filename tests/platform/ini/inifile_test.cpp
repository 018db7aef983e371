#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class IniTest {
protected:
    QString filePath() const { return dir.filePath(QStringLiteral("MONITOR.INI")); }

    // An IniFile on the test file, holding bytes (or missing when there are none).
    IniFile fileWith(const std::optional<QByteArray>& bytes) const
    {
        if (bytes)
            writeBytes(filePath(), *bytes);
        return IniFile(filePath());
    }

    QTemporaryDir dir;
};

// --- Reading ---------------------------------------------------------------------------------------------------

const QByteArray kSample = "; settings of both programs\r\n"
                           "orphan=before any section\r\n"
                           "[MONITOR]\r\n"
                           "  CURR_SHRANI =  ECM1  \r\n"
                           "Quoted=\"  two blanks  \"\r\n"
                           "Single='x'\r\n"
                           "Lonely=\"\r\n"
                           "Empty=\r\n"
                           "Path=c:\\prenos\\100%\\\r\n"
                           "Formula=a=b\r\n"
                           ";Commented=yes\r\n"
                           "Twice=first\r\n"
                           "twice=second\r\n"
                           "Escaped=%U%%0020a%000Db%0025%D800\r\n"
                           "Stray=%U%%0050%zz%1\r\n"
                           "[pl/sql]\r\n"
                           "CURR_LANGUAGE=SLO\r\n"
                           "[monitor]\r\n"
                           "Later=only in the second copy\r\n";

struct ReadCase {
    const char* name;
    std::optional<QByteArray> file;
    QString section;
    QString key;
    QString expected;
};

class IniRead : public IniTest, public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValueTheWayWindowsDoes)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(fileWith(c.file).readString(c.section, c.key, QStringLiteral("<default>")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"missing_file", std::nullopt, "MONITOR", "CURR_SHRANI", "<default>"},
        ReadCase{"missing_section", kSample, "ALIAS", "CURR_SHRANI", "<default>"},
        ReadCase{"missing_key", kSample, "MONITOR", "NONE", "<default>"},
        ReadCase{"blanks_around_key_and_value", kSample, "MONITOR", "CURR_SHRANI", "ECM1"},
        ReadCase{"section_and_key_ignore_case", kSample, "Monitor", "curr_shrani", "ECM1"},
        ReadCase{"enclosing_double_quotes", kSample, "MONITOR", "Quoted", "  two blanks  "},
        ReadCase{"enclosing_single_quotes", kSample, "MONITOR", "Single", "x"},
        ReadCase{"one_quote_stays", kSample, "MONITOR", "Lonely", "\""},
        ReadCase{"empty_value_is_not_the_default", kSample, "MONITOR", "Empty", ""},
        ReadCase{"hand_written_path_as_it_stands", kSample, "MONITOR", "Path", "c:\\prenos\\100%\\"},
        ReadCase{"value_keeps_later_equals", kSample, "MONITOR", "Formula", "a=b"},
        ReadCase{"comment_is_no_key", kSample, "MONITOR", ";Commented", "<default>"},
        ReadCase{"first_of_a_key_twice", kSample, "MONITOR", "TWICE", "first"},
        ReadCase{"escaped_value", kSample, "MONITOR", "Escaped", QString::fromUtf16(u" a\rb%\xD800", 6)},
        ReadCase{"stray_percent_signs_stand_for_themselves", kSample, "MONITOR", "Stray", "P%zz%1"},
        ReadCase{"section_with_a_slash", kSample, "PL/SQL", "CURR_LANGUAGE", "SLO"},
        ReadCase{"first_of_a_section_twice", kSample, "MONITOR", "Later", "<default>"},
        ReadCase{"key_before_any_section", kSample, "", "orphan", "<default>"},
        ReadCase{"windows1250_file", QByteArray("[A]\nk=\x9A\xE8\x9E\n"), "A", "k", QStringLiteral("ščž")},
        ReadCase{"utf8_file", QByteArray("[A]\nk=\xC4\x8D\xE4\xB8\xAD\n"), "A", "k", QStringLiteral("č中")},
        ReadCase{"section_after_three_byte_order_marks", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=1\n"), "A",
                 "k", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

class IniStructure : public IniTest, public ::testing::Test {};

TEST_F(IniStructure, ListsSectionsAndKeysInFileOrderOnceEach)
{
    const IniFile ini = fileWith(kSample);
    EXPECT_EQ(ini.readSections(), (QStringList{"MONITOR", "pl/sql"}));
    EXPECT_EQ(ini.readSection(QStringLiteral("monitor")),
              (QStringList{"CURR_SHRANI", "Quoted", "Single", "Lonely", "Empty", "Path", "Formula", "Twice",
                           "Escaped", "Stray"}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("Pl/Sql")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("ALIAS")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("MONITOR"), QStringLiteral("empty")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("MONITOR"), QStringLiteral("Later")));
    EXPECT_TRUE(IniFile(filePath() + QStringLiteral(".none")).readSections().isEmpty());
}

struct IntegerCase {
    const char* text;
    int expected;
};

class IniInteger : public IniTest, public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniInteger, ReadsDecimalAndHexadecimalElseTheDefault)
{
    const IniFile ini = fileWith("[S]\nk=" + QByteArray(GetParam().text) + "\n");
    EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QStringLiteral("k"), -99), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniInteger,
                         ::testing::Values(IntegerCase{"42", 42}, IntegerCase{" -7 ", -7}, IntegerCase{"$1F", 31},
                                           IntegerCase{"0x10", 16}, IntegerCase{"12abc", -99},
                                           IntegerCase{"", -99}, IntegerCase{"99999999999", -99}));

// --- Writing ---------------------------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::optional<QByteArray> before;
    std::function<void(IniFile&)> change;
    QByteArray after;
};

class IniWrite : public IniTest, public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust)
{
    const WriteCase& c = GetParam();
    IniFile ini = fileWith(c.before);
    c.change(ini);
    EXPECT_EQ(readBytes(filePath()), c.after);
}

void set(IniFile& ini, const char* section, const char* key, const QString& value)
{
    ini.writeString(QString::fromUtf8(section), QString::fromUtf8(key), value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"creates_file_and_section", std::nullopt, [](IniFile& i) { set(i, "MONITOR", "A", "1"); },
                  "[MONITOR]\nA=1\n"},
        WriteCase{"replaces_keeping_key_spelling_comments_and_crlf",
                  "; top\r\n[S]\r\n  Key = old ; not a comment\r\n;c\r\nx\r\n",
                  [](IniFile& i) { set(i, "s", "KEY", "new"); }, "; top\r\n[S]\r\nKey=new\r\n;c\r\nx\r\n"},
        WriteCase{"new_key_after_the_last_entry", "[S]\na=1\n\n; about T\n[T]\nb=2\n",
                  [](IniFile& i) { set(i, "S", "c", "3"); }, "[S]\na=1\nc=3\n\n; about T\n[T]\nb=2\n"},
        WriteCase{"new_key_in_empty_section", "[S]\n[T]\n", [](IniFile& i) { set(i, "S", "c", "3"); },
                  "[S]\nc=3\n[T]\n"},
        WriteCase{"new_section_at_the_end", "[S]\r\na=1", [](IniFile& i) { set(i, "T", "b", "2"); },
                  "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        WriteCase{"section_twice_write_goes_to_first", "[S]\na=1\n[s]\nb=2\n",
                  [](IniFile& i) { set(i, "S", "b", "3"); }, "[S]\na=1\nb=3\n[s]\nb=2\n"},
        WriteCase{"integer", "[S]\na=1\n", [](IniFile& i) { i.writeInteger("S", "a", -15); }, "[S]\na=-15\n"},
        WriteCase{"delete_key", "[S]\na=1\nb=2\n", [](IniFile& i) { i.deleteKey("s", "A"); }, "[S]\nb=2\n"},
        WriteCase{"delete_missing_key_leaves_no_file", std::nullopt, [](IniFile& i) { i.deleteKey("S", "a"); },
                  "<missing>"},
        WriteCase{"erase_every_copy_of_a_section", "x=0\n[S]\na=1\n;c\n[T]\nb=2\n[s]\nc=3\n",
                  [](IniFile& i) { i.eraseSection("S"); }, "x=0\n[T]\nb=2\n"},
        WriteCase{"windows1250_file_stays", "[S]\na=\xE8\n", [](IniFile& i) { set(i, "S", "b", "š"); },
                  "[S]\na=\xE8\nb=\x9A\n"},
        WriteCase{"utf8_file_with_bom_stays", "\xEF\xBB\xBF[S]\na=1\n", [](IniFile& i) { set(i, "S", "b", "š"); },
                  "\xEF\xBB\xBF[S]\na=1\nb=\xC5\xA1\n"},
        WriteCase{"outside_windows1250_in_windows1250_file_is_escaped", "[S]\na=\xE8\n",
                  [](IniFile& i) { set(i, "S", "b", "č中"); }, "[S]\na=\xE8\nb=%U%%010D%4E2D\n"},
        WriteCase{"outside_windows1250_in_new_file_makes_it_utf8", std::nullopt,
                  [](IniFile& i) { set(i, "S", "b", "č中"); }, "[S]\nb=\xC4\x8D\xE4\xB8\xAD\n"},
        WriteCase{"controls_and_end_blanks_are_escaped", std::nullopt,
                  [](IniFile& i) { set(i, "S", "p", QString::fromUtf16(u" a b\x01\t", 6)); },
                  "[S]\np=%U%%0020a b%0001%0009\n"},
        WriteCase{"quoted_value_is_escaped", std::nullopt, [](IniFile& i) { set(i, "S", "q", "'x'"); },
                  "[S]\nq=%U%'x'\n"},
        WriteCase{"marker_lookalike_is_escaped", std::nullopt, [](IniFile& i) { set(i, "S", "m", "%U%1"); },
                  "[S]\nm=%U%%0025U%00251\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every 16-bit code, lone surrogates and NUL included, in every kind of file, comes back as it was written.
TEST(IniValues, EveryValueReadsBackExactly)
{
    QString everyCode;
    for (int u = 0; u <= 0xFFFF; ++u)
        everyCode.append(QChar(static_cast<char16_t>(u)));
    const QStringList values{QString(),          "plain",   " lead",       "trail\t",   "\"quoted\"",
                             "%U%not escaped",   "100%",    "čšž",         "中文",       "a=b;c",
                             "line\r\nbreak",    everyCode, QString::fromUtf16(u"\xDFFF\xD800", 2)};
    const std::vector<std::optional<QByteArray>> files{std::nullopt, QByteArray("[S]\r\nx=\xE8\r\n"),
                                                       QByteArray("[S]\nx=\xC4\x8D\n")};
    for (const std::optional<QByteArray>& before : files) {
        for (const QString& value : values) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("a.ini"));
            if (before)
                writeBytes(path, *before);
            IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("v"), value);
            EXPECT_EQ(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("v")), value)
                << "value " << value.left(20).toStdString() << " in file " << before.value_or("<new>").toStdString();
            if (before) {
                EXPECT_EQ(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("x")), QStringLiteral("č"));
            }
        }
    }
}

// --- Failures and bad input ------------------------------------------------------------------------------------

class IniFailure : public IniTest, public ::testing::Test {
protected:
    // The message of the IniWriteError that change raises, or "<no error>".
    static QString errorOf(const std::function<void()>& change)
    {
        try {
            change();
        } catch (const IniWriteError& e) {
            return QString::fromStdString(e.what());
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(IniFailure, ReadOnlyFileOrFolderRaisesANamedErrorAndKeepsTheFile)
{
    IniFile ini = fileWith("[S]\na=1\n");
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QString fileError = errorOf([&] { ini.writeString("S", "a", "2"); });
    EXPECT_TRUE(fileError.contains(filePath()) && fileError.contains("read-only")) << fileError.toStdString();
    EXPECT_EQ(ini.readString("S", "a"), "1");

    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    IniFile inLocked(folder + "/MONITOR.INI");
    const QString folderError = errorOf([&] { inLocked.writeString("S", "a", "1"); });
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(folderError.contains(inLocked.path()) && folderError.contains("read-only"))
        << folderError.toStdString();
    EXPECT_FALSE(QFile::exists(inLocked.path()));
}

TEST_F(IniFailure, NamesThatWouldCorruptTheFileAreRefused)
{
    IniFile ini = fileWith("[S]\na=1\n");
    for (const auto& [section, key] : std::vector<std::pair<QString, QString>>{
             {"", "k"}, {"S", ""}, {"S", "a=b"}, {"S", "[T]"}, {"S", ";k"}, {"S\nT", "k"}, {"S", "k\r"},
             {"S", "\uFEFF[T]"}, {"\uFEFF", "k"}})
        EXPECT_NE(errorOf([&] { ini.writeString(section, key, "x"); }), "<no error>")
            << section.toStdString() << " / " << key.toStdString();
    EXPECT_EQ(readBytes(filePath()), QByteArray("[S]\na=1\n"));
}

struct BadInputCase {
    const char* name;
    QByteArray bytes;
};

class IniBadInput : public IniTest, public ::testing::TestWithParam<BadInputCase> {
protected:
    // Every section, key and value that reads see.
    static QStringList contents(const IniFile& ini)
    {
        QStringList all;
        for (const QString& section : ini.readSections())
            for (const QString& key : ini.readSection(section))
                all << section + "/" + key + "=" + ini.readString(section, key);
        return all;
    }
};

TEST_P(IniBadInput, ReadsWithoutCrashAndALaterWriteKeepsEveryOtherKey)
{
    IniFile ini = fileWith(GetParam().bytes);
    const QStringList before = contents(ini);
    EXPECT_FALSE(before.isEmpty());
    ini.writeString("S", "added", "1");
    QStringList after = contents(ini);
    EXPECT_TRUE(after.removeOne("S/added=1"));
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniBadInput,
    ::testing::Values(
        BadInputCase{"garbage_lines", "[S\n]]\n=no key\njust words\n[S]\na=1\n[]\nb=2\n\xFF\xFE\n[T]\nc=3\n"},
        BadInputCase{"section_twice", "[S]\na=1\n[T]\nb=2\n[S]\na=3\nc=4\n"},
        BadInputCase{"nul_and_binary", QByteArray("[S]\na=x\0y\n\x01\x02\x80\x81\n[B]\nz=\0\n", 23)},
        BadInputCase{"mixed_line_ends", "[S]\r\na=1\nb=2\r\r\n[T]\nc=3\r\n"},
        BadInputCase{"two_byte_order_marks", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\na=1\n[S]\nb=2\n"},
        BadInputCase{"three_byte_order_marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[A]\na=1\n[S]\nb=2\n"},
        BadInputCase{"ten_megabyte_value", "[S]\nbig=" + QByteArray(10 * 1024 * 1024, 'x') + "\n[T]\nc=3\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
