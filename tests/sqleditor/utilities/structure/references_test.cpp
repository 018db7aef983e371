/*
 * Covers following foreign keys from table to table and the scripts that switch those keys off and
 * restore them. ReferenceWalk does no reading itself: it hands out a request, takes the rows as an
 * answer and builds a flat list of nodes that point to their parent by index. referenceScripts
 * folds dictionary rows into one statement per constraint and returns a disabling and a restoring
 * list. The restoring list also goes through a file and the script reader, to show that the
 * statements survive the trip.
 */
#include "sqleditor/utilities/structure/references.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/scripts/scriptreader.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace structure;

// Walks the references of `start` over a dictionary of foreign keys: table -> its rows.
QStringList walk(const QHash<QString, QList<ReferenceRow>>& dictionary, const QString& owner, const QString& table)
{
    ReferenceWalk walker;
    walker.start(owner, table);
    ReferenceWalk::Request request;
    int reads = 0;
    // Each request has to be answered before the next one is asked for. A table absent from the
    // dictionary yields an empty list, which ends that branch.
    while (walker.next(request)) {
        walker.answer(dictionary.value(request.owner + "." + request.table));
        // EXPECT_LT only records the failure, so the break below is what stops a walk that never
        // ends.
        EXPECT_LT(++reads, 1000) << "the walk does not end";
        if (reads >= 1000)
            break;
    }
    QStringList texts;
    for (const ReferenceNode& node : walker.nodes())
        texts.append(QString::number(node.parent) + ":" + node.text());
    return texts;
}

TEST(ReferenceTree, EachTableIsExpandedOnceSoCyclesEndAndRepeatsAreMarked)
{
    // Rows of one constraint become one node with its columns joined. Both keys of ORDER_LINES
    // lead to ORDERS, so node 0 is expanded and node 1 only marked with *. CUSTOMERS is node 2
    // below node 0, and its reference back to ORDER_LINES is marked because the start table counts
    // as expanded. ORDERS of VESK1 is not marked, since tables are told apart by owner and name.
    const QHash<QString, QList<ReferenceRow>> dictionary{
        {"VESK.ORDER_LINES",
         {{"FK_LINE_ORDER", "VESK", "PK_ORDERS", "VESK", "ORDERS", "ORDER_ID"},
          {"FK_LINE_ORDER", "VESK", "PK_ORDERS", "VESK", "ORDERS", "ORDER_NO"},
          {"FK_LINE_ORDER2", "VESK", "PK_ORDERS", "VESK", "ORDERS", "ORDER_ID"},
          {"FK_LINE_ORDER2", "VESK", "PK_ORDERS", "VESK", "ORDERS", "ORDER_NO"}}},
        {"VESK.ORDERS", {{"FK_ORDER_CUST", "HR", "PK_CUST", "HR", "CUSTOMERS", "ID"}}},
        // A cycle back to the first table, and another owner's table of the same name.
        {"HR.CUSTOMERS",
         {{"FK_CUST_LINE", "VESK", "PK_LINES", "VESK", "ORDER_LINES", "LINE_ID"},
          {"FK_CUST_ORDERS", "VESK1", "PK_ORDERS", "VESK1", "ORDERS", "ID"}}},
    };
    EXPECT_EQ(walk(dictionary, "VESK", "ORDER_LINES"),
              (QStringList{"-1:  PK_ORDERS   ORDERS (VESK)  ORDER_ID,ORDER_NO",
                           "-1:* PK_ORDERS   ORDERS (VESK)  ORDER_ID,ORDER_NO",
                           "0:  PK_CUST   CUSTOMERS (HR)  ID",
                           "2:* PK_LINES   ORDER_LINES (VESK)  LINE_ID",
                           "2:  PK_ORDERS   ORDERS (VESK1)  ID"}));
    EXPECT_TRUE(walk(dictionary, "VESK", "NO_KEYS").isEmpty());
}

TEST(ReferenceTree, ADeepChainIsNotCut)
{
    QHash<QString, QList<ReferenceRow>> dictionary;
    // T0 to T299 each refer to the next table, which gives 300 nodes. T300 has no entry and ends
    // the chain after 301 reads, well below the limit in walk().
    for (int i = 0; i < 300; ++i)
        dictionary.insert(QString("S.T%1").arg(i), {{"FK", "S", "PK", "S", QString("T%1").arg(i + 1), "ID"}});
    EXPECT_EQ(walk(dictionary, "S", "T0").size(), 300);
}

