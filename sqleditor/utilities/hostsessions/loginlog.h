#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The login log's list as the window shows it: one row per login, or the logins summed per host user or
// per workstation. Pure logic: the window feeds it the package's rows and shows its table.
namespace loginlog {

// How the list is grouped: one row per login, per host user, per workstation.
enum class Grouping { Login, User, Station };

// One login as the package lists it (texts as read; an empty text is NULL).
struct Login {
    QString iplUser;
    QString osUser;
    QString station;
    QString dateFrom;
    QString dateTo;
    QString terminate; // "X", "K", "O", "P"
    QString module;
    QString version;
    QString time;
    QString loginFrom;
    std::array<QString, 5> figures; // block gets, block changes, consistent gets, consistent changes, physical reads
    QString conn;
    QString counter;
};

// The grid's cells below its header: 17 columns, one flat vector of texts (no object per cell).
class Table {
public:
    static constexpr int columns = 17;

    int rowCount() const { return int(cells_.size() / columns); }
    const QString& cell(int row, int column) const { return cells_[row * columns + column]; }
    void setCell(int row, int column, const QString& text) { cells_[row * columns + column] = text; }
    int appendRow();
    void clear() { cells_.clear(); }
    void reserveRows(int rows) { cells_.reserve(qsizetype(rows) * columns); }

private:
    QVector<QString> cells_;
};

// Sums two figures exactly ("12.5" + "3" = "15.5"); an empty text is NULL and adds nothing. Nothing when
// either is not a number.
std::optional<QString> addFigures(const QString& sum, const QString& figure);

// Walks the package's rows into a table: a new row per login, or per change of user or station (the
// package orders its rows by the grouping key); rows still logged in ("P") are left out of groups.
class Grouper {
public:
    Grouper(Grouping grouping, Table& table);

    void add(const Login& login);
    // Grid rows (counted from 1 below the header) where a figure was not a number; its sum is left out.
    const QList<int>& badRows() const { return badRows_; }

private:
    void sum(int row, int column, const QString& figure);

    Grouping grouping_;
    Table& table_;
    int row_ = -1;
    QString user_ = QStringLiteral("********");
    QString station_ = QStringLiteral("********");
    QList<int> badRows_;
};

} // namespace loginlog
