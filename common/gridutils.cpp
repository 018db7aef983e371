#include "common/gridutils.h"

#include "common/themeddbgrid.h"
#include "platform/oracle/oracleerror.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>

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

QString className(const std::exception& error)
{
    if (dynamic_cast<const oracle::OracleError*>(&error))
        return QStringLiteral("OracleError");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(error).name());
}

// Detaches a data source's controls and shows the hourglass until it goes out of scope.
class ScanGuard {
public:
    explicit ScanGuard(widgets::DataSource* source) : m_source(source)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ScanGuard()
    {
        if (m_detached)
            m_source->enableControls();
        QApplication::restoreOverrideCursor();
    }
    void detach()
    {
        if (!m_detached)
            m_source->disableControls();
        m_detached = true;
    }
    void attach()
    {
        if (m_detached)
            m_source->enableControls();
        m_detached = false;
    }

private:
    widgets::DataSource* m_source;
    bool m_detached = false;
};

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
    widgets::DataSource* source = grid->dataSource();
    DataSet* ds = source->dataSet();
    if (!ds || !ds->active())
        return;

    const int screenRow = std::max(0, grid->currentScreenRow());
    const int record = ds->recNo();
    ScanGuard guard(source);

    const QList<oracle::Field*> fields = ds->fields();
    QList<int> widths;
    const QFont titleFont = grid->horizontalHeader()->font();
    for (const oracle::Field* field : fields)
        widths << (titleFlag > 0 ? GetTextWidth(titleFont, field->fieldName()) + 6 : titleFlag);

    const DataSet::Bookmark bookmark = ds->bookmark();
    try {
        guard.detach();
        ds->first();
        const widgets::DataSetModel* model = grid->dataModel();
        for (int scanned = 0; scanned < scannedRecords && !ds->eof() && !ds->isEmpty(); ++scanned) {
            for (int i = 0; i < fields.size(); ++i) {
                const QString text = fields[i]->isNull() ? nullText : model->displayText(ds->recNo(), i);
                widths[i] = std::max(widths[i], GetTextWidth(grid->font(), text) + 6);
            }
            ds->next();
        }
        if (ds->bookmarkValid(bookmark))
            ds->gotoBookmark(bookmark);
        guard.attach();

        const int cap = capPercent > 0 ? grid->width() * capPercent / 100 : -1;
        for (int i = 0; i < fields.size(); ++i) {
            if (!model->fieldVisible(i))
                continue;
            grid->setFieldColumnWidth(fields[i]->fieldName(), cap >= 0 ? std::min(widths[i], cap) : widths[i]);
        }

        guard.detach();
        if (record >= 0 && ds->recNo() != record)
            ds->setRecNo(record);
        guard.attach();
        grid->setCurrentScreenRow(screenRow);
    } catch (const std::exception& error) {
        // A failed scan must not leave the user on another record.
        try {
            if (ds->active() && ds->bookmarkValid(bookmark) && ds->bookmark() != bookmark)
                ds->gotoBookmark(bookmark);
        } catch (const std::exception&) {
            // The original error is the one to report.
        }
        const QString message = QString::fromUtf8(error.what());
        if (!message.contains(QLatin1String("Multiple-step operation generated errors. Check each status value")))
            showMessage(QStringLiteral("NAPAKA AdjustGridColumns: ") + className(error) + QStringLiteral(": ")
                        + message);
    }
}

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
    painter->setClipRect(rect);
    painter->drawText(origin.x(), origin.y() + metrics.ascent(), nullText);
    painter->restore();
}
