#include "platform/oracle/driver.h"
#include "platform/oracle/session.h"
#include "platform/oracle/tnsnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using oracle::StatementKind;

TEST(StatementSyntax, KindComesFromTheFirstWord)
{
    const struct {
        const char* sql;
        StatementKind kind;
    } cases[] = {
        {"select * from dual", StatementKind::Select},
        {"  \n-- note\n/* c */ WITH x as (select 1 from dual) select * from x", StatementKind::Select},
        {"(select 1 from dual) union (select 2 from dual)", StatementKind::Select},
        {"Insert into t values (1)", StatementKind::Dml},
        {"merge into t using s on (1=1) when matched then update set a=1", StatementKind::Dml},
        {"declare x number; begin null; end;", StatementKind::PlSqlBlock},
        {"begin dbms_output.enable(1000); end;", StatementKind::PlSqlBlock},
        {"create or replace trigger t before insert on x for each row begin :new.a := 1; end;", StatementKind::Ddl},
        {"truncate table t", StatementKind::Ddl},
        {"commit", StatementKind::Other},
        {"alter session set nls_date_format='DD.MM.YYYY'", StatementKind::Ddl},
        {"", StatementKind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oracle::statementKindOf(QString::fromUtf8(c.sql)), c.kind) << c.sql;
}

TEST(StatementSyntax, BindNamesSkipLiteralsCommentsAndAssignments)
{
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a=:a and b = :B and c=:a", {"A", "B"}},
        {"select ':x', \":y\" from t -- :z\n where d=:d /* :w */", {"D"}},
        {"begin :result := f(:p1, :p2); x := 1; end;", {"RESULT", "P1", "P2"}},
        {"select to_char(d,'HH24:MI:SS') from t where k=:k1", {"K1"}},
        {"create trigger t before insert on x for each row begin :new.a := :old.a; end;", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oracle::bindNamesOf(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(TnsNames, ReadsEveryAliasOfRealFiles)
{
    const struct {
        const char* text;
        QStringList aliases;
    } cases[] = {
        {"PROD = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n (CONNECT_DATA = (SERVICE_NAME = prod)))\n",
         {"PROD"}},
        {"# comment = (x)\nprod.world, PROD2 =\n  (DESCRIPTION =\n    # inner comment (\n    (ADDRESS_LIST = (ADDRESS = (HOST = a)))\n  )\n"
         "test=(description=(address=(host=b)))",
         {"PROD.WORLD", "PROD2", "TEST"}},
        {"IFILE = /etc/oracle/other.ora\nDEV =\n(DESCRIPTION=(ADDRESS=(HOST=c)))\n", {"DEV"}},
        {"dup=(a=1)\nDUP=(a=2)\n", {"DUP"}},
        {"", {}},
        // stray text between entries is skipped; the alias that begins the next line is read whole
        {"A=(x=1))\n\nPROD=(x=2)\n", {"A", "PROD"}},
        {"A=(x=1)\r\n)\r\nPROD =\r\n  (x=2)\r\n", {"A", "PROD"}},
        {"leftover words\nPROD=(x=1)\n", {"PROD"}},
        {"A,\n  B,\nC = (x=1)\nD\n  = (x=2)\n", {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oracle::parseTnsAliases(QString::fromUtf8(c.text)), c.aliases) << c.text;
}

TEST(TnsNames, FileIsFoundThroughTnsAdminThenTheOracleHome)
{
    QTemporaryDir admin;
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("network/admin")));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(home.filePath(QStringLiteral("network/admin/tnsnames.ora")), "ZHOME=(x=1)\nAHOME=(x=2)\n");
    const QByteArray oldAdmin = qgetenv("TNS_ADMIN");
    const QByteArray oldHome = qgetenv("ORACLE_HOME");
    qputenv("ORACLE_HOME", home.path().toUtf8());
    qputenv("TNS_ADMIN", admin.path().toUtf8()); // no file there yet: the Oracle home's is used
    EXPECT_EQ(oracle::Session::databaseAliases(), (QStringList{"AHOME", "ZHOME"}));
    write(admin.filePath(QStringLiteral("tnsnames.ora")), "ADMINDB=(x=1)\n");
    EXPECT_EQ(oracle::Session::databaseAliases(), QStringList{"ADMINDB"});
    qputenv("TNS_ADMIN", oldAdmin);
    qputenv("ORACLE_HOME", oldHome);
}
