#include "sqleditor/utilities/tenants/maintenance.h"

#include "common/sqlname.h"
#include "platform/text/scriptfilepath.h"
#include "platform/text/textfile.h"

namespace tenants {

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

QString compileStatement(const InvalidObject& object)
{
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
    return folder + QLatin1Char('f') + veskUser.mid(1) + QStringLiteral(".log");
}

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
        parts.append(QStringLiteral("script_name like :enaka || '%'"));
        filter.bindNames.append(QStringLiteral("enaka"));
        filter.values.append(input.like);
    }
    if (counts(input.doneFrom)) {
        const QDateTime from = QDateTime::fromString(input.doneFrom.trimmed(), qtDateFormat);
        if (!from.isValid())
            return {std::nullopt, QStringLiteral("Napačen datum \"%1\" (oblika %2)").arg(input.doneFrom, qtDateFormat)};
        parts.append(QStringLiteral("script_date <= :od"));
        filter.bindNames.append(QStringLiteral("od"));
        filter.values.append(from);
    }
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
