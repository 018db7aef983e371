/*
 * Text rewrites that turn SQL, file paths, column separators and Oracle date formats into the form
 * the editor needs. The functions share no changing state: each works on the strings passed in,
 * and only constant tables and expressions are kept between calls. SQL is matched as text, by
 * character classes and regular expressions, without a parser. The longest path is
 * postaviLiveQueryText, which adds a row id to a query: it checks the query's form, handles a
 * table with an alias itself and hands one without to plainLiveQuery, which relies on those
 * checks.
 */
#include "sqleditor/core/shell/texthelpers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringMatcher>

#include <algorithm>

namespace {

bool isWordBoundary(QChar c)
{
    // The start of the text is not covered here: zamenjaj asks only about a character that exists
    // before the match.
    static const QString boundaries = QStringLiteral("\n\r\t+*. (=,<>/'");
    return boundaries.contains(c);
}

bool isWhite(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

bool isDelimiter(QChar c)
{
    return isWhite(c) || c == QLatin1Char(',');
}

// A character that may belong to "END", a name after it or the blanks around them, as the block-end
// expression of f_venPodpicje reads them. Every character outside ASCII counts: letters and blanks of other
// scripts are among them.
bool mayCloseBlock(QChar c)
{
    // The set must take in whatever the expression can match between END and the semicolon. A
    // character missing here would stop the backward walk inside a name and start the search too
    // late; one too many only starts it earlier.
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$' || u == u'#' || u == u'"' || u == u' ' || (u >= u'\t' && u <= u'\r');
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Words that may follow the table name of a query without being its alias.
bool isClauseKeyword(const QString& word)
{
    // Without this list "FROM t WHERE b=1" would take WHERE for the alias and produce
    // "WHERE.rowid".
    static const QStringList keywords = {
        QStringLiteral("WHERE"),  QStringLiteral("ORDER"),   QStringLiteral("FOR"),       QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),     QStringLiteral("FULL"),
        QStringLiteral("CROSS"),  QStringLiteral("NATURAL"), QStringLiteral("OUTER"),     QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("UNION"),   QStringLiteral("MINUS"),     QStringLiteral("INTERSECT"),
        QStringLiteral("CONNECT"), QStringLiteral("START"),  QStringLiteral("PARTITION"), QStringLiteral("SAMPLE"),
        QStringLiteral("AS"),     QStringLiteral("MODEL"),   QStringLiteral("FETCH"),     QStringLiteral("OFFSET")};
    return keywords.contains(word.toUpper());
}

// True when the word FROM starts at `index`.
bool startsWithFrom(const QString& text, qsizetype index)
{
    // The check on the following character keeps a column such as FROM_DATE from ending the select
    // list.
    return text.mid(index, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
           (index + 4 >= text.size() || !isIdentifierChar(text.at(index + 4)));
}

// Replaces qualified references to `table` ("table.column") by "xxx.": whole words only, any case.
QString qualifyWithAlias(const QString& text, const QString& table)
{
    // The lookbehind also excludes a dot, so for table "emp" the text "emp.id" becomes "xxx.id",
    // while "temp.id" and "hr.emp.id" stay. Escaping keeps a "$" or a dot inside the table name
    // literal.
    const QRegularExpression reference(QStringLiteral("(?<![\\w$#.])") + QRegularExpression::escape(table) +
                                           QStringLiteral("\\."),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(reference, QStringLiteral("xxx."));
    return result;
}

// The query without an alias: qualifies each item of the select list with "xxx.", adds the row
// identifier after the list and gives the table the alias "xxx".
QString plainLiveQuery(QString t)
{
    // Scanning starts after the six letters of SELECT; the caller has made sure that the text
    // begins with that word and contains FROM. Traced: "SELECT a, b FROM t WHERE t.c=1" first
    // becomes "SELECT xxx.a, xxx.b FROM t WHERE t.c=1", then gets ",rowid" behind xxx.b, and ends
    // as "SELECT xxx.a, xxx.b,rowid FROM t xxx WHERE xxx.c=1".
    qsizetype q = 6;
    bool inserted = false;
    while (q < t.size()) {
        while (q < t.size() && isWhite(t.at(q)))
            ++q;
        const qsizetype start = q;
        while (q < t.size() && !startsWithFrom(t, q) && !isDelimiter(t.at(q)))
            ++q;
        if (q >= t.size())
            break;
        if (q > start) {
            t.insert(start, QLatin1String("xxx."));
            // The insertion moved the item four places to the right, so q moves with it and again
            // stands at the item's end.
            q += 4;
            inserted = true;
        }
        while (q < t.size() && isDelimiter(t.at(q)))
            ++q;
        if (startsWithFrom(t, q))
            break;
    }
    // With nothing between SELECT and FROM there is no list to extend, and the text goes back
    // unchanged.
    if (!inserted)
        return t;
    const QRegularExpression fromWord(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    qsizetype from = t.indexOf(fromWord);
    qsizetype end = from;
    while (end > 0 && isDelimiter(t.at(end - 1)))
        --end;
    // Oracle rejects a bare "*" followed by another column but accepts "xxx.*,rowid", which is why
    // the items were qualified first.
    t.insert(end, QLatin1String(",rowid"));
    // The position found earlier is out of date, as ",rowid" was inserted in front of FROM.
    from = t.indexOf(fromWord);
    qsizetype nameStart = from + 4;
    while (nameStart < t.size() && isWhite(t.at(nameStart)))
        ++nameStart;
    qsizetype nameEnd = nameStart;
    while (nameEnd < t.size() && !isWhite(t.at(nameEnd)))
        ++nameEnd;
    const QString table = t.mid(nameStart, nameEnd - nameStart);
    // Once the table has an alias, Oracle no longer accepts its own name as a qualifier, so
    // references after it must change too.
    return t.left(nameEnd) + QLatin1String(" xxx") + qualifyWithAlias(t.mid(nameEnd), table);
}

// True when the format element (ASCII capitals) stands at index of text, in any case. Only ASCII letters are
// compared, so a letter whose capital is longer ("ß", ligatures) never moves the index.
bool startsWithElement(const QString& text, qsizetype index, QLatin1String element)
{
    if (text.size() - index < element.size())
        return false;
    for (qsizetype k = 0; k < element.size(); ++k) {
        const char16_t c = text.at(index + k).unicode();
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
        if (upper != char16_t(element.at(k).unicode()))
            return false;
    }
    return true;
}

} // namespace

// Both kinds of separator count, and the rightmost wins: "C:\a/b.sql" gives the folder "C:\a/" and
// the name "b.sql". Without a separator the folder is empty and the whole text is the name. The
// caller must not pass the same string as niz and fileDir, because fileDir is assigned before niz
// is read again.
void FileDirName(const QString& niz, QString& fileName, QString& fileDir)
{
    const qsizetype separator = std::max(niz.lastIndexOf(QLatin1Char('\\')), niz.lastIndexOf(QLatin1Char('/')));
    fileDir = separator < 0 ? QString() : niz.left(separator + 1);
    fileName = niz.mid(separator + 1);
}

// Ignores case and replaces only after a boundary character. With "VESK." and "ABC.", "FROM
// VESK.T, XVESK.T" becomes "FROM ABC.T, XVESK.T": a blank precedes the first occurrence, an X the
// second.
QString zamenjaj(const QString& text, const QString& oldWord, const QString& newWord)
{
    // An empty word would match at every position without moving `from` on, and the loop would
    // never end.
    if (oldWord.isEmpty())
        return text;
    const QStringMatcher matcher(oldWord, Qt::CaseInsensitive);
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = matcher.indexIn(text, from);
        if (at < 0) {
            result += QStringView(text).sliced(from);
            return result;
        }
        // An occurrence right after the previous one stays, as one at the very start does.
        if (at > from && isWordBoundary(text.at(at - 1))) {
            result += QStringView(text).sliced(from, at - from);
            result += newWord;
        } else {
            result += QStringView(text).sliced(from, at - from + oldWord.size());
        }
        from = at + oldWord.size();
    }
}

QString zamenjave(const QString& niz, const QString& tip, const QString& userVesk, const QString& userRuzivi)
{
    QString t = niz;
    // Scripts name the user with a dot or in quotes, other texts with a blank after it. The
    // replacements run one after another, each on the result of the one before.
    if (tip == QLatin1String("SKRIPTA")) {
        t = zamenjaj(t, QStringLiteral("VESK."), userVesk + QLatin1Char('.'));
        t = zamenjaj(t, QStringLiteral("'VESK'"), QLatin1Char('\'') + userVesk + QLatin1Char('\''));
        t = zamenjaj(t, QStringLiteral("RUZIVI."), userRuzivi + QLatin1Char('.'));
        t = zamenjaj(t, QStringLiteral("'RUZIVI'"), QLatin1Char('\'') + userRuzivi + QLatin1Char('\''));
        // The first character of userVesk gives way to G: with "PABC", "TO PLV" becomes "TO GABC".
        t = zamenjaj(t, QStringLiteral("TO PLV"), QStringLiteral("TO G") + userVesk.mid(1));
    } else {
        t = zamenjaj(t, QStringLiteral("VESK "), userVesk + QLatin1Char(' '));
        t = zamenjaj(t, QStringLiteral("RUZIVI "), userRuzivi + QLatin1Char(' '));
    }
    return t;
}

// "#9" becomes a tab and "#59" a semicolon. Text that is not a number after "#", or a number above
// the last Unicode code point, comes back as it was.
QString pretvoriDescriptor(const QString& descriptor)
{
    if (!descriptor.startsWith(QLatin1Char('#')))
        return descriptor;
    bool ok = false;
    const char32_t code = descriptor.mid(1, 10).trimmed().toUInt(&ok);
    if (!ok || code > 0x10FFFF)
        return descriptor;
    return QString::fromUcs4(&code, 1);
}

QString f_venPodpicje(const QString& text)
{
    // Only blanks and line ends are skipped; any other last character than a semicolon leaves the
    // text untouched.
    qsizetype last = text.size() - 1;
    while (last >= 0 && (text.at(last) == QLatin1Char(' ') || text.at(last) == QLatin1Char('\r') ||
                         text.at(last) == QLatin1Char('\n')))
        --last;
    if (last < 0 || text.at(last) != QLatin1Char(';'))
        return text;
    // The last one or two words before the semicolon: "END" or "END name" closes a PL/SQL block.
    static const QRegularExpression blockEnd(QStringLiteral("(^|[^\\w$#])END(\\s+[\\w$#\"]+)?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::UseUnicodePropertiesOption);
    // A match lies in the run of such characters before the semicolon, after the one character before the
    // run: the search starts there instead of at the top of a long block.
    qsizetype from = last;
    while (from > 0 && mayCloseBlock(text.at(from - 1)))
        --from;
    // The view ends before the semicolon, so "$" stands right after the closing words. Starting
    // one character early matters for "/END;": the expression has to consume the "/" before END,
    // as "^" matches only at the real start of the text.
    if (blockEnd.match(QStringView(text).left(last), std::max<qsizetype>(0, from - 1)).hasMatch())
        return text;
    // Whatever followed the semicolon is kept: "SELECT 1 FROM DUAL;" with a line end loses just
    // the semicolon.
    return text.left(last) + text.mid(last + 1);
}

LiveQuery postaviLiveQueryText(const QString& text)
{
    LiveQuery result{text, false};
    QString t = text;
    if (!t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return result;
    // A grouped row stands for several table rows and has no row id, so the query stays as it is
    // and the flag tells the caller.
    if (t.contains(QLatin1String("GROUP BY"), Qt::CaseInsensitive)) {
        result.groupBy = true;
        return result;
    }
    static const QRegularExpression fromWord(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
    const qsizetype from = t.indexOf(fromWord);
    if (from < 0)
        return result;
    const bool hasRowid = t.contains(QLatin1String("ROWID"), Qt::CaseInsensitive);
    qsizetype p = from + 4;
    while (p < t.size() && isWhite(t.at(p)))
        ++p;
    while (p < t.size() && !isDelimiter(t.at(p)))
        ++p;
    while (p < t.size() && isWhite(t.at(p)))
        ++p;
    // A word after the table name may be its alias; a comma means that another table follows.
    if (p < t.size() && t.at(p) != QLatin1Char(',')) {
        qsizetype wordEnd = p;
        while (wordEnd < t.size() && !isDelimiter(t.at(wordEnd)))
            ++wordEnd;
        const QString alias = t.mid(p, wordEnd - p);
        const bool plainWord = std::all_of(alias.begin(), alias.end(), isIdentifierChar);
        if (plainWord && !isClauseKeyword(alias)) {
            // "SELECT a FROM t x" becomes "SELECT x.rowid,a FROM t x"; a query that already
            // mentions ROWID keeps its text.
            if (!hasRowid) {
                qsizetype q = 6;
                while (q < t.size() && isWhite(t.at(q)))
                    ++q;
                t = t.left(q) + alias + QLatin1String(".rowid,") + t.mid(q);
            }
            result.text = t;
            return result;
        }
    }
    if (hasRowid || t.contains(QLatin1String("xxx."), Qt::CaseInsensitive))
        return result;
    result.text = plainLiveQuery(t);
    return result;
}

QString qtDateFormat(const QString& oracleFormat)
{
    // Oracle elements, longest first, and their Qt counterparts.
    static const std::pair<const char*, const char*> elements[] = {
        {"YYYY", "yyyy"}, {"RRRR", "yyyy"}, {"MONTH", "MMMM"}, {"HH24", "HH"}, {"HH12", "hh"}, {"MON", "MMM"},
        {"DAY", "dddd"},  {"YY", "yy"},     {"RR", "yy"},      {"MM", "MM"},   {"DD", "dd"},   {"DY", "ddd"},
        {"HH", "hh"},     {"MI", "mm"},     {"SS", "ss"},      {"FF", "zzz"},  {"AM", "AP"},   {"PM", "AP"}};
    QString result;
    QString literal;
    // Must run before each element is written and once at the end, or literal text would land in
    // the wrong place. Text with letters or apostrophes is quoted, since Qt would read such
    // letters as format codes; separators such as "." go out bare.
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        const bool plain = std::none_of(literal.begin(), literal.end(),
                                        [](QChar c) { return c.isLetter() || c == QLatin1Char('\''); });
        result += plain ? literal
                        : QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        literal.clear();
    };
    qsizetype i = 0;
    while (i < oracleFormat.size()) {
        if (oracleFormat.at(i) == QLatin1Char('"')) {
            const qsizetype close = oracleFormat.indexOf(QLatin1Char('"'), i + 1);
            // An opening quote without a partner makes the rest of the format literal.
            const qsizetype end = close < 0 ? oracleFormat.size() : close;
            literal += oracleFormat.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        bool matched = false;
        // The first hit wins, so order matters: were MON tried before MONTH, "TH" would be left
        // over as literal text. Traced: DD.MM.YYYY HH24:MI gives dd.MM.yyyy HH:mm.
        for (const auto& [oracle, qt] : elements) {
            const QLatin1String element(oracle);
            if (startsWithElement(oracleFormat, i, element)) {
                flushLiteral();
                result += QLatin1String(qt);
                i += element.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            literal += oracleFormat.at(i++);
    }
    flushLiteral();
    return result;
}
