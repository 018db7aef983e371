/*
 * Keeps the data dictionary queries as lists of lines, with bind variables in place of the owner,
 * table and sequence names.
 */
#pragma once

#include <QString>
#include <QStringList>

// The statements of the refresh window's lists, as the server is asked them, and the mark of a chosen column.
namespace refresh {

inline const QStringList kUserSql = {"select username from all_users", "order by userName"};
inline const QStringList kTablesSql = {"select table_name from all_tables", " where owner=:upor", "order by table_name"};
inline const QStringList kColumnsSql = {"select column_name,data_type from all_tab_columns",
                                        " where owner= :upor and table_name=:tabela", " order by column_id"};
// A constraint name is unique only within its owner, hence the join on both owner and name. The
// rows come in no set order, so a composite key may not follow its own column order.
inline const QStringList kKeySql = {"select column_name,data_type from all_tab_columns",
                                    " where owner=:upor and table_name=:tabela",
                                    "   and column_name in (select cc.column_name",
                                    "         from all_constraints c, all_cons_columns cc",
                                    "        where c.owner=:upor and c.table_name=:tabela and c.constraint_type='P'",
                                    "          and cc.owner=c.owner and cc.constraint_name=c.constraint_name)"};
inline const QStringList kLinksSql = {"select db_link from user_db_links"};
// The value 'ALL' switches the name test off. Anything else is a LIKE pattern: 'ORD%' finds
// ORD_SEQ, while 'ORD' finds just a sequence of that exact name.
inline const QStringList kSequenceSql = {"select sequence_name from all_sequences", "where sequence_owner=:upor and ",
                                         "           (:ime='ALL' or sequence_name like :ime)", "order by sequence_name"};

inline const QString kMark = QStringLiteral(" + ");

} // namespace refresh
