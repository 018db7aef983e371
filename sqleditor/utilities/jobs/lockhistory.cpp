/*
 * Turns the typed history filter into a statement with binds, prints the log rows it describes,
 * and works out from log messages which locks are still held. Nothing here runs SQL or touches a
 * window: the functions take texts and rows and return values, and input that cannot be used is
 * thrown as an InputError naming the field. The common ground is the message, a text of parts
 * divided by "#", whose code, connection, user, kind and value are cut out by position. The
 * functions share no changing state, so they can be called in any order.
 */
#include "sqleditor/utilities/jobs/lockhistory.h"

#include "platform/oracle/conversion.h"
#include "platform/oracle/rowstore.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <optional>

namespace lockhistory {

namespace {

// Does two things: it appends one bind per item to the statement and returns the matching names,
// ":conn0,:conn1" for two items with prefix conn. Two lists in one statement need different
// prefixes, or their names would collide.
QString listBinds(const QString& prefix, const QStringList& items, Statement& statement)
{
    QStringList names;
    for (int i = 0; i < items.size(); ++i) {
        const QString name = prefix + QString::number(i);
        names.append(QLatin1Char(':') + name);
        statement.binds.append({name, items.at(i)});
    }
    return names.join(QLatin1Char(','));
}

// Joins a typed date and time and throws on the first part that is blank or cannot be read, the
// date before the time. Both ends of the range come through here, so timeField says which time
// input the error should name.
QDateTime dateTime(const QString& date, const QString& time, InputError::Field timeField)
{
    if (date.trimmed().isEmpty())
        throw InputError{InputError::Date, date};
    if (time.trimmed().isEmpty())
        throw InputError{timeField, time};
    const QDate day = parseDate(date);
    if (!day.isValid())
        throw InputError{InputError::Date, date};
    const QTime at = parseTime(time);
    if (!at.isValid())
        throw InputError{timeField, time};
    return QDateTime(day, at);
}

// The whole code must match, so "A" alone finds nothing, and an unknown code gives an empty view.
// The returned view stays valid because the table is static.
QStringView codeText(QStringView code)
{
    // The longest entry, "Unlock Immediate", has 16 characters. A longer one needs
    // kLongestCodeText raised with it, because printableList reserves its room by that constant.
    static const QList<QPair<QString, QString>> texts = {
        {QStringLiteral("AB"), QStringLiteral("Notify Delete")},  {QStringLiteral("AE"), QStringLiteral("Notify Enable")},
        {QStringLiteral("AD"), QStringLiteral("Notify Disable")}, {QStringLiteral("AI"), QStringLiteral("Notify Interest")},
        {QStringLiteral("AS"), QStringLiteral("Notify SHOW")},    {QStringLiteral("K"), QStringLiteral("Semaphor END")},
        {QStringLiteral("P"), QStringLiteral("Semaphor SHOW")},   {QStringLiteral("F"), QStringLiteral("Unlock all")},
        {QStringLiteral("Z"), QStringLiteral("Lock ")},           {QStringLiteral("S"), QStringLiteral("Semaphor Check ")},
        {QStringLiteral("D"), QStringLiteral("Unlock Immediate")}, {QStringLiteral("O"), QStringLiteral("Unlock ")},
    };
    for (const auto& [known, text] : texts) {
        if (known == code)
            return text;
    }
    return {};
}

// The longest code text: room for it is reserved on every printed line.
constexpr qsizetype kLongestCodeText = 16;

// A text cell as the data set's field reads it: NULL is empty, blanks at the end are dropped; a cell of
// another kind is read through `scratch`.
QStringView cellText(const oracle::RowStore& rows, int row, int column, QString& scratch)
{
    QStringView text;
    switch (rows.kind(row, column)) {
    case oracle::RowStore::CellKind::Null:
        return {};
    case oracle::RowStore::CellKind::Text:
        text = rows.textView(row, column);
        break;
    default:
        // The view returned for such a cell points into `scratch`, so it holds only until the same
        // scratch is used again.
        scratch = rows.value(row, column).toString();
        text = scratch;
        break;
    }
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.first(end);
}

// Writes UTF-8 into room sized ahead: at most three bytes for each UTF-16 unit of a text.
class Utf8Writer {
public:
    // None of the put functions checks for room, so `room` must be an upper bound for all that is
    // written before finish(). The array must not be resized or copied over meanwhile, since at_
    // points into its buffer.
    Utf8Writer(QByteArray& into, qsizetype room) : into_(into)
    {
        into_.resize(room);
        at_ = into_.data();
    }
    // Cuts the array down to the bytes really written; until then it still ends in reserved,
    // unfilled room.
    void finish() { into_.resize(at_ - into_.data()); }

