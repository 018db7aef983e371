#include "common/themeddbgrid.h"

#include "common/gridfetchwait.h"

#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QWheelEvent>

using oracle::DataSet;
using themedgrid::IndicatorMark;
using themedgrid::TitleLook;

namespace themedgrid {

int wheelStep(bool down, Qt::KeyboardModifiers modifiers, int visibleRows)
{
    const Qt::KeyboardModifiers keys = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool page = down ? keys.testFlag(Qt::ControlModifier) : keys == Qt::ControlModifier;
    int step = page ? visibleRows - 1 : (keys.testFlag(Qt::ShiftModifier) ? 1 : 2);
    if (step < 1)
        step = 1;
    return down ? step : -step;
}

IndicatorMark indicatorMark(bool current, RecordMode mode, bool selected)
{
    if (current) {
        switch (mode) {
        case RecordMode::Editing: return IndicatorMark::Edit;
        case RecordMode::Inserting: return IndicatorMark::Insert;
        case RecordMode::Browsing: return IndicatorMark::Arrow;
        }
    }
    return selected ? IndicatorMark::MultiDot : IndicatorMark::None;
}

TitleLook titleLook(int column, const PaintInfo& info, bool allowTitleClick)
{
    const bool hot = info.MouseInCol == column;
    if (!info.ColPressed || info.ColPressedIdx != column)
        return hot ? TitleLook::Hot : TitleLook::Normal;
    if (allowTitleClick)
        return TitleLook::Pressed;
    return hot ? TitleLook::Hot : TitleLook::Normal;
}

QPoint titleTextOrigin(const QRect& rect, const QSize& text, Qt::Alignment alignment)
{
    const int top = rect.top() + (rect.height() - text.height()) / 2;
    const int right = rect.left() + rect.width(); // the first pixel beyond the rectangle
    if (alignment & Qt::AlignRight)
        return {right - text.width() - 2, top};
    if (alignment & Qt::AlignHCenter)
        return {rect.left() + (rect.width() - text.width()) / 2, top};
    return {rect.left() + 2, top};
}

} // namespace themedgrid

namespace {

constexpr int indicatorSize = 12;

// Draws a right-pointing arrow whose tip is `size` pixels right of `origin`, 2 * size pixels tall.
void drawArrow(QPainter& painter, const QPoint& origin, int size, const QColor& color)
{
    QPainterPath path;
    path.moveTo(origin);
    path.lineTo(origin.x() + size, origin.y() + size);
    path.lineTo(origin.x(), origin.y() + 2 * size);
    path.closeSubpath();
    painter.fillPath(path, color);
}

// The five indicator images: arrow, edit, insert, selection dot, selected current record.
QList<QPixmap> makeIndicators()
{
    QList<QPixmap> images;
    for (int i = 0; i < 5; ++i) {
        QPixmap pixmap(indicatorSize, indicatorSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        switch (IndicatorMark(i)) {
        case IndicatorMark::Arrow:
            drawArrow(p, {3, 1}, 5, Qt::black);
            break;
        case IndicatorMark::Edit: // an I-beam
            p.setPen(QPen(Qt::black, 1.2));
            p.drawLine(QPointF(6, 1.5), QPointF(6, 10.5));
            p.drawLine(QPointF(3.5, 1.5), QPointF(8.5, 1.5));
            p.drawLine(QPointF(3.5, 10.5), QPointF(8.5, 10.5));
            break;
        case IndicatorMark::Insert: // an asterisk
            p.setPen(QPen(Qt::black, 1.4));
            p.drawLine(QPointF(6, 1.5), QPointF(6, 10.5));
            p.drawLine(QPointF(2, 3.8), QPointF(10, 8.2));
            p.drawLine(QPointF(2, 8.2), QPointF(10, 3.8));
            break;
        case IndicatorMark::MultiDot:
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(6, 6), 2.5, 2.5);
            break;
        case IndicatorMark::MultiArrow:
            drawArrow(p, {5, 1}, 5, Qt::black);
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(2.5, 6), 2, 2);
            break;
        case IndicatorMark::None:
            break;
        }
        images << pixmap;
    }
    return images;
}

} // namespace

