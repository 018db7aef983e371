/*
 * Presents the login list to a Qt view as an editable grid whose cells come from a flat table or
 * from fetched login rows. While logins_ is set, reads and edits go to it, otherwise to table_;
 * setTable and setLogins switch between them inside a model reset. Grid rows count from 1 and Qt's
 * from 0, so data and setData add one before they call cell and setCell.
 */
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
    // Must be cleared, or the old login rows would go on hiding the new table.
    logins_.reset();
    table_ = std::move(table);
    if (table_.rowCount() == 0)
        table_.appendRow();
    endResetModel();
}

void LoginGridModel::setLogins(loginlog::LoginRows logins)
{
    // Handed over before beginResetModel, because setTable opens a reset of its own and resets
    // must not nest.
    if (logins.rowCount() == 0) {
        setTable({});
        return;
    }
    beginResetModel();
    // Nothing reads the table while logins_ is set, so its texts are released.
    table_ = loginlog::Table();
    logins_.emplace(std::move(logins));
    endResetModel();
}

QString LoginGridModel::cell(int row, int column) const
{
    // Row 0 is the header; it and positions outside the list read as empty text.
    if (row < 1 || row > rowCount() || column < 0 || column >= loginlog::Table::columns)
        return {};
    return logins_ ? logins_->cell(row - 1, column) : table_.cell(row - 1, column);
}

void LoginGridModel::setCell(int row, int column, const QString& text)
{
    if (row < 1 || row > rowCount() || column < 0 || column >= loginlog::Table::columns)
        return;
    if (logins_)
        logins_->setCell(row - 1, column, text);
    else
        table_.setCell(row - 1, column, text);
    // Signalled here rather than in setData, so that views also follow changes made directly
    // through setCell.
    const QModelIndex at = index(row - 1, column);
    emit dataChanged(at, at);
}

int LoginGridModel::filledRows() const
{
    if (logins_)
        return logins_->rowCount();
    // A single row may be the empty placeholder, so it counts only when a cell holds text; once
    // the user types into the placeholder, the result is 1.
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
    // Qt asks this for cells too; in a flat table they have no children.
    if (parent.isValid())
        return 0;
    return logins_ ? logins_->rowCount() : table_.rowCount();
}

int LoginGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : loginlog::Table::columns;
}

QVariant LoginGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row() + 1, index.column());
}

bool LoginGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCell(index.row() + 1, index.column(), value.toString());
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
