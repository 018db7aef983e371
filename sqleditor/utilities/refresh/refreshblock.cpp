/*
 * Turns the refresh settings into the lines of a PL/SQL block, and reads back the progress
 * messages that block sends while it runs. The builder checks names, columns and key types first
 * and collects its refusals; when there is one, it returns no lines. After that it prepares the
 * SQL pieces and writes them out in order: declarations, a loop that updates or inserts by key, an
 * optional delete loop and a closing summary. In pipe mode the block reports through the pipe
 * REFRESH in a small "?"-delimited format. The message parser at the end depends on that format,
 * so the two must change together.
 */
#include "sqleditor/utilities/refresh/refreshblock.h"

#include "common/sqlname.h"

#include <QRegularExpression>
#include <QSet>

namespace refresh {

namespace {

// Separates lines inside a single piece of text; the builder splits on it at the end, so each
// entry of the result is one line.
const QString kBreak = QStringLiteral("\r\n");

// These columns are filled on insert but stay out of the update's SET list and of the comparison,
// so a difference in them alone does not update a row.
bool isAuditColumn(const QString& name)
{
    return name == QLatin1String("DATUMIPL") || name == QLatin1String("USER_IPL");
}

// Key values of these types go into error texts as they are; the others are wrapped in to_char
// first.
bool isCharacterType(const QString& type)
{
    return type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR") || type == QLatin1String("VARCHAR2");
}

// Types whose values "<>" cannot compare.
bool isComparable(const QString& type)
{
    return !unsizedKeyType(type).isEmpty();
}

// A typed name as it goes into the block, or empty with a refusal added.
QString typedName(const QString& what, const QString& name, QStringList& refusals)
{
    if (isSimpleSqlName(name))
        return name;
    // The limit is counted in UTF-8 bytes, so a name with accented letters reaches it with fewer
    // characters. A double quote is refused because it would end the quoted identifier.
    bool usable = !name.trimmed().isEmpty() && name.toUtf8().size() <= kSqlNameMaxBytes
                  && !name.contains(QLatin1Char('"'));
    for (const QChar c : name)
        usable = usable && !c.isNonCharacter() && c.category() != QChar::Other_Control;
    if (!usable) {
        refusals << QStringLiteral("%1 \"%2\" cannot be used as a name.").arg(what, name);
        return {};
    }
    return quotedIdentifier(name);
}

// Makes a PL/SQL string literal by doubling the apostrophes: O'B becomes 'O''B'.
QString literal(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The names and pieces the block is written from, once every check has passed.
struct Pieces {
    QString source;
    QString dest;
    QString decl, where, openS, openD, showS, showD;
    QString cols, vals, set, cond;
};

// Starts a new line before the comma of each seventh item to keep the lines short: 15 items are
// laid out as 6, 7 and 2.
QString joinedWithBreaks(const QStringList& items)
{
    QString joined;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            if ((i + 1) % 7 == 0)
                joined += kBreak + QStringLiteral("       ");
            joined += QLatin1Char(',');
        }
        joined += items.at(i);
    }
    return joined;
}

} // namespace

// Reduces a column type to the form a cursor parameter accepts, since PL/SQL allows no size there.
// VARCHAR2(30 CHAR) gives VARCHAR2 and TIMESTAMP(6) WITH TIME ZONE gives TIMESTAMP WITH TIME ZONE.
// A type outside the list, such as CLOB, gives an empty string, which callers take as "cannot be
// compared or used as a key".
QString unsizedKeyType(const QString& type)
{
    static const QSet<QString> known = {
        "NUMBER", "FLOAT", "INTEGER", "VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "DATE", "TIMESTAMP",
        "TIMESTAMP WITH TIME ZONE", "TIMESTAMP WITH LOCAL TIME ZONE", "RAW", "BINARY_FLOAT", "BINARY_DOUBLE",
        "INTERVAL YEAR TO MONTH", "INTERVAL DAY TO SECOND", "ROWID"};
    static const QRegularExpression size(QStringLiteral("\\(\\s*\\d+(\\s*,\\s*-?\\d+)?\\s*(BYTE|CHAR)?\\s*\\)"));
    QString unsized = type.toUpper();
    unsized.remove(size);
    unsized = unsized.simplified();
    return known.contains(unsized) ? unsized : QString();
}