// Column titles in the style's header look: normal, hot under the mouse, pressed while held down.
class ThemedTitleHeader : public QHeaderView {
public:
    explicit ThemedTitleHeader(TThemedDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        if (!m_grid->visualStyles()) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        const int column = visualIndex(logical) + m_grid->indicatorOffset();
        const TitleLook look = themedgrid::titleLook(column, m_grid->paintInfo(), m_grid->allowTitleClick());
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logical;
        option.state = QStyle::State_Raised | QStyle::State_Horizontal;
        if (isEnabled())
            option.state |= QStyle::State_Enabled;
        if (look == TitleLook::Hot)
            option.state |= QStyle::State_MouseOver;
        if (look == TitleLook::Pressed)
            option.state = (option.state | QStyle::State_Sunken) & ~QStyle::State_Raised;
        painter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        if (look == TitleLook::Hot) {
            // Not every style draws hot header items: a light wash of the highlight keeps the look visible.
            QColor wash = palette().color(QPalette::Highlight);
            wash.setAlpha(48);
            painter->fillRect(rect, wash);
        }

        QRect textRect = rect;
        if (look == TitleLook::Pressed)
            textRect.adjust(1, -1, -1, 1);
        const QString caption = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
        const QFontMetrics metrics(font());
        const QSize size(metrics.horizontalAdvance(caption), metrics.height());
        const QPoint origin = themedgrid::titleTextOrigin(textRect, size, defaultAlignment());
        painter->setClipRect(rect);
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(origin.x(), origin.y() + metrics.ascent(), caption);
        painter->restore();
    }

private:
    TThemedDBGrid* m_grid;
};

// The indicator column: the style's header background with the record marks.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(TThemedDBGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(true);
        setHighlightSections(false);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

    QSize sizeHint() const override { return {indicatorSize + 8, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        IndicatorMark mark = m_grid->indicatorMarkOf(logical);
        painter->save();
        if (m_grid->visualStyles()) {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.section = logical;
            style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, painter, this);
        } else {
            QHeaderView::paintSection(painter, rect, logical);
            // The plain header marks a selected current record with its own image.
            if (mark == IndicatorMark::Arrow && m_grid->options().testFlag(TThemedDBGrid::MultiSelect)
                && m_grid->selectionModel()->isRowSelected(logical, {}))
                mark = IndicatorMark::MultiArrow;
        }
        if (mark == IndicatorMark::Arrow && m_grid->visualStyles()) {
            const int top = rect.top() + std::max(3, (rect.height() - 10) / 2);
            drawArrow(*painter, {rect.left() + 4, top}, 5, Qt::white);
            drawArrow(*painter, {rect.left() + 3, top}, 5, Qt::black);
        } else if (mark != IndicatorMark::None) {
            const QPixmap& image = m_grid->indicatorImages()[int(mark)];
            QPoint at = rect.center() - QPoint(image.width() / 2, image.height() / 2);
            if (layoutDirection() == Qt::RightToLeft)
                at.rx() += 1;
            painter->drawPixmap(at, image);
        }
        painter->restore();
    }

private:
    TThemedDBGrid* m_grid;
};

// Paints a data cell as usual, then lets the window add its own drawing.
class ThemedCellDelegate : public QStyledItemDelegate {
public:
    explicit ThemedCellDelegate(TThemedDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The cell's text keeps the grid's narrow margins (2 pixels left, 3 right, as null cells are written), so
    // that a column fitted to its texts shows them whole.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        painter->save();
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (cell.state & QStyle::State_Active)  ? QPalette::Active
                                                                                  : QPalette::Inactive;
        painter->setPen(cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                          : QPalette::Text));
        painter->setFont(cell.font);
        const QRect area = cell.rect.adjusted(2, 0, -3, 0);
        painter->drawText(area, int(cell.displayAlignment),
                          cell.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
        painter->save();
        emit m_grid->drawColumnCell(painter, option.rect, index, option.state);
        painter->restore();
    }

private:
    TThemedDBGrid* m_grid;
};

