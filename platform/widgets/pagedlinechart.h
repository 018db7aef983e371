#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QPainter;
class QPrinter;
class QValueAxis;

namespace widgets {

// A line chart of a fixed number of series shown a page at a time. Each series has a colour, a title shown
// in the legend below the chart, an active flag (inactive series are neither drawn nor listed) and its points,
// each with a text label for the horizontal axis. The points are kept here; the chart shows those of the
// current page: a page is `pointsPerPage` points by their order, the last page possibly shorter and, when
// scaleLastPage is on, spread over the whole width. The vertical axis starts at 0 and ends a little above the
// highest point shown. Dragging with the right mouse button pans sideways.
class PagedLineChart : public QWidget {
    Q_OBJECT
public:
    PagedLineChart(const QList<QColor>& colours, QWidget* parent = nullptr);
    ~PagedLineChart() override;

    int seriesCount() const { return int(series_.size()); }
    // Empties and deactivates every series.
    void clearSeries();
    // Empties every series, keeping its title and active flag, and shows page 1.
    void clearPoints();
    void setSeries(int index, const QString& title, bool active);
    QString seriesTitle(int index) const;
    bool seriesActive(int index) const;
    QColor seriesColour(int index) const;

    // Adds a point; the chart shows it after redraw().
    void addPoint(int index, double x, double y, const QString& label = {});
    int pointCount(int index) const;
    QPointF point(int index, int number) const;
    QString pointLabel(int index, int number) const;

    // Points per page, 1 or more.
    void setPointsPerPage(int points);
    int pointsPerPage() const { return pointsPerPage_; }
    void setScaleLastPage(bool on) { scaleLastPage_ = on; }
    bool scaleLastPage() const { return scaleLastPage_; }

    // Pages are numbered from 1; there is always at least one.
    int page() const { return page_; }
    int pageCount() const;
    void setPage(int page);
    void firstPage() { setPage(1); }
    void previousPage() { setPage(page_ - 1); }
    void nextPage() { setPage(page_ + 1); }
    void lastPage() { setPage(pageCount()); }

    // Shows the current page's points of the active series.
    void redraw();

    // The horizontal range, the labels of the horizontal axis and the top of the vertical axis as shown.
    double axisMinimumX() const;
    double axisMaximumX() const;
    double axisMaximumY() const;
    QStringList axisLabels() const;

    // Draws the chart as shown into `target` of the painter (printing, pictures).
    void render(QPainter& painter, const QRectF& target);
    // Prints the chart on one page of the printer.
    void print(QPrinter& printer);

    QChart* chart() const { return chart_; }

signals:
    void pageChanged(int page);

private:
    struct Data {
        QLineSeries* line = nullptr;
        QScatterSeries* pointers = nullptr;
        QString title;
        bool active = false;
        std::vector<QPointF> points;
        std::vector<QString> labels;
    };
    int longestSeries() const;

    QChart* chart_;
    QChartView* view_;
    QCategoryAxis* axisX_;
    QValueAxis* axisY_;
    std::vector<Data> series_;
    int pointsPerPage_ = 20;
    bool scaleLastPage_ = true;
    int page_ = 1;
};

} // namespace widgets
