/*
 * Checks how TIFileInfo splits a version, answers for files without version data, recognises the
 * running program and reads a file's date. The version cases pass in ready strings and need no
 * file, while the others work on temporary files or on the test program itself. The expected
 * values of the running program therefore depend on how this test binary is built.
 */
#include "common/fileinfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// Starts from the program's own strings, so the cases differ in nothing but the file version.
TFileVersionStrings withVersion(const QString& fileVersion)
{
    TFileVersionStrings strings = TFileVersionStrings::ownProgram();
    strings.fileVersion = fileVersion;
    return strings;
}

} // namespace

// The first two parts make the version, with the second padded to two digits: "6.1" gives "6.01",
// while "10.123" keeps its three. If either is missing the version is empty, yet release and build
// still come from the third and fourth parts, as "7..2.14" shows. Spaces separate like dots.
TEST(FileInfo, VersionPartsFromTheFileVersion)
{
    const struct {
        const char* fileVersion;
        const char* version;
        const char* release;
        const char* build;
    } cases[] = {
        {"7.0.2.14", "7.00", "2", "14"},
        {"6.1", "6.01", "", ""},
        {"6.12.3", "6.12", "3", ""},
        {"10.123.0.1", "10.123", "0", "1"},
        {"7", "", "", ""},
        {"7..2.14", "", "2", "14"},
        {".5.1.1", "", "1", "1"},
        {"7.0 2 14", "7.00", "2", "14"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileVersion);
        const TIFileInfo info("any", withVersion(c.fileVersion));
        EXPECT_EQ(info.aiVersion(), c.version);
        EXPECT_EQ(info.aiRelease(), c.release);
        EXPECT_EQ(info.aiBuild(), c.build);
    }
}

TEST(FileInfo, AFileWithoutVersionInformationSaysSoEverywhere)
{
    QTemporaryDir dir;
    const QString other = dir.filePath("other.exe");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An existing empty file and a missing one must give the same answer.
    for (const QString& name : {other, dir.filePath("missing.exe")}) {
        SCOPED_TRACE(name.toStdString());
        const TIFileInfo info(name);
        for (const QString& value :
             {info.aiCompanyName(), info.aiFileDescription(), info.aiFileVersion(), info.aiInternalName(),
              info.aiLegalCopyright(), info.aiLegalTrademarks(), info.aiOriginalFilename(), info.aiProductName(),
              info.aiProductVersion(), info.aiComments(), info.aiVersion(), info.aiRelease(), info.aiBuild()})
            EXPECT_EQ(value, "No file info.");
    }
}

TEST(FileInfo, TheRunningProgramCarriesTheCompiledInVersion)
{
    const QString program = QCoreApplication::applicationFilePath();
    // Also when named through another path to the same file.
    const QString viaDot = QFileInfo(program).absolutePath() + "/./" + QFileInfo(program).fileName();
    for (const QString& name : {program, viaDot}) {
        const TIFileInfo info(name);
        EXPECT_EQ(info.aiFileVersion(), "7.0.2.14");
        EXPECT_EQ(info.aiProductVersion(), "7.0.2.14");
        EXPECT_EQ(info.aiVersion(), "7.00");
        EXPECT_EQ(info.aiRelease(), "2");
        EXPECT_EQ(info.aiBuild(), "14");
        EXPECT_EQ(info.aiInternalName(), "tests_common");
        EXPECT_EQ(info.aiOriginalFilename(), "tests_common");
        EXPECT_FALSE(info.aiCompanyName().isEmpty());
        EXPECT_FALSE(info.aiProductName().isEmpty());
        EXPECT_EQ(info.aiComments(), "");
    }
}

// The object is made before the file exists and is not made again, so a date remembered at
// construction would fail the later checks.
TEST(FileInfo, FileDateIsTheModificationTimeAskedEachTime)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("program");
    const TIFileInfo info(name);
    EXPECT_FALSE(info.aiFileDate().isValid());
    EXPECT_EQ(info.aiFileDateString(), "");
    EXPECT_EQ(info.aiFileTimeString(), "");

    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QDateTime stamp(QDate(2024, 3, 9), QTime(14, 5, 0));
    // Qt sets a file time only on an open file, hence the close comes after it.
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(info.aiFileDate(), stamp);
    // The expected texts come from the default locale too, so the test holds whatever that locale
    // is.
    EXPECT_EQ(info.aiFileDateString(), QLocale().toString(QDate(2024, 3, 9), QLocale::ShortFormat));
    EXPECT_EQ(info.aiFileTimeString(), QLocale().toString(QTime(14, 5, 0), QLocale::ShortFormat));
}