TThemedDBGrid::TThemedDBGrid(QWidget* owner)
    : QTableView(owner), m_model(new widgets::DataSetModel(this)), m_fetchWait(new GridFetchWait(this, m_model)),
      m_indicators(makeIndicators())
{
    setHorizontalHeader(new ThemedTitleHeader(this));
    setVerticalHeader(new IndicatorHeader(this));
    setItemDelegate(new ThemedCellDelegate(this));
    setModel(m_model);
    setVerticalScrollMode(ScrollPerItem);
    setWordWrap(false);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    viewport()->setMouseTracking(true);

    // Clicking a title sorts nothing and selects no column: it only fires titleClick.
    // (The table view makes these connections by signature, so they are undone the same way.)
    disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, nullptr);
    disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_options.testFlag(TitleClick))
            emit titleClick(logical);
        if (m_allowTitleClick) {
            m_paintInfo.ColPressed = false;
            m_paintInfo.ColPressedIdx = -1;
            invalidateCell(m_cell);
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        m_paintInfo.ColMoving = false;
        viewport()->update();
        horizontalHeader()->viewport()->update();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TThemedDBGrid::sectionResized);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TThemedDBGrid::modelReset);
    connect(m_model, &widgets::DataSetModel::fieldVisibilityChanged, this,
            [this](int column, bool visible) { setColumnHidden(column, !visible); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { verticalHeader()->viewport()->update(); });

    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    viewport()->installEventFilter(this);
    applyOptions();
}

TThemedDBGrid::~TThemedDBGrid()
{
    // A data source that outlives the grid, or goes with the same parent after it, no longer calls it.
    for (const auto& connection : m_sourceConnections)
        disconnect(connection);
}

void TThemedDBGrid::setDataSource(widgets::DataSource* source)
{
    for (const auto& connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    m_source = source;
    auto attach = [this] {
        m_model->setDataSet(m_source && m_source->enabled() ? m_source->dataSet() : nullptr);
        followRecord();
    };
    if (source) {
        m_sourceConnections << connect(source, &widgets::DataSource::dataSetChanged, this, attach);
        m_sourceConnections << connect(source, &widgets::DataSource::recordMoved, this, &TThemedDBGrid::followRecord);
        m_sourceConnections << connect(source, &QObject::destroyed, this, [this] { m_model->setDataSet(nullptr); });
    }
    attach();
}

widgets::DataSource* TThemedDBGrid::dataSource() const
{
    return m_source;
}

DataSet* TThemedDBGrid::activeDataSet() const
{
    return m_source ? m_source->activeDataSet() : nullptr;
}

void TThemedDBGrid::setOptions(Options options)
{
    m_options = options;
    applyOptions();
}

void TThemedDBGrid::applyOptions()
{
    horizontalHeader()->setVisible(m_options.testFlag(Titles));
    verticalHeader()->setVisible(m_options.testFlag(Indicator));
    setEditTriggers(m_options.testFlag(Editing)
                        ? EditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed)
                        : EditTriggers(NoEditTriggers));
    setSelectionBehavior(m_options.testFlag(RowSelect) ? SelectRows : SelectItems);
    setSelectionMode(m_options.testFlag(MultiSelect) ? ExtendedSelection : SingleSelection);
}

void TThemedDBGrid::setVisualStyles(bool on)
{
    m_visualStyles = on;
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

int TThemedDBGrid::visibleRowCount() const
{
    const int rowHeight = verticalHeader()->defaultSectionSize();
    return rowHeight > 0 ? viewport()->height() / rowHeight : 0;
}

int TThemedDBGrid::currentScreenRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() - verticalScrollBar()->value() : -1;
}

void TThemedDBGrid::setCurrentScreenRow(int screenRow)
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        verticalScrollBar()->setValue(current.row() - screenRow);
}

IndicatorMark TThemedDBGrid::indicatorMarkOf(int row) const
{
    const DataSet* ds = activeDataSet();
    if (!ds)
        return IndicatorMark::None;
    themedgrid::RecordMode mode = themedgrid::RecordMode::Browsing;
    if (ds->state() == DataSet::State::Edit)
        mode = themedgrid::RecordMode::Editing;
    else if (ds->state() == DataSet::State::Insert)
        mode = themedgrid::RecordMode::Inserting;
    const bool selected = m_options.testFlag(MultiSelect) && selectionModel()->isRowSelected(row, {});
    return themedgrid::indicatorMark(row == ds->recNo(), mode, selected);
}

