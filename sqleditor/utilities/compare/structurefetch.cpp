/*
 * Supplies the PL/SQL blocks that have the database prepare a structure script and hand it over in
 * batches, and cuts a batch back into lines. The prepare block runs first; the fetch block is then
 * repeated in the same session until :done is 1, with :lines and :lens going to splitFetchedLines.
 */
#include "sqleditor/utilities/compare/structurefetch.h"

namespace structure {

QString prepareStructureBlock()
{
    return QStringLiteral("begin MIVO_UTIL.PCKSTRUKTURE.GETALLSTRUCTURE(:owner, :name, :tip); end;");
}

QString structureTypeArgument(const QString& chosen)
{
    const QString type = chosen;
    return type.trimmed().isEmpty() || type.trimmed() == QLatin1String("ALL") ? QString() : type;
}

QString fetchStructureBlock()
{
    // A null line counts as length 0 and so keeps its place: lengths 5, 0 and 12 come out as
    // "5,0,12,". The limits are tested after a line is added, so a batch can pass 16000 characters
    // by its last line.
    return QStringLiteral(
        "declare\n"
        "  l varchar2(32767);\n"
        "  r varchar2(32767);\n"
        "  n varchar2(4000);\n"
        "begin\n"
        "  :done := 0;\n"
        "  loop\n"
        "    l := MIVO_UTIL.PCKSTRUKTURE.GETFROMTABLE;\n"
        "    if l = 'NULL' then\n"
        "      :done := 1;\n"
        "      exit;\n"
        "    end if;\n"
        "    r := r || l;\n"
        "    n := n || nvl(length(l), 0) || ',';\n"
        "    exit when nvl(length(r), 0) > 16000 or length(n) > 3900;\n"
        "  end loop;\n"
        "  :lines := r;\n"
        "  :lens := n;\n"
        "end;");
}

bool splitFetchedLines(const QString& lines, const QString& lengths, QStringList& into)
{
    // Oracle counts characters where QString counts UTF-16 units, so the cut is made on code
    // points; a surrogate pair would otherwise shift the lines after it.
    const QList<uint> text = lines.toUcs4();
    qsizetype at = 0;
    for (const QString& length : lengths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool number = false;
        const qsizetype count = length.toLongLong(&number);
        // On false, the lines cut before the mismatch stay in `into`.
        if (!number || count < 0 || at + count > text.size())
            return false;
        into.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData() + at), count));
        at += count;
    }
    return at == text.size();
}

} // namespace structure
