#pragma once

#include "sqleditor/utilities/hostsessions/loginlog.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>

// The login log's grid (`sgTerminate`): the list's cells under a header row, editable as the user types.
// Summed lists are kept as texts in one flat table; one row per login is read from the fetched rows
// themselves as cells are shown. Either way a long list costs no object per cell.
class LoginGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LoginGridModel(QObject* parent = nullptr);

    void setHeaders(const QStringList& headers);
    // Takes a new list; an empty list shows one empty row.
    void setTable(loginlog::Table table);
    void setLogins(loginlog::LoginRows logins);
    // Grid row `row` counts from 1 below the header.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // Rows below the header with a login in them (0 when the one empty row is shown).
    int filledRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    loginlog::Table table_;
    std::optional<loginlog::LoginRows> logins_; // when set, the list shown instead of the table
    QStringList headers_;
};
