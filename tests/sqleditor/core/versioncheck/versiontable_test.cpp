#include "sqleditor/core/versioncheck/versiontable.h"

#include <gtest/gtest.h>

namespace {

const VersionCompareTexts kTexts{"not in file", "unreadable: %1"};

TEST(VersionTable, MarkersAreFoundAsTheSourceWritesThem)
{
    struct Case {
        const char* what;
        QString line;
        QString version;
    };
    const Case cases[] = {
        {"a constant", "  MIVO_VERSION constant varchar2(6) := 'V01.05';\n", "V01.05"},
        {"a comment", "-- MIVO_VERSION 'V2.3.4'", "V2.3.4"},
        {"no quoted V: the line's first six", "MIVO_VERSION = 7\n", "MIVO_V"},
        {"a version cut by the line end", "x := 'V1'\n", "V1'"},
        {"the first \"'V\" of the line counts", "'Va' MIVO_VERSION 'V01.00'", "Va' MI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionFromSourceLine(c.line), c.version) << c.what;
    EXPECT_EQ(versionFromTriggerBody("begin\n  -- MIVO_VERSION 'V03.01'\n  null;\nend;"), QStringLiteral("V03.01"));
    EXPECT_EQ(versionFromTriggerBody("begin null; end;"), QString());
    EXPECT_EQ(versionFromTriggerBody("-- 'V09.99'\n-- MIVO_VERSION" + QString(60, u' ') + "'V01.00'"),
              QStringLiteral("MIVO_V"))
        << "only the 50 characters from the marker are searched";
}

VersionTable table()
{
    VersionTable t(kDefaultTypes);
    t.addObject("PACKAGE", "PKG_A", "2024-01-05:10:00:00");
    t.addObject("PACKAGE BODY", "PKG_A", "2024-01-05:10:00:00");
    t.addObject("PROCEDURE", "NO_MARKER", "2024-01-05:10:00:00");
    t.addObject("TRIGGER", "TRG_A", "2024-01-05:10:00:00");
    t.addObject("FUNCTION", "F_NEW1", "2024-01-05:10:00:00");
    t.addObject("FUNCTION", "F_NEW2", "2024-01-05:10:00:00");
    t.addObject("JAVA SOURCE", "J", "2024-01-05:10:00:00");
    t.addSourceLine("PACKAGE", "PKG_A", "MIVO_VERSION := 'V01.03';");
    t.addSourceLine("PACKAGE BODY", "PKG_A", "MIVO_VERSION := 'V01.03';");
    t.addSourceLine("FUNCTION", "F_NEW1", "-- MIVO_VERSION 'V01.00'");
    t.addSourceLine("FUNCTION", "F_NEW2", "-- MIVO_VERSION 'V01.00'");
    t.addSourceLine("FUNCTION", "UNKNOWN", "-- MIVO_VERSION 'V01.00'");
    t.addTrigger("TRG_A", "begin -- MIVO_VERSION 'V02.00'\nnull; end;");
    return t;
}

TEST(VersionTable, TheCompareReportsEveryDifferenceAndNothingElse)
{
    VersionTable t = table();
    EXPECT_EQ(t.entries().size(), 6) << "types outside the list are not collected";
    VersionFile file;
    file.lines = {
        {"PACKAGE", "PKG_A", "V01.02", "2024-01-01:00:00:00"},      // differs
        {"PACKAGE BODY", "PKG_A", "V01.03", "2024-06-01:00:00:00"}, // equal; timestamps only when asked
        {"PROCEDURE", "NO_MARKER", "V05.00", "2024-01-01:00:00:00"}, // no marker: never a version difference
        {"TRIGGER", "TRG_A", "V02.00", "2024-01-01:00:00:00"},
        {"PROCEDURE", "GONE", "V01.00", "x"},                        // absent from the database
        {"PROCEDURE", "GONE_BLANK", kNoVersion, "x"},                // absent, but without a version
        {"PROCEDURE", "GONE_ZERO", "V00.00", "x"},
        {"VIEW", "V_OTHER", "V01.00", "x"},                          // a type not listed
    };
    file.bad = {{9, "PACKAGE#BROKEN", "too short"}};
    const QList<VersionRow> rows = compareVersions(t, file, false, kTexts);
    EXPECT_EQ(rows, (QList<VersionRow>{
                        {"", "PACKAGE#BROKEN", "#9", "unreadable: too short"},
                        {"PACKAGE", "PKG_A", "V01.02", "V01.03"},
                        {"PROCEDURE", "GONE", "V01.00", "not EXIST"},
                        {"FUNCTION", "F_NEW1", "V01.00", "not in file"},
                        {"FUNCTION", "F_NEW2", "V01.00", "not in file"},
                    }));

    VersionTable again = table();
    const QList<VersionRow> withTime = compareVersions(again, {{file.lines.at(1)}, {}}, true, kTexts);
    EXPECT_TRUE(withTime.contains(VersionRow{"PACKAGE BODY", "PKG_A", "2024-06-01:00:00:00", "2024-01-05:10:00:00"}))
        << "an older database timestamp is a difference when timestamps are compared";
}

TEST(VersionTable, OnlyListedTypesAreCompared)
{
    VersionTable t("PACKAGE, PACKAGE BODY");
    t.addObject("PACKAGE", "PKG_A", "t");
    t.addObject("FUNCTION", "F", "t");
    t.addSourceLine("PACKAGE", "PKG_A", "'V01.00'");
    VersionFile file;
    file.lines = {{"PACKAGE", "PKG_A", "V01.00", "t"}, {"FUNCTION", "F", "V09.00", "t"}};
    EXPECT_TRUE(compareVersions(t, file, true, kTexts).isEmpty());
    EXPECT_EQ(versionRows(table()).first(), (VersionRow{"PACKAGE", "PKG_A", "V01.03", ""}));
    EXPECT_EQ(versionRows(table()).at(1).type, QStringLiteral("PACKAGE BODY"));
    EXPECT_EQ(versionRows(table()).at(5), (VersionRow{"", "F_NEW2", "V01.00", ""})) << "the type on its group's first row";
}

} // namespace
