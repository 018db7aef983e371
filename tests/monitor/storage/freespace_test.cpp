/*
 * Drives the free space window against a scripted Oracle server and checks what the window shows
 * and which statements and binds it sends. The fixture scripts the tablespace and segment lists,
 * logs on, opens the window from its menu action and waits for the first listing. Its segment
 * script records the calls it answers in segmentCalls, so a test works a control and then compares
 * the last recorded call. Listings run in the background, which is why settle() comes before their
 * results are read. A script added inside a test takes over from the fixture's script for the same
 * statement.
 */
#include "tests/monitor/monitorfixture.h"

#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/openers.h"
#include "monitor/storage/freespace.h"
#include "platform/oracle/dataset.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/lastrecordfetch.h"
#include "tests/fixtures/windowwaiting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Response;

// Exactly 30 characters, so the cut keeps it whole; the full segment name is this plus "X", and
// that one extra character shows which of the two names was used.
const QString kLong30 = "SYS_LOB0000012345C00002$$_LONG"; // cut at 30 in the list
// 17 characters, listed as APPLICATION_OWN.
const QString kLongOwner = "APPLICATION_OWNER"; // cut at 15

// GoogleTest builds a new object per test, so scripts, recorded calls and the window start afresh.
// The scripts must be in place before the window opens, because opening it already queries both
// lists.
class FreeSpace : public ::testing::Test {
protected:
    FreeSpace()
    {
        f.scriptLogon();
        f.server->onPattern("from dba_free_space").returns(
            {{"TABLESPACE"}, {"FREESPACE"}},
            {{"SYSTEM", "   10,485,760"}, {"USERS", QVariant()}, {"VESK_PR", "1,073,741,824"}});
        // Calls answered by a script that a test adds later do not pass through here and so are
        // not counted in segmentCalls.
        f.server->onPattern("from dba_segments").answers([this](const Call& call) {
            segmentCalls.append(call);
            Response response;
            response.columns = {{"OWNER"}, {"SEGMENT_NAME"}, {"BYTES"}, {"BLOCKS", FieldType::Integer},
                                {"EXTENTS", FieldType::Integer}, {"NEXT_EXTENT", FieldType::Integer},
                                {"INITIAL_EXTENT", FieldType::Integer}, {"SEGMENT_TYPE"}, {"FULL_OWNER"},
                                {"FULL_SEGMENT_NAME"}};
            // One row per outcome of a click: a table, an index and a LOB segment. The LOB row has
            // cut names in columns 0 and 1 and the full names in columns 8 and 9.
            response.rows = {{"SCOTT", "EMP", "65,536", 8, 1, 65536, 65536, "TABLE", "SCOTT", "EMP"},
                             {"SCOTT", "PK_EMP", "65,536", 8, 1, 65536, 65536, "INDEX", "SCOTT", "PK_EMP"},
                             {kLongOwner.left(15), kLong30.left(30), "131,072", 16, 2, 65536, 65536, "LOBSEGMENT",
                              kLongOwner, kLong30 + "X"}};
            return response;
        });
        f.logOnAtStart();
        registerWindowOpeners(*f.window);
        f.window->TableSpace1->trigger();
        w = qobject_cast<TfmFreeSpace*>(f.window->mdiArea()->subWindowList().last());
        w->FormActivate();
        settle();
    }

    // ASSERT_TRUE returns from the function it stands in, so it needs a void function and cannot
    // be used directly in the constructor. A failure here ends settle() but not its caller.
    void settle() { ASSERT_TRUE(fixtures::answered(*w->paWait)); }

    // Clicks the SEGMENT_NAME cell of a zero-based row with a real mouse event, then waits for the
    // lookup it may start. The scroll comes first so that the centre of the cell lies inside the
    // viewport.
    void clickSegment(int row)
    {
        const QModelIndex cell = w->dbgSegments->model()->index(row, 1);
        w->dbgSegments->scrollTo(cell);
        QTest::mouseClick(w->dbgSegments->viewport(), Qt::LeftButton, {}, w->dbgSegments->visualRect(cell).center());
        settle();
    }

    MonitorFixture f;
    QList<Call> segmentCalls;
    TfmFreeSpace* w = nullptr;
};

