#include "platform/oracle/oci/returningclause.h"

#include <gtest/gtest.h>

using oracle::oci::returningBindNames;

TEST(ReturningClause, BindsAfterReturningIntoAreTheReturnedOnes)
{
    struct Case {
        const char* sql;
        QSet<QString> names;
    };
    const Case cases[] = {
        {"insert into emp (ename) values (:ename) returning rowid into :rid", {"RID"}},
        {"update emp set sal = :sal where empno = :empno returning sal, comm into :new_sal, :new_comm",
         {"NEW_SAL", "NEW_COMM"}},
        {"Update t Set a = 1 Returning a Into :Out_1", {"OUT_1"}},
        {"insert into notes values ('returning x into :q', :a)", {}},
        {"delete from t where a = :a -- returning a into :c\n", {}},
        {"delete from t where a = :a /* returning a into :c */", {}},
        {"insert into t (\"RETURNING\", b) values (:a, :b)", {}},
        {"update t set a = :a", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(returningBindNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}
