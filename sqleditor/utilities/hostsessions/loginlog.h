#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <optional>

namespace oracle {
class RowStore;
} // namespace oracle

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

// The package's columns the list reads, in the order of `Login`'s fields (the five figures in theirs).
inline constexpr std::array<const char*, 17> kLoginColumns = {
    "LOG_IPLUSER", "LOG_OSUSER", "LOG_STATION", "LOG_DATEFROM", "LOG_DATETO", "LOG_TERMINATE",
    "LOG_MODULE", "LOG_VERSION", "LOG_TIME", "LOG_LOGINFROM", "LOG_BLOCK_GETS", "LOG_BLOCK_CHANGES",
    "LOG_CONSISTENT_GETS", "LOG_CONSISTENT_CHANGES", "LOG_PHYSICAL_READS", "LOG_CONN", "LOG_COUNTER"};
// Where each of them is in the fetched rows.
using LoginColumns = std::array<int, kLoginColumns.size()>;

// Reads row `row` of the fetched rows into `login`, each value as the data set's field gives it as text,
// reusing the room of the login's texts.
void readLogin(const oracle::RowStore& rows, int row, const LoginColumns& columns, Login& login);

// The package's rows shown one row per login, as the grid's table would hold them (the cells `Grouper`
// writes for one row per login), but read from the fetched rows when a cell is shown: no text is made per
// cell ahead. Cells the window changes are kept apart.
class LoginRows {
public:
    LoginRows(std::unique_ptr<oracle::RowStore> rows, const LoginColumns& columns);
    ~LoginRows();
    LoginRows(LoginRows&&) noexcept;
    LoginRows& operator=(LoginRows&&) noexcept;

    int rowCount() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);

private:
    QString source(int row, int field) const;

    std::unique_ptr<oracle::RowStore> rows_;
    LoginColumns columns_;
    QHash<qint64, QString> changed_; // row * Table::columns + column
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