TEST_F(FreeSpace, OpensMaximisedAndListsTheFirstTablespacesSegmentsBySize)
{
    EXPECT_EQ(w->windowTitle(), "TABLESPACE - zasedenost");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->cbTip->currentText(), "ALL");
    EXPECT_EQ(w->cbTip->count(), 9);
    EXPECT_TRUE(w->rbSize->isChecked());
    EXPECT_TRUE(w->cbSegmenti->isChecked());
    EXPECT_EQ(w->btRefresh->text(), "Osveži");
    EXPECT_EQ(w->dbgSegments->toolTip(), "Klik- podrobnejše nformacije za INDEX in SYS_LOB");
    // The tablespace with no free extent shows an empty value.
    EXPECT_EQ(w->DBGrid1->dataModel()->displayText(1, 1), "");
    const QStringList tablespaces = f.server->statements().filter("from dba_free_space");
    ASSERT_EQ(tablespaces.size(), 1);
    EXPECT_TRUE(tablespaces[0].contains("where a.tablespace_name=f.tablespace_name(+)"));
    ASSERT_EQ(segmentCalls.size(), 1);
    EXPECT_EQ(segmentCalls[0].binds.value("TSNAME"), "SYSTEM");
    EXPECT_EQ(segmentCalls[0].binds.value("TIP"), "ALL");
    // An empty owner field is sent as a bare "%", which matches any owner name.
    EXPECT_EQ(segmentCalls[0].binds.value("LASTNIK"), "%");
    EXPECT_TRUE(segmentCalls[0].sql.endsWith("\norder by blocks desc"));
    // Five line breaks make a statement of six lines, the last being the order clause.
    EXPECT_EQ(segmentCalls[0].sql.count('\n'), 5);
    EXPECT_EQ(w->dbgSegments->dataModel()->rowCount(), 3);
    EXPECT_TRUE(f.prompts->errors.isEmpty()) << f.prompts->errors.join('\n').toStdString();
    // The full names the details use are not shown.
    EXPECT_TRUE(w->dbgSegments->isColumnHidden(8));
    EXPECT_TRUE(w->dbgSegments->isColumnHidden(9));
    EXPECT_TRUE(f.unmatched.isEmpty()) << f.unmatched.join('\n').toStdString();
}

TEST_F(FreeSpace, FiltersOrderAndTablespaceListTheSegmentsAgain)
{
    const QModelIndex users = w->DBGrid1->model()->index(1, 0);
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualRect(users).center());
    settle();
    EXPECT_EQ(segmentCalls.last().binds.value("TSNAME"), "USERS");
    QTest::keyClicks(w->edLastnik, "sys");
    EXPECT_EQ(w->edLastnik->text(), "SYS");
    // Counted after the typing, so the check below ties exactly one new listing to the Return key.
    const int before = segmentCalls.size();
    QTest::keyClick(w->edLastnik, Qt::Key_Return);
    settle();
    EXPECT_EQ(segmentCalls.size(), before + 1);
    EXPECT_EQ(segmentCalls.last().binds.value("LASTNIK"), "SYS%");
    // Changing the type lists again by itself, without the refresh button.
    w->cbTip->setCurrentText("INDEX");
    settle();
    EXPECT_EQ(segmentCalls.last().binds.value("TIP"), "INDEX");
    w->rbName->click();
    w->btRefresh->click();
    settle();
    EXPECT_TRUE(segmentCalls.last().sql.endsWith("\norder by segment_name,blocks"));

    // With "Segmenti" cleared the next listing empties the grid and asks nothing.
    w->cbSegmenti->click();
    const int listed = segmentCalls.size();
    // No settle() here: the grid has to be empty as soon as the click returns, since no statement
    // is sent.
    w->btRefresh->click();
    EXPECT_EQ(segmentCalls.size(), listed);
    EXPECT_FALSE(w->quSegm->active());
    EXPECT_EQ(w->dbgSegments->dataModel()->rowCount(), 0);
}