RefreshBlock RefreshBlockBuilder::build(const RefreshInput& in)
{
    RefreshBlock block;
    QStringList& refusals = block.refusals;

    // The names are compared as typed, before quoting. The link is part of the source, so the same
    // owner and table behind a link count as a different table.
    const QString typedSource = in.sourceOwner + QLatin1Char('.') + in.sourceTable
                                + (in.link.isEmpty() ? QString() : QLatin1Char('@') + in.link);
    const QString typedDest = in.destOwner + QLatin1Char('.') + in.destTable;
    const bool boxesFilled = !in.destOwner.isEmpty() && !in.sourceOwner.isEmpty() && !in.destTable.isEmpty()
                             && !in.sourceTable.isEmpty();
    if (in.key.isEmpty() || !boxesFilled || typedDest == typedSource) {
        if (in.key.isEmpty())
            refusals << QStringLiteral("Primary key on destination table is missing");
        // Added whichever condition failed, so a missing key with all boxes filled reports both
        // the key and this text.
        refusals << (boxesFilled && typedDest == typedSource ? QStringLiteral("Same tables!")
                                                             : QStringLiteral("Data is Missing !"));
        return block;
    }

    // From here refusals accumulate instead of returning at once, so the user sees the problems
    // together. Pieces built from a refused name are incomplete, but they are dropped at the check
    // below.
    Pieces p;
    p.source = typedName(QStringLiteral("Source owner"), in.sourceOwner, refusals) + QLatin1Char('.')
               + typedName(QStringLiteral("Source table"), in.sourceTable, refusals);
    if (!in.link.isEmpty())
        p.source += QLatin1Char('@') + typedName(QStringLiteral("Database link"), in.link, refusals);
    p.dest = typedName(QStringLiteral("Destination owner"), in.destOwner, refusals) + QLatin1Char('.')
             + typedName(QStringLiteral("Destination table"), in.destTable, refusals);
    QString sequenceName;
    if (in.sequence)
        sequenceName = typedName(QStringLiteral("Sequence"), in.sequenceName, refusals);
    // With the procedure option on but no name given, the result is an anonymous block.
    QString procedureName;
    if (in.procedure && !in.procedureName.isEmpty())
        procedureName = typedName(QStringLiteral("Procedure"), in.procedureName, refusals);

    if (in.columns.isEmpty())
        refusals << QStringLiteral("No columns of %1.%2 were found in the connected database.")
                        .arg(in.sourceOwner, in.sourceTable);
    QHash<QString, QString> typeOf;
    for (const ListedColumn& c : in.columns) {
        typeOf.insert(c.name, c.type);
        if (c.marked && !isComparable(c.type))
            refusals << QStringLiteral("Column %1 of type %2 cannot be compared.").arg(c.name, c.type);
    }
    QStringList keyTypes;
    // Without columns the key loop runs over an empty list, so the refusal above is not followed
    // by one for each key column.
    for (const KeyColumn& k : in.columns.isEmpty() ? QList<KeyColumn>{} : in.key) {
        if (!typeOf.contains(k.column)) {
            refusals << QStringLiteral("Key column %1 is not a column of the table.").arg(k.column);
            continue;
        }
        // Both the listed type and the type stored with the key must be usable; the cursor
        // parameter takes the listed one.
        const QString type = unsizedKeyType(typeOf.value(k.column));
        if (type.isEmpty() || unsizedKeyType(k.type).isEmpty())
            refusals << QStringLiteral("Key column %1 has a type a key cannot have: %2.")
                            .arg(k.column, k.type.isEmpty() ? typeOf.value(k.column) : k.type);
        keyTypes << type;
    }
    if (in.sequence && !in.columns.isEmpty() && !typeOf.contains(in.sequenceColumn))
        refusals << QStringLiteral("Sequence column %1 is not a column of the table.").arg(in.sequenceColumn);
    // Past this point keyTypes has one entry for each key column in the same order, because a
    // skipped column has left a refusal.
    if (!refusals.isEmpty())
        return block;

    QStringList decl, where, openS, openD, showS, showD;
    for (qsizetype k = 0; k < in.key.size(); ++k) {
        // Key columns ID NUMBER and CODE VARCHAR2 declare "sUnique1 NUMBER,sUnique2 VARCHAR2" and
        // are matched with "ID=sUnique1 and CODE=sUnique2 ". The trailing space is needed, because
        // "and" or "for update" follows directly.
        const QString param = QStringLiteral("sUnique") + QString::number(k + 1);
        const QString column = dictionaryName(in.key.at(k).column);
        decl << param + QLatin1Char(' ') + keyTypes.at(k);
        where << column + QLatin1Char('=') + param + QLatin1Char(' ');
        openS << QStringLiteral("rS.") + column;
        openD << QStringLiteral("rD.") + column;
        const bool character = isCharacterType(keyTypes.at(k));
        showS << (character ? QStringLiteral("rS.") + column : QStringLiteral("to_char(rS.%1)").arg(column));
        showD << (character ? QStringLiteral("rD.") + column : QStringLiteral("to_char(rD.%1)").arg(column));
    }
    p.decl = decl.join(QLatin1Char(','));
    p.where = where.join(QStringLiteral("and "));
    p.openS = openS.join(QLatin1Char(','));
    p.openD = openD.join(QLatin1Char(','));
    p.showS = showS.join(QStringLiteral("||'  '||"));
    p.showD = showD.join(QStringLiteral("||'  '||"));

    // With at least one marked column, the marked ones decide what is compared and set. With none
    // marked, a found row is updated without any comparison.
    const bool selection = std::any_of(in.columns.begin(), in.columns.end(),
                                       [](const ListedColumn& c) { return c.marked; });
    QStringList cols, vals, sets;
    QString cond;
    for (const ListedColumn& c : in.columns) {
        const QString name = dictionaryName(c.name);
        const bool sequenceColumn = in.sequence && c.name == in.sequenceColumn;
        cols << name;
        vals << (sequenceColumn ? QStringLiteral("iSeq") : QStringLiteral("rS.") + name);
        // Skipped only after the name and value have been added, so the column still takes part in
        // the insert.
        if (isAuditColumn(c.name))
            continue;
        // The sequence number is drawn only for an insert: an updated row keeps its own.
        if (!sequenceColumn && (c.marked || !selection))
            sets << name + QStringLiteral("=rS.") + name;
        if (selection && c.marked) {
            cond += cond.isEmpty() ? QStringLiteral("IF ") : QStringLiteral(" or ");
            // A plain <> gives null when one side is null, so the second half catches exactly one
            // null. With rS=5 and rD null it is true; with both null the whole test is not true
            // and the row is left alone.
            cond += QStringLiteral("((rS.%1<> rD.%1) or ( ( rS.%1 is null or rD.%1 is null) and not (rS.%1 is null "
                                   "and rD.%1 is null)) )")
                        .arg(name)
                    + kBreak + QStringLiteral("     ");
        }
    }
    if (!cond.isEmpty())
        cond += QStringLiteral("        THEN");
    // Three assignments go on a line, and the comma before the fourth opens the next one.
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (i > 0)
            p.set += QLatin1Char(',');
        p.set += sets.at(i);
        if ((i + 1) % 3 == 0)
            p.set += kBreak + QStringLiteral("       ");
    }
    // Nothing to set (only audit and sequence columns) updates nothing, as with updates off.
    p.cond = (!in.update || sets.isEmpty()) ? QStringLiteral("#") : cond;
    p.cols = joinedWithBreaks(cols);
    p.vals = joinedWithBreaks(vals);
    const QString insert = QStringLiteral("     (") + p.cols + QStringLiteral(")") + kBreak + QStringLiteral("    values ")
                           + kBreak + QStringLiteral("     (") + p.vals + QStringLiteral(");");

    QStringList text;
    const bool pipe = in.pipeMode;
    // With a procedure name the statement creates the procedure, and running it refreshes nothing
    // by itself; without one the block does the refresh directly.
    text << (procedureName.isEmpty() ? QStringLiteral("DECLARE")
                                     : QStringLiteral("CREATE OR REPLACE PROCEDURE %1 IS").arg(procedureName));
    // cOrig must be "for update", since the update below uses "where current of cOrig".
    text << QStringLiteral("  CURSOR cPrava is select * from %1;").arg(p.source)
         << QStringLiteral("  rS %1%ROWTYPE;").arg(p.source)
         << QStringLiteral(" CURSOR cOrig(%1) is select * from %2").arg(p.decl, p.dest)
         << QStringLiteral("    where %1for update;").arg(p.where) << QStringLiteral("  rD %1%ROWTYPE;").arg(p.dest);
    // The delete pass reverses the roles: it scans the destination and looks up each key in the
    // source.
    if (in.deleteMissing)
        text << QStringLiteral(" CURSOR cOrigDelete is select * from %1 for update;").arg(p.dest)
             << QStringLiteral(" CURSOR cPravaDelete(%1) is select * from %2").arg(p.decl, p.source)
             << QStringLiteral("    where %1for update;").arg(p.where);
    text << "  popr INTEGER:=0;" << "  ni INTEGER:=0;" << "  st INTEGER:=0;" << "  pipe INTEGER;"
         << "  stDel INTEGER:=0;" << "  stDelNe INTEGER:=0;" << "  intSt INTEGER:=0;" << "  rt INTEGER;"
         << "  iError INTEGER:=0;";
    if (p.cond == QLatin1String("#"))
        text << "  dovoliUpdate BOOLEAN:=false;";
    if (in.sequence)
        text << "  iSeq INTEGER;" << "  FUNCTION f_getSequence RETURN INTEGER IS"
             << QStringLiteral("    cursor cSeq is select %1.nextval from dual;").arg(sequenceName) << "    seq INTEGER;"
             << "  BEGIN" << "    OPEN cSeq;" << "    FETCH cSeq INTO seq;" << "    CLOSE cSeq;" << "    RETURN seq;"
             << "  END;" << "";
    // Saved errors are inserted in the refresh's own transaction, so a rollback removes them too.
    // In pipe mode row errors go to the pipe and saveErrors has no effect.
    if (!pipe)
        text << "" << "  PROCEDURE f_error(type CHAR,cont CHAR) IS" << "  BEGIN"
             << (in.saveErrors
                     ? QStringLiteral("    insert into mivo_util.mivo_err (error_type,error_cont) values (type,cont);")
                     : QStringLiteral("    dbms_output.put_line(type||'  '||cont);"))
             << "  END;" << "";
    text << "BEGIN";
    // Purging removes messages left by an earlier run, which a reader would otherwise take for
    // this one's. The buffer is reset afterwards because purging can leave old content in it.
    if (pipe)
        text << "  Pipe:=dbms_pipe.create_pipe('REFRESH',20000);" << "  dbms_pipe.purge('REFRESH');"
             << "  dbms_pipe.reset_buffer;" << "  rt:=dbms_pipe.send_message('REFRESH');";
    // NOWAIT makes the block fail at once, before any row is read, if another session holds a
    // conflicting lock. The block does not commit, so the lock lasts until the caller ends the
    // transaction.
    text << QStringLiteral("  LOCK TABLE %1 IN EXCLUSIVE MODE NOWAIT;").arg(p.dest);
    // One fetch from cOrig decides between update and insert, so if several destination rows share
    // the key, one of them is updated. A null in the key equals nothing, so such a source row goes
    // to the insert.
    text << "  open cPrava;" << "  LOOP" << "    FETCH cPrava into rS;" << "    EXIT when cPrava%NOTFOUND;"
         << "    st:=st+1;" << QStringLiteral("    open cOrig(%1);").arg(p.openS) << "    FETCH cOrig INTO rD;"
         << "    IF cOrig%FOUND THEN";
    // The condition has three forms: "#" leaves found rows alone, an empty one updates them
    // unconditionally, and IF ... THEN updates those that differ and needs the END if below.
    if (p.cond == QLatin1String("#")) {
        text << "      null;";
    } else {
        if (!p.cond.isEmpty())
            text << QStringLiteral("      ") + p.cond;
        text << "         popr:=popr+1;" << QStringLiteral("         update %1 set ").arg(p.dest)
             << QStringLiteral("         ") + p.set << "         where current of cOrig;";
        if (!p.cond.isEmpty())
            text << "      END if;  ";
    }
    // The inner block catches an error for one row, counts it and lets the loop go on. The counter
    // is raised after the insert, so failed rows are not in it. An error in the update above has
    // no such handler and ends the run.
    text << "    ELSE " << "      BEGIN";
    if (in.sequence)
        text << "       iSeq:=f_getSequence;";
    text << QStringLiteral("       INSERT INTO %1").arg(p.dest) << QStringLiteral("         ") + insert
         << "        ni:=ni+1;" << "      EXCEPTION" << "        WHEN OTHERS THEN" << "            iError:=iError+1;";
    // The text is cut to 95 characters, so with "# ?+" and the closing "?" a message has at most
    // 100, which fits what showProgress reads.
    if (pipe)
        text << QStringLiteral("            sendtoPipe('REFRESH','# ?+'||substr(%1||chr(13)||chr(10)||'    '||SQLERRM,1,"
                               "95)||'?');")
                    .arg(p.showS);
    else
        text << QStringLiteral("            f_error('UNIQUE+',substr(%1||'    '||SQLERRM,1,95));").arg(p.showS);
    text << "      END;" << "    END if;" << "    close cOrig;";
    // PL/SQL ignores case, so intST, intst and intSt are one variable. Counting from 0, it sends
    // progress at rows 101, 201 and so on, not for each row.
    text << "    IF intST=100 THEN " << "       intST:=1;";
    if (pipe)
        text << "       sendtoPipe('REFRESH',' ?S'||to_char(st)||'?U'||to_char(popr)||'?I'||to_char(ni)||'?');";
    text << "    ELSE " << "       intST:=intst+1; " << "    END if; " << "  END LOOP;" << "  close cPrava;";
    // This loop opens after the first has finished, so it also sees the rows just inserted. It
    // adds to the same st: 10 source rows and then 12 destination rows give 22 read.
    if (in.deleteMissing) {
        text << "" << "  -- DELETE" << "  open cOrigDelete;" << "  intST:=1;" << "  LOOP" << "    FETCH cOrigDelete INTO rD;"
             << "    EXIT WHEN cOrigDelete%NOTFOUND;" << "    st:=st+1;" << "    IF intST=100 THEN " << "       intST:=1;";
        if (pipe)
            text << "       sendtoPipe('REFRESH',' ?S'||to_char(st)||'?D'||to_char(stDel)||'?');";
        text << "    ELSE " << "       intST:=intst+1; " << "    END if; "
             << QStringLiteral("    open cPravaDelete(%1);").arg(p.openD) << "    FETCH cPravaDelete INTO rS;"
             << "    IF cPravaDelete%NOTFOUND THEN" << "      BEGIN"
             << QStringLiteral("        DELETE %1 where current of cOrigDelete;").arg(p.dest) << "        stDel:=stDel+1;"
             << "      EXCEPTION" << "        WHEN OTHERS THEN" << "            iError:=iError+1;";
        if (pipe)
            text << QStringLiteral("            sendtoPipe('REFRESH','# ?-'||substr(%1||chr(13)||chr(10)||'    '||"
                                   "SQLERRM,1,95)||'?');")
                        .arg(p.showD);
        else
            text << QStringLiteral("         f_error('DELETE',substr(%1||'    '||SQLERRM,1,95));").arg(p.showD);
        text << "      END;" << "    END if;" << "    close cPravaDelete;" << "  END loop;" << "  close cOrigDelete;";
    }
    // Ends with the bracket and semicolon that close the call it is appended to, so each use must
    // leave one call open.
    const QString summary = QStringLiteral("'ALL:'|| to_char(st)||'  UPDATED:'||to_char(popr)||'  INSERTED:'||"
                                           "to_char(ni)||'  DELETED:'||to_char(stDel)||'  ERRORS:'||to_char(iError));");
    // The "/" in second place marks the end of the run for showProgress.
    if (pipe)
        text << "  sendtoPipe('REFRESH','#/?S'||to_char(st)||'?U'||to_char(popr)||'?I'||to_char(ni)||'?D'||"
                "to_char(stDel)||'?');";
    else
        text << QStringLiteral("  dbms_output.put_line(%1||'  '||").arg(literal(p.dest)) + summary
             << QStringLiteral("  f_error(%1,").arg(literal(p.dest)) + summary;
    text << "  END;";

    // Pieces such as the column lists hold several lines, so they are split here to give one entry
    // per line.
    for (const QString& line : std::as_const(text))
        block.lines << line.split(kBreak);
    return block;
}

