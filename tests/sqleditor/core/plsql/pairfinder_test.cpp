#include "sqleditor/core/plsql/pairfinder.h"

#include <gtest/gtest.h>

namespace {

TEST(FindPair, MatchesNestedPairsByTheKeywordRules)
{
    const QStringList text{
        "BEGIN",                       // 0
        "  if a then x := (1 + (2));",  // 1
        "  ELSE IF b THEN",            // 2
        "    null;",                   // 3
        "  END IF;",                   // 4
        "  end if ;",                  // 5
        "  begin",                     // 6
        "    for i in 1..2 loop null; END LOOP;",  // 7
        "  end pck;",                  // 8
        "  END;",                      // 9
        "END;",                        // 10
        "x := 1; BEGIN",               // 11
    };
    const struct {
        const char* selection;
        int line, column;
        std::optional<WordPlace> found;
    } cases[] = {
        {"BEGIN", 0, 5, WordPlace{10, 0, 3}},
        {" BEGIN ", 6, 7, WordPlace{9, 2, 3}},
        {"IF", 1, 4, WordPlace{5, 2, 6}},            // the nested IF after ELSE is counted
        {"(", 1, 18, WordPlace{1, 25, 1}},
        {"(", 1, 23, WordPlace{1, 24, 1}},
        {"FOR", 7, 7, WordPlace{7, 29, 8}},
        {"BEGIN", 11, 13, std::nullopt},
        {"begin", 0, 5, std::nullopt},
        {"END", 0, 5, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findPair(text, c.selection, c.line, c.column), c.found) << c.selection << " " << c.line;
}

} // namespace