TEST_F(FreeSpace, AClickOnAnIndexOrLobNamesItsTableByTheFullNames)
{
    f.server->onPattern("from ALL_IND_COLUMNS")
        .returns({{"TABLE_NAME"}, {"COLUMN_NAME"}}, {{"EMP", "EMPNO"}, {"EMP", "DEPTNO"}});
    f.server->onPattern("FROM dba_lobs").answers([](const Call& call) {
        Response response;
        response.columns = {{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}};
        // A row comes back only for the full names. Had the window sent the cut ones, the answer
        // would be empty and the message would say that the table was not found.
        if (call.binds.value("LOBIME") == kLong30 + "X" && call.binds.value("LASTNIK") == kLongOwner)
            response.rows = {{kLongOwner, "DOCUMENTS", "BODY"}};
        return response;
    });
    clickSegment(0);
    EXPECT_TRUE(f.prompts->messages.isEmpty());
    clickSegment(1);
    // The column names are joined with a blank after each, hence the one before the bracket.
    EXPECT_EQ(f.prompts->messages, QStringList{"Tabela: EMP    (EMPNO DEPTNO )"});
    const Call index = f.server->executed().last();
    EXPECT_EQ(index.binds.value("LASTNIK"), "SCOTT");
    EXPECT_EQ(index.binds.value("INDEKS"), "PK_EMP");
    clickSegment(2);
    EXPECT_EQ(f.prompts->messages.last(), "Tabela: DOCUMENTS   (BODY)");

    // The same LOB again, now with columns but no rows, to reach the message for a segment without
    // a table.
    f.server->onPattern("FROM dba_lobs").returns({{"OWNER"}, {"TABLE_NAME"}, {"COLUMN_NAME"}});
    clickSegment(2);
    EXPECT_EQ(f.prompts->messages.last(), "Tabela segmenta " + kLongOwner + "." + kLong30 + "X ni najdena.");
    EXPECT_TRUE(f.unmatched.isEmpty()) << f.unmatched.join('\n').toStdString();
}

TEST_F(FreeSpace, CtrlEndFetchesTheWholeList)
{
    // This replaces the fixture's script with 1000 generated rows; the values must be appended in
    // the order of the columns above. BLOCKS falls as the row number rises, in keeping with the
    // descending order.
    f.server->onPattern("from dba_segments")
        .generates({{"OWNER"}, {"SEGMENT_NAME"}, {"BYTES"}, {"BLOCKS", FieldType::Integer},
                    {"EXTENTS", FieldType::Integer}, {"NEXT_EXTENT", FieldType::Integer},
                    {"INITIAL_EXTENT", FieldType::Integer}, {"SEGMENT_TYPE"}, {"FULL_OWNER"}, {"FULL_SEGMENT_NAME"}},
                   1000, [](qint64 row, oracle::RowStore& into) {
                       into.appendText(u"SCOTT");
                       into.appendText(QString("T%1").arg(row));
                       into.appendText(u"65,536");
                       into.appendInteger(1000 - row);
                       into.appendInteger(1);
                       into.appendInteger(65536);
                       into.appendInteger(65536);
                       into.appendText(u"TABLE");
                       into.appendText(u"SCOTT");
                       into.appendText(QString("T%1").arg(row));
                   });
    w->btRefresh->click();
    settle();
    // The first listing must stop short of the end, or Ctrl+End would have nothing left to fetch.
    EXPECT_LT(w->quSegm->recordCount(), 1000);
    w->dbgSegments->setFocus();
    QTest::keyClick(w->dbgSegments, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(fixtures::processEventsUntil([this] { return !w->fetchToLast->running(); }));
    EXPECT_EQ(w->quSegm->recordCount(), 1000);
    // recNo counts from zero, so the last of 1000 records is 999.
    EXPECT_EQ(w->quSegm->recNo(), 999);
    EXPECT_EQ(w->dbgSegments->currentIndex().row(), 999);
}

// A listing the server holds: the window answers, another tablespace asked for meanwhile is listed after
// the answer, and Break shows no box.
TEST_F(FreeSpace, AListingWaitsInTheBackgroundAndARequestMeanwhileFollowsIt)
{
    const int before = segmentCalls.size();
    // Holds one call only; the next listing reaches the fixture's script again. The held call is
    // not recorded, which is why the count below grows by one and not by two.
    f.server->onPattern("from dba_segments").blocksUntilBreak().once();
    w->btRefresh->click();
    // The button is checked once the server really holds the call, so the result does not depend
    // on timing.
    ASSERT_TRUE(f.server->waitForBlockedCall());
    EXPECT_FALSE(w->btRefresh->isEnabled());
    const QModelIndex users = w->DBGrid1->model()->index(1, 0);
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualRect(users).center());
    w->paWait->breakRun();
    settle();
    EXPECT_TRUE(f.prompts->errors.isEmpty());
    ASSERT_EQ(segmentCalls.size(), before + 1);
    EXPECT_EQ(segmentCalls.last().binds.value("TSNAME"), "USERS");
    EXPECT_TRUE(w->btRefresh->isEnabled());
}

} // namespace
