/*
 * Fits grid columns to their texts and paints the null marker. AdjustGridColumns sizes at once
 * when enough records are here, none are left to fetch, or the session does not allow a background
 * fetch; otherwise a background run fetches them and its answer callback does the sizing. Both
 * routes share one sizing helper and one error reporter. Measuring and painting use the same
 * marker text, so a NULL cell is measured by what is drawn in it.
 */
#include "common/gridutils.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/conversion.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

using oracle::DataSet;

namespace {

// Records AdjustGridColumns scans.
constexpr int scannedRecords = 100;
const QString nullText = QStringLiteral("null");

GridMessageBox& messageBox()
{
    static GridMessageBox show;
    return show;
}

void showMessage(const QString& text)
{
    if (messageBox())
        messageBox()(text);
    else
        QMessageBox::information(QApplication::activeWindow(), QString(), text);
}

// OracleError is named without its namespace; other classes keep theirs, as in std::runtime_error.
// The demangler allocates with malloc, hence std::free as the deleter. If demangling fails, the
// raw type name is used.
QString className(const std::exception& error)
{
    if (dynamic_cast<const oracle::OracleError*>(&error))
        return QStringLiteral("OracleError");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(error).name());
}

void report(const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    // Errors containing this text are dropped without a box.
    if (!message.contains(QLatin1String("Multiple-step operation generated errors. Check each status value")))
        showMessage(QStringLiteral("NAPAKA AdjustGridColumns: ") + className(error) + QStringLiteral(": ") + message);
}

// Sizes the columns on the records fetched, at most the first 100; reads them by number, so the current
// record, the grid and the server are left alone.
void sizeColumns(TThemedDBGrid* grid, DataSet* ds, int titleFlag, int capPercent)
{
    const int screenRow = std::max(0, grid->currentScreenRow());
    const QList<oracle::Field*> fields = ds->fields();
    QList<int> widths;
    const QFont titleFont = grid->horizontalHeader()->font();
    // The starting width, which the records can only widen: a title 50 pixels wide starts at 56,
    // while titleFlag -1 or 0 starts at that number itself.
    for (const oracle::Field* field : fields)
        widths << (titleFlag > 0 ? GetTextWidth(titleFont, field->fieldName()) + 6 : titleFlag);

    const widgets::DataSetModel* model = grid->dataModel();
    const int records = std::min(scannedRecords, ds->recordCount());
    for (int record = 0; record < records; ++record) {
        for (int i = 0; i < fields.size(); ++i) {
            const QString text =
                oracle::detail::isEmptyValue(ds->recordValue(record, i)) ? nullText : model->displayText(record, i);
            widths[i] = std::max(widths[i], GetTextWidth(grid->font(), text) + 6);
        }
    }

    // -1 stands for no limit. A grid 800 pixels wide with capPercent 25 gives 200; the limit is
    // applied last, so it also cuts a wider title.
    const int cap = capPercent > 0 ? grid->width() * capPercent / 100 : -1;
    for (int i = 0; i < fields.size(); ++i) {
        // The index i serves both as field number and as model column, so widths has an entry for
        // hidden fields too; they are skipped only here.
        if (!model->fieldVisible(i))
            continue;
        grid->setFieldColumnWidth(fields[i]->fieldName(), cap >= 0 ? std::min(widths[i], cap) : widths[i]);
    }
    grid->setCurrentScreenRow(screenRow);
}

} // namespace

int GetTextWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void SetGridMessageBox(GridMessageBox show)
{
    messageBox() = std::move(show);
}

void AdjustGridColumns(TThemedDBGrid* grid, int titleFlag, int capPercent)
{
    if (!grid || !grid->dataSource())
        return;
    DataSet* ds = grid->dataSource()->dataSet();
    if (!ds || !ds->active())
        return;
    const oracle::Session* session = ds->session();
    // The cases that need no background run: enough records, nothing more to fetch, or no session
    // that permits a second thread.
    if (ds->recordCount() >= scannedRecords || !ds->canFetchMore() || !session || !session->threadSafe()) {
        try {
            if (ds->recordCount() < scannedRecords && ds->canFetchMore()) // no thread may fetch: this one does
                while (ds->recordCount() < scannedRecords && ds->canFetchMore())
                    ds->fetchMore();
            sizeColumns(grid, ds, titleFlag, capPercent);
        } catch (const std::exception& error) {
            report(error);
        }
        return;
    }
    // The records still missing are fetched in the background (after any statement the session runs);
    // the grid shows the busy cursor and the columns are sized when they are here.
    const QPointer<TThemedDBGrid> target(grid);
    // The answer comes later, when the data set may be gone; the QPointer then reads null and the
    // check in the callback fails.
    const QPointer<DataSet> dataSet(ds);
    grid->setCursor(Qt::BusyCursor);
    oracle::RunOptions options;
    options.runningIn = grid->window()->windowTitle();
    options.waitForSession = true;
    try {
        oracle::BackgroundRun::fetch(
            *ds, scannedRecords, 0, grid,
            [target, dataSet, titleFlag, capPercent](const oracle::RunAnswer& answer) {
                target->unsetCursor();
                if (answer.failed()) {
                    // A fetch that was broken off ends without a message, and the columns keep
                    // their widths.
                    if (!answer.broken())
                        report(*answer.error);
                    return;
                }
                // The grid may have been given another data set while the fetch ran; widths from
                // the old one would not fit its fields.
                if (dataSet && dataSet->active() && target->dataSource() && target->dataSource()->dataSet() == dataSet)
                    sizeColumns(target, dataSet, titleFlag, capPercent);
            },
            options);
    } catch (const std::exception& error) {
        // An exception thrown by the call itself does not come through the answer callback, so the
        // busy cursor is taken off here as well.
        grid->unsetCursor();
        report(error);
    }
}

// Example: a rectangle at left 10, top 0, 100 wide and 20 high, with a text of 22 by 14, gives top
// 3 and x = 85 for right, 49 for centred and 12 for left alignment. The edges are computed because
// QRect::right() and bottom() lie one pixel short of left + width and top + height.
QPoint NullTextOrigin(const QRect& rect, const QSize& text, Qt::Alignment alignment)
{
    const int right = rect.left() + rect.width(); // the first pixel beyond the rectangle
    const int bottom = rect.top() + rect.height();
    const int top = (rect.top() + bottom - text.height()) / 2;
    if (alignment & Qt::AlignRight)
        return {right - text.width() - 3, top};
    if (alignment & Qt::AlignHCenter)
        return {(rect.left() + right - text.width()) / 2, top};
    return {rect.left() + 2, top};
}

void DrawNullCell(QObject* sender, QPainter* painter, const QRect& rect, const QModelIndex& index, QStyle::State)
{
    auto* grid = qobject_cast<TThemedDBGrid*>(sender);
    if (!grid || !painter || !index.isValid() || !index.data(widgets::DataSetModel::IsNullRole).toBool())
        return;
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QFontMetrics metrics(grid->font());
    const QPoint origin = NullTextOrigin(rect, {metrics.horizontalAdvance(nullText), metrics.height()}, alignment);
    painter->save();
    painter->setFont(grid->font());
    painter->setPen(QColor(192, 192, 192));
    // Keeps the marker from running into the neighbouring cell when the column is narrower than
    // the text.
    painter->setClipRect(rect);
    // drawText takes the baseline, not the top edge, so the ascent is added.
    painter->drawText(origin.x(), origin.y() + metrics.ascent(), nullText);
    painter->restore();
}
