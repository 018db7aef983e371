#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The statements of the session monitor and the pure rules around them.
namespace sessionlogic {

// The session query's 20 lines as laid out; lines 1, 12 and 19 are rewritten before each refresh.
QStringList sessionSql();
inline constexpr int kColumnsLine = 1;
inline constexpr int kJoinLine = 12;
inline constexpr int kOrderLine = 19;
// The order used when the stored one is not a list of the session list's columns.
inline const QString kDefaultOrder = QStringLiteral("SID");

// Line 1: the first columns, with the host application's login user and time when `showUser`.
QString columnsLine(bool showUser);
// Line 12: the join to the host application's login log when `showUser`, else empty.
QString joinLine(bool showUser);
// Line 19: "ORDER BY " and the order, or empty for an empty order.
QString orderLine(const QString& order);

// An ORDER BY text made only of the session list's columns, separated by commas, each optionally followed
// by ASC or DESC, in its normalised form ("USERNAME DESC, SID"); nullopt for anything else. The columns of
// the login log count only when `showUser`.
std::optional<QString> checkedOrder(const QString& order, bool showUser);
// The order a title click asks for: the caption upper-cased, a leading "I_" removed, at most 50 characters.
QString orderOfTitle(const QString& caption);

// Bind values of the session query. Every filter is a text, never part of the statement.
struct SessionBinds {
    QString upor;   // user name prefix + "%", or "ALL"
    QString OSupor; // OS user prefix + "%", or "ALL"
    QString prog;   // "%" + program part + "%", or "ALL"
    QString active; // "ACTIVE" or "ALL"
};
SessionBinds sessionBinds(const QString& user, const QString& osUser, const QString& program, bool activeOnly);

// A server process id without its leading zeros; a value made only of zeros keeps its last character.
QString withoutLeadingZeros(const QString& spid);

// "ALTER SYSTEM KILL SESSION 'sid,serial'" (+ " IMMEDIATE"); nullopt unless both are whole numbers, so
// that no other text reaches the statement.
std::optional<QString> killStatement(const QString& sid, const QString& serial, bool immediate);

// The rows of a lock report: each row ends with "##", each cell with "#*"; cells lose trailing blanks;
// text after the last "##" is ignored. A row's text after its last "#*" is one more cell when not empty.
QList<QStringList> parseLockReport(const QString& report);

} // namespace sessionlogic
