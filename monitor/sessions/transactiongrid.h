#pragma once

#include <QSortFilterProxyModel>
#include <QTableView>

namespace oracle {
class DataSet;
}
namespace widgets {
class DataSetModel;
}

// Orders a transaction list: the seconds (SEC, as a number) descending, then the transaction address (ADDR,
// when the list has one) descending.
class TransactionOrder : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TransactionOrder(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// A read-only view of a transaction list in that order, with ADDR hidden and the columns fitted. The row
// shown as current is always the data set's current record: choosing a row moves the record, and after
// the data set opens the first row shown becomes its current record.
class TransactionGrid : public QTableView {
    Q_OBJECT
public:
    explicit TransactionGrid(QWidget* parent = nullptr);

    void setDataSet(oracle::DataSet* dataSet);
    widgets::DataSetModel* dataModel() const { return model_; }
    // The record shown in a row of the view.
    int recordOfRow(int row) const;

signals:
    // A cell was clicked; the clicked row is the current record.
    void cellClicked();

private:
    void reordered();
    void rowChosen(const QModelIndex& current);

    widgets::DataSetModel* model_;
    TransactionOrder* order_;
    oracle::DataSet* dataSet_ = nullptr;
};