// ---- following the data set's record cursor

void TThemedDBGrid::followRecord()
{
    const DataSet* ds = activeDataSet();
    if (!ds || m_following)
        return;
    const int record = ds->recNo();
    if (record < 0 || record >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex target = m_model->index(record, column);
    m_following = true;
    if (currentIndex() != target) {
        const auto flags = m_options.testFlag(MultiSelect)
                               ? QItemSelectionModel::NoUpdate
                               : QItemSelectionModel::ClearAndSelect
                                     | (m_options.testFlag(RowSelect) ? QItemSelectionModel::Rows
                                                                      : QItemSelectionModel::NoUpdate);
        selectionModel()->setCurrentIndex(target, flags);
    }
    scrollTo(target);
    m_following = false;
    verticalHeader()->viewport()->update();
}

void TThemedDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (previous.isValid() && current.column() != previous.column()) {
        emit colExit(previous.column());
        m_paintInfo.MouseInCol = -1;
        invalidateCell(m_cell);
    }
    DataSet* ds = activeDataSet();
    if (m_following || !ds || !current.isValid() || current.row() == ds->recNo())
        return;
    if (model()->rowCount() != ds->recordCount()) {
        // The view moves its current row while a record the data set removed leaves the model; the data set
        // has already chosen its record: follow it once the rows agree again.
        QMetaObject::invokeMethod(this, &TThemedDBGrid::followRecord, Qt::QueuedConnection);
        return;
    }
    try {
        // Leaving the record being edited posts it; a post to the server runs in the background and the view
        // stays on the record until its answer moves it.
        if (!m_model->leaveFor(current.row()))
            QMetaObject::invokeMethod(this, &TThemedDBGrid::followRecord, Qt::QueuedConnection);
    } catch (...) {
        // The record stays where it was: put the view back on it once this change is over.
        QMetaObject::invokeMethod(this, &TThemedDBGrid::followRecord, Qt::QueuedConnection);
        throw;
    }
}

void TThemedDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (m_fetchWait->fetching() || m_model->posting())) {
        m_fetchWait->breakFetch();
        return;
    }
    DataSet* ds = activeDataSet();
    if (event->key() == Qt::Key_Escape && ds && state() != EditingState
        && (ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert)) {
        ds->cancel();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- column widths

int TThemedDBGrid::defaultColumnWidth(int column) const
{
    const QFontMetrics metrics(font());
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    const auto type = oracle::FieldType(m_model->data(m_model->index(0, column), widgets::DataSetModel::FieldTypeRole).toInt());
    int chars = 20;
    if (m_model->rowCount() > 0) {
        switch (type) {
        case oracle::FieldType::Integer: chars = 10; break;
        case oracle::FieldType::Float:
        case oracle::FieldType::Number: chars = 12; break;
        case oracle::FieldType::Date: chars = 19; break;
        default: break;
        }
    }
    return std::max(metrics.horizontalAdvance(title) + 12, chars * metrics.averageCharWidth() + 8);
}

void TThemedDBGrid::modelReset()
{
    QStringList fields;
    for (int column = 0; column < m_model->columnCount(); ++column)
        fields << m_model->fieldName(column).toUpper();
    if (!fields.isEmpty() && fields != m_storedFields) {
        m_storedWidths.clear();
        m_storedFields = fields;
    }
    applyStoredWidths();
    followRecord();
}

void TThemedDBGrid::applyStoredWidths()
{
    m_applyingWidths = true;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        setColumnHidden(column, !m_model->fieldVisible(column));
        const int width = m_storedWidths.value(m_model->fieldName(column).toUpper(), -1);
        setColumnWidth(column, width > 0 ? width : defaultColumnWidth(column));
    }
    m_applyingWidths = false;
}

void TThemedDBGrid::sectionResized(int logical, int, int newSize)
{
    if (m_applyingWidths || newSize <= 0)
        return;
    const QString field = m_model->fieldName(logical).toUpper();
    if (!field.isEmpty())
        m_storedWidths[field] = newSize;
}

int TThemedDBGrid::fieldColumnWidth(const QString& fieldName) const
{
    return m_storedWidths.value(fieldName.toUpper(), -1);
}

