/*
 * Builds the SQL texts, binds and plain-text conversions behind the installation records, the user
 * comments and the server-file reader, without touching a window or a session. The column table
 * drives the record statements: its names decide what may enter the SQL, and its flags decide
 * upper casing and which values are required. Values come in as name and value pairs, and a
 * statement goes out as text plus binds, with the record's ROWID last as RID. The insert does not
 * check required columns, so missingRequired has to be asked before it.
 */
#include "sqleditor/utilities/records/recordslogic.h"

#include <QStringList>

namespace records {

namespace {

QString qualified(const QStringList& columns, const QString& prefix)
{
    QStringList binds;
    for (const QString& column : columns)
        binds.append(prefix + column);
    return binds.join(QStringLiteral(", "));
}

const InstColumn* columnNamed(const QString& name)
{
    for (const InstColumn& column : instColumns()) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

bool hasValue(const QVariant& value)
{
    // A null and an empty text count alike as no value, as Oracle itself stores an empty text as
    // NULL. Blanks still count as a value here.
    return !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// The value as it is posted: upper case where the column asks for it, an empty text as NULL.
QVariant posted(const InstColumn& column, const QVariant& value)
{
    if (!hasValue(value))
        return QVariant();
    // The value goes through its text, so the result is a string whatever type came in. In the
    // column table this flag is set on Text columns only.
    if (column.upperCase)
        return value.toString().toUpper();
    return value;
}

} // namespace

const QList<InstColumn>& instColumns()
{
    // Built at the first call and shared from then on. columnNamed hands out pointers into this
    // list, so it has to stay static and unchanged. Its order also decides which missing column
    // missingRequired names first.
    static const QList<InstColumn> columns{
        {QStringLiteral("INST_DESC"), ColumnKind::Text, true, true},
        {QStringLiteral("INST_INSTANCE"), ColumnKind::Text, true, true},
        {QStringLiteral("INST_VERSION"), ColumnKind::Text, false, false},
        {QStringLiteral("INST_CURRENT"), ColumnKind::Text, false, false},
        {QStringLiteral("INST_LAST"), ColumnKind::Date, false, false},
        {QStringLiteral("INST_FILES"), ColumnKind::Text, false, false},
        {QStringLiteral("INST_INIT"), ColumnKind::Long, false, false},
        {QStringLiteral("INST_OS"), ColumnKind::Text, false, false},
        {QStringLiteral("INST_SAVE"), ColumnKind::Text, false, false},
        {QStringLiteral("INST_HINTS"), ColumnKind::Text, false, false},
    };
    return columns;
}

QString searchPattern(const QString& typed)
{
    return typed + QLatin1Char('%');
}

QString osTemplate()
{
    return QStringLiteral("OS                   :   \r\nHARD DISK    :   \r\nMEMORY        :  \r\n");
}

std::optional<QString> missingRequired(const QList<std::pair<QString, QVariant>>& values)
{
    for (const InstColumn& column : instColumns()) {
        if (!column.required)
            continue;
        bool present = false;
        for (const auto& [name, value] : values) {
            // Blanks alone do not satisfy a required column: three spaces pass hasValue but trim
            // to nothing. A column that is absent from the list counts as missing too.
            if (name == column.name && hasValue(value) && !value.toString().trimmed().isEmpty())
                present = true;
        }
        if (!present)
            return column.name;
    }
    return std::nullopt;
}

InstStatement insertStatement(const QList<std::pair<QString, QVariant>>& values)
{
    InstStatement statement;
    QStringList columns;
    for (const auto& [name, value] : values) {
        const InstColumn* column = columnNamed(name);
        // Names go into the SQL as text, so one that is not in the column table is dropped here. A
        // column left out for want of a value gets the table's default, if it has one, not an
        // explicit NULL.
        if (!column || !hasValue(value))
            continue;
        columns.append(name);
        statement.binds.append({name, posted(*column, value)});
    }
    // With just the two required columns filled, the lists read "INST_DESC, INST_INSTANCE" and
    // ":INST_DESC, :INST_INSTANCE".
    statement.sql = QStringLiteral("insert into mivo_util.mivo_inst (%1) values (%2) returning rowid into :RID")
                        .arg(columns.join(QStringLiteral(", ")), qualified(columns, QStringLiteral(":")));
    statement.binds.append({QStringLiteral("RID"), QString()});
    return statement;
}

std::optional<InstStatement> updateStatement(const QString& rowId, const QList<std::pair<QString, QVariant>>& before,
                                             const QList<std::pair<QString, QVariant>>& after)
{
    InstStatement statement;
    QStringList assignments;
    for (const auto& [name, value] : after) {
        const InstColumn* column = columnNamed(name);
        if (!column)
            continue;
        // Stays null when `before` lacks the column, so a value in `after` then counts as a
        // change.
        QVariant old;
        for (const auto& [oldName, oldValue] : before) {
            if (oldName == name)
                old = oldValue;
        }
        // The new value is compared in its posted form and the old one as it was read. Typing
        // "orcl" over "ORCL" in an upper-case column is therefore no change.
        const QVariant now = posted(*column, value);
        const QVariant was = hasValue(old) ? old : QVariant();
        // Nulls are compared first: an empty text over NULL changes nothing, while an empty text
        // over "x" binds NULL.
        if (now.isNull() == was.isNull() && (now.isNull() || now == was))
            continue;
        assignments.append(name + QStringLiteral(" = :") + name);
        statement.binds.append({name, now});
    }
    // Without this an unchanged record would produce an update with an empty set list, which is
    // not valid SQL.
    if (assignments.isEmpty())
        return std::nullopt;
    statement.sql = QStringLiteral("update mivo_util.mivo_inst set %1 where rowid = :RID")
                        .arg(assignments.join(QStringLiteral(", ")));
    statement.binds.append({QStringLiteral("RID"), rowId});
    return statement;
}

InstStatement deleteStatement(const QString& rowId)
{
    return {QStringLiteral("delete from mivo_util.mivo_inst where rowid = :RID"), {{QStringLiteral("RID"), rowId}}};
}

QString logFolderBlock()
{
    return QStringLiteral("begin\n  :retPot:=vesk.pckOsnUtil.getPot;\nend;");
}

// The size is tested before a line is added. With 31990 bytes collected, a line of 9 bytes is
// still taken (31999), while one of 10 reaches 32000 and brings the marker instead. get_line
// signals the end of the file by raising no_data_found, so that handler is the normal way out of
// the loop. An empty line arrives as NULL, which nvl counts as zero bytes.
QString readFileBlock()
{
    // Lines of up to the largest a PL/SQL text holds are read whole; the total is counted in bytes, so the
    // result always fits the bind, whatever the characters.
    return QStringLiteral(
        "declare\n"
        "  niz varchar2(32767);\n"
        "  tekst varchar2(32767) := '';\n"
        "  fd utl_file.file_type;\n"
        "  lnRetNiz pls_integer := 0;\n"
        "begin\n"
        "  :retNiz := '';\n"
        "  begin\n"
        "    fd := utl_file.fopen(:direktorij, :datoteka, 'R', 32767);\n"
        "  exception\n"
        "    when others then\n"
        "      if utl_file.is_open(fd) then\n"
        "        utl_file.fclose(fd);\n"
        "      end if;\n"
        "      :retNiz := 'NE MOREM ODPRETI DATOTEKE ';\n"
        "      return;\n"
        "  end;\n"
        "  begin\n"
        "    loop\n"
        "      utl_file.get_line(fd, niz);\n"
        "      if lnRetNiz + nvl(lengthb(niz), 0) >= 32000 then\n"
        "        tekst := tekst || chr(13) || chr(10) || chr(13) || chr(10) || 'PREVELIKA DATOTEKA';\n"
        "        exit;\n"
        "      end if;\n"
        "      tekst := tekst || chr(13) || chr(10) || niz;\n"
        "      lnRetNiz := nvl(lengthb(tekst), 0);\n"
        "    end loop;\n"
        "  exception\n"
        "    when no_data_found then\n"
        "      null;\n"
        "    when others then\n"
        "      utl_file.fclose(fd);\n"
        "      raise;\n"
        "  end;\n"
        "  utl_file.fclose(fd);\n"
        "  :retNiz := tekst;\n"
        "end;");
}

QString viewerText(const QString& retNiz)
{
    QString text = retNiz;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString commentsFile(const QString& commentFolder)
{
    return commentFolder + QStringLiteral("sqlComm.txt");
}

QStringList commentLines(const QString& memoText)
{
    // Splitting an empty text would give one empty line, so it is answered with no lines.
    // Otherwise split and join mirror each other: "a\n" becomes "a" and an empty line, and
    // memoText joins them to "a\n" again.
    if (memoText.isEmpty())
        return {};
    return memoText.split(QLatin1Char('\n'));
}

QString memoText(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace records
