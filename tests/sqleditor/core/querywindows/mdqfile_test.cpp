#include "sqleditor/core/querywindows/mdqfile.h"

#include "platform/text/textfile.h"
#include "platform/text/windows1250.h"

#include <gtest/gtest.h>

namespace {

MdqQuery query(const QString& owner, const QString& master, const QString& table, const QString& text)
{
    return {owner, master, table, text};
}

const MdqQuery kMaster = query("SCOTT", "", "DEPT", "SELECT\n*\nFROM \"SCOTT\".\"DEPT\"\nwhere deptno > :IDEPT");
const MdqQuery kDetail1 = query("SCOTT", "DEPT", "EMP", "SELECT rowid, e.*\nFROM \"SCOTT\".\"EMP\" e\nWHERE \"DEPTNO\"=:DEPTNO");
const MdqQuery kDetail2 = query("SCOTT", "EMP", "BONUS", "SELECT\n*\nFROM \"SCOTT\".\"BONUS\"\nWHERE \"EMPNO\"=:EMPNO\n");

QString messageOf(const QStringList& lines)
{
    try {
        readMdq(lines, QStringLiteral("/tmp/x.mdq"));
    } catch (const MdqError& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<read>");
}

TEST(MdqFile, BlocksAreWrittenAsTheFileKeepsThem)
{
    const QStringList written = writeMdq({kMaster, MdqQuery(), MdqQuery()}, QStringLiteral("a.mdq"));
    EXPECT_EQ(written, (QStringList{"SCOTT", "", "DEPT", "SELECT", "*", "FROM \"SCOTT\".\"DEPT\"", "where deptno > :IDEPT",
                                    "", "#", "", "", "", "", "#", "", "", "", "", "#"}))
        << "an undefined query is four empty lines before its \"#\"";
}

TEST(MdqFile, WriteReadWriteGivesTheSameBytes)
{
    const MdqDefinitions sets[] = {
        {kMaster, MdqQuery(), MdqQuery()},
        {kMaster, kDetail1, MdqQuery()},
        {kMaster, kDetail1, kDetail2},
        {query("ŠEF", "", "Žaba", "select 'čšž' from dual"), MdqQuery(), MdqQuery()},
        {query("A", "", "B", "\n\nselect 1 from dual\n\n"), MdqQuery(), MdqQuery()},
    };
    for (const MdqDefinitions& definitions : sets) {
        for (const char* lineEnd : {"\n", "\r\n"}) {
            const TextFormat format{TextEncoding::Windows1250, false, QString::fromLatin1(lineEnd)};
            const QByteArray first = TextFile::encode(writeMdq(definitions, "a.mdq"), format);
            const TextList read = TextFile::decode(first);
            const MdqDefinitions back = readMdq(read.lines, "a.mdq");
            EXPECT_EQ(back, definitions) << "loading gives the definitions that were saved";
            EXPECT_EQ(TextFile::encode(writeMdq(back, "a.mdq"), read.format), first)
                << "load and save add nothing to a query";
        }
    }
}

TEST(MdqFile, ReadsFilesInEveryEncodingTheProgramsMeet)
{
    const QString text = QStringLiteral("ŠEF\n\nŽABA\nselect 1 from dual\n\n#\n\n\n\n\n#\n\n\n\n\n#\n");
    const QByteArray encodings[] = {Windows1250::encode(text), text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()};
    for (const QByteArray& bytes : encodings) {
        const MdqDefinitions read = readMdq(TextFile::decode(bytes).lines, "a.mdq");
        EXPECT_EQ(read[0], query("ŠEF", "", "ŽABA", "select 1 from dual"));
        EXPECT_FALSE(read[1].defined());
    }
}

TEST(MdqFile, ABadFileIsRefusedNamingFileAndLine)
{
    const QStringList good = writeMdq({kMaster, kDetail1, MdqQuery()}, "a.mdq");
    struct Case {
        const char* what;
        QStringList lines;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", {}, "\"/tmp/x.mdq\": the file is empty"},
        {"one block only", good.mid(0, 9), "line 9: the file ends before the detail query I"},
        {"cut inside the names of a block", good.mid(0, 11), "line 11: the file ends inside the detail query I"},
        {"cut inside a query text", good.mid(0, 5), "line 5: the master query has no closing \"#\" line"},
        {"no final \"#\"", good.mid(0, good.size() - 1), "the detail query II has no closing \"#\" line"},
        {"a block ending before its names", QStringList{"SCOTT", "#"} + good.mid(9), "line 2: the master query ends before"},
        {"a NUL character", QStringList{"SC" + QString(QChar(0)) + "OTT"} + good.mid(1), "line 1: the line holds a NUL"},
        {"text after the third block", good + QStringList{"", "junk"}, "line 24: text follows the third block"},
    };
    for (const Case& c : cases) {
        const QString message = messageOf(c.lines);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains("/tmp/x.mdq")) << c.what;
    }
    EXPECT_EQ(messageOf(good + QStringList{"", ""}), QStringLiteral("<read>")) << "empty lines after the end are fine";
}

TEST(MdqFile, AQueryLineOfOnlyHashCannotBeSaved)
{
    try {
        writeMdq({query("A", "", "T", "select 1\n#\nfrom dual"), MdqQuery(), MdqQuery()}, QStringLiteral("/tmp/q.mdq"));
        FAIL() << "a text that would end its block early was written";
    } catch (const MdqError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains("/tmp/q.mdq") && message.contains("line 2 of the master query")) << error.what();
    }
    EXPECT_NO_THROW(writeMdq({query("A", "", "T", "select '#' from dual -- #"), MdqQuery(), MdqQuery()}, "q.mdq"));
}

} // namespace
