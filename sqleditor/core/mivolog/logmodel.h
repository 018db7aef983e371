#pragma once

#include "sqleditor/core/mivolog/logtext.h"

#include <QAbstractTableModel>

// The log viewer's list: one row per entry, newest first, with the cells date and time, user and action. An
// empty list shows one empty row. Cells may be edited; the edit is kept with the entry and saved with it.
class LogEntriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLog(mivolog::ParsedLog log);
    const mivolog::ParsedLog& log() const { return log_; }
    void setHeaders(const QString& date, const QString& user, const QString& action);
    QString header(int column) const { return headers_[column]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell as the grid shows it; empty on the empty row.
    QString cell(int row, int column) const;
    // The description of row `row`; empty on the empty row.
    QString description(int row) const;
    // Every row with its cells and description lines, as the saved file lists them.
    std::vector<mivolog::SavedRow> savedRows() const;

private:
    mivolog::ParsedLog log_;
    QString headers_[3];
    QString emptyRow_[3]; // what is typed into the empty row
};
