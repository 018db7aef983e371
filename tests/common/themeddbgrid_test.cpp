#include "common/themeddbgrid.h"

#include "common/gridfetchwait.h"
#include "platform/widgets/datasetmodel.h"
#include "tests/fixtures/recordingprompts.h"
#include "tests/platform/widgets/widgetstest.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using oracle::DataSet;
using namespace themedgrid;

TEST(ThemedGridRules, WheelStep)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;
    const struct {
        bool down;
        Qt::KeyboardModifiers keys;
        int step;
    } cases[] = {
        {true, none, 2},          {false, none, -2},         {true, shift, 1},          {false, shift, -1},
        {true, ctrl, 9},          {false, ctrl, -9},         {true, ctrl | shift, 9},   {false, ctrl | shift, -1},
        {true, ctrl | alt, 9},    {false, ctrl | alt, -2},   {true, alt, 2},            {false, alt | shift, -1},
        {true, Qt::KeypadModifier, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wheelStep(c.down, c.keys, 10), c.step) << c.down << " " << c.keys.toInt();
    EXPECT_EQ(wheelStep(true, ctrl, 1), 1) << "a page is at least one row";
}

TEST(ThemedGridRules, IndicatorMark)
{
    const struct {
        bool current;
        RecordMode mode;
        bool selected;
        IndicatorMark mark;
    } cases[] = {
        {true, RecordMode::Browsing, false, IndicatorMark::Arrow},
        {true, RecordMode::Editing, false, IndicatorMark::Edit},
        {true, RecordMode::Inserting, false, IndicatorMark::Insert},
        {true, RecordMode::Browsing, true, IndicatorMark::Arrow},
        {true, RecordMode::Editing, true, IndicatorMark::Edit},
        {true, RecordMode::Inserting, true, IndicatorMark::Insert},
        {false, RecordMode::Editing, true, IndicatorMark::MultiDot},
        {false, RecordMode::Browsing, false, IndicatorMark::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(indicatorMark(c.current, c.mode, c.selected), c.mark) << c.current << int(c.mode) << c.selected;
}

TEST(ThemedGridRules, TitleLook)
{
    PaintInfo hotOnly{3, false, -1, false, false};
    PaintInfo pressed{3, true, 3, false, false};
    PaintInfo pressedElsewhere{3, true, 2, false, false};
    const struct {
        PaintInfo info;
        int column;
        bool allowClick;
        TitleLook look;
    } cases[] = {
        {hotOnly, 3, true, TitleLook::Hot},         {hotOnly, 2, true, TitleLook::Normal},
        {pressed, 3, true, TitleLook::Pressed},     {pressed, 3, false, TitleLook::Hot},
        {pressedElsewhere, 2, false, TitleLook::Normal}, {pressedElsewhere, 2, true, TitleLook::Pressed},
        {pressedElsewhere, 3, true, TitleLook::Hot},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titleLook(c.column, c.info, c.allowClick), c.look) << c.column << c.allowClick;
}

TEST(ThemedGridRules, TitleTextOrigin)
{
    const QRect cell(10, 20, 100, 21); // right edge at 110 (exclusive), height 21
    const QSize text(40, 14);
    EXPECT_EQ(titleTextOrigin(cell, text, Qt::AlignLeft), QPoint(12, 23));
    EXPECT_EQ(titleTextOrigin(cell, text, Qt::AlignRight), QPoint(68, 23));
    EXPECT_EQ(titleTextOrigin(cell, text, Qt::AlignHCenter), QPoint(40, 23));
}

namespace {

class GridTest : public widgetstest::EmpTest {
protected:
    void open(int rows, int readBuffer = 100)
    {
        openEmp(rows, readBuffer);
        grid.setDataSource(&source);
        grid.resize(500, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    // Turns the wheel one notch over the cells; true when the grid handled it.
    bool wheel(bool down, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPoint at = grid.viewport()->rect().center();
        QWheelEvent event(at, grid.viewport()->mapToGlobal(at), {}, {0, down ? -120 : 120}, Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &event);
        return event.isAccepted();
    }

    QPoint titleCenter(int column) const
    {
        const QHeaderView* header = grid.horizontalHeader();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
    }

    // Drags the scroll bar to its end once the grid is laid out: the grid asks for the next read buffer.
    bool scrollToEnd()
    {
        if (!QTest::qWaitFor([this] { return grid.verticalScrollBar()->maximum() > 0; }, 10000))
            return false;
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        return true;
    }

    TThemedDBGrid grid;
};

} // namespace

TEST_F(GridTest, WheelMovesTheRecordByTheStepOfItsKeys)
{
    open(200);
    const int page = grid.visibleRowCount() - 1;
    ASSERT_GT(page, 2);
    const struct {
        bool down;
        Qt::KeyboardModifiers keys;
        int moved;
    } cases[] = {
        {true, Qt::NoModifier, 2},
        {true, Qt::ShiftModifier, 1},
        {true, Qt::ControlModifier, page},
        {true, Qt::ControlModifier | Qt::ShiftModifier, page},
        {false, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {false, Qt::ControlModifier, -page},
        {false, Qt::NoModifier, -2},
    };
    emp.setRecNo(100);
    for (const auto& c : cases) {
        const int before = emp.recNo();
        EXPECT_TRUE(wheel(c.down, c.keys));
        EXPECT_EQ(emp.recNo() - before, c.moved) << c.down << " " << c.keys.toInt();
        EXPECT_EQ(grid.currentIndex().row(), emp.recNo());
    }
}

TEST_F(GridTest, WheelAtTheEndsIsLeftToTheWindowAndAHandlerMayTakeIt)
{
    open(5);
    emp.last();
    EXPECT_FALSE(wheel(true));
    EXPECT_TRUE(wheel(false));
    EXPECT_EQ(emp.recNo(), 2);
    emp.first();
    EXPECT_FALSE(wheel(false));

    int asked = 0;
    grid.setOnMouseWheelDown([&](Qt::KeyboardModifiers, const QPoint&) { return ++asked > 0; });
    EXPECT_TRUE(wheel(true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(emp.recNo(), 0);
}

TEST_F(GridTest, WheelPastTheFetchedRowsStopsAtTheLastOneAndTheRestComeInTheBackground)
{
    session->setThreadSafe(true);
    server->on(widgetstest::empSql).returns(widgetstest::empColumns(), widgetstest::empRows(12)).fetchBlocksUntilBreakAt(10);
    emp.setSQL(widgetstest::empSql);
    emp.setReadBuffer(5);
    emp.open();
    grid.setDataSource(&source);
    grid.resize(500, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    ASSERT_EQ(emp.recordCount(), 5);
    emp.setRecNo(4);
    EXPECT_TRUE(wheel(true));
    EXPECT_EQ(emp.recNo(), 4) << "the step waits for the rows, it does not fetch them here";
    ASSERT_TRUE(QTest::qWaitFor([this] { return emp.recordCount() == 10; }, 10000));
    EXPECT_TRUE(wheel(true));
    EXPECT_EQ(emp.recNo(), 6);

    // Past the rows again: the next read buffer is asked for (by the wheel, unless the view asked first), and while
    // the server holds it the wheel neither waits nor fails.
    emp.setRecNo(9);
    EXPECT_TRUE(wheel(true));
    ASSERT_TRUE(server->waitForBlockedCall());
    EXPECT_TRUE(wheel(true));
    EXPECT_EQ(emp.recNo(), 9);
    EXPECT_EQ(emp.recordCount(), 10);
    emp.close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !emp.fetchingInBackground(); }, 10000));
}

TEST_F(GridTest, WheelCancelsAPendingEditBeforeMoving)
{
    open(10);
    emp.edit();
    emp.fieldByName(QStringLiteral("ENAME"))->setValue(QStringLiteral("CHANGED"));
    EXPECT_EQ(grid.indicatorMarkOf(0), IndicatorMark::Edit);
    EXPECT_TRUE(wheel(true));
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(emp.recNo(), 2);
    EXPECT_EQ(grid.dataModel()->displayText(0, 2), QStringLiteral("EMP1"));
    EXPECT_EQ(server->statements(), QStringList{widgetstest::empSql}) << "only the select was sent";
}

TEST_F(GridTest, IndicatorShowsTheCurrentRecordAndItsState)
{
    open(5);
    grid.setOptions(grid.options() | TThemedDBGrid::MultiSelect | TThemedDBGrid::RowSelect);
    emp.setRecNo(1);
    grid.selectionModel()->select(grid.model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(grid.model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const struct {
        const char* situation;
        std::function<void()> bring;
        IndicatorMark marks[5];
    } cases[] = {
        {"browse", [] {}, {IndicatorMark::None, IndicatorMark::Arrow, IndicatorMark::None, IndicatorMark::MultiDot,
                           IndicatorMark::None}},
        {"edit", [&] { emp.edit(); }, {IndicatorMark::None, IndicatorMark::Edit, IndicatorMark::None,
                                       IndicatorMark::MultiDot, IndicatorMark::None}},
        {"moved", [&] { emp.cancel(); emp.setRecNo(3); }, {IndicatorMark::None, IndicatorMark::MultiDot,
                                                           IndicatorMark::None, IndicatorMark::Arrow, IndicatorMark::None}},
    };
    for (const auto& c : cases) {
        c.bring();
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(grid.indicatorMarkOf(row), c.marks[row]) << c.situation << " row " << row;
    }
    emp.insert();
    EXPECT_EQ(grid.indicatorMarkOf(emp.recNo()), IndicatorMark::Insert);
    ASSERT_EQ(grid.indicatorImages().size(), 5);
}

TEST_F(GridTest, ClickingAndKeysMoveTheRecordAndTheRecordMovesTheView)
{
    open(50, 10);
    const QRect cell = grid.visualRect(grid.model()->index(3, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(emp.recNo(), 3);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(emp.recNo(), 4);

    emp.last();
    EXPECT_EQ(grid.model()->rowCount(), 50);
    EXPECT_EQ(grid.currentIndex().row(), 49);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
}

TEST_F(GridTest, LeavingAnEditedRowPostsIt)
{
    server->onPattern("^update emp set").rowsProcessed(1);
    open(5);
    emp.edit();
    emp.fieldByName(QStringLiteral("ENAME"))->setValue(QStringLiteral("FORD"));
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_TRUE(sent(QStringLiteral("update")).binds.values().contains(QStringLiteral("FORD")));
}

TEST_F(GridTest, TheViewFetchesMoreAsItScrolls)
{
    open(300, 20);
    for (int i = 0; i < 30 && emp.canFetchMore(); ++i) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(grid.model()->rowCount(), 300);
    EXPECT_EQ(emp.recNo(), 0) << "scrolling alone moves no record";
}

TEST_F(GridTest, ScrolledToItsEndOnASlowServerTheGridShowsTheFetchAndEscBreaksIt)
{
    session->setThreadSafe(true);
    open(300, 100);
    server->on(widgetstest::empSql)
        .returns(widgetstest::empColumns(), widgetstest::empRows(300))
        .fetchBlocksUntilBreakAt(130);
    emp.open();
    ASSERT_TRUE(scrollToEnd());
    ASSERT_TRUE(server->waitForBlockedCall());
    QCoreApplication::processEvents();
    const GridFetchWait* wait = grid.fetchWait();
    EXPECT_TRUE(wait->strip()->isVisible());
    EXPECT_EQ(wait->label()->text(), QStringLiteral("Fetching rows... 0 s (Esc breaks)"));
    EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::BusyCursor);
    // The grid answers meanwhile: its record moves over the rows it has.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(emp.recNo(), 1);

    QTest::keyClick(&grid, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wait->fetching(); }, 10000));
    EXPECT_FALSE(wait->strip()->isVisible());
    EXPECT_NE(grid.viewport()->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(grid.model()->rowCount(), 130) << "the rows before the break stay";
    EXPECT_EQ(server->breaks(), 1);
}

TEST_F(GridTest, AFetchThatFailsInTheBackgroundIsShownInAnErrorBox)
{
    session->setThreadSafe(true);
    open(300, 100);
    server->on(widgetstest::empSql)
        .generates(widgetstest::empColumns(), 300, [rows = widgetstest::empRows(300)](qint64 row, oracle::RowStore& into) {
            if (row == 120)
                throw oracle::OracleError::server(1555, "snapshot too old");
            for (const QVariant& value : rows[row])
                into.appendValue(value);
        });
    emp.open();
    QString shown;
    onNextModal([&shown](QWidget* box) {
        if (const auto* message = box->findChild<QLabel*>(QStringLiteral("Message")))
            shown = message->text();
        static_cast<QDialog*>(box)->accept();
    });
    ASSERT_TRUE(scrollToEnd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_TRUE(shown.contains(QLatin1String("ORA-01555"))) << shown.toStdString();
    EXPECT_FALSE(grid.fetchWait()->fetching());
    EXPECT_EQ(grid.model()->rowCount(), 120) << "the rows before the failure stay";
}

TEST_F(GridTest, TheMouseOverTitlesIsTracked)
{
    open(5);
    QWidget* titles = grid.horizontalHeader()->viewport();
    QSignalSpy clicks(&grid, &TThemedDBGrid::titleClick);

    QTest::mouseMove(titles, titleCenter(1));
    EXPECT_EQ(grid.paintInfo().MouseInCol, 2);
    EXPECT_EQ(grid.trackedCell(), QPoint(2, 0));

    QTest::mousePress(titles, Qt::LeftButton, {}, titleCenter(1));
    EXPECT_TRUE(grid.paintInfo().ColPressed);
    EXPECT_EQ(grid.paintInfo().ColPressedIdx, 2);
    EXPECT_EQ(titleLook(2, grid.paintInfo(), true), TitleLook::Pressed);
    QTest::mouseRelease(titles, Qt::LeftButton, {}, titleCenter(1));
    EXPECT_EQ(grid.paintInfo().ColPressedIdx, -1);
    EXPECT_EQ(grid.trackedCell(), QPoint(-1, -1));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().at(0).toInt(), 1);
    EXPECT_EQ(emp.recNo(), 0) << "a title click selects nothing";

    QTest::mouseMove(grid.viewport(), grid.visualRect(grid.model()->index(2, 3)).center());
    EXPECT_EQ(grid.paintInfo().MouseInCol, -1);
    EXPECT_EQ(grid.trackedCell(), QPoint(4, 3));

    QTest::mouseMove(titles, titleCenter(0));
    EXPECT_EQ(grid.paintInfo().MouseInCol, 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(titles, &leave);
    EXPECT_EQ(grid.paintInfo().MouseInCol, -1);
    EXPECT_EQ(grid.trackedCell(), QPoint(-1, -1));

    // Pressing on a column border starts sizing, not a pressed title.
    const QHeaderView* header = grid.horizontalHeader();
    const QPoint border(header->sectionViewportPosition(1) + header->sectionSize(1) - 1, header->height() / 2);
    QTest::mousePress(titles, Qt::LeftButton, {}, border);
    EXPECT_TRUE(grid.paintInfo().ColSizing);
    EXPECT_FALSE(grid.paintInfo().ColPressed);
    QTest::mouseRelease(titles, Qt::LeftButton, {}, border);
    EXPECT_FALSE(grid.paintInfo().ColSizing);

    // Dragging a pressed title moves the column; the release ends it.
    QTest::mousePress(titles, Qt::LeftButton, {}, titleCenter(1));
    QTest::mouseMove(titles, titleCenter(1) + QPoint(QApplication::startDragDistance() + 5, 0));
    EXPECT_TRUE(grid.paintInfo().ColMoving);
    QTest::mouseRelease(titles, Qt::LeftButton, {}, titleCenter(1) + QPoint(QApplication::startDragDistance() + 5, 0));
    EXPECT_FALSE(grid.paintInfo().ColMoving);
}

TEST_F(GridTest, ColumnWidthsAreKeptWhileTheSameFieldsAreReopened)
{
    open(5);
    grid.horizontalHeader()->resizeSection(2, 177);
    EXPECT_EQ(grid.fieldColumnWidth(QStringLiteral("ENAME")), 177);
    emp.refresh();
    EXPECT_EQ(grid.columnWidth(2), 177);

    server->on(QStringLiteral("select 1 x from dual")).returns({{"X", oracle::FieldType::Integer, 22}}, {{1}});
    emp.setSQL(QStringLiteral("select 1 x from dual"));
    emp.open();
    EXPECT_EQ(grid.fieldColumnWidth(QStringLiteral("ENAME")), -1);
}

TEST_F(GridTest, HiddenFieldsHideTheirColumns)
{
    open(3);
    grid.dataModel()->setFieldVisible(QStringLiteral("ROWID"), false);
    EXPECT_TRUE(grid.isColumnHidden(0));
    emp.refresh();
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_FALSE(grid.isColumnHidden(1));
}

TEST_F(GridTest, TypingInACellEditsTheRecordAndLeavingTheRowPostsIt)
{
    server->onPattern("^update emp set").rowsProcessed(1);
    open(5);
    const QModelIndex cell = grid.model()->index(1, 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    ASSERT_EQ(emp.recNo(), 1);
    QTest::keyClick(grid.viewport(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    auto* line = qobject_cast<QLineEdit*>(editor);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("BLAKE"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits its text once the key is handled
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(grid.indicatorMarkOf(1), IndicatorMark::Edit);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("BLAKE"));
    EXPECT_TRUE(sent(QStringLiteral("update")).sql.isEmpty());

    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    EXPECT_EQ(emp.recNo(), 2);
    EXPECT_TRUE(sent(QStringLiteral("update")).binds.values().contains(QStringLiteral("BLAKE")));

    // Escape in the grid drops a pending change.
    emp.edit();
    emp.fieldByName(QStringLiteral("ENAME"))->setValue(QStringLiteral("DROPPED"));
    QTest::keyClick(grid.viewport(), Qt::Key_Escape);
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(grid.model()->index(2, 2).data().toString(), QStringLiteral("EMP3"));
}

TEST_F(GridTest, HotAndPressedTitlesArePaintedInTheirLook)
{
    open(3);
    QHeaderView* header = grid.horizontalHeader();
    QWidget* titles = header->viewport();
    auto section = [&](const QImage& image, int logical) {
        return image.copy(header->sectionViewportPosition(logical), 0, header->sectionSize(logical), header->height());
    };
    QTest::mouseMove(grid.viewport(), grid.visualRect(grid.model()->index(1, 1)).center());
    const QImage normal = titles->grab().toImage();
    QTest::mouseMove(titles, titleCenter(1));
    const QImage hot = titles->grab().toImage();
    QTest::mousePress(titles, Qt::LeftButton, {}, titleCenter(1));
    const QImage pressed = titles->grab().toImage();
    QTest::mouseRelease(titles, Qt::LeftButton, {}, titleCenter(1));

    EXPECT_NE(section(hot, 1), section(normal, 1));
    EXPECT_NE(section(pressed, 1), section(normal, 1));
    EXPECT_NE(section(pressed, 1), section(hot, 1));
    EXPECT_EQ(section(hot, 2), section(normal, 2));
    EXPECT_EQ(section(pressed, 0), section(normal, 0));
}

TEST_F(GridTest, LeavingAnEditedRowOnASlowServerPostsItInTheBackgroundAndMovesOnlyOnItsAnswer)
{
    session->setThreadSafe(true);
    open(5);
    server->onPattern("^update emp set").blocksUntilBreak();
    const QModelIndex cell = grid.model()->index(1, 2);
    grid.setCurrentIndex(cell);
    ASSERT_EQ(emp.recNo(), 1);
    ASSERT_TRUE(grid.model()->setData(cell, QStringLiteral("BLAKE")));

    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    ASSERT_TRUE(server->waitForBlockedCall());
    const GridFetchWait* wait = grid.fetchWait();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.currentIndex().row() == 1; }, 10000))
        << "the view stays on the record being posted";
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_TRUE(wait->strip()->isVisible());
    EXPECT_EQ(wait->label()->text(), QStringLiteral("Saving the row... 0 s (Esc breaks)"));
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(3, 2)).testFlag(Qt::ItemIsEditable));
    QTest::keyClick(grid.viewport(), Qt::Key_Down); // a further move is refused until the answer
    QCoreApplication::processEvents();
    EXPECT_EQ(emp.recNo(), 1);

    // Esc takes the post back: the row stays in edit with what was typed, and no box is shown.
    QTimer* noBox = onNextModal([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
    QTest::keyClick(grid.viewport(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.dataModel()->posting(); }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(noBox->isActive()) << "a break is not an error";
    delete noBox;
    EXPECT_FALSE(wait->strip()->isVisible());
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("BLAKE"));
    EXPECT_EQ(server->breaks(), 1);

    // A refused post shows the server's error and keeps the row in edit.
    server->onPattern("^update emp set").fails(54, "resource busy and acquire with NOWAIT specified");
    QString shown;
    onNextModal([&shown](QWidget* box) {
        if (const auto* message = box->findChild<QLabel*>(QStringLiteral("Message")))
            shown = message->text();
        static_cast<QDialog*>(box)->accept();
    });
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_TRUE(shown.contains(QLatin1String("ORA-00054"))) << shown.toStdString();
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.recNo(), 1);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("BLAKE"));

    // Once the server takes it, the grid moves where it was asked to.
    server->onPattern("^update emp set").rowsProcessed(1);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return emp.recNo() == 2; }, 10000));
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.model()->index(1, 2).data().toString(), QStringLiteral("BLAKE"));
    EXPECT_EQ(server->commits(), 0);
}