// Understands three shapes: " ?S300?U12?I5?" is progress, "# ?+...?" or "# ?-...?" is a row error,
// and "#/?S...?" is the final count. Counts a message does not carry are not assigned; progress
// from the delete loop, for example, has only S and D.
ProgressUpdate showProgress(const QString& message)
{
    ProgressUpdate update;
    update.end = message.size() > 1 && message.at(1) == QLatin1Char('/');
    QString text = message.mid(2, 100);
    // A row error: its key values and the server's text run to the closing "?", whatever they hold.
    if (message.startsWith(QLatin1Char('#')) && !update.end) {
        if (text.size() > 1 && text.at(0) == QLatin1Char('?')
            && (text.at(1) == QLatin1Char('+') || text.at(1) == QLatin1Char('-'))) {
            QString value = text.mid(2);
            // Only the last "?" is removed, so question marks inside key values or the server's
            // text are kept.
            if (value.endsWith(QLatin1Char('?')))
                value.chop(1);
            value.replace(kBreak, QStringLiteral("\n"));
            update.errors << (text.at(1) == QLatin1Char('+') ? QStringLiteral("ERROR ON INSERTING:   ")
                                                             : QStringLiteral("ERROR ON DELETING:   "))
                                 + value;
        }
        return update;
    }
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    while (!text.isEmpty() && text.contains(QLatin1Char('?'))) {
        // Each turn takes one letter and the digits up to the next "?": "S300?U12?" gives S with
        // 300 and leaves "U12?".
        const qsizetype end = text.indexOf(QLatin1Char('?'));
        const QChar code = text.at(0);
        const QString value = text.mid(1, end - 1);
        text = text.mid(end + 1, 100);
        // The final message still starts with "?" here. That first turn yields a value that is not
        // a number and is skipped, and the next turn begins at S.
        if (!number.match(value).hasMatch())
            continue;
        if (code == QLatin1Char('S'))
            update.counter = value;
        else if (code == QLatin1Char('U'))
            update.updated = value;
        else if (code == QLatin1Char('I'))
            update.inserted = value;
        else if (code == QLatin1Char('D'))
            update.deleted = value;
    }
    return update;
}

} // namespace refresh
