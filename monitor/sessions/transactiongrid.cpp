#include "monitor/sessions/transactiongrid.h"

#include "platform/oracle/dataset.h"
#include "platform/widgets/datasetmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

int columnOf(const widgets::DataSetModel* model, const char* name)
{
    return model ? model->columnOfField(QString::fromLatin1(name)) : -1;
}

} // namespace

TransactionOrder::TransactionOrder(QObject* parent) : QSortFilterProxyModel(parent) {}

bool TransactionOrder::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* model = qobject_cast<const widgets::DataSetModel*>(sourceModel());
    const oracle::DataSet* dataSet = model ? model->dataSet() : nullptr;
    if (!dataSet)
        return left.row() < right.row();
    const int sec = columnOf(model, "SEC");
    if (sec >= 0) {
        const QVariant a = dataSet->recordValue(left.row(), sec);
        const QVariant b = dataSet->recordValue(right.row(), sec);
        if (a.isNull() != b.isNull())
            return a.isNull();
        if (!a.isNull() && a.toDouble() != b.toDouble())
            return a.toDouble() < b.toDouble();
    }
    const int addr = columnOf(model, "ADDR");
    if (addr >= 0)
        return dataSet->recordValue(left.row(), addr).toString() < dataSet->recordValue(right.row(), addr).toString();
    return false;
}

TransactionGrid::TransactionGrid(QWidget* parent)
    : QTableView(parent), model_(new widgets::DataSetModel(this)), order_(new TransactionOrder(this))
{
    model_->setReadOnly(true);
    order_->setSourceModel(model_);
    order_->setDynamicSortFilter(false);
    setModel(order_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->hide();
    connect(model_, &QAbstractItemModel::modelReset, this, &TransactionGrid::reordered);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TransactionGrid::rowChosen);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        rowChosen(index);
        emit cellClicked();
    });
}

void TransactionGrid::setDataSet(oracle::DataSet* dataSet)
{
    dataSet_ = dataSet;
    dataSet_->setQueryAllRecords(true);
    model_->setDataSet(dataSet);
}

int TransactionGrid::recordOfRow(int row) const
{
    return order_->mapToSource(order_->index(row, 0)).row();
}

void TransactionGrid::reordered()
{
    while (model_->canFetchMore())
        model_->fetchMore();
    order_->sort(0, Qt::DescendingOrder);
    const int addr = columnOf(model_, "ADDR");
    for (int column = 0; column < model_->columnCount(); ++column)
        setColumnHidden(column, column == addr);
    if (order_->rowCount() > 0)
        setCurrentIndex(order_->index(0, addr == 0 ? 1 : 0));
}

void TransactionGrid::rowChosen(const QModelIndex& current)
{
    if (!dataSet_ || !current.isValid() || !dataSet_->active())
        return;
    const int record = order_->mapToSource(current).row();
    if (record >= 0 && dataSet_->recNo() != record)
        dataSet_->setRecNo(record);
}
