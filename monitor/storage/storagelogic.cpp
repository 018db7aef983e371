/*
 * Turns the texts of three kinds of edit page into Oracle DDL; nothing is run here, the caller
 * gets a Plan of texts. Each plan function copies the shown page, picks the success word and any
 * status change and, for an existing object, empties the fields that still match the snapshot, so
 * that an empty field afterwards means "leave this out". The checks follow and return early with a
 * message. Only then is the statement put together from a head and its clauses, so a Plan with a
 * problem carries no SQL. The small helpers at the top supply names, units and number checks.
 */
#include "monitor/storage/storagelogic.h"

#include "common/sqlname.h"

#include <QLocale>

#include <initializer_list>
#include <utility>

namespace storage {

namespace {

const QString kT = QStringLiteral("T");
const QString kF = QStringLiteral("F");

// The page with the given fields emptied where they still hold what the snapshot holds.
template<typename Page>
Page emptiedWhereUnchanged(Page page, const Page& snapshot, std::initializer_list<QString Page::*> fields)
{
    // The comparison is between texts, not values: "040" against a snapshot of "40" counts as
    // changed and stays. Page comes in by value, so the caller's own page keeps its fields.
    for (QString Page::*field : fields)
        if (page.*field == snapshot.*field)
            (page.*field).clear();
    return page;
}

// Accepts only the ASCII digits 0 to 9, so a sign, a space or a decimal point fails. The text is
// never converted, hence no limit on its length or size. Empty text fails too, which is why
// numberProblem tests for emptiness first.
bool isWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The message for the first given field that is not a whole number; empty when all are.
QString numberProblem(std::initializer_list<std::pair<const char*, const QString*>> fields)
{
    for (const auto& [caption, value] : fields) {
        // An empty field passes, since it stands for a setting that is not sent. The loop stops at
        // the first bad field, so the user sees one message at a time.
        if (!value->isEmpty() && !isWholeNumber(*value))
            return QStringLiteral("%1 is not a whole number: %2").arg(QString::fromLatin1(caption), *value);
    }
    return {};
}

// The name of the page as it goes into a statement: typed for a new object, read from the dictionary
// otherwise. Empty when a typed name is not a simple SQL name; `problem` then says why.
QString nameIn(const QString& name, bool typed, const QString& what, QString& problem)
{
    // This branch leaves `problem` alone: a dictionary name may hold characters a typed name may
    // not, so it skips the simple-name test.
    if (!typed)
        return dictionaryName(name);
    if (!isSimpleSqlName(name)) {
        problem = simpleSqlNameMessage(what, name);
        return {};
    }
    return name.toUpper();
}

// The object's own name, for the status change that puts it in double quotation marks.
QString plainName(const QString& name, bool typed)
{
    // Must fold case the way nameIn does, because the server compares a quoted name exactly. A
    // typed "users" is created as USERS, so the status change has to say "USERS" as well.
    return typed ? name.toUpper() : name;
}

} // namespace

QString flag(bool on)
{
    return on ? kT : kF;
}

QString unitText(Unit unit)
{
    return unit == Unit::K ? QStringLiteral("K") : QStringLiteral("M");
}

// Integer division drops the remainder: 1572864 bytes give "1536" in K but "1" in M.
QString BytesToUnit(qint64 bytes, Unit unit)
{
    return QString::number(bytes / (unit == Unit::K ? 1024 : 1048576));
}

QString BlocksToUnit(qint64 blocks, Unit unit, int blockSize)
{
    // Multiplying as doubles keeps a large block count from overflowing an integer. The shortest
    // format then writes just the digits needed to read the same value back: 3 blocks of 2048
    // bytes are 6144 bytes, "6" in K or "0.005859375" in M.
    const double bytes = double(blocks) * double(blockSize);
    const double value = bytes / (unit == Unit::K ? 1024.0 : 1048576.0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Only the contents are returned, it's.dbf becoming it''s.dbf; datafilePlan puts the enclosing
// quotation marks around them.
QString fileLiteral(const QString& fileName)
{
    QString doubled = fileName;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return doubled;
}

// Name and Online are left out of the list on purpose: the statement still needs the name, and
// tablespacePlan compares Online with the snapshot itself.
TaTS changedOnly(TaTS page, const TaTS& snapshot)
{
    return emptiedWhereUnchanged(page, snapshot,
                                 {&TaTS::ReadOnly, &TaTS::Permanent, &TaTS::IniSize, &TaTS::NextSize, &TaTS::Inc,
                                  &TaTS::Min, &TaTS::Unlimited, &TaTS::Value});
}

// Name, Online and TableSpace stay filled. An emptied EnableAuto no longer tells whether
// autoextend is on, so datafilePlan takes that from the page as shown.
TaDF changedOnly(TaDF page, const TaDF& snapshot)
{
    return emptiedWhereUnchanged(page, snapshot,
                                 {&TaDF::UseExisting, &TaDF::FileSize, &TaDF::Unlimited, &TaDF::Value,
                                  &TaDF::EnableAuto, &TaDF::Increment});
}

// TableSpace is not emptied, because rollbackPlan requires it in both modes and compares it with
// the snapshot later.
TaRB changedOnly(TaRB page, const TaRB& snapshot)
{
    page = emptiedWhereUnchanged(page, snapshot, {&TaRB::NextSize, &TaRB::OptSize, &TaRB::Max});
    // The initial size and the minimum number of an existing segment cannot be changed.
    page.MinNum.clear();
    page.IniSize.clear();
    return page;
}

Plan tablespacePlan(const TaTS& shown, const TaTS& snapshot, bool isNew, const QString& dataFileClause,
                    TablespaceUnits units)
{
    Plan plan;
    TaTS page = shown;
    if (isNew)
        page.Name = page.Name.trimmed();
    QString status;
    if (isNew) {
        plan.word = QStringLiteral("CREATED");
        // A tablespace comes online when it is created, so only the offline choice needs a status
        // change after the CREATE.
        if (page.Online == kF)
            status = QStringLiteral("OFFLINE");
    } else {
        plan.word = QStringLiteral("UPDATED");
        if (page.Online != snapshot.Online)
            status = page.Online == kF ? QStringLiteral("OFFLINE NORMAL") : QStringLiteral("ONLINE");
        // The number checks below see the page after this step, so a loaded text such as "1.5"
        // passes as long as the user leaves it alone.
        page = changedOnly(page, snapshot);
    }
    if (page.Name.isEmpty()) {
        plan.problem = QStringLiteral("Enter TABLESPACE name");
        return plan;
    }
    // The clause is the one datafilePlan builds with `forTablespace` set; Oracle cannot create an
    // ordinary tablespace without a file.
    if (isNew && dataFileClause.isEmpty()) {
        plan.problem = QStringLiteral("Define DATAFILE");
        return plan;
    }
    const QString name = nameIn(page.Name, isNew, QStringLiteral("Tablespace"), plan.problem);
    // Runs only when the name passed, otherwise the name's message would be overwritten.
    if (plan.problem.isEmpty())
        plan.problem = numberProblem({{"Initial Size", &page.IniSize},
                                      {"Next Size", &page.NextSize},
                                      {"Increase Size By", &page.Inc},
                                      {"Minimum Number", &page.Min},
                                      {"Maximum Extent", &page.Value}});
    if (!plan.problem.isEmpty())
        return plan;

    const QString head = isNew ? QStringLiteral("CREATE TABLESPACE ") + name + dataFileClause
                               : QStringLiteral("ALTER TABLESPACE ") + name;
    QString clause;
    // An existing tablespace's maximum changed to Unlimited is a setting of its own.
    const bool toUnlimited = !isNew && page.Unlimited == kT;
    // For a new tablespace, Unlimited alone does not open the storage clause; it is written only
    // beside another setting. With an initial size of 40 K and Unlimited "T" the result is DEFAULT
    // STORAGE ( INITIAL 40 K MAXEXTENTS UNLIMITED).
    if (!page.IniSize.isEmpty() || !page.NextSize.isEmpty() || !page.Inc.isEmpty() || !page.Min.isEmpty()
        || !page.Value.isEmpty() || toUnlimited) {
        clause += QStringLiteral(" DEFAULT STORAGE (");
        if (!page.IniSize.isEmpty())
            clause += QStringLiteral(" INITIAL ") + page.IniSize + QLatin1Char(' ') + unitText(units.initial);
        if (!page.NextSize.isEmpty())
            clause += QStringLiteral(" NEXT ") + page.NextSize + QLatin1Char(' ') + unitText(units.next);
        if (!page.Min.isEmpty())
            clause += QStringLiteral(" MINEXTENTS ") + page.Min;
        // A changed maximum goes alone when the choice between a value and Unlimited stayed as it was.
        if (!page.Value.isEmpty())
            clause += QStringLiteral(" MAXEXTENTS ") + page.Value;
        else if (!page.Unlimited.isEmpty())
            clause += QStringLiteral(" MAXEXTENTS UNLIMITED");
        if (!page.Inc.isEmpty())
            clause += QStringLiteral(" PCTINCREASE ") + page.Inc;
        clause += QLatin1Char(')');
    }
    // An unchanged choice was emptied before, so it matches neither test and adds nothing.
    if (page.Permanent == kF)
        clause += QStringLiteral(" TEMPORARY");
    else if (page.Permanent == kT)
        clause += QStringLiteral(" PERMANENT");

    // A CREATE is sent even without further clauses, while an ALTER with nothing to alter is left
    // empty. Changing only the status of an existing tablespace thus yields a status change and no
    // statement.
    if (!clause.isEmpty() || isNew)
        plan.statement = head + clause;
    if (!status.isEmpty())
        plan.statusChange =
            QStringLiteral("ALTER TABLESPACE ") + quotedIdentifier(plainName(page.Name, isNew)) + QLatin1Char(' ') + status;
    return plan;
}

Plan datafilePlan(const TaDF& shown, const TaDF& snapshot, bool isNew, bool forTablespace, DatafileUnits units)
{
    Plan plan;
    TaDF page = shown;
    page.Name = page.Name.trimmed();
    // Read from `shown`, not `page`: if autoextend was already on and only the increment goes from
    // 10 to 20, changedOnly empties EnableAuto, yet the clause must still say AUTOEXTEND ON NEXT
    // 20 M.
    const bool autoExtend = shown.EnableAuto == kT;
    QString status;
    if (isNew) {
        plan.word = QStringLiteral("CREATED");
        if (page.Online == kF)
            status = QStringLiteral("OFFLINE");
    } else {
        plan.word = QStringLiteral("UPDATED");
        if (page.Online != snapshot.Online)
            status = page.Online == kF ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE");
        page = changedOnly(page, snapshot);
    }
    if (page.Name.isEmpty()) {
        plan.problem = QStringLiteral("Enter DATAFILE name");
        return plan;
    }
    // A file for a tablespace still being created is exempt, as its clause is joined to that
    // CREATE statement and names no tablespace.
    if (isNew && !forTablespace && page.TableSpace.isEmpty()) {
        plan.problem = QStringLiteral("Define TABLESPACE NAME");
        return plan;
    }
    plan.problem = numberProblem(
        {{"New File Size", &page.FileSize}, {"Increment", &page.Increment}, {"Maximum Extent", &page.Value}});
    if (!plan.problem.isEmpty())
        return plan;

    QString head;
    // The leading space matters: tablespacePlan appends this text directly to the tablespace name.
    if (forTablespace)
        head = QStringLiteral(" DATAFILE");
    else if (!isNew)
        head = QStringLiteral("ALTER DATABASE DATAFILE");
    else
        head = QStringLiteral("ALTER TABLESPACE ") + dictionaryName(page.TableSpace) + QStringLiteral(" ADD DATAFILE");
    head += QStringLiteral(" '") + fileLiteral(page.Name) + QStringLiteral("' ");

    QString sizeClause;
    // A size known to the snapshot means the file is being resized. With "100" in M, an empty
    // snapshot size gives SIZE 100M and a snapshot of "50" gives RESIZE 100M.
    if (!page.FileSize.isEmpty())
        sizeClause = (snapshot.FileSize.isEmpty() ? QStringLiteral(" SIZE ") : QStringLiteral(" RESIZE ")) +
                     page.FileSize + unitText(units.size);
    // A file that is there already is taken over only with REUSE.
    if ((isNew || forTablespace) && page.UseExisting == kF)
        sizeClause += QStringLiteral(" REUSE");
    QString autoClause;
    // With autoextend on, any one changed setting brings back the whole ON clause, since NEXT and
    // MAXSIZE are valid only after AUTOEXTEND ON.
    if (autoExtend
        && (!page.Unlimited.isEmpty() || !page.EnableAuto.isEmpty() || !page.Increment.isEmpty()
            || !page.Value.isEmpty())) {
        autoClause += QStringLiteral("  AUTOEXTEND ON ");
        if (!page.Increment.isEmpty())
            autoClause += QStringLiteral(" NEXT ") + page.Increment + QLatin1Char(' ') + unitText(units.increment);
        if (!page.Value.isEmpty())
            autoClause += QStringLiteral(" MAXSIZE ") + page.Value + unitText(units.extent);
        if (page.Unlimited == kT)
            autoClause += QStringLiteral(" MAXSIZE UNLIMITED");
    } else if (!autoExtend && !page.EnableAuto.isEmpty()) {
        autoClause += QStringLiteral(" AUTOEXTEND OFF");
    }
    const QString clause = sizeClause + autoClause;

    if (forTablespace) {
        plan.statement = head + clause;
        return plan;
    }
    // ALTER DATABASE DATAFILE takes a new size or an autoextend setting, not both: they go apart.
    if (!isNew && !sizeClause.isEmpty() && !autoClause.isEmpty()) {
        // Growing a file from 50 to 100 M while switching autoextend off gives a RESIZE 100M here
        // and AUTOEXTEND OFF in the follow-up, both with the same head.
        plan.statement = head + sizeClause;
        plan.followUp = head + autoClause;
    } else if (!clause.isEmpty()) {
        plan.statement = head + clause;
    }
    if (!status.isEmpty())
        plan.statusChange =
            QStringLiteral("ALTER DATABASE DATAFILE '") + fileLiteral(page.Name) + QStringLiteral("'  ") + status;
    return plan;
}

Plan rollbackPlan(const TaRB& shown, const TaRB& snapshot, bool isNew, RollbackUnits units)
{
    Plan plan;
    TaRB page = shown;
    if (isNew)
        page.Name = page.Name.trimmed();
    QString status;
    if (isNew) {
        plan.word = QStringLiteral("CREATED");
        // The opposite of a tablespace: Oracle creates a rollback segment offline, so here the
        // online choice needs the extra statement.
        if (page.Online == kT)
            status = QStringLiteral("ONLINE");
    } else {
        plan.word = QStringLiteral("UPDATED");
        if (page.Online != snapshot.Online)
            status = page.Online == kF ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE");
        page = changedOnly(page, snapshot);
    }
    if (page.Name.isEmpty()) {
        plan.problem = QStringLiteral("Enter ROLLBACK SEGMENT NAME name");
        return plan;
    }
    if (page.TableSpace.isEmpty()) {
        plan.problem = QStringLiteral("Define TABLESPACE NAME");
        return plan;
    }
    const QString name = nameIn(page.Name, isNew, QStringLiteral("Rollback segment"), plan.problem);
    if (plan.problem.isEmpty())
        plan.problem = numberProblem({{"Initial Size", &page.IniSize},
                                      {"Next Size", &page.NextSize},
                                      {"Optimal Size", &page.OptSize},
                                      {"Minimum Number", &page.MinNum},
                                      {"Maximum", &page.Max}});
    if (!plan.problem.isEmpty())
        return plan;

    const QString head =
        (isNew ? QStringLiteral("CREATE ROLLBACK SEGMENT") : QStringLiteral("ALTER ROLLBACK SEGMENT")) + QLatin1Char(' ') + name;
    QString clause;
    // For an existing segment the clause appears only when the tablespace differs from the loaded
    // one.
    if (page.TableSpace != snapshot.TableSpace)
        clause += QStringLiteral(" TABLESPACE ") + quotedIdentifier(page.TableSpace);
    if (!page.IniSize.isEmpty() || !page.NextSize.isEmpty() || !page.OptSize.isEmpty() || !page.MinNum.isEmpty()
        || !page.Max.isEmpty()) {
        clause += QStringLiteral(" STORAGE (");
        if (!page.IniSize.isEmpty())
            clause += QStringLiteral(" INITIAL ") + page.IniSize + QLatin1Char(' ') + unitText(units.initial);
        if (!page.NextSize.isEmpty())
            clause += QStringLiteral(" NEXT ") + page.NextSize + QLatin1Char(' ') + unitText(units.next);
        if (!page.OptSize.isEmpty())
            clause += QStringLiteral(" OPTIMAL ") + page.OptSize + QLatin1Char(' ') + unitText(units.optimal);
        else
            clause += QStringLiteral(" OPTIMAL NULL ");
        if (!page.MinNum.isEmpty())
            clause += QStringLiteral(" MINEXTENTS ") + page.MinNum;
        if (!page.Max.isEmpty())
            clause += QStringLiteral(" MAXEXTENTS ") + page.Max;
        clause += QLatin1Char(')');
    }
    if (!clause.isEmpty())
        plan.statement = head + clause;
    if (!status.isEmpty())
        plan.statusChange = QStringLiteral("ALTER ROLLBACK SEGMENT ") + quotedIdentifier(plainName(page.Name, isNew))
                            + QLatin1Char(' ') + status;
    return plan;
}

QString dropTablespace(const QString& name)
{
    return QStringLiteral("DROP TABLESPACE") + QLatin1Char(' ') + dictionaryName(name);
}

QString dropRollbackSegment(const QString& name)
{
    return QStringLiteral("DROP ROLLBACK SEGMENT ") + dictionaryName(name);
}

} // namespace storage
