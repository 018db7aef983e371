/*
 * Presents a parsed log as an editable table of three text columns. `cell` is the single way to
 * read a cell, shared by the view through `data` and by saving through `savedRows`. While the log
 * has no entries, one substitute row backed by `emptyRow_` takes the edits, so each access first
 * asks whether the log is empty.
 */
#include "sqleditor/core/mivolog/logmodel.h"

namespace {

// The cell `column` of an entry.
template <class Entry>
auto& field(Entry& entry, int column)
{
    // Works for const and non-const entries alike, so reading and editing share one column order;
    // a column other than 0 or 1 means the action.
    return column == 0 ? entry.when : column == 1 ? entry.user : entry.action;
}

} // namespace

void LogEntriesModel::setLog(mivolog::ParsedLog log)
{
    beginResetModel();
    log_ = std::move(log);
    // Text typed into the empty row belongs to the previous log and must not reappear with the
    // next empty one.
    for (QString& cell : emptyRow_)
        cell.clear();
    endResetModel();
}

void LogEntriesModel::setHeaders(const QString& date, const QString& user, const QString& action)
{
    headers_[0] = date;
    headers_[1] = user;
    headers_[2] = action;
    emit headerDataChanged(Qt::Horizontal, 0, 2);
}

int LogEntriesModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : std::max(1, int(log_.entries().size()));
}

int LogEntriesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QString LogEntriesModel::cell(int row, int column) const
{
    if (log_.isEmpty())
        return emptyRow_[column];
    return field(log_.entries().at(std::size_t(row)), column);
}

QString LogEntriesModel::description(int row) const
{
    // A negative row, as an invalid index gives, yields an empty text instead of reaching the log
    // as a huge unsigned number.
    return log_.isEmpty() || row < 0 ? QString() : log_.description(std::size_t(row));
}

QVariant LogEntriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.row(), index.column());
}

bool LogEntriesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // An edit changes only the entry's cell; the log text, from which descriptions are cut, stays
    // as read.
    if (log_.isEmpty())
        emptyRow_[index.column()] = value.toString();
    else
        field(log_.entries().at(std::size_t(index.row())), index.column()) = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags LogEntriesModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant LogEntriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

std::vector<mivolog::SavedRow> LogEntriesModel::savedRows() const
{
    std::vector<mivolog::SavedRow> rows;
    rows.reserve(std::size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        mivolog::SavedRow saved;
        for (int column = 0; column < 3; ++column)
            saved.cells[column] = cell(row, column);
        // The empty row is saved with its typed cells and no description.
        if (!log_.isEmpty())
            saved.description = log_.descriptionLines(std::size_t(row));
        rows.push_back(std::move(saved));
    }
    return rows;
}
