/*
 * Turns fetched login rows into grid cells in two ways: Grouper copies or sums logins into a
 * Table, and LoginRows works out the cells of an ungrouped list on request. readLogin fills the
 * Login that Grouper::add takes, through the same text conversion LoginRows uses, so both ways
 * show the same texts. Sums are made on decimal digits, not floating point. Grouper joins only
 * neighbouring logins, so its input must arrive ordered by the grouping key.
 */
#include "sqleditor/utilities/hostsessions/loginlog.h"

#include "platform/oracle/field.h"
#include "platform/oracle/rowstore.h"

#include <iterator>

namespace loginlog {

int Table::appendRow()
{
    cells_.resize(cells_.size() + columns);
    return rowCount() - 1;
}

namespace {

// A decimal text as an integer of its digits and the number of digits after the point.
struct Fixed {
    // "12.50" is held as digits 1250 with scale 2.
    __int128 digits = 0;
    int scale = 0;
};

constexpr int kMaxScale = 30;

// Accepts one leading sign and one decimal separator, point or comma, so "1,5" is 1.5 while
// "1.234,5" is refused. Empty text, a lone sign or a lone point gives nothing.
std::optional<Fixed> parse(QStringView text)
{
    const QStringView t = text.trimmed();
    Fixed value;
    bool negative = false;
    bool point = false;
    bool any = false;
    int at = 0;
    if (at < t.size() && (t[at] == QLatin1Char('-') || t[at] == QLatin1Char('+')))
        negative = t[at++] == QLatin1Char('-');
    for (; at < t.size(); ++at) {
        const QChar c = t[at];
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
            continue;
        }
        // Checked before the digit is added: up to 2^120 there is still room in 128 bits to
        // multiply by ten and add a digit. A 31st decimal is refused.
        if (!c.isDigit() || value.scale >= kMaxScale || value.digits > (__int128(1) << 120))
            return std::nullopt;
        value.digits = value.digits * 10 + c.digitValue();
        any = true;
        if (point)
            ++value.scale;
    }
    if (!any)
        return std::nullopt;
    if (negative)
        value.digits = -value.digits;
    return value;
}

QString format(Fixed value)
{
    // Trailing zeros of the fraction go: 1550 with scale 2 becomes 155 with scale 1, shown as
    // "15.5".
    while (value.scale > 0 && value.digits % 10 == 0) {
        value.digits /= 10;
        --value.scale;
    }
    const bool negative = value.digits < 0;
    // Negated as unsigned, since the smallest signed value has no positive counterpart.
    unsigned __int128 magnitude = negative ? -(unsigned __int128)value.digits : (unsigned __int128)value.digits;
    // Written from the last digit backwards: sign, at most 39 digits, a point and the zeros before it.
    char16_t shown[48 + kMaxScale];
    char16_t* const end = shown + std::size(shown);
    char16_t* at = end;
    int written = 0;
    // Runs until at least one digit stands before the point. Digits 5 with scale 2 are written
    // backwards as 5, 0, the point and 0, giving "0.05".
    do {
        if (value.scale > 0 && written == value.scale)
            *--at = u'.';
        *--at = char16_t(u'0' + int(magnitude % 10));
        magnitude /= 10;
        ++written;
    } while (magnitude != 0 || written <= value.scale);
    if (negative)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

} // namespace

std::optional<QString> addFigures(const QString& sum, const QString& figure)
{
    if (QStringView(figure).trimmed().isEmpty())
        return sum;
    // The first figure is checked but keeps its own spelling, so "1.50" stays as it is until
    // another figure is added.
    if (QStringView(sum).trimmed().isEmpty())
        return parse(figure) ? std::optional<QString>(figure.trimmed()) : std::nullopt;
    std::optional<Fixed> a = parse(sum);
    std::optional<Fixed> b = parse(figure);
    if (!a || !b)
        return std::nullopt;
    // Both are brought to the larger scale before adding: 12.5 and 3 become 125 and 30 with scale
    // 1, and 155 is shown as "15.5".
    while (a->scale < b->scale) {
        a->digits *= 10;
        ++a->scale;
    }
    while (b->scale < a->scale) {
        b->digits *= 10;
        ++b->scale;
    }
    return format({a->digits + b->digits, a->scale});
}

// The table is held by reference and must outlive the grouper.
Grouper::Grouper(Grouping grouping, Table& table) : grouping_(grouping), table_(table) {}

void Grouper::sum(int row, int column, const QString& figure)
{
    const std::optional<QString> total = addFigures(table_.cell(row, column), figure);
    if (total) {
        table_.setCell(row, column, *total);
        return;
    }
    // The cell keeps its earlier total. Rows are worked on in ascending order, so comparing with
    // the last entry is enough to list a row once, however many of its figures fail.
    if (badRows_.isEmpty() || badRows_.last() != row + 1)
        badRows_.append(row + 1);
}

void Grouper::add(const Login& login)
{
    const bool loggedIn = login.terminate == QLatin1String("P");
    if (grouping_ != Grouping::Login && loggedIn)
        return;
    // The test for a negative row_ forces a first row even if the first login's key equals the
    // initial asterisks.
    const bool newRow = grouping_ == Grouping::Login
                        || (grouping_ == Grouping::User && login.iplUser != user_)
                        || (grouping_ == Grouping::Station && login.station != station_) || row_ < 0;
    if (newRow) {
        user_ = login.iplUser;
        station_ = login.station;
        row_ = table_.appendRow();
        table_.setCell(row_, 0, QStringLiteral("1"));
        // In a group, columns 4, 9, 15 and 16 keep the first login's values, column 5 moves on to
        // the latest login's end, and column 8 is summed.
        table_.setCell(row_, 4, login.dateFrom);
        table_.setCell(row_, 5, login.dateTo);
        table_.setCell(row_, 8, login.time);
        table_.setCell(row_, 9, login.loginFrom);
        table_.setCell(row_, 15, login.conn);
        table_.setCell(row_, 16, login.counter);
        switch (grouping_) {
        case Grouping::Login:
            table_.setCell(row_, 6, login.terminate);
            table_.setCell(row_, 1, login.iplUser);
            table_.setCell(row_, 2, login.osUser);
            table_.setCell(row_, 3, login.station);
            table_.setCell(row_, 7, login.module + QStringLiteral("  ") + login.version);
            break;
        case Grouping::User:
            table_.setCell(row_, 1, login.iplUser);
            table_.setCell(row_, 2, login.osUser);
            break;
        case Grouping::Station:
            table_.setCell(row_, 3, login.station);
            break;
        }
    }
    // Reached only with one row per login, as groups have already skipped such logins.
    if (loggedIn) {
        for (int column = 10; column <= 14; ++column)
            table_.setCell(row_, column, QString());
        return;
    }
    // Another login of the current group. Times 10, 5 and 2.5 leave a count of 3 in column 0 and
    // 17.5 in column 8.
    if (!newRow) {
        table_.setCell(row_, 0, QString::number(table_.cell(row_, 0).toLongLong() + 1));
        table_.setCell(row_, 5, login.dateTo);
        sum(row_, 8, login.time);
        for (int i = 0; i < 5; ++i)
            sum(row_, 10 + i, login.figures[std::size_t(i)]);
        return;
    }
    // The first login's figures are copied without a number check; parsing starts with the second
    // login.
    for (int i = 0; i < 5; ++i)
        table_.setCell(row_, 10 + i, login.figures[std::size_t(i)]);
}

namespace {

// A value as the data set's field gives it as text: NULL empty, texts without their trailing blanks,
// numbers exact, dates as "dd.MM.yyyy HH:mm:ss" (with milliseconds when they are not 0).
void appendAsString(QString& text, const oracle::RowStore& rows, int row, int column)
{
    static const QString seconds = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    static const QString milliseconds = QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz");
    // Only dates need a format chosen by their value; other kinds are converted with an empty one.
    if (rows.kind(row, column) != oracle::RowStore::CellKind::Date) {
        oracle::appendDisplayText(text, rows, row, column, QString());
        return;
    }
    oracle::appendDisplayText(text, rows, row, column,
                              rows.dateParts(row, column).msecsOfDay % 1000 == 0 ? seconds : milliseconds);
}

// The grid's columns of one row per login: the login's field each shows (-1: none).
constexpr std::array<int, Table::columns> kShownField = {-1, 0, 1, 2, 3, 4, 5, -1, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// These index the field order of kLoginColumns, as the entries of kShownField do, and must change
// together with it.
constexpr int kTerminate = 5;
constexpr int kModule = 6;
constexpr int kVersion = 7;

} // namespace

void readLogin(const oracle::RowStore& rows, int row, const LoginColumns& columns, Login& login)
{
    // Must follow the order of kLoginColumns, because fields and columns are paired by position
    // alone.
    const std::array<QString*, kLoginColumns.size()> fields = {
        &login.iplUser, &login.osUser, &login.station, &login.dateFrom, &login.dateTo, &login.terminate,
        &login.module, &login.version, &login.time, &login.loginFrom, &login.figures[0], &login.figures[1],
        &login.figures[2], &login.figures[3], &login.figures[4], &login.conn, &login.counter};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The conversion appends, so the previous row's text has to go first; resize(0) can keep
        // the buffer for the next text.
        fields[i]->resize(0);
        appendAsString(*fields[i], rows, row, columns[i]);
    }
}

// Takes ownership of the rows, which must not be null, as they are used unchecked.
LoginRows::LoginRows(std::unique_ptr<oracle::RowStore> rows, const LoginColumns& columns)
    : rows_(std::move(rows)), columns_(columns)
{
}

// Defined here because the header only forward-declares RowStore, and unique_ptr needs the full
// type to delete it.
LoginRows::~LoginRows() = default;
LoginRows::LoginRows(LoginRows&&) noexcept = default;
LoginRows& LoginRows::operator=(LoginRows&&) noexcept = default;

int LoginRows::rowCount() const
{
    return rows_->rowCount();
}

QString LoginRows::source(int row, int field) const
{
    QString text;
    appendAsString(text, *rows_, row, columns_[std::size_t(field)]);
    return text;
}

QString LoginRows::cell(int row, int column) const
{
    // An edited cell wins over the fetched value, even when edited to empty text. Row 2, column 3
    // has key 2 * 17 + 3 = 37; the key is 64 bits wide so that a long list cannot overflow it.
    if (!changed_.isEmpty()) {
        const auto changed = changed_.constFind(qint64(row) * Table::columns + column);
        if (changed != changed_.cend())
            return *changed;
    }
    // One row is one login, so the count that Grouper writes here is 1.
    if (column == 0)
        return QStringLiteral("1");
    if (column == 7)
        return source(row, kModule) + QStringLiteral("  ") + source(row, kVersion);
    // A login still logged in ("P") shows no figures.
    if (column >= 10 && column <= 14 && source(row, kTerminate) == QLatin1String("P"))
        return {};
    // Columns 0 and 7, the -1 entries, were answered above. Column 4, for example, reads field 3,
    // LOG_DATEFROM.
    return source(row, kShownField[std::size_t(column)]);
}

void LoginRows::setCell(int row, int column, const QString& text)
{
    changed_.insert(qint64(row) * Table::columns + column, text);
}

} // namespace loginlog