    // Copies the bytes as they are, which is correct UTF-8 for ASCII only: a Latin-1 character
    // above 0x7F would need two bytes.
    void put(QLatin1StringView ascii)
    {
        std::memcpy(at_, ascii.data(), std::size_t(ascii.size()));
        at_ += ascii.size();
    }
    void put(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // The value decides the length: below 0x80 one byte, below 0x800 two, otherwise three
            // or a surrogate pair. U+017E, for example, becomes 0xC5 0xBE: 0x17E >> 6 is 5 and the
            // low six bits are 0x3E.
            if (c < 0x80) {
                *at_++ = char(c);
            } else if (c < 0x800) {
                *at_++ = char(0xC0 | (c >> 6));
                *at_++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                // Takes the second half of the pair as well, hence the ++i. Two units become four
                // bytes, which stays within the six reserved for them.
                const char32_t code = QChar::surrogateToUcs4(c, text[++i].unicode());
                *at_++ = char(0xF0 | (code >> 18));
                *at_++ = char(0x80 | ((code >> 12) & 0x3F));
                *at_++ = char(0x80 | ((code >> 6) & 0x3F));
                *at_++ = char(0x80 | (code & 0x3F));
            } else {
                // Half a pair has no UTF-8 form, so U+FFFD is written for it; that takes three
                // bytes and keeps to the reserved room.
                const char16_t shown = QChar::isSurrogate(c) ? char16_t(QChar::ReplacementCharacter) : c;
                *at_++ = char(0xE0 | (shown >> 12));
                *at_++ = char(0x80 | ((shown >> 6) & 0x3F));
                *at_++ = char(0x80 | (shown & 0x3F));
            }
        }
    }
    // Expects 0 to 99 and pads with a zero: 7 is written as "07".
    void putTwoDigits(int value)
    {
        *at_++ = char('0' + value / 10);
        *at_++ = char('0' + value % 10);
    }

private:
    QByteArray& into_;
    char* at_ = nullptr;
};

// Writes a date as "dd.MM.yyyy HH:mm:ss" in the server's calendar; NULL writes nothing.
void putDate(Utf8Writer& out, const oracle::RowStore& rows, int row, int column)
{
    const oracle::RowStore::CellKind kind = rows.kind(row, column);
    if (kind == oracle::RowStore::CellKind::Null)
        return;
    if (kind == oracle::RowStore::CellKind::Date) {
        const oracle::RowStore::DateParts parts = rows.dateParts(row, column);
        const auto [year, month, day] = oracle::serverDateParts(QDate::fromJulianDay(parts.julianDay));
        // A year in this range splits into two pairs of digits, 2024 into 20 and 24. Other years,
        // and cells that are not dates, go to the general conversion below.
        if (year >= 1 && year <= 9999) {
            // The time of day is cut to whole seconds and split by division: 45296000 ms is 45296
            // s, written as 12:34:56.
            const int seconds = parts.msecsOfDay / 1000;
            out.putTwoDigits(day);
            out.put(QLatin1StringView("."));
            out.putTwoDigits(month);
            out.put(QLatin1StringView("."));
            out.putTwoDigits(year / 100);
            out.putTwoDigits(year % 100);
            out.put(QLatin1StringView(" "));
            out.putTwoDigits(seconds / 3600);
            out.put(QLatin1StringView(":"));
            out.putTwoDigits(seconds / 60 % 60);
            out.put(QLatin1StringView(":"));
            out.putTwoDigits(seconds % 60);
            return;
        }
    }
    out.put(oracle::serverDateText(rows.value(row, column).toDateTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

} // namespace

// Splits at the delimiter and at blanks or control characters. Inside double quotes these are
// ordinary text, and a doubled quote stands for one. With a comma as delimiter, A1, "B C" "D""E"
// gives three items: A1, B C and D"E. A quote left open runs to the end of the text and its item
// is still taken.
QStringList splitList(const QString& text, QChar delimiter)
{
    QStringList items;
    QString item;
    bool quoted = false;
    bool hasItem = false;
    const auto finish = [&] {
        // Empty items are dropped, so "a,,b" gives two items and a text of blanks gives none;
        // callers can take an empty list as no filter.
        if (hasItem && !item.isEmpty())
            items.append(item);
        item.clear();
        hasItem = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    item.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item.append(c);
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            hasItem = true;
        } else if (c == delimiter || c <= QLatin1Char(' ')) {
            finish();
        } else {
            item.append(c);
            hasItem = true;
        }
    }
    finish();
    return items;
}

// Accepts hours and minutes with optional seconds: "7:5" is 07:05:00. The pattern checks only the
// shape; a value such as "24:00" passes it and QTime then turns out invalid, so callers test
// isValid().
QTime parseTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(),
                 match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
}

// Accepts day.month.year with a four-digit year. "31.2.2024" fits the pattern but gives an invalid
// QDate, so one isValid() test covers both kinds of bad input.
QDate parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

// Builds the history query as lines of SQL plus its binds. Typed texts travel as binds and never
// become part of the SQL. A filter that is switched off is either a condition made true by its
// bind, "*" or 0, or a fragment left empty. `today` is passed in and decides the sorting.
Statement historyStatement(const HistoryFilter& filter, const QDate& today)
{
    Statement statement;
    // The date and the starting time are required. The end time is optional and uses the same
    // date, so a range with both ends lies within one day, while one without an end has no upper
    // limit.
    const QDateTime from = dateTime(filter.date, filter.timeFrom, InputError::TimeFrom);
    std::optional<QDateTime> to;
    if (!filter.timeTo.trimmed().isEmpty())
        to = dateTime(filter.date, filter.timeTo, InputError::TimeTo);
    // 0 means no limit on the duration, because the statement tests :traja=0 first. A negative
    // number or a text that is not a whole number is refused.
    qint64 duration = 0;
    if (!filter.duration.trimmed().isEmpty()) {
        bool isNumber = false;
        duration = filter.duration.trimmed().toLongLong(&isNumber);
        if (!isNumber || duration < 0)
            throw InputError{InputError::Duration, filter.duration};
    }

    // The codes are joined into one text in which the server looks for the first :dol characters
    // of a message, three for alarms and otherwise two. With "Z#" and "O#" the bind is "Z#O#", and
    // a message beginning "O#" is found at position 3.
    const QString codes = filter.codes.join(QString());
    statement.binds.append({QStringLiteral("vrsta"), codes.isEmpty() ? QStringLiteral("*") : codes});
    statement.binds.append({QStringLiteral("dol"), filter.alarms ? 3 : 2});
    // The "#" on both sides makes the type match a whole part of the message: ORDER does not find
    // ORDERS. The value below has no such marks and matches anywhere in the message.
    statement.binds.append({QStringLiteral("tip"), filter.type.isEmpty() ? QStringLiteral("*")
                                                                          : QLatin1Char('#') + filter.type + QLatin1Char('#')});
    statement.binds.append({QStringLiteral("vred"), filter.value.isEmpty() ? QStringLiteral("*") : filter.value});
    statement.binds.append({QStringLiteral("traja"), duration});

    QString connections;
    const QStringList connectionItems = splitList(filter.connections);
    if (!connectionItems.isEmpty())
        connections = QStringLiteral(" lockConn in (") + listBinds(QStringLiteral("conn"), connectionItems, statement)
                      + QStringLiteral(") and");
    // The plain comparisons with :datumOd and :datumDo decide which rows qualify; the trunc
    // conditions follow from them and exclude nothing more.
    QString dates = QStringLiteral(" trunc(lockdate)>=trunc(:datumOd) and  lockdate >= :datumOd and ");
    statement.binds.append({QStringLiteral("datumOd"), from});
    if (to) {
        dates += QStringLiteral(" trunc(lockdate) <= trunc(:datumDo) + 1 and lockdate <= :datumDo and ");
        statement.binds.append({QStringLiteral("datumDo"), *to});
    }
    QString users;
    const QStringList userItems = splitList(filter.users);
    if (!userItems.isEmpty())
        users = QStringLiteral(" and lockUser in (") + listBinds(QStringLiteral("upor"), userItems, statement)
                + QLatin1Char(')');
    // Rows are sorted when the start is less than a month back; for older starts " and 1=1" ends
    // the where clause and the order is left open. On 31.3.2023 addMonths(-1) gives 28.2.2023, so
    // a start on 28.2. is unsorted and one on 1.3. is sorted.
    const QString order = from.date() > today.addMonths(-1) ? QStringLiteral(" order by LockDate desc, lockmess")
                                                            : QStringLiteral(" and 1=1");
    // The order of the pieces matters: connections and dates end in "and" and need a condition
    // after them, while users begins with "and" and follows the last fixed condition. :traja is in
    // seconds and is divided by 86400, since Oracle date differences are in days. A row without a
    // response date passes only when :traja is 0.
    statement.lines = {
        QStringLiteral("select /*+ first_rows */ lockDate,lockMess,lockResp,"),
        QStringLiteral("(lockrespdate-lockdate)* (24*60*60) durationInSec, lockHash, lockUser, lockSeja, lockConn, lockseri"),
        QStringLiteral("  from mivo_util.mivo_lock"),
        QStringLiteral("where "),
        QStringLiteral("     (:vrsta='*' or instr(:vrsta,substr(lockmess,1,:dol))>0 ) and "),
        connections,
        QStringLiteral("     (:tip='*' or instr(lockmess,:tip)>0 ) and "),
        QStringLiteral("     (:vred='*' or instr(lockmess,:vred)>0) and"),
        dates,
        QStringLiteral("     (:traja=0 or lockrespdate-lockdate>=:traja/(24*60*60)) "),
        users,
        order,
    };
    return statement;
}

// Reads the message from its end: the text after the last "#" is ignored, the part before it is
// the value, and the part before that the kind. "Z#LOCK12#ANN#x#ORDER#4711#" gives value 4711 and
// kind ORDER. A message without "#" gives two empty texts.
LockMess SplitLockMess(const QString& message)
{
    QString rest = message.left(std::max<qsizetype>(message.lastIndexOf(QLatin1Char('#')), 0));
    const qsizetype valueAt = rest.lastIndexOf(QLatin1Char('#'));
    LockMess result;
    result.value = rest.mid(valueAt + 1).left(200);
    rest = rest.left(std::max<qsizetype>(valueAt, 0));
    result.kind = rest.mid(rest.lastIndexOf(QLatin1Char('#')) + 1).left(200);
    return result;
}

// Goes through the rows twice, first to add up the room and then to write, so the text is
// allocated once. The three numbers are the columns of the date, the message and the response.
QByteArray printableList(const oracle::RowStore& rows, int date, int message, int response)
{
    static const QByteArray header = "DATE    \t\t\tTYPE\tCONN\tUSER\tKIND\tVALUE\t\t\t\tRESPONSE\n" + QByteArray(220, '-');
    // Every field of a line is a part of its message, so a line is at most its message, its response, the
    // date, the code text and the separators long: the whole text is sized once. A date the server's
    // calendar cannot write in four digits is written by the server's date text, a few characters longer.
    constexpr qsizetype kFixed = 24 + kLongestCodeText + 16;
    qsizetype room = header.size();
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Counts the untrimmed length, which is never less than what cellText later returns for
        // the cell.
        const auto units = [&rows, row](int column) {
            return rows.kind(row, column) == oracle::RowStore::CellKind::Text ? rows.textView(row, column).size()
                                                                               : rows.value(row, column).toString().size();
        };
        // A message of 100 units and a response of 20 reserve 56 + 3 * 120 = 416 bytes, where 56
        // covers the date, the code text and the separators.
        room += kFixed + 3 * (units(message) + units(response));
    }
    QByteArray text;
    Utf8Writer out(text, room);
    out.put(QLatin1StringView(header));
    QString scratch;
    for (int row = 0; row < rows.rowCount(); ++row) {
        out.put(QLatin1StringView("\n"));
        putDate(out, rows, row, date);
        out.put(QLatin1StringView("\t\t"));
        // The message split at "#": code, pipe, user, a field not shown, kind, value; each at most 200
        // characters.
        const QStringView mess = cellText(rows, row, message, scratch);
        std::array<QStringView, 6> fields;
        qsizetype at = 0;
        // `at` may equal the size, so a message ending in "#" gives an empty last field rather
        // than none. After the last part, at becomes size + 1 and the loop ends; fields not
        // reached stay empty views.
        for (std::size_t field = 0; field < fields.size() && at <= mess.size(); ++field) {
            qsizetype end = mess.indexOf(QLatin1Char('#'), at);
            if (end < 0)
                end = mess.size();
            fields[field] = mess.sliced(at, end - at).first(std::min<qsizetype>(end - at, 200));
            at = end + 1;
        }
        const QStringView pipe = fields[1];
        // Skips the word before the number: ALARM12 loses five characters and LOCK12 four, both
        // leaving 12. A pipe no longer than that prints nothing.
        const qsizetype skip = pipe.startsWith(QLatin1String("ALA")) ? 5 : 4;
        out.put(codeText(fields[0]));
        out.put(QLatin1StringView(" \t"));
        out.put(pipe.size() > skip ? pipe.sliced(skip) : QStringView());
        out.put(QLatin1StringView(" \t"));
        out.put(fields[2]);
        out.put(QLatin1StringView(" \t"));
        out.put(fields[4]);
        out.put(QLatin1StringView(" \t"));
        out.put(fields[5]);
        out.put(QLatin1StringView(" \t \t\t"));
        // This reuses `scratch`, into which the message fields may point, so it has to come after
        // the last of them has been written.
        out.put(cellText(rows, row, response, scratch));
    }
    out.finish();
    return text;
}

