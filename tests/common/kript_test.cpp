/*
 * Checks a password scrambler that depends on instance and user, a store that keeps scrambled
 * passwords in the settings file, and a DES string cipher with Base64 output. The store tests
 * redirect SettingsFile to a temporary folder, save through shraniGeslo or shraniGesla, then read
 * back through vzemiGeslo or look at the raw entries. The cipher tests compare with fixed
 * reference texts and check which exception a bad key or damaged input raises.
 */
#include "common/kript.h"

#include "platform/app/silentabort.h"
#include "platform/ini/settingsfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace {

// --- Scrambler ---------------------------------------------------------------------------------------------

struct ScrambleCase {
    // Becomes the last part of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    QString instanca;
    QString kljuc;
    QString geslo;
    // The scrambler loses information, so this is often not geslo: "pass  " comes back as "PASS".
    QString readBack;
};

class Scrambler : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(Scrambler, ReadsBackCutToFifteenUpperCasedWithoutTrailingBlanks)
{
    const ScrambleCase& c = GetParam();
    const QString scrambled = TKript::kriptiraj(c.instanca, c.kljuc, c.geslo);
    // The scrambled form has 15 characters whatever the length of the password: "abc" and a text
    // of twenty characters both give 15. Only an empty password stays empty.
    EXPECT_EQ(scrambled.size(), c.geslo.isEmpty() ? 0 : 15);
    EXPECT_EQ(TKript::deKriptiraj(c.instanca, c.kljuc, scrambled), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scrambler,
    ::testing::Values(
        ScrambleCase{"plain", "PROD", "SCOTT", "tiger", "TIGER"},
        ScrambleCase{"exactly_fifteen", "PROD", "SCOTT", "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        ScrambleCase{"twenty_cut_to_fifteen", "PROD", "SCOTT", "abcdefghijklmnopqrst", "ABCDEFGHIJKLMNO"},
        ScrambleCase{"trailing_blanks_lost", "PROD", "SCOTT", "pass  ", "PASS"},
        ScrambleCase{"leading_blank_kept", "PROD", "SCOTT", " pass", " PASS"},
        ScrambleCase{"only_ascii_letters_upper_cased", "PROD", "SCOTT", "geslo čšž1", "GESLO čšž1"},
        ScrambleCase{"empty_stays_empty", "PROD", "SCOTT", "", ""},
        ScrambleCase{"one_character_user", "PROD", "X", "abc", "ABC"},
        ScrambleCase{"empty_instance", "", "SCOTT", "abc", "ABC"},
        ScrambleCase{"empty_user_and_instance", "", "", "abc", "ABC"},
        ScrambleCase{"non_ascii_names", "BAZA_Č", "UPORABNIK_Ž", "x", "X"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests above register under "Cases/Scrambler", so this plain suite can share
// the name without mixing fixture classes.
TEST(Scrambler, KeepsTheStoredFormOfEveryBuild)
{
    const QString scrambled = TKript::kriptiraj("PROD", "SCOTT", "tiger");
    // A fixed text, because a round trip would still pass if both directions changed together,
    // while values already saved in settings files would no longer decode.
    EXPECT_EQ(scrambled, QString::fromUtf16(u"2I;W-\"}=q!r8z%7"));
    // Each of these two changes one input, the user and then the instance, to show that both take
    // part in the scrambling.
    EXPECT_NE(TKript::kriptiraj("PROD", "SYSTEM", "tiger"), scrambled);
    EXPECT_NE(TKript::kriptiraj("TEST", "SCOTT", "tiger"), scrambled);
}

TEST(Scrambler, HandEditedValuesDecodeWithoutCrashing)
{
    // The explicit length 3 is needed because the text starts with a NUL, where fromUtf16 would
    // otherwise stop and give an empty string.
    for (const QString& value : {QStringLiteral("hand edited value that is far longer than fifteen characters"),
                                 QString::fromUtf16(u"\0\xD800\xFFFF", 3), QStringLiteral("x")}) {
        QString decoded;
        EXPECT_NO_THROW(decoded = TKript::deKriptiraj("PROD", "SCOTT", value));
        // Decoding may cut or trim the value but must not return more characters than it was
        // given.
        EXPECT_LE(decoded.size(), value.size());
    }
}

// --- Password store ----------------------------------------------------------------------------------------

class PasswordStore : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder and
    // no settings file.
    void SetUp() override { SettingsFile::setFolder(dir.path()); }
    // The temporary folder is deleted with the fixture right after this, so the setting must stop
    // pointing to it.
    void TearDown() override { SettingsFile::setFolder(QString()); }

    QTemporaryDir dir;
};

struct StoreCase {
    const char* name;
    // A function rather than a call, because the table is built when the tests are registered,
    // before SetUp has redirected the settings folder.
    std::function<void()> save;
    QString instanca;
    QString upor;
    QString expected;
};

// Takes the parameter from WithParamInterface because PasswordStore already derives from Test;
// TestWithParam would bring in a second Test base.
class PasswordStoreCases : public PasswordStore, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(PasswordStoreCases, ReadsBackWhatWasSaved)
{
    GetParam().save();
    EXPECT_EQ(TKript::vzemiGeslo(GetParam().instanca, GetParam().upor), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordStoreCases,
    ::testing::Values(
        StoreCase{"saved", [] { TKript::shraniGeslo("PROD", "scott", "", "tiger"); }, "PROD", "SCOTT", "TIGER"},
        StoreCase{"database_name_ignores_case", [] { TKript::shraniGeslo("prod", "SCOTT", "", "tiger"); }, "PROD",
                  "scott", "TIGER"},
        StoreCase{"twenty_characters_keep_fifteen",
                  [] { TKript::shraniGeslo("PROD", "SCOTT", "", "abcdefghijklmnopqrst"); }, "PROD", "SCOTT",
                  "ABCDEFGHIJKLMNO"},
        StoreCase{"star_leaves_the_entry",
                  [] {
                      TKript::shraniGeslo("PROD", "SCOTT", "", "tiger");
                      // "*" means "leave as it is" and is not stored as a password, so "tiger"
                      // survives this call.
                      TKript::shraniGeslo("PROD", "SCOTT", "", "*");
                  },
                  "PROD", "SCOTT", "TIGER"},
        StoreCase{"empty_password_clears_the_entry",
                  [] {
                      TKript::shraniGeslo("PROD", "SCOTT", "", "tiger");
                      // Unlike "*", an empty password does overwrite the entry, and reading it
                      // back gives an empty string.
                      TKript::shraniGeslo("PROD", "SCOTT", "", "");
                  },
                  "PROD", "SCOTT", ""},
        StoreCase{"empty_user_saves_under_current_user", [] { TKript::shraniGeslo("PROD", "", "system", "manager"); },
                  "PROD", "SYSTEM", "MANAGER"},
        StoreCase{"no_user_at_all_saves_under_stars", [] { TKript::shraniGeslo("PROD", "", "", "secret"); }, "PROD",
                  "*****", "SECRET"},
        StoreCase{"no_entry_for_the_user", [] { TKript::shraniGeslo("PROD", "SCOTT", "", "tiger"); }, "PROD",
                  "SYSTEM", ""},
        StoreCase{"no_section_for_the_database", [] { TKript::shraniGeslo("PROD", "SCOTT", "", "tiger"); }, "TEST",
                  "SCOTT", ""},
        StoreCase{"no_file_at_all", [] {}, "PROD", "SCOTT", ""},
        StoreCase{"schema_passwords_star_skips_one",
                  [] {
                      TKript::shraniGesla("prod", "v1", "m1", "r1");
                      // The star protects only its own argument: m1 stays under MIVO_UTIL, while
                      // the next case shows that r2 replaces r1 under RUZIVI.
                      TKript::shraniGesla("prod", "v2", "*", "r2");
                  },
                  "PROD", "MIVO_UTIL", "M1"},
        StoreCase{"schema_passwords_others_written",
                  [] {
                      TKript::shraniGesla("prod", "v1", "m1", "r1");
                      TKript::shraniGesla("prod", "v2", "*", "r2");
                  },
                  "Prod", "RUZIVI", "R2"},
        StoreCase{"schema_passwords_of_a_non_ascii_database", [] { TKript::shraniGesla("čšž", "v", "m", "r"); },
                  "čšž", "VESK", "V"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordStore, KeepsScrambledValuesInTheDatabaseSection)
{
    // The section name is upper-cased to BAZA_PROD, but the entry keeps the user as typed,
    // "Scott". The value is still the one scrambled for "SCOTT".
    TKript::shraniGeslo("prod", "Scott", "", "tiger");
    // The empty second password creates an empty MIVO_UTIL entry, while the star creates none,
    // which is why RUZIVI is absent from the list below.
    TKript::shraniGesla("prod", "v", "", "*");
    const IniFile ini = SettingsFile::open();
    EXPECT_EQ(ini.readSections(), QStringList{"BAZA_PROD"});
    EXPECT_EQ(ini.readSection("BAZA_PROD"), (QStringList{"Scott", "VESK", "MIVO_UTIL"}));
    EXPECT_EQ(ini.readString("BAZA_PROD", "Scott"), TKript::kriptiraj("prod", "SCOTT", "tiger"));
    // The default "<missing>" tells an entry that exists but is empty from one that was not
    // written.
    EXPECT_EQ(ini.readString("BAZA_PROD", "MIVO_UTIL", "<missing>"), "");
}

// Scrambled passwords may hold any 16-bit code; the settings file carries them all.
TEST_F(PasswordStore, PasswordsWhoseScrambledFormHoldsAnyCodeReadBack)
{
    // Holds 15 codes that a text file could mangle: NULs, surrogates, line breaks, "=" and "%".
    // The length is passed because the text begins with a NUL.
    const QString scrambled = QString::fromUtf16(u"\0\x01\xD800\xDFFF\n\r==%U%\x1F\x85\xFFFE\0", 15);
    const QString password = TKript::deKriptiraj("PROD", "SYS", scrambled);
    // Works backwards from the wanted scrambled form to a password. If that password did not
    // scramble to exactly this form, the store checks below would prove nothing, so the test stops
    // here.
    ASSERT_EQ(TKript::kriptiraj("PROD", "SYS", password), scrambled);
    TKript::shraniGeslo("PROD", "SYS", "", password);
    EXPECT_EQ(SettingsFile::open().readString("BAZA_PROD", "SYS"), scrambled);
    EXPECT_EQ(TKript::vzemiGeslo("PROD", "SYS"), password);
}

// --- DES string cipher -------------------------------------------------------------------------------------

struct DesCase {
    const char* name;
    QString key;
    QString plain;
    QString base64; // computed independently with a reference DES implementation
};

class DesCipher : public ::testing::TestWithParam<DesCase> {};

TEST_P(DesCipher, MatchesTheReferenceBothWays)
{
    const DesCase& c = GetParam();
    // Each direction is compared with the reference text, since a cipher that is merely consistent
    // with itself would pass a round trip.
    EXPECT_EQ(TKript::ADEncryptString(c.plain, c.key), c.base64);
    EXPECT_EQ(TKript::ADDecryptString(c.base64, c.key), c.plain);
}

// Padding adds 1 to 8 bytes, so a full block grows too: "12345678" becomes 16 bytes, or 24 Base64
// characters, and the empty text becomes one block of padding. Blanks around the key do not count,
// so "  MivoKey1 " gives the same result as "MivoKey1".
INSTANTIATE_TEST_SUITE_P(
    Cases, DesCipher,
    ::testing::Values(DesCase{"one_byte", "MivoKey1", "x", "KPFNVbXjbZU="},
                      DesCase{"whole_block_gets_a_pad_block", "MivoKey1", "12345678", "lSIugTiS6t6/ItQHssCMuA=="},
                      DesCase{"windows1250_text", "MivoKey1", "Geslo čšž!", "6CSSRGW/J6ay0a+6N/0dEg=="},
                      DesCase{"two_blocks", "MivoKey1", "Mivo_sql prijava: čas",
                              "nb5+B8+Owy684ZqOppHnVGdZeWkxJjJ8"},
                      DesCase{"key_blanks_trimmed", "  MivoKey1 ", "x", "KPFNVbXjbZU="},
                      DesCase{"key_low_bytes", "čšžČŠŽab", "scott/tiger", "2cfdtFFkZWL8eMerBM2OpQ=="},
                      DesCase{"empty_text", "MivoKey1", "", "vyLUB7LAjLg="}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesCipherKey, KeyNotEightCharactersAbortsSilently)
{
    // Only outer blanks are trimmed: " 1234 5678 " still has nine characters because the inner
    // blank counts, so it is refused like the others.
    for (const QString& key : {QStringLiteral("1234567"), QStringLiteral("123456789"), QStringLiteral(" 1234 5678 "),
                               QString()}) {
        for (const auto& run : std::vector<std::function<void()>>{[&] { TKript::ADEncryptString("x", key); },
                                                                  [&] { TKript::ADDecryptString("KPFNVbXjbZU=", key); }}) {
            try {
                run();
                ADD_FAILURE() << "key \"" << key.toStdString() << "\" was accepted";
            } catch (const SilentAbort& e) {
                EXPECT_STREQ(e.what(), "RERID encryption key must be 8 chars/bytes!");
            }
        }
    }
    // Empty text returns before the key is looked at; otherwise the five characters of "short"
    // would abort.
    EXPECT_EQ(TKript::ADDecryptString("", "short"), "");
}

TEST(DesCipherInput, DamagedTextRaisesAClearError)
{
    // The texts fail in different ways. "AAAA" is valid Base64 but gives three bytes, not a whole
    // block of eight, while "KPFNVbXjbAU=" has the right size and differs from a good text in one
    // character.
    for (const QString& damaged : {QStringLiteral("not base64!"), QStringLiteral("KPFNVb"), QStringLiteral("AAAA"),
                                   QStringLiteral("KPFNVbXjbAU="),
                                   QStringLiteral("čšž=")}) {
        EXPECT_THROW(TKript::ADDecryptString(damaged, "MivoKey1"), KriptError) << damaged.toStdString();
    }
    try {
        // Nothing in the text names its key, so a wrong key shows only through the padding.
        // Another wrong key could yield valid padding by chance; this fixed pair gives the same
        // outcome on each run.
        TKript::ADDecryptString("KPFNVbXjbZU=", "OtherKey");
        FAIL() << "a text encrypted with another key decrypted";
    } catch (const KriptError& e) {
        EXPECT_NE(std::string(e.what()).find("padding"), std::string::npos) << e.what();
    }
}

} // namespace
