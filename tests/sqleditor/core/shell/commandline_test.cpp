#include "sqleditor/core/shell/commandline.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

struct SplitCase {
    const char* line;
    const char* command;
    const char* p1;
    const char* p2;
    const char* p3;
};

class SplitBatchLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitBatchLine, GivesTheCommandAndItsParameters)
{
    const SplitCase& c = GetParam();
    const BatchLine line = splitBatchLine(QString::fromUtf8(c.line));
    EXPECT_EQ(line.command, QString::fromUtf8(c.command));
    EXPECT_EQ(line.p1, QString::fromUtf8(c.p1));
    EXPECT_EQ(line.p2, QString::fromUtf8(c.p2));
    EXPECT_EQ(line.p3, QString::fromUtf8(c.p3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBatchLine,
    ::testing::Values(SplitCase{"connect scott 1 prod", "CONNECT", "SCOTT", "1", "PROD"},
                      SplitCase{"SCRIPT V701 C:\\Skripte", "SCRIPT", "V701", "C:\\SKRIPTE", ""},
                      SplitCase{"LANGUAGE slo", "LANGUAGE", "SLO", "", ""},
                      SplitCase{"SHOWLOG \"  two words\" next", "SHOWLOG", "TWO WORDS", "NEXT", ""},
                      SplitCase{"SHOWLOG \"unclosed quote", "SHOWLOG", "UNCLOSED QUOTE", "", ""},
                      SplitCase{"CONNECT  SCOTT", "CONNECT", "SCOTT", "", ""},
                      SplitCase{"RESTRICTEDLOGIN ENABLE STOP extra words", "RESTRICTEDLOGIN", "ENABLE", "STOP",
                                "EXTRA"},
                      SplitCase{"SAVELOGINDATA", "SAVELOGINDATA", "", "", ""},
                      SplitCase{"", "", "", "", ""}));

TEST(SplitBatchLineLimits, KeepsAParameterLongerThanAHundredCharacters)
{
    const QString folder = QStringLiteral("/") + QString(150, QLatin1Char('D'));
    const BatchLine line = splitBatchLine(QStringLiteral("SCRIPT V701 ") + folder);
    EXPECT_EQ(line.p2, folder);
}

struct CodeCase {
    const char* parameter;
    bool audit;
    const char* code;
    bool isCode;
    const char* builtIn;
};

class PasswordCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PasswordCodes, ReadTheAuditPrefixAndTheCode)
{
    const CodeCase& c = GetParam();
    const PasswordCode parsed = parsePasswordCode(QString::fromUtf8(c.parameter));
    EXPECT_EQ(parsed.audit, c.audit);
    EXPECT_EQ(parsed.code, QString::fromUtf8(c.code));
    EXPECT_EQ(isPasswordCode(parsed.code), c.isCode);
    EXPECT_EQ(builtInPassword(parsed.code), QString::fromUtf8(c.builtIn));
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordCodes,
                         ::testing::Values(CodeCase{"1", false, "1", true, "PELIK71"},
                                           CodeCase{"2", false, "2", true, "SOBRA64"},
                                           CodeCase{"3", false, "3", true, "KOLT5839"},
                                           CodeCase{"4", false, "4", true, "VUNE7316"},
                                           CodeCase{"5", false, "5", true, "PRESKOVAL48"},
                                           CodeCase{"A5", true, "5", true, "PRESKOVAL48"},
                                           CodeCase{"A", true, "", false, ""},
                                           CodeCase{"X", false, "X", true, ""},
                                           CodeCase{"AY", true, "Y", true, ""},
                                           CodeCase{"12", false, "12", true, ""},
                                           CodeCase{"XY", false, "XY", true, ""},
                                           CodeCase{"345", false, "345", true, ""},
                                           CodeCase{"13", false, "13", false, ""},
                                           CodeCase{"YX", false, "YX", false, ""},
                                           CodeCase{"ABC", false, "ABC", false, ""},
                                           CodeCase{"TIGER", false, "TIGER", false, ""}));

CommandFileReader filesOf(const QMap<QString, QStringList>& files)
{
    return [files](const QString& name) -> std::optional<QStringList> {
        if (!files.contains(name))
            return std::nullopt;
        return files.value(name);
    };
}

TEST(BuildCommandList, TurnsTheParametersIntoTheCommandList)
{
    const CommandFileReader none = filesOf({});
    EXPECT_EQ(buildCommandList({}, none), QStringList());
    EXPECT_EQ(buildCommandList({"SCOTT", "1", "PROD"}, none), QStringList{"CONNECT SCOTT 1 PROD"});
    EXPECT_EQ(buildCommandList({"SCOTT", "A1", "PROD"}, none), QStringList{"SCOTT A1 PROD"});
    EXPECT_EQ(buildCommandList({"SCRIPT", "V701", "/srv/skripte"}, none),
              QStringList{"SCRIPT V701 /srv/skripte"});
    EXPECT_EQ(buildCommandList({"A", "B", "C", "D", "E"}, none), QStringList{"A B C D"});
    EXPECT_EQ(buildCommandList({"@missing.txt"}, none), QStringList());
}

TEST(BuildCommandList, ReadsACommandFileWithALongName)
{
    const QString name = QStringLiteral("/home/dba/batch/") + QString(60, QLatin1Char('n')) + ".txt";
    const QStringList lines{"CONNECT VESK 1 PROD", "SCRIPT V701 C:\\SKRIPTE"};
    EXPECT_EQ(buildCommandList({"@" + name}, filesOf({{name, lines}})), lines);
}

TEST(HostingRun, IsSelectedByACommandFileNamedMU)
{
    EXPECT_TRUE(isHostingRun({"@mu_install.txt"}));
    EXPECT_FALSE(isHostingRun({"@install.txt"}));
    EXPECT_FALSE(isHostingRun({"MU_X"}));
    EXPECT_FALSE(isHostingRun({}));
}

// Runs the start-up pass with a password store that knows only the listed passwords.
StartupLogon startUp(const QStringList& arguments, StartupLogon logon = {},
                     const QMap<QString, QString>& stored = {})
{
    StartupServices services;
    services.storedPassword = [stored](const QString& user, const QString& server) {
        return stored.value(user + "@" + server);
    };
    services.readLoginData = [](StartupLogon& l) {
        l.connUser = "stored_user";
        l.connPassword = "stored_pw";
        l.connServer = "STORED_DB";
    };
    const QStringList commands = buildCommandList(
        arguments, filesOf({{"cmd.txt", {"LANGUAGE slo", "CONNECT VESK 1 PROD", "SCRIPT V701 C:\\SKRIPTE"}},
                            {"partial.txt", {"CONNECT", "SCRIPT V701"}},
                            {"save.txt", {"SAVELOGINDATA", "CONNECT SCOTT \"\" ", "CLEARLOGINDATA"}},
                            {"use.txt", {"USELOGINDATA", "CONNECT"}},
                            {"late.txt", {"CONNECT", "USELOGINDATA"}},
                            {"two.txt", {"CONNECT FIRST 1 DB1", "CONNECT SECOND 2 DB2"}}}));
    applyStartupCommands(commands, arguments, logon, services);
    return logon;
}

TEST(StartupPass, AppliesTheOneCommandForm)
{
    StartupLogon before;
    before.connServer = "FROM_SETTINGS";
    const StartupLogon logon = startUp({"scott", "1", "PROD"}, before);
    EXPECT_EQ(logon.connUser, "SCOTT");
    EXPECT_EQ(logon.connServer, "PROD");
    EXPECT_EQ(logon.connPassword, "PELIK71");
    EXPECT_EQ(logon.connPasswordUtil, "PELIK71");
    EXPECT_TRUE(logon.pAutoG);
    EXPECT_FALSE(logon.p_ScriptAudit);
}

TEST(StartupPass, PrefersTheStoredPasswordToTheBuiltInOne)
{
    const StartupLogon logon = startUp({"SCOTT", "1", "PROD"}, {}, {{"SCOTT@PROD", "tiger"}});
    EXPECT_EQ(logon.connPassword, "tiger");
    EXPECT_TRUE(logon.connPasswordUtil.isEmpty());
}

TEST(StartupPass, CodeYTakesTheToolSchemaPassword)
{
    StartupLogon before;
    before.connPasswordUtil = "utilpw";
    const StartupLogon logon = startUp({"SCOTT", "Y", "PROD"}, before);
    EXPECT_EQ(logon.connPassword, "utilpw");
}

TEST(StartupPass, AuditCodeSetsAuditModeAndTheCodesPassword)
{
    const StartupLogon logon = startUp({"@cmd.txt"}, {});
    EXPECT_EQ(logon.currLanguage, "SLO");
    EXPECT_EQ(logon.connUser, "VESK");
    EXPECT_EQ(logon.connServer, "PROD");
    EXPECT_EQ(logon.connPassword, "PELIK71");
    EXPECT_TRUE(logon.pAutoG);

    StartupLogon withCode;
    StartupServices services;
    applyStartupCommands({"CONNECT SYS A5 AUD"}, {"CONNECT", "SYS", "A5", "AUD"}, withCode, services);
    EXPECT_TRUE(withCode.p_ScriptAudit);
    EXPECT_EQ(withCode.connPassword, "PRESKOVAL48");
}

TEST(StartupPass, FillsTheCommandFilesEmptyConnectParametersFromTheCommandLine)
{
    const StartupLogon logon = startUp({"@partial.txt", "mivo_util", "2", "TEST"});
    EXPECT_EQ(logon.connUser, "MIVO_UTIL");
    EXPECT_EQ(logon.connServer, "TEST");
    EXPECT_EQ(logon.connPassword, "SOBRA64");
}

TEST(StartupPass, AnEmptyServerKeepsTheSettingsServerOnlyWhenThePasswordIsEmpty)
{
    StartupLogon before;
    before.connServer = "FROM_SETTINGS";
    EXPECT_EQ(startUp({"CONNECT", "SCOTT"}, before).connServer, "FROM_SETTINGS");
    EXPECT_EQ(startUp({"SCOTT", "1"}, before).connServer, "");
}

TEST(StartupPass, TakesAPlainPasswordOnTheStartupLine)
{
    const StartupLogon logon = startUp({"CONNECT", "SCOTT", "tiger", "PROD"});
    EXPECT_EQ(logon.connPassword, "TIGER");
    EXPECT_EQ(logon.connPasswordUtil, "TIGER");
}

TEST(StartupPass, LoginDataCommandsActOnlyBeforeTheConnectLine)
{
    const StartupLogon saved = startUp({"@save.txt"});
    EXPECT_TRUE(saved.bSaveLoginData);
    EXPECT_TRUE(saved.bHaveToSaveLoginData);
    EXPECT_TRUE(saved.bClearLoginData);

    const StartupLogon used = startUp({"@use.txt"});
    EXPECT_EQ(used.connUser, "stored_user");
    EXPECT_EQ(used.connPassword, "stored_pw");
    EXPECT_EQ(used.connServer, "STORED_DB");

    const StartupLogon late = startUp({"@late.txt"});
    EXPECT_TRUE(late.bUseLoginData);
    EXPECT_TRUE(late.connUser.isEmpty());
}

TEST(StartupPass, AppliesOnlyTheFirstConnectLine)
{
    const StartupLogon logon = startUp({"@two.txt"});
    EXPECT_EQ(logon.connUser, "FIRST");
    EXPECT_EQ(logon.connServer, "DB1");
}

TEST(StartupPass, WithoutAConnectLineNoLogonIsUnattended)
{
    StartupLogon before;
    before.pAutoG = true;
    EXPECT_FALSE(startUp({"SCRIPT", "V701"}, before).pAutoG);
    EXPECT_FALSE(startUp({}, before).pAutoG);
}

TEST(HostingMarker, TheFirstLineOfTheDatabaseDecides)
{
    const QStringList marker{"TEST false", "PROD TRUE", "PROD false"};
    EXPECT_TRUE(hostsSeveralInstallations(marker, "PROD"));
    EXPECT_FALSE(hostsSeveralInstallations(marker, "TEST"));
    EXPECT_FALSE(hostsSeveralInstallations(marker, "OTHER"));
    EXPECT_TRUE(hostsSeveralInstallations({"prod=true"}, "PROD"));
    EXPECT_TRUE(hostsSeveralInstallations({"PROD=true"}, "prod"));
}

} // namespace
