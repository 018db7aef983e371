/*
 * Finds the binds a RETURNING clause fills by scanning words rather than parsing the SQL. The text
 * is cut into upper-cased words and placeholders, and the placeholders after the INTO that follows
 * the last RETURNING are the result.
 */
#include "platform/oracle/oci/returningclause.h"

#include <QStringList>

namespace oracle::oci {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Words and placeholders of the text in order; a placeholder keeps its leading colon.
QStringList tokens(const QString& sql)
{
    QStringList words;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote ends one skip and starts the next at once, so 'it''s' is still
            // passed over whole. Without a closing quote the rest of the text is skipped.
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (isNameChar(c) || (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1]))) {
            const qsizetype start = i++;
            while (i < n && isNameChar(sql[i]))
                ++i;
            words << sql.mid(start, i - start).toUpper();
        } else {
            ++i;
        }
    }
    return words;
}

}  // namespace

QSet<QString> returningBindNames(const QString& sql)
{
    const QStringList words = tokens(sql);
    const qsizetype returning = words.lastIndexOf(QStringLiteral("RETURNING"));
    if (returning < 0)
        return {};
    // Searching from after RETURNING passes over the INTO of an INSERT; "returning id into :a"
    // yields A.
    const qsizetype into = words.indexOf(QStringLiteral("INTO"), returning + 1);
    if (into < 0)
        return {};
    QSet<QString> names;
    for (qsizetype i = into + 1; i < words.size(); ++i) {
        if (words[i].startsWith(QLatin1Char(':')))
            names.insert(words[i].mid(1));
    }
    return names;
}

}  // namespace oracle::oci
