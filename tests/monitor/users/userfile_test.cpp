/*
 * Checks the user file format without a window or a server. Bytes become lines in TextFile; read()
 * turns the lines into an ImportFile or into a problem with its line number, and write() turns an
 * ImportFile back into lines. saveExport() goes straight from names to a file of bare names, which
 * needs a header before read() accepts it. A ReadResult has either a file or a problem, so the
 * tests look at `file` before they use it.
 */
#include "monitor/users/userfile.h"
#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace userfile;

// Takes the literals as UTF-8 for names such as "Čuk". A literal ends at its first NUL, so the
// case with a NUL inside a name builds its list directly.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

TEST(UserFile, ReadsHeaderDefaultsAndUserLines)
{
    // Header entries work with or without spaces around the colon, and unknown ones such as NEKAJ
    // are passed over. Roles are split at the commas, trimmed and put in capitals.
    const ReadResult result = read(lines({"Uvoz uporabnikov", "RULE : CONNECT, plv_read ", "DEFAULT TS:USERS",
                                          "NEKAJ : drugo", "DEFAULT TS : data", "UPORABNIKI", "bob",
                                          " BOB ", "", "ana/ geslo z presledki /komentar", "Čuk/x/y/z",
                                          "eva/ dolgo geslo ", " \t "}));
    ASSERT_TRUE(result.file.has_value()) << result.problem.text.toStdString();
    const ImportFile& file = *result.file;
    EXPECT_EQ(file.roles, QStringList({"CONNECT", "PLV_READ"}));
    EXPECT_EQ(file.defaultTablespace, QStringLiteral("DATA")); // a later line replaces the earlier value
    EXPECT_EQ(file.temporaryTablespace, kTemporaryTablespace);
    const QList<ImportUser> expected = {{7, "BOB", ""},
                                        {8, "BOB", ""},
                                        {10, "ANA", "geslo z presledki"},
                                        {11, QString::fromUtf8("ČUK"), "x"},
                                        {12, "EVA", "dolgo geslo"}};
    EXPECT_EQ(file.users, expected);

    const ReadResult defaults = read(lines({"UPORABNIKI", "SCOTT/tiger"}));
    ASSERT_TRUE(defaults.file.has_value());
    EXPECT_EQ(defaults.file->roles, QStringList({"CONNECT", "PLV"}));
    EXPECT_EQ(defaults.file->defaultTablespace, QStringLiteral("VESK_PR"));
    EXPECT_EQ(defaults.file->temporaryTablespace, QStringLiteral("VESK_TEMP"));
}

TEST(UserFile, RefusesABadFileNamingTheLine)
{
    // One character over the limit of 100.
    const QString longValue(101, QLatin1Char('A'));
    const struct {
        QStringList file;
        int line;
        const char* says;
    } cases[] = {
        {lines({"RULE : CONNECT", "BOB/x"}), 0, "no line \"UPORABNIKI\""},
        {lines({"RULE : CONNECT", "uporabniki", "BOB"}), 0, "no line \"UPORABNIKI\""},
        {lines({"UPORABNIKI ", "BOB"}), 0, "no line \"UPORABNIKI\""},
        {QStringList{"RULE : " + longValue.left(50) + "," + longValue.left(51), "UPORABNIKI"}, 1, "longer than 100"},
        {QStringList{"UPORABNIKI", "BOB/" + longValue}, 2, "longer than 100"},
        {lines({"RULE : CONNECT,,PLV", "UPORABNIKI"}), 1, "Role \"\""},
        {lines({"RULE : DBA;DROP", "UPORABNIKI"}), 1, "Role \"DBA;DROP\""},
        {lines({"X", "TEMPORARY TS : my temp", "UPORABNIKI"}), 2, "Tablespace \"my temp\""},
        {lines({"UPORABNIKI", "OK/x", "", "BOB SMITH/x"}), 4, "User \"BOB SMITH\""},
        {lines({"UPORABNIKI", "/x"}), 2, "User \"\""},
        // In capitals the letter becomes "J" and a combining mark, which is no name.
        {QStringList{"UPORABNIKI", QChar(0x01F0) + QStringLiteral("en")}, 2, "User"},
        {lines({"UPORABNIKI", "BOB/a\"b"}), 2, "double quotation mark"},
        {QStringList{"UPORABNIKI", "OK", QStringLiteral("B") + QChar(0) + "OB"}, 3, "NUL"},
    };
    for (const auto& c : cases) {
        const ReadResult result = read(c.file);
        EXPECT_FALSE(result.file.has_value()) << c.says;
        EXPECT_EQ(result.problem.line, c.line) << c.says;
        EXPECT_TRUE(result.problem.text.contains(QString::fromUtf8(c.says))) << result.problem.text.toStdString();
    }
    // A long password between two "/" is whole and is taken.
    EXPECT_TRUE(read(QStringList{"UPORABNIKI", "BOB/" + longValue + "/"}).file.has_value());
    // With a line number the message names it; with 0 that part is left out, as the second check
    // shows.
    EXPECT_EQ(problemMessage(QStringLiteral("/tmp/u.txt"), {3, QStringLiteral("What.")}),
              QStringLiteral("No user is imported from /tmp/u.txt, line 3: What."));
    EXPECT_EQ(problemMessage(QStringLiteral("/tmp/u.txt"), {0, QStringLiteral("What.")}),
              QStringLiteral("No user is imported from /tmp/u.txt: What."));
}

