#include "platform/widgets/pagedlinechart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

// The most labels the horizontal axis shows on one page; the others are left out evenly.
constexpr int kMaxAxisLabels = 20;

// A chart view that pans sideways while the right mouse button is dragged.
class PanningView : public QChartView {
public:
    using QChartView::QChartView;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            lastX_ = event->position().x();
            panning_ = true;
            return;
        }
        QChartView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (panning_) {
            chart()->scroll(lastX_ - event->position().x(), 0);
            lastX_ = event->position().x();
            return;
        }
        QChartView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (panning_ && event->button() == Qt::RightButton) {
            panning_ = false;
            return;
        }
        QChartView::mouseReleaseEvent(event);
    }

private:
    qreal lastX_ = 0;
    bool panning_ = false;
};

} // namespace

PagedLineChart::PagedLineChart(const QList<QColor>& colours, QWidget* parent)
    : QWidget(parent), chart_(new QChart), axisX_(new QCategoryAxis), axisY_(new QValueAxis)
{
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisY_->setLabelFormat(QStringLiteral("%.0f"));
    axisY_->setMinorTickCount(0);
    axisY_->setRange(0, 1);
    series_.resize(std::size_t(colours.size()));
    for (std::size_t i = 0; i < series_.size(); ++i) {
        Data& data = series_[i];
        data.line = new QLineSeries;
        data.line->setColor(colours[qsizetype(i)]);
        data.pointers = new QScatterSeries;
        data.pointers->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        data.pointers->setMarkerSize(7);
        data.pointers->setColor(colours[qsizetype(i)]);
        data.pointers->setBorderColor(colours[qsizetype(i)].darker());
        for (QXYSeries* shown : {static_cast<QXYSeries*>(data.line), static_cast<QXYSeries*>(data.pointers)}) {
            chart_->addSeries(shown);
            shown->attachAxis(axisX_);
            shown->attachAxis(axisY_);
            shown->setVisible(false);
        }
        for (QLegendMarker* marker : chart_->legend()->markers(data.pointers))
            marker->setVisible(false);
    }
    view_ = new PanningView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    redraw();
}

PagedLineChart::~PagedLineChart() = default;

void PagedLineChart::clearSeries()
{
    for (Data& data : series_) {
        data.points.clear();
        data.labels.clear();
        data.title.clear();
        data.active = false;
    }
    page_ = 1;
    redraw();
}

void PagedLineChart::clearPoints()
{
    for (Data& data : series_) {
        data.points.clear();
        data.labels.clear();
    }
    page_ = 1;
    redraw();
}

void PagedLineChart::setSeries(int index, const QString& title, bool active)
{
    Data& data = series_.at(std::size_t(index));
    data.title = title;
    data.active = active;
}

QString PagedLineChart::seriesTitle(int index) const
{
    return series_.at(std::size_t(index)).title;
}

bool PagedLineChart::seriesActive(int index) const
{
    return series_.at(std::size_t(index)).active;
}

QColor PagedLineChart::seriesColour(int index) const
{
    return series_.at(std::size_t(index)).line->color();
}

void PagedLineChart::addPoint(int index, double x, double y, const QString& label)
{
    Data& data = series_.at(std::size_t(index));
    data.points.emplace_back(x, y);
    data.labels.push_back(label);
}

int PagedLineChart::pointCount(int index) const
{
    return int(series_.at(std::size_t(index)).points.size());
}

QPointF PagedLineChart::point(int index, int number) const
{
    return series_.at(std::size_t(index)).points.at(std::size_t(number));
}

QString PagedLineChart::pointLabel(int index, int number) const
{
    return series_.at(std::size_t(index)).labels.at(std::size_t(number));
}

void PagedLineChart::setPointsPerPage(int points)
{
    pointsPerPage_ = std::max(1, points);
    page_ = std::min(page_, pageCount());
}

