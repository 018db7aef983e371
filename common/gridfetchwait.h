#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace widgets {
class DataSetModel;
}

// Shows a grid's read buffer being fetched in the background (DataSetModel::fetching): a strip over the
// grid's bottom edge with the elapsed seconds and a Break button, and the busy cursor over the grid's cells
// only. The grid keeps scrolling and painting the rows it has. A failed fetch is shown in an error box. A
// record being posted in the background (DataSetModel::posting) is shown the same way, with a failed post's
// error in a box.
class GridFetchWait : public QObject {
    Q_OBJECT
public:
    GridFetchWait(QAbstractItemView* grid, widgets::DataSetModel* model);

    bool fetching() const;
    // The Break button and Esc in the grid: break the fetch, or the post, being shown.
    void breakFetch();

    // For tests and the gallery.
    QWidget* strip() const { return strip_; }
    QLabel* label() const { return label_; }
    QPushButton* breakButton() const { return breakButton_; }

private:
    void waitChanged();
    void showElapsed();
    void place();

    QPointer<QAbstractItemView> grid_;
    widgets::DataSetModel* model_;
    QWidget* strip_;
    QLabel* label_;
    QPushButton* breakButton_;
    QTimer* ticker_;
    QElapsedTimer elapsed_;
};