void TThemedDBGrid::setFieldColumnWidth(const QString& fieldName, int width)
{
    const int column = m_model->columnOfField(fieldName);
    if (column < 0)
        return;
    m_storedWidths[fieldName.toUpper()] = width;
    setColumnWidth(column, width);
}

// ---- mouse wheel

void TThemedDBGrid::cancelPendingEdit()
{
    if (state() == EditingState) {
        if (QWidget* editor = QApplication::focusWidget(); editor && isAncestorOf(editor))
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    DataSet* ds = activeDataSet();
    if (ds && ds->state() != DataSet::State::Browse && !ds->sending())
        ds->cancel();
}

bool TThemedDBGrid::wheelStepTaken(bool down, Qt::KeyboardModifiers modifiers, const QPoint& position)
{
    const WheelHandler& handler = down ? m_wheelDown : m_wheelUp;
    if (handler && handler(modifiers, position))
        return true;
    if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
    QWidget* focused = QApplication::focusWidget();
    if (focused != this && !(focused && isAncestorOf(focused)))
        return false;
    DataSet* ds = activeDataSet();
    if (!ds || ds->sending())
        return false;
    const int step = themedgrid::wheelStep(down, modifiers, visibleRowCount());
    const oracle::Session* session = ds->session();
    const bool pastFetched = step > 0 && ds->recNo() + step >= ds->recordCount()
                             && (ds->canFetchMore() || ds->fetchingInBackground());
    if (pastFetched && session && session->threadSafe()) {
        // The step stops at the last fetched record; the rest come in the background as when the grid is
        // scrolled to its end, and the next turn of the wheel goes on from there.
        const int moved = ds->moveBy(ds->recordCount() - 1 - ds->recNo());
        if (m_model->canFetchMore())
            m_model->fetchMore();
        return moved != 0 || m_model->fetching();
    }
    return ds->moveBy(step) != 0;
}

void TThemedDBGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    cancelPendingEdit();
    m_wheelAccumulator += delta;
    bool handled = false;
    while (std::abs(m_wheelAccumulator) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool down = m_wheelAccumulator < 0;
        m_wheelAccumulator += down ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
        if (wheelStepTaken(down, event->modifiers(), event->position().toPoint()))
            handled = true;
    }
    event->setAccepted(handled);
}

// ---- mouse tracking

QPoint TThemedDBGrid::cellOf(QObject* viewportObject, const QPoint& position) const
{
    const int indicator = indicatorOffset();
    const int title = titleOffset();
    if (viewportObject == horizontalHeader()->viewport()) {
        const int column = horizontalHeader()->visualIndexAt(position.x());
        return column < 0 ? QPoint(-1, -1) : QPoint(column + indicator, 0);
    }
    if (viewportObject == verticalHeader()->viewport()) {
        const int row = verticalHeader()->visualIndexAt(position.y());
        return row < 0 ? QPoint(-1, -1) : QPoint(0, row + title);
    }
    const int column = horizontalHeader()->visualIndexAt(position.x());
    const int row = verticalHeader()->visualIndexAt(position.y());
    if (column < 0 || row < 0)
        return {-1, -1};
    return {column + indicator, row + title};
}

QPoint TThemedDBGrid::cellAt(const QPoint& gridPosition) const
{
    for (QWidget* area : {horizontalHeader()->viewport(), verticalHeader()->viewport(), viewport()}) {
        if (!area->isVisible())
            continue;
        const QPoint local = area->mapFrom(this, gridPosition);
        if (area->rect().contains(local))
            return cellOf(area, local);
    }
    return {-1, -1};
}

bool TThemedDBGrid::onColumnBorder(const QPoint& headerPosition) const
{
    const QHeaderView* header = horizontalHeader();
    const int logical = header->logicalIndexAt(headerPosition.x());
    if (logical < 0)
        return false;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    const int left = header->sectionViewportPosition(logical);
    const int right = left + header->sectionSize(logical);
    return right - headerPosition.x() <= margin || (header->visualIndex(logical) > 0 && headerPosition.x() - left < margin);
}