int PagedLineChart::longestSeries() const
{
    int longest = -1;
    int length = -1;
    for (std::size_t i = 0; i < series_.size(); ++i)
        if (series_[i].active && int(series_[i].points.size()) > length) {
            longest = int(i);
            length = int(series_[i].points.size());
        }
    return longest;
}

int PagedLineChart::pageCount() const
{
    const int longest = longestSeries();
    const int points = longest < 0 ? 0 : pointCount(longest);
    return std::max(1, (points + pointsPerPage_ - 1) / pointsPerPage_);
}

void PagedLineChart::setPage(int page)
{
    const int wanted = std::clamp(page, 1, pageCount());
    page_ = wanted;
    redraw();
    emit pageChanged(page_);
}

void PagedLineChart::redraw()
{
    page_ = std::clamp(page_, 1, pageCount());
    const int first = (page_ - 1) * pointsPerPage_;
    const int end = first + pointsPerPage_;
    double top = 0;
    for (Data& data : series_) {
        QList<QPointF> shown;
        if (data.active)
            for (int i = first; i < end && i < int(data.points.size()); ++i) {
                shown.append(data.points[std::size_t(i)]);
                top = std::max(top, data.points[std::size_t(i)].y());
            }
        data.line->setName(data.title);
        data.line->replace(shown);
        data.pointers->replace(shown);
        data.line->setVisible(data.active);
        data.pointers->setVisible(data.active);
    }
    for (const Data& data : series_)
        for (QLegendMarker* marker : chart_->legend()->markers(data.pointers))
            marker->setVisible(false);

    // The horizontal axis: the page's places, labelled by the longest series.
    for (const QString& label : axisX_->categoriesLabels())
        axisX_->remove(label);
    const int longest = longestSeries();
    double low = first + 1;
    double high = first + pointsPerPage_;
    if (longest >= 0) {
        const Data& data = series_[std::size_t(longest)];
        const int last = std::min(end, int(data.points.size())) - 1;
        if (first <= last) {
            low = data.points[std::size_t(first)].x();
            const double step = first + 1 < int(data.points.size())
                                    ? data.points[std::size_t(first + 1)].x() - low
                                    : 1.0;
            high = scaleLastPage_ && last < end - 1 ? data.points[std::size_t(last)].x()
                                                    : low + step * (pointsPerPage_ - 1);
            const int every = std::max(1, (last - first + kMaxAxisLabels) / kMaxAxisLabels);
            QStringList used;
            for (int i = first; i <= last; i += every) {
                QString label = data.labels[std::size_t(i)].isEmpty()
                                    ? QString::number(data.points[std::size_t(i)].x())
                                    : data.labels[std::size_t(i)];
                while (used.contains(label))
                    label += QChar(0x200B); // the axis needs distinct labels; this one looks the same
                used.append(label);
                axisX_->append(label, data.points[std::size_t(i)].x());
            }
        }
    }
    if (high <= low)
        high = low + 1;
    axisX_->setStartValue(low);
    axisX_->setRange(low, high);
    axisY_->setRange(0, top > 0 ? top * 1.05 : 1);
}

double PagedLineChart::axisMinimumX() const
{
    return axisX_->min();
}

double PagedLineChart::axisMaximumX() const
{
    return axisX_->max();
}

double PagedLineChart::axisMaximumY() const
{
    return axisY_->max();
}

QStringList PagedLineChart::axisLabels() const
{
    QStringList labels;
    for (QString label : axisX_->categoriesLabels())
        labels.append(label.remove(QChar(0x200B)));
    return labels;
}

void PagedLineChart::render(QPainter& painter, const QRectF& target)
{
    const QSize size = view_->size();
    const double scale = std::min(target.width() / std::max(1, size.width()),
                                  target.height() / std::max(1, size.height()));
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    view_->render(&painter);
    painter.restore();
}

void PagedLineChart::print(QPrinter& printer)
{
    QPainter painter(&printer);
    render(painter, QRectF(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
}

} // namespace widgets
