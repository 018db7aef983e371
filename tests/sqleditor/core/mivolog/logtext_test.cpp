/*
 * Tests the path of a log from fetched pieces to saved lines: readPieces joins text until a stop
 * answer or a limit, ParsedLog and parseHeader turn text into entries, and savedLines lays rows
 * out with tabs. The reading tests pass in callables that count calls, so they check when reading
 * stops as well as what it returns. rowTexts flattens a parsed log so that whole logs compare at
 * once.
 */
#include "sqleditor/core/mivolog/logtext.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using mivolog::LogReading;

// Answers the given pieces in turn, then "END" for ever.
struct PieceServer {
    QStringList pieces;
    // Counts only the given pieces: the END served after them leaves it unchanged, so a case lists
    // its own stop answer.
    int calls = 0;
    QString operator()()
    {
        return calls < pieces.size() ? pieces.at(calls++) : QStringLiteral("END");
    }
};

TEST(LogPieces, AnswersEndTheTextOrStopTheReading)
{
    struct Case {
        const char* name;
        QStringList pieces;
        LogReading::Outcome outcome;
        QString text;
        int calls;
    };
    const QList<Case> cases{
        {"pieces up to END join in order", {"##01 10:0", "0/ANA/SAVE/\r\nli", "ne\r\n", "END", "never asked"},
         LogReading::Outcome::Read, "##01 10:00/ANA/SAVE/\r\nline\r\n", 4},
        {"END at once is an empty log", {"END"}, LogReading::Outcome::Read, "", 1},
        {"NOK at once", {"NOK"}, LogReading::Outcome::NotReadable, "", 1},
        {"NOK after text drops the text", {"abc", "NOK"}, LogReading::Outcome::NotReadable, "", 2},
        {"a piece only containing END is text", {"END\n", "END"}, LogReading::Outcome::Read, "END\n", 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PieceServer server{test.pieces};
        // std::ref keeps the count in this server, where the check below reads it.
        const LogReading reading = mivolog::readPieces(std::ref(server));
        EXPECT_EQ(reading.outcome, test.outcome);
        EXPECT_EQ(reading.text, test.text);
        EXPECT_EQ(server.calls, test.calls);
    }
}

TEST(LogPieces, APackageThatNeverEndsStopsPastTheLimits)
{
    int calls = 0;
    const auto endless = [&calls] {
        ++calls;
        return QStringLiteral("0123456789");
    };
    // Nine pieces make 90 characters, within 95; the tenth would make 100.
    LogReading reading = mivolog::readPieces(endless, 95, 1000);
    EXPECT_EQ(reading.outcome, LogReading::Outcome::TooLarge);
    EXPECT_TRUE(reading.text.isEmpty());
    EXPECT_EQ(calls, 10) << "the piece that would pass 95 characters stops the reading";

    // Empty answers add nothing, so the number of pieces stops them.
    calls = 0;
    const auto silent = [&calls] {
        ++calls;
        return QString();
    };
    reading = mivolog::readPieces(silent, 95, 1000);
    EXPECT_EQ(reading.outcome, LogReading::Outcome::TooLarge);
    EXPECT_EQ(calls, 1000);
}

TEST(LogPieces, AFailingCallPassesThrough)
{
    int calls = 0;
    // The first answer is ordinary text, so the exception comes in the middle of a reading.
    const auto failing = [&calls]() -> QString {
        if (++calls == 2)
            throw std::runtime_error("ORA-06550");
        return QStringLiteral("text");
    };
    EXPECT_THROW(mivolog::readPieces(failing), std::runtime_error);
}

QStringList rowTexts(const mivolog::ParsedLog& log)
{
    QStringList rows;
    for (std::size_t at = 0; at < log.entries().size(); ++at) {
        const mivolog::LogEntry& entry = log.entries().at(at);
        // An empty description line shows up as two ~ in a row.
        rows.append(entry.when + "|" + entry.user + "|" + entry.action + "|" + log.descriptionLines(at).join("~"));
    }
    return rows;
}

TEST(LogParse, EntriesNewestFirstWithTheirDescriptions)
{
    const QString text = "stray line above the first header\r\n"
                         "##03 08:15:02/NOVAK/INVOICE/more text\r\n"
                         "  took 12 s\r\n"
                         "\r\n"
                         "  table ORDERS\r\n"
                         "##04-23:59/KRAJNC/LOCK/\n"
                         "lock on ORDERS\n"
                         "##05 07:00/BATCH/END\r\n";
    // Month and year come from the caller, since a header holds only the day: ##03 with 07 and
    // 2025 gives 03.07.2025. The character after the day is skipped, so ##04-23:59 reads like ##04
    // 23:59, and text after the third slash is dropped.
    const mivolog::ParsedLog log(text, "07", "2025");
    EXPECT_EQ(rowTexts(log), (QStringList{" 05.07.2025  07:00|  BATCH|  END|",
                                          " 04.07.2025  23:59|  KRAJNC|  LOCK|lock on ORDERS",
                                          " 03.07.2025  08:15:02|  NOVAK|  INVOICE|  took 12 s~~  table ORDERS"}));
    // Index 2 counts in newest-first order, so it is the first header of the text.
    EXPECT_EQ(log.description(2), "  took 12 s\n\n  table ORDERS\n");
}

TEST(LogParse, HeadersOfOddShape)
{
    struct Case {
        const char* line;
        QString when, user, action;
    };
    // The time runs up to the first slash, so without a slash it stays empty. Missing fields still
    // keep their leading spaces.
    const QList<Case> cases{
        {"##1", " 1.02.2024  ", "  ", "  "},
        {"##12 no slash at all", " 12.02.2024  ", "  ", "  "},
        {"##12/USER/ACTION/", " 12.02.2024  ", "  USER", "  ACTION"},
        {"##12 10:00/ONLYUSER", " 12.02.2024  10:00", "  ONLYUSER", "  "},
        {"##12 10:00//", " 12.02.2024  10:00", "  ", "  "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        mivolog::LogEntry entry;
        ASSERT_TRUE(mivolog::parseHeader(QString::fromLatin1(test.line), "02", "2024", entry));
        EXPECT_EQ(entry.when, test.when);
        EXPECT_EQ(entry.user, test.user);
        EXPECT_EQ(entry.action, test.action);
    }
    mivolog::LogEntry entry;
    // The ## must open the line; one space before it is enough to refuse the header.
    EXPECT_FALSE(mivolog::parseHeader(u" ##12 10:00/A/B/", "02", "2024", entry));
}

TEST(LogParse, ALogWithoutHeadersHasNoEntries)
{
    EXPECT_TRUE(mivolog::ParsedLog("just text\r\nand more\r\n", "01", "2024").isEmpty());
    EXPECT_TRUE(mivolog::ParsedLog("", "01", "2024").isEmpty());
}

TEST(LogParse, PiecesThatSplitALineJoinBeforeTheSplit)
{
    const QString text = "##01 10:00/ANA/SAVE/\r\nfirst line\r\n##02 11:00/BOR/LOCK/\r\nsecond\r\n";
    const mivolog::ParsedLog whole(text, "03", "2024");
    // Cuts from 1 to size - 1 leave both pieces non-empty and include those inside ## and between
    // \r and \n, where parsing piece by piece would go wrong.
    for (int cut = 1; cut < text.size(); ++cut) {
        PieceServer server{{text.left(cut), text.mid(cut)}};
        const LogReading reading = mivolog::readPieces(std::ref(server));
        EXPECT_EQ(rowTexts(mivolog::ParsedLog(reading.text, "03", "2024")), rowTexts(whole)) << cut;
    }
}

TEST(LogSave, HeaderRowThenEachEntryWithItsIndentedLines)
{
    const QString headers[3] = {"Date", "User", "Action"};
    std::vector<mivolog::SavedRow> rows(2);
    rows[0].cells[0] = " 05.07.2025  07:00";
    rows[0].cells[1] = "  BATCH";
    rows[0].cells[2] = "  END";
    rows[1].cells[0] = " 04.07.2025  23:59";
    rows[1].cells[1] = "  KRAJNC";
    rows[1].cells[2] = "  LOCK";
    // The empty line is left out of the saved lines; the others get one tab in front and keep
    // their own spaces.
    rows[1].description = {"lock on ORDERS", "", "  by job 7"};
    EXPECT_EQ(mivolog::savedLines(headers, rows),
              (QStringList{"Date\tUser\tAction", " 05.07.2025  07:00\t  BATCH\t  END",
                           " 04.07.2025  23:59\t  KRAJNC\t  LOCK", "\tlock on ORDERS", "\t  by job 7"}));
}

TEST(LogSave, LinesSplitAtEveryKindOfBreak)
{
    EXPECT_EQ(mivolog::splitLines(u"a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    // A final break adds no empty string, while two in a row give one between a and b.
    EXPECT_EQ(mivolog::splitLines(u"a\n\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(mivolog::splitLines(u"").isEmpty());
}

} // namespace
