/*
 * Turns choices made on the tenant maintenance pages into SQL texts, binds, file names and source
 * texts, without running a statement itself. Values typed by the user go into binds, while column
 * names come from fixed texts and dictionary names pass through the quoting helpers. Bad input is
 * reported through a problem text in the result and not by an exception. Only readSpecialScripts
 * touches the disk.
 */
#include "sqleditor/utilities/tenants/maintenance.h"

#include "common/sqlname.h"
#include "platform/text/scriptfilepath.h"
#include "platform/text/textfile.h"

namespace tenants {

// A column cannot be a bind, so the choice is only compared and never copied into the result.
QString orderColumn(const QString& choice)
{
    if (choice == QStringLiteral("UPORABNIK"))
        return QStringLiteral("userName");
    if (choice == QStringLiteral("ZADNJA SKRIPTA"))
        return QStringLiteral("LastScriptDate");
    if (choice == QStringLiteral("INSTANCA"))
        return QStringLiteral("Instance");
    return QStringLiteral("UserIndex");
}

// Done and not done together give "XN"; with no box checked the set is empty.
QString statusSet(bool done, bool withErrors, bool notDone)
{
    QString set;
    if (done)
        set += QLatin1Char('X');
    if (withErrors)
        set += QLatin1Char('E');
    if (notDone)
        set += QLatin1Char('N');
    return set;
}

// The name is tested before the type, so GETSEQUENCE comes first whatever kind of object it is.
// The decode in invalidObjectsSql holds the same rule and has to change with this one.
QString invalidSortKey(const QString& name, const QString& type)
{
    if (name == QStringLiteral("GETSEQUENCE"))
        return QStringLiteral("@");
    if (type == QStringLiteral("PACKAGE"))
        return QStringLiteral("A");
    if (type == QStringLiteral("PACKAGE BODY"))
        return QStringLiteral("B");
    return QStringLiteral("C");
}

QStringList tenantListSql(bool onlyWithInvalid)
{
    const QString columns = QStringLiteral("select userIndex, userName, instance, user_Vesk, user_Ruzivi");
    if (!onlyWithInvalid)
        return {columns, QStringLiteral("from mivo_util.mivo_instalations where userName like :inst"),
                QStringLiteral("order by userIndex")};
    // A tenant is found here by its userName equalling the owner of an invalid object. This text
    // has no :inst, unlike the one above, so a caller must not set that variable for it.
    return {columns, QStringLiteral("from mivo_util.mivo_instalations where userName in "),
            QStringLiteral("   ( select owner userName from all_objects "),
            QStringLiteral("     where  status='INVALID'   and"),
            QStringLiteral("            object_type in ('FUNCTION','PACKAGE','PACKAGE BODY','PROCEDURE','TRIGGER','VIEW')"),
            QStringLiteral("     group by owner  )"), QStringLiteral("order by userIndex")};
}

QStringList invalidObjectsSql()
{
    // The dictionary's text timestamp YYYY-MM-DD:HH24:MI:SS is cut by position into DD.MM.YYYY,
    // two blanks and HH24:MI. The alias kljuc repeats the keys of invalidSortKey.
    return {
        QStringLiteral("select object_name, object_type,"),
        QStringLiteral("       substr(timestamp, 9, 2) || '.' || substr(timestamp, 6, 2) || '.' || substr(timestamp, 1, 4)"),
        QStringLiteral("       || '  ' || substr(timestamp, 12, 5) spremenjeno,"),
        QStringLiteral("       decode(object_name, 'GETSEQUENCE', '@', decode(object_type, 'PACKAGE', 'A', 'PACKAGE BODY', 'B', 'C')) kljuc"),
        QStringLiteral("from all_objects"),
        QStringLiteral("where owner = :lastnik and status = 'INVALID'"),
        QStringLiteral("  and object_type in ('FUNCTION','PACKAGE','PACKAGE BODY','PROCEDURE','TRIGGER','VIEW')"),
        QStringLiteral("order by kljuc, object_type, object_name")};
}

SideChoice chooseTenantSide(const TenantUsers& row, Side side, const TenantUsers& context)
{
    if (side == Side::Vesk)
        return {row.userVesk, row};
    TenantUsers after = context;
    after.userVesk = row.userVesk;
    after.userRuzivi = row.userRuzivi;
    after.passRuzivi = row.passRuzivi;
    return {row.userRuzivi, after};
}

Side recreationSide(const QString& owner, const QString& contextVeskUser)
{
    // The comparison is exact, so a difference in letter case alone also gives Ruzivi.
    return owner != contextVeskUser ? Side::Ruzivi : Side::Vesk;
}

QString sourceFromLines(const QStringList& lines)
{
    // Without this test an object with no source lines would yield a bare "CREATE OR REPLACE ".
    if (lines.isEmpty())
        return {};
    QString text = QStringLiteral("CREATE OR REPLACE ");
    for (QString line : lines) {
        // Line ends are taken off first so that none is doubled: "begin" with its own line feed
        // ends up with a single CR LF.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

QString triggerSource(const QString& description, const QString& body)
{
    return QStringLiteral("CREATE OR REPLACE TRIGGER ") + description + QStringLiteral("\r\n") + body;
}

QString viewSource(const QString& viewName, const QString& text)
{
    return QStringLiteral("CREATE OR REPLACE VIEW ") + dictionaryName(viewName) + QStringLiteral(" AS ") + text;
}

QString compileStatement(const InvalidObject& object)
{
    // Types other than the two package kinds keep their own name and an empty suffix, so their
    // text ends in "COMPILE ". The names go through one arg call, which keeps a % sign inside a
    // name from being taken for a placeholder.
    QString type = object.type;
    QString suffix;
    if (object.type == QStringLiteral("PACKAGE")) {
        suffix = QStringLiteral("PACKAGE");
    } else if (object.type == QStringLiteral("PACKAGE BODY")) {
        type = QStringLiteral("PACKAGE");
        suffix = QStringLiteral("BODY");
    }
    return QStringLiteral("ALTER %1 %2.%3 COMPILE %4")
        .arg(type, dictionaryUserName(object.owner), dictionaryName(object.name), suffix);
}

QString veskLogFile(const QString& folder, const QString& veskUser)
{
    return folder + veskUser + QStringLiteral(".log");
}

QString ruziviLogFile(const QString& folder, const QString& veskUser)
{
    // For "v12" the file is "f12.log" in the folder. The folder is put in front as it is, with no
    // separator added.
    return folder + QLatin1Char('f') + veskUser.mid(1) + QStringLiteral(".log");
}

// Each edit that counts adds its condition, bind name and value together, so the same position in
// bindNames and values belongs to one bind.
ScriptFilterResult scriptFilter(const ScriptFilterInput& input, const QString& qtDateFormat)
{
    const auto counts = [](const QString& text) { return !text.isEmpty() && text != QStringLiteral("%"); };
    ScriptFilter filter;
    QStringList parts;
    if (counts(input.below)) {
        parts.append(QStringLiteral("script_name <= :manjse"));
        filter.bindNames.append(QStringLiteral("manjse"));
        filter.values.append(input.below);
    }
    if (counts(input.like)) {
        // The % is added on the server, so "AB" finds names that begin with AB. A text that
        // already ends in %, as likeFromBelow makes it, finds the same names with or without the
        // second one.
        parts.append(QStringLiteral("script_name like :enaka || '%'"));
        filter.bindNames.append(QStringLiteral("enaka"));
        filter.values.append(input.like);
    }
    if (counts(input.doneFrom)) {
        const QDateTime from = QDateTime::fromString(input.doneFrom.trimmed(), qtDateFormat);
        // A date that cannot be read gives no filter at all, so the caller cannot go on with the
        // other conditions alone.
        if (!from.isValid())
            return {std::nullopt, QStringLiteral("Napačen datum \"%1\" (oblika %2)").arg(input.doneFrom, qtDateFormat)};
        parts.append(QStringLiteral("script_date <= :od"));
        filter.bindNames.append(QStringLiteral("od"));
        filter.values.append(from);
    }
    // With no condition the where text stays empty and the statement would cover all scripts;
    // isEmpty lets a caller tell this case.
    if (!parts.isEmpty())
        filter.where = QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
    return {filter, QString()};
}

QString likeFromBelow(const QString& below)
{
    return below.isEmpty() ? QString() : below.left(1) + QLatin1Char('%');
}

SpecialScripts readSpecialScripts(const QString& folder)
{
    SpecialScripts scripts;
    QStringList names;
    try {
        for (const QString& line : TextFile::load(scriptFilePath(folder, kSpecialScriptListName)).lines) {
            const QString name = line.trimmed();
            if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
                names.append(name);
        }
        if (names.isEmpty()) {
            scripts.problem = QStringLiteral("Seznam posebnih skript %1 je prazen.").arg(kSpecialScriptListName);
            return scripts;
        }
        // The texts are gathered in a local list and handed over only after the last file was
        // read. If the third of five files fails, names and texts both stay empty and only the
        // problem is set.
        QStringList texts;
        for (const QString& name : names)
            texts.append(TextFile::load(scriptFilePath(folder, name)).lines.join(QStringLiteral("\r\n")));
        scripts.names = names;
        scripts.texts = texts;
    } catch (const TextFileError& e) {
        scripts.problem = QString::fromUtf8(e.what());
    }
    return scripts;
}

} // namespace tenants
