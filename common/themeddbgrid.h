#pragma once

#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QTableView>

#include <functional>

class GridFetchWait;

namespace widgets {
class DataSource;
class DataSetModel;
}
namespace oracle {
class DataSet;
}

// Pure rules of the themed grid, apart from any widget.
namespace themedgrid {

// Rows a mouse wheel step moves: down a page (visible rows less one) whenever Ctrl is held, up a page
// only when Ctrl is the only one of Shift, Ctrl and Alt held; otherwise one row with Shift, two without.
// Negative upwards.
int wheelStep(bool down, Qt::KeyboardModifiers modifiers, int visibleRows);

enum class IndicatorMark { None = -1, Arrow = 0, Edit = 1, Insert = 2, MultiDot = 3, MultiArrow = 4 };
enum class RecordMode { Browsing, Editing, Inserting };
// The mark of a row of the indicator column: the current record shows the edit or insert mark while the
// record is edited or inserted, else the arrow; another record shows the dot when it is selected.
IndicatorMark indicatorMark(bool current, RecordMode mode, bool selected);

// Title cells under the mouse: grid columns count the indicator column (when shown) as column 0.
struct PaintInfo {
    int MouseInCol = -1;     // title column under the mouse
    bool ColPressed = false; // a title is held down
    int ColPressedIdx = -1;  // the column whose title is held down
    bool ColSizing = false;  // a column is being resized
    bool ColMoving = false;  // a column is being dragged
};

enum class TitleLook { Normal, Hot, Pressed };
TitleLook titleLook(int column, const PaintInfo& info, bool allowTitleClick);

// Where a title caption starts: vertically centred; right-aligned 2 pixels from the right edge, centred,
// or 2 pixels from the left edge.
QPoint titleTextOrigin(const QRect& rect, const QSize& text, Qt::Alignment alignment);

} // namespace themedgrid

// The data grid of both programs: a table view over a data source's data set whose current row is the data
// set's current record. Column titles and the indicator column are painted with the style (normal, hot and
// pressed titles; the current-record arrow, edit, insert and selection marks), the title under the mouse is
// tracked, and the mouse wheel moves the record: two rows a step, one with Shift, a page with Ctrl (Ctrl+Shift:
// a page down, one row up), cancelling a pending edit first; the event counts as handled only when the record
// moved. Column widths set by the user or by routines are kept per field while the data set is reopened.
// Scrolled to its last fetched row it fetches the next read buffer in the background on a thread-safe
// session and shows that it does (GridFetchWait). Leaving a record whose post goes to the server posts it
// in the background the same way (DataSetModel::leaveFor): the grid shows the wait, stays on the record
// until the answer and then moves; a failed post keeps the record in edit and shows the error; Esc or Break
// takes the post back.
class TThemedDBGrid : public QTableView {
    Q_OBJECT
public:
    enum Option {
        Titles = 0x01,      // column titles shown
        Indicator = 0x02,   // indicator column shown
        Editing = 0x04,     // cells can be edited
        RowSelect = 0x08,   // whole rows are selected
        MultiSelect = 0x10, // several records can be selected
        TitleClick = 0x20   // titleClick() is emitted when a title is clicked
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit TThemedDBGrid(QWidget* owner = nullptr);
    ~TThemedDBGrid() override;

    void setDataSource(widgets::DataSource* source);
    widgets::DataSource* dataSource() const;
    widgets::DataSetModel* dataModel() const { return m_model; }
    // The wait shown while the grid fetches its next read buffer in the background; Esc breaks it.
    GridFetchWait* fetchWait() const { return m_fetchWait; }
    // The data set when the data source is active.
    oracle::DataSet* activeDataSet() const;

    void setOptions(Options options);
    Options options() const { return m_options; }
    // With visual styles off the titles and the indicator column are painted by the plain header.
    void setVisualStyles(bool on);
    bool visualStyles() const { return m_visualStyles; }
    void setAllowTitleClick(bool on) { m_allowTitleClick = on; }
    bool allowTitleClick() const { return m_allowTitleClick; }

    // The window's own wheel handlers; returning true means the window handled the step.
    using WheelHandler = std::function<bool(Qt::KeyboardModifiers modifiers, const QPoint& position)>;
    void setOnMouseWheelDown(WheelHandler handler) { m_wheelDown = std::move(handler); }
    void setOnMouseWheelUp(WheelHandler handler) { m_wheelUp = std::move(handler); }

    // Rows that fit in the view, and the screen row (0 = top visible row) of the current record.
    int visibleRowCount() const;
    int currentScreenRow() const;
    // Scrolls so that the current record is on the given screen row, as far as the rows allow.
    void setCurrentScreenRow(int screenRow);

    // The stored width of a field's column (-1 when none is stored) and setting it.
    int fieldColumnWidth(const QString& fieldName) const;
    void setFieldColumnWidth(const QString& fieldName, int width);

    // Mouse tracking state.
    const themedgrid::PaintInfo& paintInfo() const { return m_paintInfo; }
    QPoint trackedCell() const { return m_cell; }
    // The mark the indicator column shows for a row, and the indicator images.
    themedgrid::IndicatorMark indicatorMarkOf(int row) const;
    const QList<QPixmap>& indicatorImages() const { return m_indicators; }

    // The grid cell (indicator column and title row counted) of a point in the grid's coordinates;
    // (-1, -1) outside the cells.
    QPoint cellAt(const QPoint& gridPosition) const;
    int indicatorOffset() const { return m_options.testFlag(Indicator) ? 1 : 0; }
    int titleOffset() const { return m_options.testFlag(Titles) ? 1 : 0; }

signals:
    void titleClick(int column);
    void colExit(int column);
    // After a data cell is painted; windows add their own drawing (e.g. the NULL marker).
    void drawColumnCell(QPainter* painter, const QRect& rect, const QModelIndex& index, QStyle::State state);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class ThemedTitleHeader;
    friend class IndicatorHeader;

    void followRecord();
    void modelReset();
    void applyOptions();
    void applyStoredWidths();
    void sectionResized(int logical, int oldSize, int newSize);
    void cancelPendingEdit();
    bool wheelStepTaken(bool down, Qt::KeyboardModifiers modifiers, const QPoint& position);
    void invalidateCell(const QPoint& cell);
    QPoint cellOf(QObject* viewport, const QPoint& position) const;
    bool onColumnBorder(const QPoint& headerPosition) const;
    void titleMouseDown(QMouseEvent* event, const QPoint& cell, bool onTitle);
    void trackMouseMove(const QPoint& cell);
    void trackMouseUp();
    void trackLeave();
    int defaultColumnWidth(int column) const;

    QPointer<widgets::DataSource> m_source;
    widgets::DataSetModel* m_model;
    GridFetchWait* m_fetchWait;
    QList<QMetaObject::Connection> m_sourceConnections;
    Options m_options = Options(Titles | Indicator | Editing | TitleClick);
    bool m_visualStyles = true;
    bool m_allowTitleClick = true;
    bool m_following = false;
    bool m_applyingWidths = false;
    int m_wheelAccumulator = 0;
    WheelHandler m_wheelDown;
    WheelHandler m_wheelUp;
    QList<QPixmap> m_indicators; // FOurIndicators
    themedgrid::PaintInfo m_paintInfo;
    QPoint m_cell{-1, -1};
    QPoint m_pressPosition;
    QHash<QString, int> m_storedWidths; // by upper-case field name
    QStringList m_storedFields;         // the fields the stored widths belong to
    int m_lastColumn = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TThemedDBGrid::Options)
