#include "monitor/rights/rightslogic.h"

#include <QLatin1Char>

namespace rights {

namespace {

const QString kFiveRights = QStringLiteral("ALTER,DELETE,INSERT,SELECT,UPDATE");
const QStringList kRightColumns = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("DELETE"),
                                   QStringLiteral("UPDATE"), QStringLiteral("ALTER")};

} // namespace

QString likeOrNull(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("NULL") : text + QLatin1Char('%');
}

void GranteeLines::add(const TabPriv& row)
{
    if (!privileges_.isEmpty() && row.grantee == grantee_ && row.object == object_ && row.owner == owner_) {
        privileges_.append(row.privilege);
        return;
    }
    closeGroup();
    grantee_ = row.grantee;
    object_ = row.object;
    owner_ = row.owner;
    privileges_ = {row.privilege};
    grantor_ = row.grantor;
}

void GranteeLines::closeGroup()
{
    if (privileges_.isEmpty())
        return;
    const QString joined = privileges_.join(QLatin1Char(','));
    lines_.append({grantee_, object_, owner_, joined == kFiveRights ? QStringLiteral("ALL") : joined, grantor_});
    privileges_.clear();
}

QList<GranteeLine> GranteeLines::lines()
{
    closeGroup();
    return lines_;
}

QStringList rightsForType(const QString& type)
{
    if (type == QStringLiteral("TABLE"))
        return {kAllRights, QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("DELETE"),
                QStringLiteral("UPDATE"), QStringLiteral("ALTER")};
    if (type == QStringLiteral("VIEW"))
        return {kAllRights, QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("DELETE"),
                QStringLiteral("UPDATE")};
    if (type == QStringLiteral("SEQUENCE"))
        return {QStringLiteral("SELECT"), QStringLiteral("ALTER")};
    if (type == QStringLiteral("INDEX") || type == QStringLiteral("TRIGGER") || type == QStringLiteral("DATABASE LINK") ||
        type == QStringLiteral("PACKAGE BODY"))
        return {};
    return {kExecute};
}

bool showsRightColumns(const QString& type)
{
    return type == QStringLiteral("TABLE") || type == QStringLiteral("VIEW");
}

QStringList columnTitles(const QString& type)
{
    if (showsRightColumns(type))
        return QStringList{type} + kRightColumns;
    return {type, QStringLiteral("PRIVILEGE")};
}

QStringList rightsOfInterest(const QStringList& items, const QList<bool>& checked)
{
    QStringList chosen;
    for (qsizetype index = 0; index < items.size() && index < checked.size(); ++index) {
        if (!checked[index])
            continue;
        if (items[index] == kAllRights)
            return kRightColumns;
        chosen.append(items[index]);
    }
    if (!chosen.isEmpty())
        return chosen;
    return items.contains(kAllRights) ? kRightColumns : items;
}

GranteeGrid::GranteeGrid(const QString& type, const QStringList& interest, bool withoutOnly)
    : rightColumns_(showsRightColumns(type)),
      interestText_(interest.join(QLatin1Char(','))),
      interestCount_(int(interest.size())),
      withoutOnly_(withoutOnly),
      columns_(int(columnTitles(type).size()))
{
}

bool GranteeGrid::holdsEveryRight() const
{
    return withoutOnly_ && !lines_.isEmpty() && interestCount_ > 0 && held_ == interestCount_;
}

void GranteeGrid::startLine(const QString& object)
{
    QStringList line(columns_);
    line[0] = object;
    if (holdsEveryRight())
        lines_.last() = line;
    else
        lines_.append(line);
    object_ = object;
    held_ = 0;
}

void GranteeGrid::add(const ObjectPriv& row)
{
    if (lines_.isEmpty() || row.object != object_)
        startLine(row.object);
    if (row.privilege.isEmpty())
        return;
    if (interestText_.contains(row.privilege))
        ++held_;
    if (!rightColumns_) {
        lines_.last()[1] = row.privilege;
        return;
    }
    const qsizetype column = kRightColumns.indexOf(row.privilege);
    if (column >= 0)
        lines_.last()[column + 1] = QStringLiteral("Yes");
}

QList<QStringList> GranteeGrid::lines() const
{
    QList<QStringList> all = lines_;
    if (holdsEveryRight())
        all.removeLast();
    return all;
}

QString rightsStatement(const QString& verb, const QStringList& rights, const QString& owner,
                        const QString& object, const QString& preposition, const QString& grantee)
{
    return verb + rights.join(QLatin1Char(',')) + QStringLiteral(" ON ") + owner + QLatin1Char('.') + object +
           preposition + grantee;
}

} // namespace rights
