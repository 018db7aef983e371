#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QTableView>

// A grid of texts: a title row and lines, each as many cells as there are titles. Lines are kept as they are
// given and shown as the view asks, so a list of many lines shows at once.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTitles(const QStringList& titles);
    const QStringList& titles() const { return titles_; }
    // Replaces every line.
    void setLines(QList<QStringList> lines);
    const QList<QStringList>& lines() const { return lines_; }
    // Cuts the grid to its title row.
    void clearLines() { setLines({}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList titles_;
    QList<QStringList> lines_;
};

// The string grid of a window: a read-only table view on its own StringGridModel, rows selected whole.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    StringGridModel* grid() const { return model_; }
    void setColumnWidths(const QList<int>& widths);
    // The selected lines in order, first to last.
    QList<int> selectedLines() const;

private:
    StringGridModel* model_;
};
