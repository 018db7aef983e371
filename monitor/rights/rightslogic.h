#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The object-rights windows' lists, as pure logic over the rows their queries give.
namespace rights {

// A filter bind: the text followed by "%", or "NULL" (the condition does not apply) when it is empty.
QString likeOrNull(const QString& text);

// ---- Rights by object ----

// A row of dba_tab_privs.
struct TabPriv {
    QString grantee;
    QString object;
    QString owner;
    QString privilege;
    QString grantor;
};

// A line of the grid: grantee, object, owner, privileges, grantor.
using GranteeLine = QStringList;

// Groups rows that follow each other with the same grantee, object and owner into one line: their privileges
// joined by "," (shown as "ALL" when they are "ALTER,DELETE,INSERT,SELECT,UPDATE") and the first row's grantor.
class GranteeLines {
public:
    void add(const TabPriv& row);
    // The lines, the last group closed.
    QList<GranteeLine> lines();

private:
    void closeGroup();

    QList<GranteeLine> lines_;
    QString grantee_;
    QString object_;
    QString owner_;
    QStringList privileges_;
    QString grantor_;
};

// ---- Rights of a grantee on one owner's objects ----

inline const QString kAllRights = QStringLiteral("ALL");
inline const QString kExecute = QStringLiteral("EXECUTE");

// The items of the rights list for a type as typed, only rights the server grants on it: for TABLE "ALL",
// "SELECT", "INSERT", "DELETE", "UPDATE", "ALTER"; for VIEW the same without "ALTER"; for SEQUENCE "SELECT" and
// "ALTER"; none for INDEX, TRIGGER, DATABASE LINK and PACKAGE BODY, which take no object rights (a package's
// rights are granted on the package); "EXECUTE" for any other type.
QStringList rightsForType(const QString& type);
// Whether the grid shows one "Yes" column per right (tables and views) or one "PRIVILEGE" column.
bool showsRightColumns(const QString& type);
// The grid's column titles for a type.
QStringList columnTitles(const QString& type);

// The rights the grid looks for: five when "ALL" is checked, else the checked items; when none is checked,
// the five for a list that offers "ALL", else every item of the list.
QStringList rightsOfInterest(const QStringList& items, const QList<bool>& checked);

// A row of the owner's objects with one right of the grantee (an empty privilege when it holds none), in
// object order.
struct ObjectPriv {
    QString object;
    QString privilege;
};

// Builds the grid's lines row by row. With `withoutOnly` ("Prikaži objekte brez pravic") an object that holds
// every right of interest is not listed.
class GranteeGrid {
public:
    GranteeGrid(const QString& type, const QStringList& interest, bool withoutOnly);
    void add(const ObjectPriv& row);
    // The lines, the last object's test done.
    QList<QStringList> lines() const;

private:
    bool holdsEveryRight() const;
    void startLine(const QString& object);

    bool rightColumns_;
    QString interestText_;
    int interestCount_;
    bool withoutOnly_;
    int columns_;
    QList<QStringList> lines_;
    QString object_;
    int held_ = 0;
};

// The statement of one grid line: verb + rights + " ON " + owner + "." + object + preposition + grantee.
QString rightsStatement(const QString& verb, const QStringList& rights, const QString& owner,
                        const QString& object, const QString& preposition, const QString& grantee);

} // namespace rights
