/*
 * Tests the generator that turns a RefreshInput into a PL/SQL table-refresh block, and the parser
 * that reads that block's progress messages. Most tests take the valid input from orders(), change
 * a few fields, call RefreshBlockBuilder::build and look at either its refusals or its lines.
 * Short or fixed layouts are compared as exact text, while larger tables go through BlockChecker,
 * which reads the text with regular expressions and needs no database. The tests share no mutable
 * state, so they can run in any order. The last test covers the other end of the pipe: the message
 * formats it feeds to showProgress match those the generated block sends.
 */
#include "sqleditor/utilities/refresh/refreshblock.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

using refresh::KeyColumn;
using refresh::ListedColumn;
using refresh::ProgressUpdate;
using refresh::RefreshBlockBuilder;
using refresh::RefreshInput;

// A minimal input that build accepts as it stands, so a test that changes one field sees the
// effect of that field alone. Source and destination carry the same owner and table, and only the
// link tells them apart. Options not set here keep the defaults of RefreshInput, and the expected
// texts below depend on them: pipe mode, an anonymous block and updates of existing rows.
RefreshInput orders()
{
    RefreshInput in;
    in.sourceOwner = "SHOP";
    in.sourceTable = "ORDERS";
    in.link = "REMOTE";
    in.destOwner = "SHOP";
    in.destTable = "ORDERS";
    in.key = {{"ID", "NUMBER"}};
    in.columns = {{"ID", "NUMBER", false}, {"NAME", "VARCHAR2", false}, {"PRICE", "NUMBER", false}};
    return in;
}

