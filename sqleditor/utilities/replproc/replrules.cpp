/*
 * Builds the PL/SQL script that changes one key value in a list of columns, and turns the
 * corrections to that list into rule lines and back. ownersBind supplies the :lastniki bind of
 * listingSql, whose rows become the candidates of selectColumns; the columns chosen there go on to
 * replaceScript. The functions work on text and lists alone and open no file or session
 * themselves. writeRules and replaceScript throw RulesError for input they cannot express, while
 * readRules notes an unusable line and carries on.
 */
#include "sqleditor/utilities/replproc/replrules.h"

#include "common/sqlname.h"

#include <QDateTime>
#include <QRegularExpression>

namespace replproc {

namespace {

bool holdsSpace(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Mirrors how readRules splits a line: owner and table end at the first blank, so they may hold
// none, while the column is the trimmed rest of the line and may hold inner blanks. A column such
// as "KUPEC ID" therefore passes, but " ID" does not, because it would come back as "ID".
bool fileCanHold(const ColumnRef& ref)
{
    const auto lineSafe = [](const QString& s) {
        return !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'));
    };
    return !ref.owner.isEmpty() && !ref.table.isEmpty() && !ref.column.isEmpty() && !holdsSpace(ref.owner)
           && !holdsSpace(ref.table) && ref.column == ref.column.trimmed() && lineSafe(ref.column);
}

// The text after `from` up to the next blank, and the position after it.
QString word(const QString& text, qsizetype& from)
{
    // At the end of the text both loops stop at once and the result is empty, which is how
    // readRules notices a missing name.
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    const qsizetype start = from;
    while (from < text.size() && !text.at(from).isSpace())
        ++from;
    return text.mid(start, from - start);
}

bool isCharacterType(const QString& type)
{
    return type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR2");
}

// Also decides which key types the script supports, since a type that matches no branch throws.
// For character types the caller must have checked that key.length is numeric, because toInt()
// would turn other text into 0.
QString literal(const ReplKey& key, const QString& value, const char* field)
{
    const QString type = key.type.trimmed().toUpper();
    if (isCharacterType(type)) {
        if (value.size() > key.length.toInt())
            throw RulesError(QStringLiteral("The value %1 of \"%2\" is longer than the key's %3 characters.")
                                 .arg(value, QLatin1String(field), key.length)
                                 .toStdString());
        // Quotes are doubled after the length check, so O'Neil counts as 6 characters although its
        // literal is written 'O''Neil'.
        QString doubled = value;
        doubled.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + doubled + QLatin1Char('\'');
    }
    if (type == QLatin1String("NUMBER") || type == QLatin1String("INTEGER") || type == QLatin1String("FLOAT")) {
        // Takes "-12.50" but refuses ".5", "+5" and "1e3"; the value goes into the script
        // unquoted, so nothing but digits, a sign and a point may pass.
        static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
        if (!number.match(value.trimmed()).hasMatch())
            throw RulesError(QStringLiteral("The value %1 of \"%2\" is not a number.")
                                 .arg(value, QLatin1String(field))
                                 .toStdString());
        return value.trimmed();
    }
    if (type == QLatin1String("DATE")) {
        const QString v = value.trimmed();
        QDateTime at = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date without a time means midnight: "2024-03-05" becomes 2024-03-05 00:00:00. An
        // unparsable date leaves the value invalid for the check below.
        if (!at.isValid())
            at = QDateTime(QDate::fromString(v, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!at.isValid())
            throw RulesError(QStringLiteral("The value %1 of \"%2\" is not a date (YYYY-MM-DD or YYYY-MM-DD "
                                            "HH24:MI:SS).")
                                 .arg(value, QLatin1String(field))
                                 .toStdString());
        return QStringLiteral("TO_DATE('%1','YYYY-MM-DD HH24:MI:SS')")
            .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    throw RulesError(QStringLiteral("A key of type %1 cannot be replaced by the script.").arg(key.type).toStdString());
}

} // namespace

// Reads "-ZIVI RACUNI KUPEC" as an excluded column ZIVI.RACUNI.KUPEC. A line with any other first
// character counts as added, and that character is dropped as the mark, whatever it is.
ReplRules readRules(const QStringList& lines, QStringList* problems)
{
    ReplRules rules;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        // The mark is the first character, a pair of surrogates taken whole.
        qsizetype at = line.size() > 1 && line.at(0).isHighSurrogate() && line.at(1).isLowSurrogate() ? 2 : 1;
        ColumnRef ref;
        ref.owner = word(line, at);
        ref.table = word(line, at);
        ref.column = line.mid(at).trimmed();
        if (ref.owner.isEmpty() || ref.table.isEmpty() || ref.column.isEmpty()) {
            // The reported number counts from 1 and includes blank lines, so it matches the line's
            // position in the list.
            if (problems)
                *problems << QStringLiteral("line %1: %2").arg(i + 1).arg(line);
            continue;
        }
        (line.startsWith(QLatin1Char('-')) ? rules.excluded : rules.added) << ref;
    }
    return rules;
}

// Throws at the first column the format cannot hold, so the caller gets either the complete list
// of lines or none.
QStringList writeRules(const ReplRules& rules)
{
    QStringList lines;
    const auto write = [&](QChar mark, const QList<ColumnRef>& refs) {
        for (const ColumnRef& ref : refs) {
            if (!fileCanHold(ref))
                throw RulesError(QStringLiteral("The rule file cannot hold the column \"%1\".\"%2\".\"%3\".")
                                     .arg(ref.owner, ref.table, ref.column)
                                     .toStdString());
            lines << mark + ref.owner + QLatin1Char(' ') + ref.table + QLatin1Char(' ') + ref.column;
        }
    };
    write(QLatin1Char('-'), rules.excluded);
    write(QLatin1Char('+'), rules.added);
    return lines;
}

QString rulesFileName(const QString& owner, const QString& table)
{
    return owner + QLatin1Char('_') + table + QStringLiteral(".rpl");
}

// For owner "zivi" and further owners "a, ,b" the result is ",ZIVI,A,B,": empty entries between
// commas are dropped. Repeated names stay, which does no harm in a search with instr.
QString ownersBind(const QString& owner, const QString& furtherOwners)
{
    QStringList owners = {owner.trimmed().toUpper()};
    for (const QString& further : furtherOwners.split(QLatin1Char(',')))
        if (!further.trimmed().isEmpty())
            owners << further.trimmed().toUpper();
    return QLatin1Char(',') + owners.join(QLatin1Char(',')) + QLatin1Char(',');
}

// The union removes duplicate rows, so a foreign-key column that is also named like the key column
// is listed once; selectColumns relies on this, as it does not look for repeated candidates. Only
// the second half is limited to the listed owners.
QString listingSql()
{
    return QStringLiteral(
        "select c.owner, c.table_name, c.column_name, t.data_type, nvl(t.data_precision, t.data_length) len\n"
        "  from all_constraints r, all_cons_columns c, all_tab_columns t\n"
        " where r.constraint_type = 'R' and r.r_owner = :lastnik and r.r_constraint_name = :kljuc\n"
        "   and c.owner = r.owner and c.constraint_name = r.constraint_name\n"
        "   and t.owner = c.owner and t.table_name = c.table_name and t.column_name = c.column_name\n"
        "union\n"
        "select t.owner, t.table_name, t.column_name, t.data_type, nvl(t.data_precision, t.data_length) len\n"
        "  from all_tab_columns t\n"
        " where t.column_name = :kolona and instr(:lastniki, ','||t.owner||',') > 0\n"
        "order by 1, 2, 3");
}

// CHAR and VARCHAR2 count as one family, while other types must be equal. A VARCHAR2 key of length
// 10 accepts a CHAR column of length 10 but not a VARCHAR2 column of length 20. Lengths are
// compared as text, so both must be written the same way.
bool fitsKey(const ReplKey& key, const Candidate& c)
{
    const QString keyType = key.type.trimmed().toUpper();
    const bool typeFits = isCharacterType(keyType) ? isCharacterType(c.type) : c.type == keyType;
    const bool ownTable = c.ref.owner == key.owner && c.ref.table == key.table;
    return typeFits && c.length == key.length && !ownTable;
}

QList<ColumnRef> selectColumns(const ReplKey& key, const QList<Candidate>& candidates, const ReplRules& rules)
{
    QList<ColumnRef> columns;
    for (const Candidate& c : candidates)
        if (fitsKey(key, c) && !rules.excluded.contains(c.ref))
            columns << c.ref;
    // Added columns skip both fitsKey and the exclusions. A column that is both excluded and added
    // therefore ends up in the list, and the key's own table can get in only this way.
    for (const ColumnRef& ref : rules.added)
        if (!columns.contains(ref))
            columns << ref;
    return columns;
}

QStringList replaceScript(const ReplKey& key, const QString& oldValue, const QString& newValue,
                          const QList<ColumnRef>& columns)
{
    // Five asterisks in the column field stand for an unknown key, just as an empty field does.
    if (key.column.isEmpty() || key.column == QLatin1String("*****"))
        throw RulesError("The key column of the table is not known: type it, with its type and length.");
    const QString type = key.type.trimmed().toUpper();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Must come before the calls to literal, which convert the length with toInt(). DATE is exempt
    // because it is declared without a length.
    if (type != QLatin1String("DATE") && !digits.match(key.length).hasMatch())
        throw RulesError(QStringLiteral("The key length %1 is not a number.").arg(key.length).toStdString());
    // Gives VARCHAR2(10) or NUMBER(8), but plain DATE.
    const QString declared = type == QLatin1String("DATE") ? type : type + QLatin1Char('(') + key.length + QLatin1Char(')');
    QStringList lines;
    lines << QStringLiteral("DECLARE")
          << QStringLiteral("  stariNiz ") + declared + QStringLiteral(":=") + literal(key, newValue, "New:")
                 + QLatin1Char(';')
          << QStringLiteral("  noviNiz  ") + declared + QStringLiteral(":=") + literal(key, oldValue, "Old :")
                 + QLatin1Char(';')
          << QStringLiteral("BEGIN");
    // The updates follow the order of the list, and the script has no COMMIT, so ending the
    // transaction is left to whoever runs it.
    for (const ColumnRef& c : columns) {
        if (c.owner.isEmpty())
            continue;
        const QString column = dictionaryName(c.column);
        // The three names are filled in by one arg call, so a name that itself contains "%1" is
        // not expanded again.
        lines << QStringLiteral("    update %1.%2 set %3=NoviNiz where %3=stariNiz;")
                     .arg(dictionaryName(c.owner), dictionaryName(c.table), column);
    }
    lines << QStringLiteral("END;");
    return lines;
}

} // namespace replproc
