/*
 * Classifies SQL texts and finds their bind names, carries the break of a logon between threads,
 * and holds the process-wide driver. Both text functions share one skipper for blanks and
 * comments, and the bind search asks for the statement kind first. The break and the default
 * driver are each guarded by a mutex of their own.
 */
#include "platform/oracle/driver.h"

#include <mutex>

namespace oracle {

namespace {

std::mutex defaultDriverGuard;
std::shared_ptr<Driver> defaultDriverInstance;

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Index of the first character that is not a blank or part of a comment, from `from` on.
qsizetype skipBlanksAndComments(const QString& sql, qsizetype from)
{
    // An unclosed comment runs to the end of the text, so the result may equal sql.size() and
    // callers must check it before indexing.
    qsizetype i = from;
    while (i < sql.size()) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

} // namespace

void LogonBreak::press()
{
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        if (m_pressed)
            return;
        m_pressed = true;
        // The callback is copied under the lock and called after its release, so a slow one does
        // not hold up pressed(). A second press returns above and notifies nobody.
        notify = m_notify;
    }
    if (notify)
        notify();
}

bool LogonBreak::pressed() const
{
    std::lock_guard lock(m_mutex);
    return m_pressed;
}

void LogonBreak::onPress(std::function<void()> notify)
{
    bool now = false;
    {
        std::lock_guard lock(m_mutex);
        m_notify = notify;
        // Storing the callback and reading the flag under one lock leaves no gap: a press either
        // came before and is reported here, or comes later and finds the new callback.
        now = m_pressed;
    }
    if (now && notify)
        notify();
}

StatementKind statementKindOf(const QString& sql)
{
    qsizetype i = skipBlanksAndComments(sql, 0);
    while (i < sql.size() && sql[i] == QLatin1Char('(')) // "(select ...) union ..."
        i = skipBlanksAndComments(sql, i + 1);
    // The whole word is compared, so "SELECTED" is no SELECT. An empty text gives an empty word
    // and ends as Other.
    qsizetype end = i;
    while (end < sql.size() && isIdentifierChar(sql[end]))
        ++end;
    const QString word = sql.mid(i, end - i).toUpper();
    static const QStringList selects{QStringLiteral("SELECT"), QStringLiteral("WITH")};
    static const QStringList dml{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                 QStringLiteral("MERGE")};
    static const QStringList blocks{QStringLiteral("BEGIN"), QStringLiteral("DECLARE"), QStringLiteral("CALL")};
    static const QStringList ddl{QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP"),
                                 QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"),
                                 QStringLiteral("RENAME"), QStringLiteral("COMMENT"), QStringLiteral("ANALYZE"),
                                 QStringLiteral("AUDIT"), QStringLiteral("NOAUDIT"), QStringLiteral("PURGE"),
                                 QStringLiteral("FLASHBACK")};
    if (selects.contains(word))
        return StatementKind::Select;
    if (dml.contains(word))
        return StatementKind::Dml;
    if (blocks.contains(word))
        return StatementKind::PlSqlBlock;
    if (ddl.contains(word))
        return StatementKind::Ddl;
    return StatementKind::Other;
}

QStringList bindNamesOf(const QString& sql)
{
    QStringList names;
    if (statementKindOf(sql) == StatementKind::Ddl)
        return names;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote needs no special case: 'it''s' is read as two strings side by side,
            // and the scan ends at the same place.
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("--") || sql.mid(i, 2) == QLatin1String("/*")) {
            i = skipBlanksAndComments(sql, i);
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isIdentifierChar(sql[i + 1])
                   && (i == 0 || !isIdentifierChar(sql[i - 1]))) {
            // The colon needs a name character after it, which rules out ":=", and none before it,
            // so "a:b" yields nothing. Digits count as name characters: ":1" gives "1".
            qsizetype end = i + 1;
            while (end < sql.size() && isIdentifierChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1).toUpper();
            // Names are compared in upper case, so ":id" and ":ID" are one bind.
            if (!names.contains(name))
                names.append(name);
            i = end;
        } else {
            ++i;
        }
    }
    return names;
}

void setDefaultDriver(std::shared_ptr<Driver> driver)
{
    std::lock_guard lock(defaultDriverGuard);
    // Callers that already fetched the former driver keep it alive through their own shared_ptr.
    defaultDriverInstance = std::move(driver);
}

std::shared_ptr<Driver> defaultDriver()
{
    std::lock_guard lock(defaultDriverGuard);
    return defaultDriverInstance;
}

} // namespace oracle
