#include "sqleditor/core/versioncheck/versionfile.h"

#include "platform/text/textfile.h"
#include "platform/text/windows1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QList<VersionLine> kLines = {
    {"PACKAGE", "PKG_A", "V01.02", "2024-01-05:10:11:12"},
    {"PACKAGE BODY", "PKG_A", "V01.02", "2024-01-05:10:11:13"},
    {"PROCEDURE", "P#1", kNoVersion, "2023-12-31:23:59:59"},
    {"TRIGGER", "TRG_ŠOLA_WITH_A_LONG_NAME_" + QString(100, u'X'), "V00.01", "2024-02-29:00:00:00"},
};

TEST(VersionFile, WriteReadWriteGivesTheSameBytes)
{
    const QStringList written = writeVersionFile(kLines, "a.VER");
    EXPECT_EQ(written.first(), QStringLiteral("PACKAGE#PKG_A#V01.02#2024-01-05:10:11:12#"));
    EXPECT_EQ(written.at(2), QStringLiteral("PROCEDURE#P#1#      #2023-12-31:23:59:59#"));
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const QByteArray bytes = TextFile::encode(written, {TextEncoding::Windows1250, false, QString::fromLatin1(lineEnd)});
        const TextList read = TextFile::decode(bytes);
        const VersionFile file = readVersionFile(read.lines, "a.VER");
        EXPECT_TRUE(file.bad.isEmpty());
        EXPECT_EQ(file.lines, kLines) << "names up to 128 characters and names with \"#\" keep every field";
        EXPECT_EQ(TextFile::encode(writeVersionFile(file.lines, "a.VER"), read.format), bytes);
    }
}

TEST(VersionFile, LinesThatCannotBeReadAreKeptAsSuch)
{
    const QStringList lines{"PACKAGE#PKG_A#V01.02#2024-01-05:10:11:12#",
                            "",
                            "PACKAGE#PKG_B#V01.02#",
                            "PACKAGE#PKG_C#V01.02#2024-01-05:10:11:12#junk",
                            "#PKG_D#V01.02#2024-01-05:10:11:12#",
                            "PACKAGE#PKG_" + QString(QChar(0)) + "E#V01.02#2024-01-05:10:11:12#",
                            "FUNCTION#F#V02.00#2024-01-05:10:11:12#   "};
    const VersionFile file = readVersionFile(lines, "a.VER");
    ASSERT_EQ(file.lines.size(), 2);
    EXPECT_EQ(file.lines.at(1), (VersionLine{"FUNCTION", "F", "V02.00", "2024-01-05:10:11:12"}));
    ASSERT_EQ(file.bad.size(), 4);
    EXPECT_EQ(file.bad.at(0).line, 3);
    EXPECT_TRUE(file.bad.at(0).reason.contains("fewer than four fields"));
    EXPECT_TRUE(file.bad.at(1).reason.contains("not closed"));
    EXPECT_TRUE(file.bad.at(2).reason.contains("empty"));
    EXPECT_TRUE(file.bad.at(3).reason.contains("NUL"));
    EXPECT_THROW(readVersionFile({}, "a.VER"), VersionFileError);
    EXPECT_THROW(readVersionFile({"", "  "}, "a.VER"), VersionFileError);
}

TEST(VersionFile, AFieldTheFileCannotKeepIsRefused)
{
    EXPECT_THROW(writeVersionFile({{"PACKAGE", "A", "V01#02", "t"}}, "a.VER"), VersionFileError);
    EXPECT_THROW(writeVersionFile({{"PACKAGE", "A\nB", "V01.02", "t"}}, "a.VER"), VersionFileError);
}

TEST(VersionFile, ACheckedFileTakesItsCopNameReplacingAnOldOne)
{
    QTemporaryDir folder;
    const QString ver = folder.filePath("MIVO_OSN.VER");
    const QString cop = folder.filePath("MIVO_OSN.COP");
    for (const auto& [path, bytes] : {std::pair{ver, QByteArray("new\n")}, std::pair{cop, QByteArray("old\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EXPECT_EQ(renameCheckedFile(ver), cop);
    EXPECT_FALSE(QFile::exists(ver));
    QFile renamed(cop);
    ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
    EXPECT_EQ(renamed.readAll(), QByteArray("new\n"));
    EXPECT_THROW(renameCheckedFile(ver), VersionFileError) << "a missing file is an error, not a success";
    EXPECT_EQ(checkedFileName("c:\\x\\a.ver"), QStringLiteral("c:\\x\\a.COP"));
    EXPECT_EQ(defaultVersionFile(), QDir::home().filePath("MIVO_OSN.VER"));
}

} // namespace