namespace {

// One place in the table of openLocks: a lock with its holder, and the later request for the same
// value from another connection. An empty value marks the place as free, which is why requests
// without a value are not let in.
struct Slot {
    QString date;
    QString connection;
    QString user;
    QString value;
    QString laterConnection;
    QString laterUser;
    QString laterDate;
    bool free() const { return value.isEmpty(); }
    bool laterRecorded() const { return !laterConnection.isEmpty() || !laterUser.isEmpty() || !laterDate.isEmpty(); }
};

} // namespace

// Replays the log from the oldest row and returns a line for each lock left at the end. A lock
// takes a slot, and an unlock from the same connection frees it. A slot overtaken by another
// connection's request is no longer reached by unlocks and stays in the result with that request
// beside it. Lines follow the table, not the dates, because freed slots are used again.
QStringList openLocks(const QList<LogRow>& rows)
{
    // Oldest first: an unlock must meet the lock it releases. Rows of the same second keep the order in
    // which the newest-first list would have them from the oldest.
    QList<LogRow> ordered(rows.crbegin(), rows.crend());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const LogRow& a, const LogRow& b) { return a.date < b.date; });
    // The sets below keep positions in this table, so a slot is emptied and never removed;
    // removing one would shift the others.
    QList<Slot> table;
    QHash<QString, std::set<qsizetype>> open; // value -> its slots no later request has reached yet
    std::set<qsizetype> freeSlots;
    for (const LogRow& row : ordered) {
        const QString& message = row.message;
        // By codeText these three are lock, unlock and immediate unlock. Other messages change
        // nothing in the table.
        const QString code = message.left(1);
        if (code != QLatin1String("Z") && code != QLatin1String("O") && code != QLatin1String("D"))
            continue;
        const QString afterCode = message.mid(message.indexOf(QLatin1Char('#')) + 1);
        const qsizetype lockAt = afterCode.indexOf(QLatin1String("#LOCK"));
        // Takes ten characters after the word LOCK. "Z#LOCK12#ANN#x#ORDER#4711#" gives
        // "12#ANN#x#O", hence connection 12 and user ANN. The user stays empty unless the "#"
        // after it also falls within those ten characters.
        const QString pipe = lockAt >= 0 ? afterCode.mid(lockAt + 5, 10) : afterCode.mid(4, 10);
        const qsizetype hash = pipe.indexOf(QLatin1Char('#'));
        const QString connection = hash >= 0 ? pipe.left(hash) : pipe;
        QString user;
        if (hash >= 0) {
            const qsizetype next = pipe.indexOf(QLatin1Char('#'), hash + 1);
            if (next >= 0)
                user = pipe.mid(hash + 1, next - hash - 1);
        }
        const QString value = SplitLockMess(message).value;
        if (value.isEmpty())
            continue; // a request without a value holds no slot
        if (code == QLatin1String("Z")) {
            // The slots holding this value still open to a later request, in table order: the one of the
            // same connection is taken again; the others before it record this request as the later one
            // and leave the index, since nothing matches them any more.
            std::set<qsizetype>& holders = open[value];
            qsizetype taken = -1;
            for (auto it = holders.begin(); it != holders.end();) {
                Slot& slot = table[*it];
                if (slot.connection == connection) {
                    taken = *it;
                    break;
                }
                slot.laterConnection = connection;
                slot.laterUser = user;
                slot.laterDate = row.dateText;
                // erase returns the next position, so the walk goes on. A request whose
                // connection, user and date text are all empty records nothing, and the slot then
                // stays in the index.
                it = slot.laterRecorded() ? holders.erase(it) : std::next(it);
            }
            const Slot filled{row.dateText, connection, user, value, {}, {}, {}};
            // The same connection asking again replaces its slot, with a new date and no later
            // request. Its position is still in holders, so nothing has to be inserted.
            if (taken >= 0) {
                table[taken] = filled;
            } else if (!freeSlots.empty()) {
                // The set is ordered, so the lowest free position is filled first and the table
                // grows only when none is free.
                const qsizetype target = *freeSlots.begin();
                freeSlots.erase(freeSlots.begin());
                table[target] = filled;
                holders.insert(target);
            } else {
                table.append(filled);
                holders.insert(table.size() - 1);
            }
        } else {
            // find, unlike [], adds no empty entry for a value that was never locked.
            const auto found = open.find(value);
            if (found == open.end())
                continue;
            for (auto it = found->begin(); it != found->end(); ++it) {
                // Only a slot of the unlocking connection is released. The position is used for
                // the table and freeSlots before erase makes `it` invalid, and break leaves the
                // loop at once for the same reason.
                if (table[*it].connection == connection) {
                    table[*it] = Slot{};
                    freeSlots.insert(*it);
                    found->erase(it);
                    break;
                }
            }
        }
    }
    QStringList lines;
    for (const Slot& slot : table) {
        if (slot.free())
            continue;
        // Without a later request the last part is printed as empty brackets, so the lines keep
        // their shape.
        lines.append(slot.date + QStringLiteral(" \t") + slot.user + QLatin1Char('(') + slot.connection
                     + QStringLiteral(")  \t") + slot.value + QStringLiteral("  \t") + slot.laterUser + QLatin1Char('(')
                     + slot.laterConnection + QStringLiteral(")  ") + slot.laterDate);
    }
    return lines;
}

