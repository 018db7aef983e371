#include "sqleditor/utilities/jobs/lockhistory.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <set>
#include <optional>

namespace lockhistory {

namespace {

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

QString codeText(const QString& code)
{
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

} // namespace

QStringList splitList(const QString& text, QChar delimiter)
{
    QStringList items;
    QString item;
    bool quoted = false;
    bool hasItem = false;
    const auto finish = [&] {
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

QTime parseTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    return QTime(match.captured(1).toInt(), match.captured(2).toInt(),
                 match.captured(3).isEmpty() ? 0 : match.captured(3).toInt());
}

QDate parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

Statement historyStatement(const HistoryFilter& filter, const QDate& today)
{
    Statement statement;
    const QDateTime from = dateTime(filter.date, filter.timeFrom, InputError::TimeFrom);
    std::optional<QDateTime> to;
    if (!filter.timeTo.trimmed().isEmpty())
        to = dateTime(filter.date, filter.timeTo, InputError::TimeTo);
    qint64 duration = 0;
    if (!filter.duration.trimmed().isEmpty()) {
        bool isNumber = false;
        duration = filter.duration.trimmed().toLongLong(&isNumber);
        if (!isNumber || duration < 0)
            throw InputError{InputError::Duration, filter.duration};
    }

    const QString codes = filter.codes.join(QString());
    statement.binds.append({QStringLiteral("vrsta"), codes.isEmpty() ? QStringLiteral("*") : codes});
    statement.binds.append({QStringLiteral("dol"), filter.alarms ? 3 : 2});
    statement.binds.append({QStringLiteral("tip"), filter.type.isEmpty() ? QStringLiteral("*")
                                                                          : QLatin1Char('#') + filter.type + QLatin1Char('#')});
    statement.binds.append({QStringLiteral("vred"), filter.value.isEmpty() ? QStringLiteral("*") : filter.value});
    statement.binds.append({QStringLiteral("traja"), duration});

    QString connections;
    const QStringList connectionItems = splitList(filter.connections);
    if (!connectionItems.isEmpty())
        connections = QStringLiteral(" lockConn in (") + listBinds(QStringLiteral("conn"), connectionItems, statement)
                      + QStringLiteral(") and");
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
    const QString order = from.date() > today.addMonths(-1) ? QStringLiteral(" order by LockDate desc, lockmess")
                                                            : QStringLiteral(" and 1=1");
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

QStringList printableList(const QList<LogRow>& rows)
{
    QStringList lines = {QStringLiteral("DATE    \t\t\tTYPE\tCONN\tUSER\tKIND\tVALUE\t\t\t\tRESPONSE"),
                         QString(220, QLatin1Char('-'))};
    for (const LogRow& row : rows) {
        const QStringList fields = row.message.split(QLatin1Char('#'));
        const auto field = [&fields](int index) { return fields.value(index).left(200); };
        const QString pipe = field(1);
        const QString connection = pipe.mid(pipe.startsWith(QLatin1String("ALA")) ? 5 : 4);
        lines.append(row.dateText + QStringLiteral("\t\t") + codeText(field(0)) + QStringLiteral(" \t") + connection
                     + QStringLiteral(" \t") + field(2) + QStringLiteral(" \t") + field(4) + QStringLiteral(" \t")
                     + field(5) + QStringLiteral(" \t") + QStringLiteral(" \t\t") + row.response);
    }
    return lines;
}

namespace {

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

QStringList openLocks(const QList<LogRow>& rows)
{
    // Oldest first: an unlock must meet the lock it releases. Rows of the same second keep the order in
    // which the newest-first list would have them from the oldest.
    QList<LogRow> ordered(rows.crbegin(), rows.crend());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const LogRow& a, const LogRow& b) { return a.date < b.date; });
    QList<Slot> table;
    QHash<QString, std::set<qsizetype>> open; // value -> its slots no later request has reached yet
    std::set<qsizetype> freeSlots;
    for (const LogRow& row : ordered) {
        const QString& message = row.message;
        const QString code = message.left(1);
        if (code != QLatin1String("Z") && code != QLatin1String("O") && code != QLatin1String("D"))
            continue;
        const QString afterCode = message.mid(message.indexOf(QLatin1Char('#')) + 1);
        const qsizetype lockAt = afterCode.indexOf(QLatin1String("#LOCK"));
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
                it = slot.laterRecorded() ? holders.erase(it) : std::next(it);
            }
            const Slot filled{row.dateText, connection, user, value, {}, {}, {}};
            if (taken >= 0) {
                table[taken] = filled;
            } else if (!freeSlots.empty()) {
                const qsizetype target = *freeSlots.begin();
                freeSlots.erase(freeSlots.begin());
                table[target] = filled;
                holders.insert(target);
            } else {
                table.append(filled);
                holders.insert(table.size() - 1);
            }
        } else {
            const auto found = open.find(value);
            if (found == open.end())
                continue;
            for (auto it = found->begin(); it != found->end(); ++it) {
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
        lines.append(slot.date + QStringLiteral(" \t") + slot.user + QLatin1Char('(') + slot.connection
                     + QStringLiteral(")  \t") + slot.value + QStringLiteral("  \t") + slot.laterUser + QLatin1Char('(')
                     + slot.laterConnection + QStringLiteral(")  ") + slot.laterDate);
    }
    return lines;
}

QStringList statisticsMemo(const QList<QPair<QString, qint64>>& minutes)
{
    QStringList lines;
    qint64 sum = 0;
    int count = 0;
    for (const auto& [minute, requests] : minutes) {
        lines.append(minute + QStringLiteral("\t\t\t") + QString::number(requests));
        sum += requests;
        if (++count % 10 == 0)
            lines.append(QString());
    }
    lines.append(QString());
    lines.append(QString(42, QLatin1Char('_')));
    lines.append(QStringLiteral("  SKUPAJ : ") + QString::number(sum));
    return lines;
}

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
    return day.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + QStringLiteral("%1:%2")
                                                                           .arg(h, 2, 10, QLatin1Char('0'))
                                                                           .arg(m, 2, 10, QLatin1Char('0'));
}

} // namespace lockhistory
