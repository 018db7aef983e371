#pragma once

#include <QString>
#include <QStringList>

// Statements of the table checks: structure validation, disabled keys and triggers, index clean-up. Every
// name goes in as a quoted identifier, exactly as the dictionary holds it or as typedSqlName read it.
namespace checks {

// "owner"."name"
QString qualifiedName(const QString& owner, const QString& name);

// The server's structure validation of one table; the cascade form also checks its indexes.
QString validateStatement(const QString& owner, const QString& table, bool cascade);

// The table the server writes the rows a validation found damaged into, in the session's schema.
extern const char* const kEmptyInvalidRows;
extern const char* const kCreateInvalidRows;

// A foreign key and the key it refers to, each with its columns in position order.
struct ForeignKey {
    QString owner;
    QString table;
    QString constraint;
    QStringList columns;
    QString parentOwner;
    QString parentTable;
    QStringList parentColumns;
};

// The rows of the key's table that keep it from being enabled: every key column set (a row with a null
// key column is not checked by the server) and no row of the parent with the same key. Empty when the
// referred key's columns are unknown or do not pair with the key's own.
QString orphanQuery(const ForeignKey& key);

QString enableConstraintStatement(const QString& owner, const QString& table, const QString& constraint);
QString triggerStatement(const QString& owner, const QString& trigger, bool enable);
QString dropIndexStatement(const QString& owner, const QString& index);

} // namespace checks
