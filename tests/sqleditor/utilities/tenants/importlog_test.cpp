/*
 * Checks the scanner that rebuilds CREATE TRIGGER statements from an Oracle import log. Each log
 * is written as raw bytes to a temporary file, read back through LineReader and scanned, with a
 * callback collecting the finished statements. A statement still open at the end of the log never
 * reaches the callback; only its title is returned.
 */
#include "sqleditor/utilities/tenants/importlog.h"

#include "platform/text/linereader.h"
#include "platform/text/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tenants;

// Titles and texts run in parallel, one entry of each per finished statement. The open title stays
// empty when the log ends outside a statement.
struct Scanned {
    QStringList titles;
    QStringList texts;
    QString openTitle;
};

Scanned scanBytes(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("IKOR1.log");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out the buffered bytes before the reader opens the same path. The temporary
    // folder lives until the function returns, so the file outlasts the scan.
    file.close();
    LineReader reader(path);
    Scanned out;
    const ScanEnd end = scanImportLog(reader, [&](const LogStatement& s) {
        out.titles.append(s.title);
        out.texts.append(s.text);
    });
    EXPECT_EQ(end.statements, out.titles.size());
    out.openTitle = end.openTitle;
    return out;
}

TEST(ImportLogScanner, RebuildsTheFailedTriggersOfALog)
{
    // The import program splits long statement lines: " "...FOR EACH R"" goes on in " "OW BEGIN"".
    const QString wrapped = QString(" \"CREATE TRIGGER \"IKOR1\".\"T3\" BEFORE INSERT OR UPDATE ON \"IKOR1\".\"PR107PAR\" FOR EACH R\"");
    const QString wrappedText = QString(wrapped).remove('"');
    // Guards the test data: the length is measured without quotes, and a shorter line would not
    // count as wrapped, so the cases built on it would test ordinary joining instead.
    ASSERT_GE(wrappedText.size(), ImportLogScanner::kWrappedLength);
    // An END; in mid-line does not close a trigger: after "BEGIN NULL; END; END IF;" the first
    // case stays open until its last line. A wrapped line ending in R takes up "OW BEGIN" without
    // a line break or the leading blank, giving ROW BEGIN. A following line that holds END; is
    // kept separate instead. Text between two triggers is dropped, even if it contains END;.
    const struct {
        const char* name;
        QByteArray log;
        QStringList texts;
        QString openTitle;
    } cases[] = {
        {"the nested block ends at its last line",
         "CREATE TRIGGER T1 BEFORE INSERT ON X BEGIN\nIF x THEN BEGIN NULL; END; END IF;\nEND;\n",
         {"CREATE TRIGGER T1 BEFORE INSERT ON X BEGIN\r\nIF x THEN BEGIN NULL; END; END IF;\r\nEND;"},
         {}},
        {"quotes go, lines join with CR LF, other lines are skipped",
         "IMP-00017: following statement failed with ORACLE error 4098:\r\n"
         " \"CREATE TRIGGER \"IKOR1\".\"T2\" AFTER UPDATE ON \"X\" \"\r\n"
         " \"begin\"\r\n"
         " \"  null;\"\r\n"
         " \"end;\"\r\n"
         "IMP-00041: Warning: object created with compilation warnings\r\n",
         {" CREATE TRIGGER IKOR1.T2 AFTER UPDATE ON X \r\n begin\r\n   null;\r\n end;"},
         {}},
        {"a log without triggers runs nothing", "Import terminated successfully\n", {}, {}},
        {"the start is matched in capitals only", "create trigger t begin\nend;\n", {}, {}},
        {"a statement open at the end is named, not run",
         "CREATE TRIGGER T1 BEFORE INSERT ON X BEGIN\nEND;\nCREATE TRIGGER T9 BEFORE INSERT ON X\nBEGIN\nNULL;\n",
         {"CREATE TRIGGER T1 BEFORE INSERT ON X BEGIN\r\nEND;"},
         QStringLiteral("CREATE TRIGGER T9 BEFORE INSERT ON X")},
        {"a wrapped line goes on where it stopped",
         wrapped.toUtf8() + "\n \"OW BEGIN\"\n \"  NULL;\"\n \"END;\"\n",
         {wrappedText + "OW BEGIN\r\n   NULL;\r\n END;"},
         {}},
        {"a continuation without a leading blank goes on from its first blank",
         wrapped.toUtf8() + "\n7 OW BEGIN\nEND;\n",
         {wrappedText + "OW BEGIN\r\nEND;"},
         {}},
        {"an END; after a wrapped line starts a line of its own",
         wrapped.toUtf8() + "\n \"BEGIN NULL; END;\"\n",
         {wrappedText + "\r\n BEGIN NULL; END;"},
         {}},
        {"two triggers, each from its own CREATE TRIGGER line",
         "CREATE TRIGGER A BEGIN NULL; END;\nnoise END;\nCREATE TRIGGER B\nBEGIN\nEND;\n",
         {"CREATE TRIGGER A BEGIN NULL; END;", "CREATE TRIGGER B\r\nBEGIN\r\nEND;"},
         {}},
    };
    for (const auto& c : cases) {
        const Scanned s = scanBytes(c.log);
        EXPECT_EQ(s.texts, c.texts) << c.name;
        EXPECT_EQ(s.openTitle, c.openTitle) << c.name;
        // The title must be the beginning of the rebuilt text, also where the first line was
        // wrapped.
        for (qsizetype i = 0; i < s.texts.size(); ++i)
            EXPECT_TRUE(s.texts[i].startsWith(s.titles[i])) << c.name;
    }
}

TEST(ImportLogScanner, ReadsWindows1250Logs)
{
    // The three bytes are Š, č and ž in Windows-1250. They are not valid UTF-8, so reading the log
    // in that encoding would lose them.
    const QByteArray log = "CREATE TRIGGER T1 BEFORE INSERT ON X BEGIN\n  x := '\x8a\xe8\x9e';\nEND;\n";
    const Scanned s = scanBytes(log);
    ASSERT_EQ(s.texts.size(), 1);
    EXPECT_TRUE(s.texts[0].contains(QString::fromUtf8("'Ščž'")));
}

TEST(ImportLogScanner, AMissingLogIsAFileError)
{
    QTemporaryDir dir;
    // The constructor itself throws, so a missing log cannot pass for a log without triggers.
    EXPECT_THROW(LineReader(dir.filePath("none.log")), TextFileError);
}

} // namespace