void TThemedDBGrid::invalidateCell(const QPoint& cell)
{
    if (cell.x() < 0 || cell.y() < 0)
        return;
    const int indicator = indicatorOffset();
    const int title = titleOffset();
    if (cell.y() < title) {
        if (cell.x() < indicator)
            return;
        const int logical = horizontalHeader()->logicalIndex(cell.x() - indicator);
        horizontalHeader()->viewport()->update(horizontalHeader()->sectionViewportPosition(logical), 0,
                                               horizontalHeader()->sectionSize(logical),
                                               horizontalHeader()->height());
        return;
    }
    const int row = verticalHeader()->logicalIndex(cell.y() - title);
    if (cell.x() < indicator) {
        verticalHeader()->viewport()->update(0, verticalHeader()->sectionViewportPosition(row),
                                             verticalHeader()->width(), verticalHeader()->sectionSize(row));
        return;
    }
    const int column = horizontalHeader()->logicalIndex(cell.x() - indicator);
    viewport()->update(visualRect(m_model->index(row, column)));
}

void TThemedDBGrid::titleMouseDown(QMouseEvent* event, const QPoint& cell, bool onTitle)
{
    m_paintInfo.ColSizing = onTitle && onColumnBorder(event->position().toPoint());
    if (m_paintInfo.ColSizing)
        return;
    m_paintInfo.ColPressedIdx = -1;
    m_paintInfo.ColPressed = false;
    if (m_allowTitleClick)
        m_paintInfo.MouseInCol = -1;
    if (event->button() == Qt::LeftButton && cell.x() >= indicatorOffset() && m_allowTitleClick) {
        m_paintInfo.ColPressed = titleOffset() == 1 && cell.y() == 0;
        if (m_paintInfo.ColPressed)
            m_paintInfo.ColPressedIdx = cell.x();
    }
    invalidateCell(m_cell);
    m_cell = cell;
    invalidateCell(m_cell);
}

void TThemedDBGrid::trackMouseMove(const QPoint& cell)
{
    m_paintInfo.MouseInCol = -1;
    if (cell != m_cell) {
        if (titleOffset() == 1 && cell.y() == 0 && cell.x() >= indicatorOffset() && cell.x() != m_paintInfo.MouseInCol) {
            invalidateCell(cell);
            m_paintInfo.MouseInCol = cell.x();
        }
        invalidateCell(m_cell);
        m_cell = cell;
    } else if (titleOffset() == 1 && cell.y() == 0 && cell.x() >= indicatorOffset()) {
        // Still over the same title: it stays hot.
        m_paintInfo.MouseInCol = cell.x();
    }
}

void TThemedDBGrid::trackMouseUp()
{
    m_paintInfo.ColSizing = false;
    m_paintInfo.ColMoving = false;
    m_paintInfo.ColPressedIdx = -1;
    m_cell = {-1, -1};
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    viewport()->update();
}

void TThemedDBGrid::trackLeave()
{
    invalidateCell(m_cell);
    m_cell = {-1, -1};
    m_paintInfo.MouseInCol = -1;
    m_paintInfo.ColPressedIdx = -1;
}

bool TThemedDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    const bool ours = watched == viewport() || watched == horizontalHeader()->viewport()
                      || watched == verticalHeader()->viewport();
    if (!ours)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressPosition = mouse->position().toPoint();
        titleMouseDown(mouse, cellOf(watched, m_pressPosition), watched == horizontalHeader()->viewport());
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        if (m_paintInfo.ColSizing || m_paintInfo.ColMoving)
            break;
        if (watched == horizontalHeader()->viewport() && m_paintInfo.ColPressed
            && (mouse->buttons() & Qt::LeftButton) && horizontalHeader()->sectionsMovable()
            && (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            m_paintInfo.ColMoving = true;
            break;
        }
        trackMouseMove(cellOf(watched, position));
        break;
    }
    case QEvent::MouseButtonRelease:
        trackMouseUp();
        break;
    case QEvent::Enter:
        if (watched == horizontalHeader()->viewport()) {
            const QPoint position = horizontalHeader()->viewport()->mapFromGlobal(QCursor::pos());
            invalidateCell(cellOf(watched, position));
        }
        break;
    case QEvent::Leave:
        trackLeave();
        break;
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}
