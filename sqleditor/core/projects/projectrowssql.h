#pragma once

#include <QString>
#include <QStringList>

// A project's rows of one type ("ALL" for every type) whose name is like the given one, in their order.
inline const QStringList kProjectRowsSql = {
    QStringLiteral("select proj.*,proj.rowid"), QStringLiteral("from MIVO_UTIL.MIVO_PL  PROJ"),
    QStringLiteral("where PROJECT=:PROJECT and (:tip ='ALL'  or TYPE=:TIP) and "),
    QStringLiteral("     (name is null   or name like :name)"), QStringLiteral("order by position,name")};