// Lists the requests minute by minute and ends with their sum. An empty list still gives the rule
// and a sum of 0.
QStringList statisticsMemo(const QList<QPair<QString, qint64>>& minutes)
{
    QStringList lines;
    qint64 sum = 0;
    int count = 0;
    for (const auto& [minute, requests] : minutes) {
        lines.append(minute + QStringLiteral("\t\t\t") + QString::number(requests));
        sum += requests;
        // Puts a blank line after each tenth entry: 23 minutes get one after the 10th and one
        // after the 20th.
        if (++count % 10 == 0)
            lines.append(QString());
    }
    lines.append(QString());
    lines.append(QString(42, QLatin1Char('_')));
    lines.append(QStringLiteral("  SKUPAJ : ") + QString::number(sum));
    return lines;
}

// Checks the date, the hour and the minute in this order and throws for the first that fails; an
// empty hour or minute is not a number and fails too.
QString minuteBound(const QString& date, const QString& hour, const QString& minute)
{
    const QDate day = parseDate(date);
    if (!day.isValid())
        throw InputError{InputError::Date, date};
    bool isNumber = false;
    const int h = hour.trimmed().toInt(&isNumber);
    if (!isNumber || h < 0 || h > 23)
        throw InputError{InputError::Hour, hour};
    const int m = minute.trimmed().toInt(&isNumber);
    if (!isNumber || m < 0 || m > 59)
        throw InputError{InputError::Minute, minute};
    // The parts are padded to a fixed width: 5.3.2024 with hour 7 and minute 9 gives "05.03.2024
    // 07:09".
    return day.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + QStringLiteral("%1:%2")
                                                                           .arg(h, 2, 10, QLatin1Char('0'))
                                                                           .arg(m, 2, 10, QLatin1Char('0'));
}

} // namespace lockhistory
