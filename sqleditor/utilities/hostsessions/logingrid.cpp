#include "sqleditor/utilities/hostsessions/logingrid.h"

#include <utility>

LoginGridModel::LoginGridModel(QObject* parent) : QAbstractTableModel(parent)
{
    table_.appendRow();
}

void LoginGridModel::setHeaders(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, loginlog::Table::columns - 1);
}

void LoginGridModel::setTable(loginlog::Table table)
{
    beginResetModel();
    table_ = std::move(table);
    if (table_.rowCount() == 0)
        table_.appendRow();
    endResetModel();
}

QString LoginGridModel::cell(int row, int column) const
{
    if (row < 1 || row > table_.rowCount() || column < 0 || column >= loginlog::Table::columns)
        return {};
    return table_.cell(row - 1, column);
}

void LoginGridModel::setCell(int row, int column, const QString& text)
{
    if (row < 1 || row > table_.rowCount() || column < 0 || column >= loginlog::Table::columns)
        return;
    table_.setCell(row - 1, column, text);
    const QModelIndex at = index(row - 1, column);
    emit dataChanged(at, at);
}

int LoginGridModel::filledRows() const
{
    if (table_.rowCount() == 1) {
        for (int column = 0; column < loginlog::Table::columns; ++column)
            if (!table_.cell(0, column).isEmpty())
                return 1;
        return 0;
    }
    return table_.rowCount();
}

int LoginGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.rowCount();
}

int LoginGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : loginlog::Table::columns;
}

QVariant LoginGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return table_.cell(index.row(), index.column());
}

bool LoginGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    table_.setCell(index.row(), index.column(), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant LoginGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < headers_.size() ? headers_.at(section) : QString();
}

Qt::ItemFlags LoginGridModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}