// A test-only reader of the block's PL/SQL: the structure balances, every name the body uses is declared,
// cursor parameters are unsized and of known types, and every column named is one of the table's.
class BlockChecker {
public:
    // Collects a message for each broken rule instead of stopping at the first, so an empty list
    // means the text passed. An empty block does not crash it: value() gives an empty string
    // outside the range, and both the opening and the ending are then reported.
    static QStringList problems(const QStringList& lines, const RefreshInput& in)
    {
        QStringList found;
        const QString text = lines.join('\n');
        const auto count = [&](const QString& pattern) {
            return text.count(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
        };
        if (!lines.value(0).startsWith("DECLARE") && !lines.value(0).startsWith("CREATE OR REPLACE PROCEDURE "))
            found << "the block does not open with DECLARE or a procedure";
        if (lines.value(lines.size() - 1) != "  END;")
            found << "the block does not end";
        // The word LOOP also occurs inside END LOOP, so a closed loop counts twice. One loop with
        // its end gives 2 == 2 * 1, and a missing end gives 1 != 0.
        if (count("\\bLOOP\\b") != 2 * count("\\bEND LOOP;"))
            found << "loops do not close";
        // The space required after IF keeps END IF; out of the first count, because a semicolon
        // follows there. Matching ignores case, as the block writes both IF and if.
        if (count("(^|\\s)IF\\s") != count("\\bEND IF;"))
            found << "IFs do not close";
        // The word boundaries keep cPrava from also counting cPravaDelete, and cOrig from counting
        // cOrigDelete. A cursor the block does not use counts 0 on both sides and passes.
        for (const char* cursor : {"cPrava", "cOrig", "cOrigDelete", "cPravaDelete", "cSeq"})
            if (count(QString("\\bopen %1\\b").arg(cursor)) != count(QString("\\bclose %1\\b").arg(cursor)))
                found << QString("cursor %1 is not closed as often as opened").arg(cursor);
        QSet<QString> declared = {"rS", "rD", "popr", "ni", "st", "pipe", "stDel", "stDelNe", "intSt", "rt",
                                  "iError", "dovoliUpdate", "iSeq", "seq", "f_getSequence", "f_error"};
        static const QRegularExpression cursor(R"(CURSOR \w+\(([^)]*)\) is)");
        for (auto m = cursor.globalMatch(text); m.hasNext();) {
            for (const QString& parameter : m.next().captured(1).split(',')) {
                // The first space separates name and type, so a type of several words, such as
                // TIMESTAMP WITH TIME ZONE, stays whole. The list is split at commas without
                // trimming, so a space after a comma would yield an empty name and be reported.
                const QString name = parameter.section(' ', 0, 0);
                const QString type = parameter.section(' ', 1);
                if (!QRegularExpression("^sUnique\\d+$").match(name).hasMatch())
                    found << "cursor parameter " + name + " is not a name";
                // PL/SQL does not accept a length or precision on a cursor parameter. A type
                // passes when unsizedKeyType returns it unchanged, which means it is already in
                // its unsized form.
                if (type.contains('(') || refresh::unsizedKeyType(type) != type)
                    found << "cursor parameter type " + type + " is not an unsized known type";
                declared << name;
            }
        }
        static const QRegularExpression used(R"(\bsUnique\w*)");
        // Parameters of all cursors were gathered first, so this pass can look up each sUnique
        // name wherever it stands in the text, such as the where clause ID=sUnique1.
        for (auto m = used.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(0);
            if (!declared.contains(name))
                found << "undeclared " + name;
        }
        if (text.contains("iSeq") && !text.contains("  iSeq INTEGER;"))
            found << "iSeq used but not declared";
        if (text.contains("f_error(") && !text.contains("PROCEDURE f_error"))
            found << "f_error used but not declared";
        QSet<QString> columns;
        for (const ListedColumn& c : in.columns)
            columns << c.name;
        // Matches a field of either row record, written plainly as rS.ID or quoted as rS."id".
        // Inside quotes a doubled quote belongs to the name and does not end it.
        static const QRegularExpression field(R"(\br[SD]\.("(?:[^"]|"")+"|\w+))");
        for (auto m = field.globalMatch(text); m.hasNext();) {
            QString name = m.next().captured(1);
            // Undoes the SQL quoting before the lookup, since the input holds bare names: "Value
            // ""x""" loses its outer quotes and becomes Value "x".
            if (name.startsWith('"'))
                name = name.mid(1, name.size() - 2).replace("\"\"", "\"");
            if (!columns.contains(name))
                found << "not a column of the table: " + name;
        }
        return found;
    }
};

// Each case makes one edit to a valid input and compares the complete list of refusals, so both
// the wording and the order count. A refused input must also yield no lines, so that no partial
// block can be run.
TEST(RefreshBlock, RefusesInTheWindowOrder)
{
    struct Case {
        const char* what;
        std::function<void(RefreshInput&)> change;
        QStringList refusals;
    };
    // A missing key shows how refusals combine. With a link it is followed by "Data is Missing !"
    // although the names are filled in; without a link "Same tables!" takes that second place.
    const QList<Case> cases = {
        {"no key, names given", [](RefreshInput& in) { in.key.clear(); },
         {"Primary key on destination table is missing", "Data is Missing !"}},
        {"same table without a link", [](RefreshInput& in) { in.link.clear(); }, {"Same tables!"}},
        {"no key, same table", [](RefreshInput& in) { in.key.clear(), in.link.clear(); },
         {"Primary key on destination table is missing", "Same tables!"}},
        {"no destination table", [](RefreshInput& in) { in.destTable.clear(); }, {"Data is Missing !"}},
        {"no source owner", [](RefreshInput& in) { in.sourceOwner.clear(); }, {"Data is Missing !"}},
        {"columns not found locally", [](RefreshInput& in) { in.columns.clear(); },
         {"No columns of SHOP.ORDERS were found in the connected database."}},
        {"a name with a quote", [](RefreshInput& in) { in.destTable = "X\" drop"; },
         {"Destination table \"X\" drop\" cannot be used as a name."}},
        {"a key column not listed", [](RefreshInput& in) { in.key = {{"CODE", "VARCHAR2"}}; },
         {"Key column CODE is not a column of the table."}},
        {"a key of an unknown type", [](RefreshInput& in) { in.key = {{"ID", "SDO_GEOMETRY"}}; },
         {"Key column ID has a type a key cannot have: SDO_GEOMETRY."}},
        {"a marked LOB", [](RefreshInput& in) { in.columns << ListedColumn{"DOC", "BLOB", true}; },
         {"Column DOC of type BLOB cannot be compared."}},
        {"a sequence column not listed",
         [](RefreshInput& in) { in.sequence = true, in.sequenceColumn = "NR", in.sequenceName = "S_ORD"; },
         {"Sequence column NR is not a column of the table."}},
    };
    for (const Case& c : cases) {
        RefreshInput in = orders();
        c.change(in);
        const auto block = RefreshBlockBuilder::build(in);
        EXPECT_EQ(block.refusals, c.refusals) << c.what;
        EXPECT_TRUE(block.lines.isEmpty()) << c.what;
    }
}

// Pins the whole block, spacing and letter case included, so any change to the generated text has
// to be made here as well. Key columns become sUnique1 and sUnique2 by their position in the key,
// and cOrig is opened with the source row's values in that same order.
TEST(RefreshBlock, PipeBlockOfATwoColumnKeyLineByLine)
{
    RefreshInput in = orders();
    in.key = {{"ID", "NUMBER"}, {"CODE", "VARCHAR2"}};
    in.columns = {{"ID", "NUMBER", false}, {"CODE", "VARCHAR2", false}, {"PRICE", "NUMBER", true},
                  {"DATUMIPL", "DATE", true}};
    // The comparison needs its null part because <> with a null is never true in PL/SQL: a null
    // price against 5 counts as changed, two nulls do not. DATUMIPL is marked, yet it appears only
    // in the insert, not in the comparison or the update. The cursor's "for update" is what
    // permits "where current of cOrig". Progress is sent when intST has reached 100, before it
    // restarts at 1, so the messages go out at rows 101, 201 and so on.
    const QStringList expected = {
        "DECLARE",
        "  CURSOR cPrava is select * from SHOP.ORDERS@REMOTE;",
        "  rS SHOP.ORDERS@REMOTE%ROWTYPE;",
        " CURSOR cOrig(sUnique1 NUMBER,sUnique2 VARCHAR2) is select * from SHOP.ORDERS",
        "    where ID=sUnique1 and CODE=sUnique2 for update;",
        "  rD SHOP.ORDERS%ROWTYPE;",
        "  popr INTEGER:=0;", "  ni INTEGER:=0;", "  st INTEGER:=0;", "  pipe INTEGER;", "  stDel INTEGER:=0;",
        "  stDelNe INTEGER:=0;", "  intSt INTEGER:=0;", "  rt INTEGER;", "  iError INTEGER:=0;",
        "BEGIN",
        "  Pipe:=dbms_pipe.create_pipe('REFRESH',20000);", "  dbms_pipe.purge('REFRESH');",
        "  dbms_pipe.reset_buffer;", "  rt:=dbms_pipe.send_message('REFRESH');",
        "  LOCK TABLE SHOP.ORDERS IN EXCLUSIVE MODE NOWAIT;",
        "  open cPrava;", "  LOOP", "    FETCH cPrava into rS;", "    EXIT when cPrava%NOTFOUND;", "    st:=st+1;",
        "    open cOrig(rS.ID,rS.CODE);", "    FETCH cOrig INTO rD;", "    IF cOrig%FOUND THEN",
        "      IF ((rS.PRICE<> rD.PRICE) or ( ( rS.PRICE is null or rD.PRICE is null) and not (rS.PRICE is null and "
        "rD.PRICE is null)) )",
        "             THEN",
        "         popr:=popr+1;", "         update SHOP.ORDERS set ", "         PRICE=rS.PRICE",
        "         where current of cOrig;", "      END if;  ",
        "    ELSE ", "      BEGIN", "       INSERT INTO SHOP.ORDERS", "              (ID,CODE,PRICE,DATUMIPL)",
        "    values ", "     (rS.ID,rS.CODE,rS.PRICE,rS.DATUMIPL);", "        ni:=ni+1;", "      EXCEPTION",
        "        WHEN OTHERS THEN", "            iError:=iError+1;",
        "            sendtoPipe('REFRESH','# ?+'||substr(to_char(rS.ID)||'  '||rS.CODE||chr(13)||chr(10)||'    '||"
        "SQLERRM,1,95)||'?');",
        "      END;", "    END if;", "    close cOrig;",
        "    IF intST=100 THEN ", "       intST:=1;",
        "       sendtoPipe('REFRESH',' ?S'||to_char(st)||'?U'||to_char(popr)||'?I'||to_char(ni)||'?');",
        "    ELSE ", "       intST:=intst+1; ", "    END if; ", "  END LOOP;", "  close cPrava;",
        "  sendtoPipe('REFRESH','#/?S'||to_char(st)||'?U'||to_char(popr)||'?I'||to_char(ni)||'?D'||to_char(stDel)||"
        "'?');",
        "  END;"};
    const auto block = RefreshBlockBuilder::build(in);
    EXPECT_TRUE(block.refusals.isEmpty());
    EXPECT_EQ(block.lines, expected);
}

// Turns several options away from their defaults at once and looks for the lines they bring, then
// runs the checker over the combined result.
TEST(RefreshBlock, OptionsWriteTheirLines)
{
    RefreshInput in = orders();
    in.pipeMode = false;
    in.update = false;
    in.deleteMissing = true;
    in.sequence = true;
    in.sequenceColumn = "ID";
    in.sequenceName = "S_ORDERS";
    in.procedure = true;
    in.procedureName = "REFRESH_ORDERS";
    in.saveErrors = false;
    const QStringList lines = RefreshBlockBuilder::build(in).lines;
    // Compares whole lines, so leading spaces are part of what is expected.
    const auto has = [&](const QString& line) { return lines.contains(line); };
    EXPECT_EQ(lines.first(), "CREATE OR REPLACE PROCEDURE REFRESH_ORDERS IS");
    EXPECT_TRUE(has(" CURSOR cOrigDelete is select * from SHOP.ORDERS for update;"));
    // The delete pass swaps the roles of the tables: the outer cursor walks the destination, and
    // this one looks up the source through the link by key.
    EXPECT_TRUE(has(" CURSOR cPravaDelete(sUnique1 NUMBER) is select * from SHOP.ORDERS@REMOTE"));
    EXPECT_TRUE(has("  dovoliUpdate BOOLEAN:=false;"));
    EXPECT_TRUE(has("    cursor cSeq is select S_ORDERS.nextval from dual;"));
    EXPECT_TRUE(has("       iSeq:=f_getSequence;"));
    // The sequence value takes the place of rS.ID in the insert, while the error text below still
    // names the row by its source key.
    EXPECT_TRUE(has("     (iSeq,rS.NAME,rS.PRICE);"));
    EXPECT_TRUE(has("      null;"));
    EXPECT_TRUE(has("    dbms_output.put_line(type||'  '||cont);"));
    EXPECT_TRUE(has("            f_error('UNIQUE+',substr(to_char(rS.ID)||'    '||SQLERRM,1,95));"));
    EXPECT_TRUE(has("         f_error('DELETE',substr(to_char(rD.ID)||'    '||SQLERRM,1,95));"));
    EXPECT_TRUE(has("  f_error('SHOP.ORDERS','ALL:'|| to_char(st)||'  UPDATED:'||to_char(popr)||'  INSERTED:'||"
                    "to_char(ni)||'  DELETED:'||to_char(stDel)||'  ERRORS:'||to_char(iError));"));
    // Searches the joined text rather than whole lines, because a pipe call could stand anywhere
    // within a line.
    EXPECT_FALSE(lines.join('\n').contains("sendtoPipe"));
    EXPECT_FALSE(lines.join('\n').contains("dbms_pipe"));
    EXPECT_TRUE(BlockChecker::problems(lines, in).isEmpty()) << BlockChecker::problems(lines, in).join('\n').toStdString();
}

// No column is marked here, so there is nothing to compare: a row that is found gets updated
// without a test for differences. ID is left out as the sequence column and USER_IPL as an audit
// column, leaving A, B, C and D.
TEST(RefreshBlock, UpdatesWithoutSelectionSetEveryColumnButAuditAndSequence)
{
    RefreshInput in = orders();
    in.sequence = true;
    in.sequenceColumn = "ID";
    in.sequenceName = "S_ORDERS";
    in.columns = {{"ID", "NUMBER", false},      {"A", "NUMBER", false}, {"B", "NUMBER", false},
                  {"USER_IPL", "VARCHAR2", false}, {"C", "NUMBER", false}, {"D", "NUMBER", false}};
    const QStringList lines = RefreshBlockBuilder::build(in).lines;
    const qsizetype update = lines.indexOf("         update SHOP.ORDERS set ");
    // A missing line gives -1, and mid(update + 1, 3) would then compare the first lines of the
    // block, so the test stops here instead.
    ASSERT_GE(update, 0);
    // The sequence number is drawn only for an insert, so an updated row is never set to it.
    EXPECT_EQ(lines.mid(update + 1, 3),
              QStringList({"         A=rS.A,B=rS.B,C=rS.C", "       ,D=rS.D", "         where current of cOrig;"}));
    EXPECT_FALSE(lines.join('\n').contains("IF (("));
}

// Fourteen columns are enough to show both breaks: six names on the first line, seven on the
// second and one on the third. A continuation line starts with the comma, so the joined list stays
// valid SQL.
TEST(RefreshBlock, LongColumnListsBreakEverySeventh)
{
    RefreshInput in = orders();
    in.columns.clear();
    for (int i = 1; i <= 14; ++i)
        in.columns << ListedColumn{QString("C%1").arg(i), "NUMBER", false};
    // The key has to move along with the columns, because build refuses a key column that is not
    // in the list, as ID would now be.
    in.key = {{"C1", "NUMBER"}};
    const QStringList lines = RefreshBlockBuilder::build(in).lines;
    const qsizetype insert = lines.indexOf("       INSERT INTO SHOP.ORDERS");
    ASSERT_GE(insert, 0);
    EXPECT_EQ(lines.mid(insert + 1, 3), QStringList({"              (C1,C2,C3,C4,C5,C6", "       ,C7,C8,C9,C10,C11,C12,C13",
                                                     "       ,C14)"}));
}

// Runs larger and less regular tables through the checker in both output modes. The delete pass is
// switched on so that the cursors of both directions are generated and examined.
TEST(RefreshBlock, RealisticTablesPassTheChecker)
{
    struct Case {
        const char* what;
        QList<KeyColumn> key;
        QList<ListedColumn> columns;
    };
    QList<ListedColumn> wide;
    // Columns 17, 34 and so on up to 187 are marked, eleven in all, so none of the ten key columns
    // is. The key below uses the same type rule, which keeps its types in step with the column
    // list.
    for (int i = 1; i <= 200; ++i)
        wide << ListedColumn{QString("COL_%1").arg(i), i % 3 ? "NUMBER" : "VARCHAR2", i % 17 == 0};
    QList<KeyColumn> tenKey;
    for (int i = 1; i <= 10; ++i)
        tenKey << KeyColumn{QString("COL_%1").arg(i), i % 3 ? "NUMBER" : "VARCHAR2"};
    const QList<Case> cases = {
        {"date key", {{"DAY", "DATE"}}, {{"DAY", "DATE", false}, {"V", "NUMBER", true}, {"DATUMIPL", "DATE", true}}},
        {"timestamp key with zone",
         {{"AT", "TIMESTAMP(6) WITH TIME ZONE"}},
         {{"AT", "TIMESTAMP(6) WITH TIME ZONE", false}, {"V", "NUMBER", false}}},
        {"lower-case column names", {{"id", "NUMBER"}}, {{"id", "NUMBER", false}, {"Value \"x\"", "NUMBER", true}}},
        {"200 columns, a ten-column key", tenKey, wide},
    };
    for (const Case& c : cases) {
        for (const bool pipe : {true, false}) {
            RefreshInput in = orders();
            in.key = c.key;
            in.columns = c.columns;
            in.pipeMode = pipe;
            in.deleteMissing = true;
            const auto block = RefreshBlockBuilder::build(in);
            // Refusals are ruled out first, since a refused input has no lines and the checker
            // would report only a missing opening and ending.
            ASSERT_TRUE(block.refusals.isEmpty()) << c.what << block.refusals.join('\n').toStdString();
            const QStringList problems = BlockChecker::problems(block.lines, in);
            EXPECT_TRUE(problems.isEmpty()) << c.what << ": " << problems.join('\n').toStdString();
        }
    }
    RefreshInput ten = orders();
    ten.key = tenKey;
    ten.columns = wide;
    // The tenth parameter needs a two-digit number. In ASCII the character after 9 is a colon, so
    // counting up a single character would give sUnique: instead. COL_10 is a NUMBER because 10 %
    // 3 is 1.
    EXPECT_TRUE(RefreshBlockBuilder::build(ten).lines.join('\n').contains("sUnique10 NUMBER"));
}

// Tests the checker itself, since one that reported nothing would let the tests above pass on any
// text. The damaged name also leaves a bare sUnique in the where clause, which is reported as
// undeclared, so the test looks for one message among several.
TEST(RefreshBlock, CheckerRejectsAParameterThatIsNoName)
{
    RefreshInput in = orders();
    QStringList lines = RefreshBlockBuilder::build(in).lines;
    lines.replaceInStrings("sUnique1", "sUnique:");
    EXPECT_TRUE(BlockChecker::problems(lines, in).contains("cursor parameter sUnique: is not a name"));
}

// Compares the complete ProgressUpdate for each message, so a field that is set by mistake fails
// as surely as one that is missed.
TEST(RefreshProgress, MessagesOfThePipe)
{
    // A null argument leaves the field at its default, which keeps "not in the message" apart from
    // a reported "0".
    const auto counts = [](const char* s, const char* u, const char* i, const char* d, bool end) {
        ProgressUpdate p;
        if (s)
            p.counter = s;
        if (u)
            p.updated = u;
        if (i)
            p.inserted = i;
        if (d)
            p.deleted = d;
        p.end = end;
        return p;
    };
    // Error texts are expected without the closing question mark and with the carriage return
    // dropped, so the two lines are joined by a plain newline.
    ProgressUpdate insertError;
    insertError.errors = {"ERROR ON INSERTING:   7  AB\n    ORA-00001: unique constraint violated"};
    ProgressUpdate deleteError;
    deleteError.errors = {"ERROR ON DELETING:   A?S99?\n    ORA-02292: child record found"};
    // The mark after "# ?" selects the wording: + for inserting, - for deleting. A leading "#/"
    // marks the final totals and sets end. The key A?S99? looks like a counter but must stay part
    // of the error text, and a counter that is not a number, as in ?Sx, is skipped while the U3
    // after it is still read.
    const QList<std::pair<QString, ProgressUpdate>> cases = {
        {"", ProgressUpdate{}},
        {" ?S100?U3?I4?", counts("100", "3", "4", nullptr, false)},
        {" ?S300?D12?", counts("300", nullptr, nullptr, "12", false)},
        {"#/?S12?U3?I4?D0?", counts("12", "3", "4", "0", true)},
        {"# ?+7  AB\r\n    ORA-00001: unique constraint violated?", insertError},
        {"# ?-A?S99?\r\n    ORA-02292: child record found?", deleteError},
        {" ?Sx?U3?", counts(nullptr, "3", nullptr, nullptr, false)},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(refresh::showProgress(message), expected) << message.toStdString();
}

} // namespace
