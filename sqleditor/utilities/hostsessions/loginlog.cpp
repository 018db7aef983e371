#include "sqleditor/utilities/hostsessions/loginlog.h"

namespace loginlog {

int Table::appendRow()
{
    cells_.resize(cells_.size() + columns);
    return rowCount() - 1;
}

namespace {

// A decimal text as an integer of its digits and the number of digits after the point.
struct Fixed {
    __int128 digits = 0;
    int scale = 0;
};

constexpr int kMaxScale = 30;

std::optional<Fixed> parse(const QString& text)
{
    const QString t = text.trimmed();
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
    while (value.scale > 0 && value.digits % 10 == 0) {
        value.digits /= 10;
        --value.scale;
    }
    const bool negative = value.digits < 0;
    unsigned __int128 magnitude = negative ? -(unsigned __int128)value.digits : (unsigned __int128)value.digits;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value.scale > 0) {
        while (digits.size() <= value.scale)
            digits.prepend(QLatin1Char('0'));
        digits.insert(digits.size() - value.scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

std::optional<QString> addFigures(const QString& sum, const QString& figure)
{
    if (figure.trimmed().isEmpty())
        return sum;
    if (sum.trimmed().isEmpty())
        return parse(figure) ? std::optional<QString>(figure.trimmed()) : std::nullopt;
    std::optional<Fixed> a = parse(sum);
    std::optional<Fixed> b = parse(figure);
    if (!a || !b)
        return std::nullopt;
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

Grouper::Grouper(Grouping grouping, Table& table) : grouping_(grouping), table_(table) {}

void Grouper::sum(int row, int column, const QString& figure)
{
    const std::optional<QString> total = addFigures(table_.cell(row, column), figure);
    if (total) {
        table_.setCell(row, column, *total);
        return;
    }
    if (badRows_.isEmpty() || badRows_.last() != row + 1)
        badRows_.append(row + 1);
}

void Grouper::add(const Login& login)
{
    const bool loggedIn = login.terminate == QLatin1String("P");
    if (grouping_ != Grouping::Login && loggedIn)
        return;
    const bool newRow = grouping_ == Grouping::Login
                        || (grouping_ == Grouping::User && login.iplUser != user_)
                        || (grouping_ == Grouping::Station && login.station != station_) || row_ < 0;
    if (newRow) {
        user_ = login.iplUser;
        station_ = login.station;
        row_ = table_.appendRow();
        table_.setCell(row_, 0, QStringLiteral("1"));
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
    if (loggedIn) {
        for (int column = 10; column <= 14; ++column)
            table_.setCell(row_, column, QString());
        return;
    }
    if (!newRow) {
        table_.setCell(row_, 0, QString::number(table_.cell(row_, 0).toLongLong() + 1));
        table_.setCell(row_, 5, login.dateTo);
        sum(row_, 8, login.time);
        for (int i = 0; i < 5; ++i)
            sum(row_, 10 + i, login.figures[std::size_t(i)]);
        return;
    }
    for (int i = 0; i < 5; ++i)
        table_.setCell(row_, 10 + i, login.figures[std::size_t(i)]);
}

} // namespace loginlog
