/*
 * These tests pin the rules for system parameters without a window or a server: which messages a
 * value earns, which value fields an entry definition opens, and what the copy to a partner does
 * with each definition. Every rule is a plain function of its arguments, so each test is a table
 * of inputs with the expected result.
 */
#include "sqleditor/core/sysparams/paramrules.h"

#include <gtest/gtest.h>

namespace {

// %1 takes the value and %2 the type. The blanks are part of the compared text.
const QString kTypeMessage = "Vrednost:  '%1'   ni tipa %2!";
const QString kChoiceMessage = "Vrednost:  '%1'  ni v definiranih vrednostih!";

TEST(CheckValue, TypesAndAllowedValues)
{
    struct Case {
        const char* value;
        const char* type;
        const char* allowed;
        QStringList messages;
    };
    // An empty value passes whatever the type. Type and choice are checked independently, so "12a"
    // against "1,2" gives both messages, type first. Numbers are whole and must fit an integer:
    // twenty nines do not. Allowed entries are trimmed but the value is compared whole, so "DA,
    // NE" is not a choice, and a list holding only blanks and commas restricts nothing.
    const QList<Case> cases{
        {"DA", "C", "DA,NE", {}},
        {"D", "C", "DA,NE", {kChoiceMessage.arg("D")}},
        {"", "C", "DA,NE", {}},
        {"", "N", "1,2", {}},
        {"anything", "C", "", {}},
        {"12", "N", "", {}},
        {"-12", "N", "", {}},
        {"12a", "N", "", {kTypeMessage.arg("12a", "N")}},
        {"12a", "N", "1,2", {kTypeMessage.arg("12a", "N"), kChoiceMessage.arg("12a")}},
        {"1.5", "N", "", {kTypeMessage.arg("1.5", "N")}},
        {"99999999999999999999", "N", "", {kTypeMessage.arg("99999999999999999999", "N")}},
        {"2", "N", "1,2", {}},
        {"29.02.2024", "D", "", {}},
        {"1.1.2011", "D", "", {}},
        {"29.02.2023", "D", "", {kTypeMessage.arg("29.02.2023", "D")}},
        {"31.04.2024", "D", "", {kTypeMessage.arg("31.04.2024", "D")}},
        {"2024-01-31", "D", "", {kTypeMessage.arg("2024-01-31", "D")}},
        {"NE", "C", "DA, NE", {}},
        {"NE", "C", " DA , NE ", {}},
        {"DA, NE", "C", "DA, NE", {kChoiceMessage.arg("DA, NE")}},
        {"DA,NE", "C", "DA,NE", {kChoiceMessage.arg("DA,NE")}},
        {"X", "C", " , ", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.value) + " " + test.type + " [" + test.allowed + "]");
        EXPECT_EQ(sysparams::checkValue(test.value, test.type, test.allowed, "dd.MM.yyyy"), test.messages);
    }
}

TEST(CheckValue, DatesFollowTheProgramsFormat)
{
    // The same leap day passes or fails by the format argument alone.
    EXPECT_TRUE(sysparams::checkValue("2024-02-29", "D", "", "yyyy-MM-dd").isEmpty());
    EXPECT_FALSE(sysparams::checkValue("29.02.2024", "D", "", "yyyy-MM-dd").isEmpty());
}

TEST(ValueFields, TheEntryDefinitionNamesTheFields)
{
    struct Case {
        const char* entry;
        bool one, two, three, memo;
    };
    // Digits need not be contiguous: "3" opens the third field without the first two, and M adds
    // the memo.
    const QList<Case> cases{{"", false, false, false, false},
                            {"1", true, false, false, false},
                            {"12M", true, true, false, true},
                            {"3", false, false, true, false},
                            {"123M", true, true, true, true}};
    for (const Case& test : cases) {
        const sysparams::ValueFields fields = sysparams::valueFields(test.entry);
        EXPECT_EQ(fields.value1, test.one) << test.entry;
        EXPECT_EQ(fields.value2, test.two) << test.entry;
        EXPECT_EQ(fields.value3, test.three) << test.entry;
        EXPECT_EQ(fields.memo, test.memo) << test.entry;
    }
}

TEST(CopyToPartner, InsertMissingUpdateChangedLeaveEqual)
{
    using sysparams::CopyAction;
    using sysparams::Definition;
    const Definition master{"N", "1,2", "1"};
    struct Case {
        const char* name;
        std::optional<Definition> partner;
        CopyAction action;
    };
    // No partner row at all is nullopt and leads to an insert. A difference in any one of the
    // three parts is enough for an update.
    const QList<Case> cases{
        {"missing", std::nullopt, CopyAction::Insert},
        {"equal", Definition{"N", "1,2", "1"}, CopyAction::Nothing},
        {"type differs", Definition{"C", "1,2", "1"}, CopyAction::Update},
        {"allowed values differ", Definition{"N", "1,2,3", "1"}, CopyAction::Update},
        {"entry differs", Definition{"N", "1,2", "12"}, CopyAction::Update},
    };
    for (const Case& test : cases)
        EXPECT_EQ(sysparams::copyAction(master, test.partner), test.action) << test.name;
}

} // namespace
