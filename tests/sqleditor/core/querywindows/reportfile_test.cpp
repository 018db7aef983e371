#include "sqleditor/core/querywindows/reportfile.h"

#include "platform/text/textfile.h"
#include "platform/text/windows1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ReportFile, TheReportReplacesTheOldFileOnlyWhenComplete)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("QU7.txt"));
    writeBytes(path, "old report\n");
    {
        ReportFile report(path);
        report.addLines({QStringLiteral("head"), QStringLiteral("row")});
        EXPECT_EQ(bytesOf(path), QByteArray("old report\n")) << "the old report stays while the new one is made";
    }
    EXPECT_EQ(bytesOf(path), QByteArray("old report\n")) << "a report never committed is discarded";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QU7.txt"})
        << "no temporary file is left behind";

    ReportFile report(path);
    for (int i = 0; i < 20000; ++i)
        report.addLine(QStringLiteral("row %1").arg(i));
    report.commit();
    const QByteArray written = bytesOf(path);
    EXPECT_TRUE(written.startsWith("row 0\nrow 1\n"));
    EXPECT_TRUE(written.endsWith("row 19999\n"));
    EXPECT_EQ(written.count('\n'), 20000);
}

TEST(ReportFile, TheEncodingFollowsTheRuleOfTheProgramsTextFiles)
{
    QTemporaryDir folder;
    struct Case {
        const char* what;
        QString line;
        QByteArray expected;
    };
    const Case cases[] = {
        {"ASCII", "SELECT 1", "SELECT 1\n"},
        {"Slovenian letters in Windows-1250", QStringLiteral("Šola in čaj"), Windows1250::encode(QStringLiteral("Šola in čaj\n"))},
        {"a character the code page lacks", QStringLiteral("Ž 日本"), QStringLiteral("Ž 日本\n").toUtf8()},
        {"code-page bytes that would read back as UTF-8", QStringLiteral("čšž"), QStringLiteral("čšž\n").toUtf8()},
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(QStringLiteral("report.txt"));
        ReportFile report(path);
        report.addLine(c.line);
        report.commit();
        const QByteArray bytes = bytesOf(path);
        EXPECT_EQ(bytes, c.expected) << c.what;
        EXPECT_EQ(TextFile::decode(bytes).lines, QStringList{c.line}) << c.what << ": reads back the same";
    }
}

TEST(ReportFile, AFolderThatCannotTakeTheReportIsAClearError)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("no such folder/QU.txt"));
    try {
        ReportFile report(missing);
        FAIL() << "a report in a missing folder was accepted";
    } catch (const TextFileError& error) {
        EXPECT_NE(QString::fromStdString(error.what()).indexOf(missing), -1) << error.what();
    }
    EXPECT_THROW(ReportFile{folder.path()}, TextFileError) << "a folder is no report file";
}

} // namespace