TEST(UserFile, ATextFileInUtf16IsRefusedAtItsFirstLine)
{
    const QString text = QStringLiteral("UPORABNIKI\r\nBOB/x\r\n");
    // FF FE is the mark of little-endian UTF-16. The text follows as raw 16-bit units, two bytes
    // for each of size().
    QByteArray bytes("\xff\xfe");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Every second byte of this text is zero, so read as single-byte text the first line holds NUL
    // characters and is refused before the users line could be found.
    const ReadResult result = read(TextFile::decode(bytes).lines);
    EXPECT_FALSE(result.file.has_value());
    EXPECT_EQ(result.problem.line, 1);
}

TEST(UserFile, WritesTheCanonicalFormThatReadsBack)
{
    // "junk" and the comment "c" are lost on the way, the missing tablespaces are written out with
    // their defaults, and "z/" comes back as "Z", since an empty password equals none.
    const ReadResult first = read(lines({"junk", "RULE: a ,b", "UPORABNIKI", " x / p w /c", "y", "z/"}));
    ASSERT_TRUE(first.file.has_value());
    const QStringList written = write(*first.file);
    EXPECT_EQ(written, lines({"RULE : A,B", "DEFAULT TS : VESK_PR", "TEMPORARY TS : VESK_TEMP", "UPORABNIKI",
                              "X/p w", "Y", "Z"}));
    // The written form is stable: reading it and writing it again gives the same lines.
    const ReadResult again = read(written);
    ASSERT_TRUE(again.file.has_value());
    EXPECT_EQ(write(*again.file), written);

    // "BOB/" followed by 150 characters would be refused as too long; a password closed by a
    // second "/" is accepted. The round trip therefore holds only if write() closes a long
    // password.
    ImportFile longPassword;
    longPassword.users = {{1, "BOB", QString(150, QLatin1Char('p'))}};
    const ReadResult back = read(write(longPassword));
    ASSERT_TRUE(back.file.has_value());
    EXPECT_EQ(back.file->users.first().password, longPassword.users.first().password);
}

TEST(UserFile, ExportAndImportRoundTripThroughARealFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("uporabniki.txt");
    const QStringList names = {"ANA", QString::fromUtf8("ČRT"), "SCOTT"};
    saveExport(path, names);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // "Č" is in Windows-1250.
    EXPECT_EQ(raw.readAll(), QByteArray("ANA\r\n\xc8RT\r\nSCOTT\r\n"));
    raw.close();

    // The exported names under a header import as those users.
    TextList exported = TextFile::load(path);
    // Two prepends put the lines in reverse: the users line goes in first, and RULE then lands
    // above it, where header entries are read.
    exported.lines.prepend(kUsersLine);
    exported.lines.prepend("RULE : CONNECT");
    const ReadResult imported = read(exported.lines);
    ASSERT_TRUE(imported.file.has_value());
    QStringList importedNames;
    for (const ImportUser& user : imported.file->users)
        importedNames.append(user.name);
    EXPECT_EQ(importedNames, names);

    // LF files read the same.
    QFile lf(folder.filePath("lf.txt"));
    ASSERT_TRUE(lf.open(QIODevice::WriteOnly));
    lf.write("UPORABNIKI\nANA/x\n");
    // Closing flushes the lines to the file, which load() then opens by its name.
    lf.close();
    EXPECT_EQ(read(TextFile::load(lf.fileName()).lines).file->users.first().password, QStringLiteral("x"));
}

// The folder is missing, so the file cannot be created. saveExport() has to throw and must not
// create the folders on its own.
TEST(UserFile, AnExportToAnUnwritableFolderLeavesNoFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("missing/folder/u.txt");
    EXPECT_THROW(saveExport(path, {"ANA"}), TextFileError);
    EXPECT_FALSE(QFile::exists(path));
}

// The password is worked out from the name alone, so the same name gives the same one again. It
// must hold no double quote, because it is placed between double quotes in CREATE USER.
TEST(UserFile, TheDefaultPasswordDependsOnTheName)
{
    EXPECT_EQ(defaultPassword(QStringLiteral("BOB")), defaultPassword(QStringLiteral("BOB")));
    EXPECT_NE(defaultPassword(QStringLiteral("BOB")), defaultPassword(QStringLiteral("ANA")));
    EXPECT_FALSE(defaultPassword(QStringLiteral("BOB")).isEmpty());
    EXPECT_FALSE(defaultPassword(QStringLiteral("BOB")).contains(QLatin1Char('"')));
}

} // namespace