TEST(ReferenceScripts, DisableAndEnableEveryKeyWithQuotedNames)
{
    // The first two rows are two columns of one key and must give one statement, not two. Table
    // names are quoted only where needed, constraint names in every statement.
    const QList<ForeignKeyRow> rows{{"VESK", "ORDER_LINES", "FK_LINES", "ORDER_ID", "NO ACTION"},
                                    {"VESK", "ORDER_LINES", "FK_LINES", "LINE_ORDER", "NO ACTION"},
                                    {"HR", "invoices", "fk inv", "ORDER_ID", "NO ACTION"}};
    const ReferenceScripts scripts = referenceScripts(rows, "VESK", "ORDERS", false);
    EXPECT_EQ(scripts.disable, (QStringList{"alter table VESK.ORDER_LINES disable constraint \"FK_LINES\" ", "/",
                                            "alter table HR.\"invoices\" disable constraint \"fk inv\" ", "/"}));
    EXPECT_EQ(scripts.restore, (QStringList{"alter table VESK.ORDER_LINES enable constraint \"FK_LINES\" ", "/",
                                            "alter table HR.\"invoices\" enable constraint \"fk inv\" ", "/"}));
}

TEST(ReferenceScripts, ReCreateCarriesEveryColumnAndTheDeleteRule)
{
    QList<ForeignKeyRow> rows;
    QStringList columns;
    // Sixteen columns make a list of 310 characters, which has to arrive whole and in row order
    // within one statement.
    for (int i = 1; i <= 16; ++i) {
        rows.append({"VESK", "ORDER_LINES", "FK_LINES", QString("REFERENCE_COLUMN_%1").arg(i), "CASCADE"});
        columns.append(QString("REFERENCE_COLUMN_%1").arg(i));
    }
    rows.append({"HR", "INVOICES", "FK_INV", "ORDER_ID", "SET NULL"});
    const ReferenceScripts scripts = referenceScripts(rows, "VESK", "ORDERS", true);
    // Dropping a key loses its definition, so the restoring script has to carry the columns, the
    // referenced table and the delete rule. Disabling keeps the definition, and enabling needs
    // only the name.
    EXPECT_EQ(scripts.disable, (QStringList{"alter table VESK.ORDER_LINES drop constraint \"FK_LINES\"", "/",
                                            "alter table HR.INVOICES drop constraint \"FK_INV\"", "/"}));
    EXPECT_EQ(scripts.restore,
              (QStringList{"alter table VESK.ORDER_LINES add constraint \"FK_LINES\" foreign key(" + columns.join(',')
                               + ") references VESK.ORDERS on delete cascade ",
                           "/",
                           "alter table HR.INVOICES add constraint \"FK_INV\" foreign key(ORDER_ID) references "
                           "VESK.ORDERS on delete set null ",
                           "/"}));
}

TEST(ReferenceScripts, TheRestoreFileReadsBackAsTheScriptItHolds)
{
    QTemporaryDir folder;
    const QString file = restoreFileName(folder.path() + "/", "ORDER_ITEMS_HISTORY");
    EXPECT_TRUE(file.endsWith("/ORDER_ITEMS_HISTORY.SQL"));
    const ReferenceScripts scripts =
        referenceScripts({{"VESK", "A", "FK_A", "ID", "CASCADE"}, {"VESK", "B", "FK_B", "ID", "NO ACTION"}}, "VESK",
                         "ORDER_ITEMS_HISTORY", true);
    TextFile::save(file, restoreFileLines("VESK", "ORDER_ITEMS_HISTORY", scripts.restore));

    const QStringList lines = TextFile::load(file).lines;
    // The file also records which table it belongs to, so the name can be recovered from its lines
    // alone.
    EXPECT_EQ(restoreFileTable(lines), "VESK.ORDER_ITEMS_HISTORY");
    ListLineSource source(lines);
    QStringList stored;
    ScriptReaderHooks hooks;
    // Collects each statement the reader hands over. The lambda holds a reference to stored, which
    // therefore has to outlive the readScript call.
    hooks.store = [&stored](int, const QString& text) {
        stored.append(text);
        return QString();
    };
    const ScriptReadResult result = readScript(source, hooks);
    EXPECT_TRUE(result.complete());
    EXPECT_TRUE(result.notices.isEmpty());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(trimControl(stored.at(0)), scripts.restore.at(0).trimmed());
    // Index 2 is the second statement, because the list holds a "/" after each one. Both sides are
    // trimmed, as the generated statements may end in a blank.
    EXPECT_EQ(trimControl(stored.at(1)), scripts.restore.at(2).trimmed());
}

TEST(ReferenceScripts, StatementsOfAMemoLeaveOutSlashAndBlankLines)
{
    // Only the separators are removed; the blank at the end of the first statement stays.
    EXPECT_EQ(scriptStatements({"alter table A disable constraint \"X\" ", "/", "", "alter table B drop constraint \"Y\"", "/"}),
              (QStringList{"alter table A disable constraint \"X\" ", "alter table B drop constraint \"Y\""}));
    // Lines that do not name their table give an empty string rather than a guess from the
    // statements.
    EXPECT_EQ(restoreFileTable({"alter table A"}), "");
}

} // namespace
