#include "sqleditor/core/plsql/objectstatements.h"

namespace {

const QStringList kListedTypes{QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE BODY"),
                               QStringLiteral("PROCEDURE"), QStringLiteral("TRIGGER"), QStringLiteral("VIEW")};

QString qualified(const QString& owner, const QString& name)
{
    return quotedIdentifier(owner) + QLatin1Char('.') + quotedIdentifier(name);
}

} // namespace

bool isListedObjectType(const QString& type)
{
    return kListedTypes.contains(type);
}

QString alterCompileText(const QString& type, const QString& owner, const QString& name)
{
    if (!isListedObjectType(type))
        return {};
    QString kind = type;
    QString suffix;
    if (type.startsWith(QLatin1String("PACKAGE"))) {
        suffix = type.size() < 8 ? QStringLiteral("PACKAGE") : QStringLiteral("BODY");
        kind = QStringLiteral("PACKAGE");
    }
    return QStringLiteral("ALTER ") + kind + QLatin1Char(' ') + qualified(owner, name) + QStringLiteral(" COMPILE ") +
           suffix;
}

QString dropText(const QString& type, const QString& owner, const QString& name)
{
    if (!isListedObjectType(type))
        return {};
    return QStringLiteral("DROP ") + type + QLatin1Char(' ') + qualified(owner, name);
}

QStringList invalidObjectsSql()
{
    return {
        QStringLiteral("select substr(object_name,1,40) object_name,object_type||'     ' object_type,status,"),
        QStringLiteral(" substr(timestamp,9,2)||'.'||substr(timestamp,6,2)||'.'||substr(timestamp,1,4)||'  '||"
                       "substr(timestamp,12,5)||"),
        QStringLiteral(" '                ' last_modification ,timestamp,object_name full_name,"),
        QStringLiteral(" decode(object_Name,'GETSEQUENCE','@',"),
        QStringLiteral(" decode(object_type,'PACKAGE','A',"),
        QStringLiteral(" decode(object_type,'PACKAGE BODY','B','C'))) poz"),
        QStringLiteral("from all_objects"),
        QStringLiteral("where  owner=:lastnik and "),
        QStringLiteral(" (:stat like 'ALL' or status='INVALID' )  and (:ime is null  or object_name like :ime) and "),
        QStringLiteral(" object_type in ('FUNCTION','PACKAGE','PACKAGE BODY','PROCEDURE','TRIGGER','VIEW')"),
        objectOrderLine(true, ObjectOrder::Last),
    };
}

QString objectOrderLine(bool invalidView, ObjectOrder order)
{
    if (invalidView)
        return QStringLiteral("order by Poz,object_type,object_name");
    switch (order) {
    case ObjectOrder::Type:
        return QStringLiteral("order by object_type,object_name");
    case ObjectOrder::Last:
        return QStringLiteral("order by timestamp desc");
    case ObjectOrder::Name:
        break;
    }
    return QStringLiteral("order by object_name");
}

QStringList ownerErrorsSql()
{
    return {QStringLiteral("select * from all_errors where owner=:lastnik"), QStringLiteral(" order by name,sequence")};
}

QStringList checkInvalidSql()
{
    return {QStringLiteral("select * from all_objects"),
            QStringLiteral("where  owner=:upor  and  (:ime is null or object_name =:ime) and   object_type =:tip and "
                           "status='INVALID'")};
}
