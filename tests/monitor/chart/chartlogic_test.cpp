/*
 * Checks the data side of the monitor's chart without a window: samples, their time labels, the
 * buffer that holds a run of them, choice lists and parameter files. A sample has one line for
 * each session, with the session's number and then its values, and value() either sums the k-th
 * value over all lines or picks it from one session. Several tests send data through text, file
 * bytes or the buffer and compare what comes back with what went in.
 */
#include "monitor/chart/monfile.h"
#include "monitor/chart/samples.h"
#include "platform/text/textfile.h"

#include <QDateTime>

#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace samples;

TEST(SampleValue, SumsOrPicksTheKthValueOfTheLines)
{
    // Each field ends with #, and each line with a line end. The closing "rest#" has no line end,
    // so it is dropped and not refused.
    const ParseResult parsed = parse(QStringLiteral("7#10#20#30#\r\n12#1#2#\r\n99#5#\r\n7#100#200#300#\r\nrest#"));
    ASSERT_TRUE(parsed.sample.has_value()) << parsed.problem.toStdString();
    const Sample& sample = *parsed.sample;
    const struct {
        int k;
        qint64 filter;
        qint64 value;
    } cases[] = {
        {1, kNoFilter, 116}, // every line adds its first value
        {2, kNoFilter, 222}, // the line of session 99 has no second value and adds nothing
        {3, kNoFilter, 330},
        {4, kNoFilter, 0},
        {1, 7, 10},          // only the first line of the session counts
        {2, 12, 2},
        {2, 99, 0},
        {1, 55, 0},          // no such session
    };
    // k counts from 1, after the session number. For k 2 without a filter that is 20 + 2 + 200 =
    // 222.
    for (const auto& c : cases)
        EXPECT_EQ(sample.value(c.k, c.filter), c.value) << c.k << " " << c.filter;
    EXPECT_EQ(sample.text(), QStringLiteral("7#10#20#30#\r\n12#1#2#\r\n99#5#\r\n7#100#200#300#\r\n"));
}

TEST(SampleValue, KeepsSixtyFourBitValuesAndBoundsTheirSums)
{
    // Adding session 2's 100 to this would pass the largest 64-bit number, so the sum has to stop
    // at that number and not wrap round to a negative one.
    const qint64 big = std::numeric_limits<qint64>::max() - 5;
    const Sample sample = Sample::fromLines({{1, {big, -3, 5000000000LL}}, {2, {100, -4, 1}}});
    EXPECT_EQ(sample.value(1, 1), big);
    EXPECT_EQ(sample.value(1, kNoFilter), std::numeric_limits<qint64>::max());
    EXPECT_EQ(sample.value(2, kNoFilter), -7);
    EXPECT_EQ(sample.value(3, kNoFilter), 5000000001LL);
    const ParseResult again = parse(sample.text());
    ASSERT_TRUE(again.sample.has_value());
    EXPECT_EQ(again.sample->lines(), sample.lines());
}

TEST(SampleValue, RefusesTextThatIsNoSample)
{
    // The text in says is only a part of the message. One bad field refuses the whole sample: an
    // unended value, letters, a space, nothing between two marks, or more than 64 bits can hold.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"1#2#3\r\n", "line 1 does not end"},
        {"1#2#x#\r\n", "line 1 holds \"x\""},
        {"1#2#\r\n1#99999999999999999999#\r\n", "line 2 holds \"99999999999999999999\""},
        {"1# 2#\r\n", "line 1 holds \" 2\""},
        {"1##\r\n", "line 1 holds \"\""},
        {"#\r\n", "line 1 holds \"\""},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = parse(QString::fromUtf8(c.text));
        EXPECT_FALSE(parsed.sample.has_value()) << c.text;
        EXPECT_TRUE(parsed.problem.contains(QString::fromUtf8(c.says))) << parsed.problem.toStdString();
    }
    // Text without a line end holds no line; empty lines are left out.
    EXPECT_TRUE(parse(QStringLiteral("1#2#")).sample->isEmpty());
    EXPECT_EQ(parse(QStringLiteral("\r\n3#4#\r\n")).sample->lines(), QList<SampleLine>({{3, {4}}}));
}

TEST(SampleBuilder, PlacesEachValueUnderItsStatistic)
{
    // The order given here fixes the order of the values, whatever order they arrive in. Session 5
    // gets 20, 120 and 400 and is kept as 120, 20, 400. A statistic without a value counts as 0.
    SampleBuilder builder({12, 2, 40});
    builder.add(5, 2, 20);
    builder.add(5, 12, 120);
    builder.add(5, 40, 400);
    builder.add(8, 12, 7); // session 8 gives no value of statistics 2 and 40
    builder.add(8, 99, 1); // not chosen
    const Sample sample = builder.finish();
    EXPECT_EQ(sample.lines(), QList<SampleLine>({{5, {120, 20, 400}}, {8, {7, 0, 0}}}));
    EXPECT_EQ(sample.value(2, kNoFilter), 20);
}

TEST(ServerLabel, CarriesTheDayOnlyWhenItChanges)
{
    // Carried from call to call and updated by serverLabel. "*" equals no day, so the first label
    // shows its day, 12#, and the next two leave it out.
    QString lastDay = QStringLiteral("*");
    const QDate day(2004, 3, 12);
    EXPECT_EQ(serverLabel(QDateTime(day, QTime(8, 15, 30)), lastDay), "12#08:15");
    EXPECT_EQ(serverLabel(QDateTime(day, QTime(8, 30)), lastDay), "08:30");
    EXPECT_EQ(serverLabel(QDateTime(day, QTime(17, 0)), lastDay), "17:00");
    EXPECT_EQ(serverLabel(QDateTime(day.addDays(1), QTime(0, 5)), lastDay), "13#00:05");
    EXPECT_EQ(lastDay, "13#");
}

TEST(SampleBuffer, HoldsAThousandSamplesAndNoMore)
{
    SampleBuffer buffer;
    // Samples are numbered from 1, and each holds its own number as its value, so sample 1000 must
    // give 1000. One more is refused, not put in place of the oldest.
    for (int i = 1; i <= kMaxSamples; ++i)
        ASSERT_TRUE(buffer.add(Sample::fromLines({{1, {i}}}), QString::number(i)));
    EXPECT_TRUE(buffer.full());
    EXPECT_FALSE(buffer.add(Sample()));
    EXPECT_EQ(buffer.sample(1000).value(1, kNoFilter), 1000);
    EXPECT_EQ(buffer.label(3), "3");
    buffer.clear();
    EXPECT_EQ(buffer.count(), 0);
}

// Every sample after the first of a run is held against the first: what comes back out must be what went in,
// whether its lines match the first sample's or not, and whatever the values.
TEST(SampleBuffer, GivesBackEverySampleAsItCameIn)
{
    // Going from one of these ends to the other is a change too large for a signed 64-bit number,
    // so it tests whatever is kept as a difference from the first sample.
    const qint64 top = std::numeric_limits<qint64>::max();
    const qint64 bottom = std::numeric_limits<qint64>::min();
    const QList<SampleLine> first = {{1, {10, 20}}, {2, {top, bottom}}, {3, {5}}};
    const QList<QList<SampleLine>> later = {
        {{1, {11, 25}}, {2, {bottom, top}}, {3, {5}}},   // the same lines, values moved to either end
        {{1, {9, 20}}, {3, {6}}},                         // session 2 gone: the lines after it no longer match
        {{1, {10}}, {2, {1, 2, 3}}, {3, {5}}, {4, {7}}}, // other numbers of values, a line more
        {},                                               // no sessions at all
        {{7, {top - 1}}},                                 // a line the first sample does not have
    };
    SampleBuffer buffer;
    ASSERT_TRUE(buffer.add(Sample::fromLines(first)));
    for (const QList<SampleLine>& lines : later)
        ASSERT_TRUE(buffer.add(Sample::fromLines(lines)));
    EXPECT_EQ(buffer.sample(1).lines(), first);
    for (int i = 0; i < later.size(); ++i) {
        const Sample original = Sample::fromLines(later[i]);
        // The first sample is number 1, so later[i] is number i + 2. Reading single values
        // straight from the buffer must agree with the original sample as well, also for k 0 and
        // for sessions it does not hold.
        EXPECT_EQ(buffer.sample(i + 2).lines(), later[i]) << i;
        for (int k = 0; k <= 3; ++k)
            for (qint64 filter : {kNoFilter, 1LL, 2LL, 3LL, 7LL})
                EXPECT_EQ(buffer.value(i + 2, k, filter), original.value(k, filter)) << i << " " << k << " " << filter;
    }
}

// A day of sampling: counters far larger in the evening than in the morning take no more room, as long as
// they grow as much within a run.
TEST(SampleBuffer, HeldSizeFollowsTheGrowthWithinARunNotTheCountersSize)
{
    // Fills a buffer with 50 sessions of two values each. The growth does not depend on start:
    // session 50's first value rises by 999 * 50 = 49950 over the run in both cases.
    auto run = [](qint64 start) {
        SampleBuffer buffer;
        for (qint64 tick = 0; tick < kMaxSamples; ++tick) {
            QList<SampleLine> lines;
            for (qint64 sid = 1; sid <= 50; ++sid)
                lines.append({sid, {start + tick * sid, start * 3 + tick}});
            buffer.add(Sample::fromLines(lines));
        }
        return buffer.heldBytes();
    };
    const qsizetype morning = run(1000);
    const qsizetype evening = run(5000000000000LL);
    // Leaves room for two percent more, though the evening's counters start five thousand million
    // times higher.
    EXPECT_LT(evening, morning + morning / 50);
}

TEST(ChoiceList, TakesWholeItemsEndedByComma)
{
    // An item counts only once its comma has come, so the final 40 of the second list is left out.
    // Items that are no numbers, such as "x" or an empty one, are skipped without ending the list.
    EXPECT_EQ(choiceItems(QStringLiteral("9,12,40,")), QList<qint64>({9, 12, 40}));
    EXPECT_EQ(choiceItems(QStringLiteral("9,x,,12,40")), QList<qint64>({9, 12}));
    EXPECT_EQ(choiceItems(QString()), QList<qint64>());
    EXPECT_EQ(choiceText({9, 12}), "9,12,");
}

TEST(MonFile, ReadsTheFourKeys)
{
    // "INTERVAL : 9" has a space before its colon and is not taken as the key, so the interval
    // stays 4. Comments and unknown keys are passed over.
    const monfile::ReadResult read = monfile::read(
        {"INTERVAL:4", "SESSION:", "EACH:YES", "CHOICE:9,12,", "comment line", "OTHER:1", "INTERVAL : 9"});
    ASSERT_TRUE(read.parameters.has_value()) << read.problem.toStdString();
    EXPECT_EQ(read.parameters->interval, 4);
    EXPECT_EQ(read.parameters->session, QString());
    EXPECT_EQ(read.parameters->eachSession, true);
    EXPECT_EQ(read.parameters->choice, QList<qint64>({9, 12}));

    // A later line replaces an earlier one, so the session is 43. A key that is missing stays
    // unset, which differs from one that is there but empty.
    const monfile::ReadResult partial = monfile::read({"SESSION:42", "EACH:yes", "SESSION:43"});
    ASSERT_TRUE(partial.parameters.has_value());
    EXPECT_FALSE(partial.parameters->interval.has_value());
    EXPECT_EQ(partial.parameters->session, "43");
    EXPECT_EQ(partial.parameters->eachSession, false); // exactly "YES" checks the box
    EXPECT_FALSE(partial.parameters->choice.has_value());
}

TEST(MonFile, RefusesFilesItCannotUseSayingWhy)
{
    // One bad value refuses the whole file, even after a good line, and the message counts lines
    // from 1. 172801 is just past the upper limit; a file with none of the keys is refused too.
    const struct {
        QStringList lines;
        const char* says;
    } cases[] = {
        {{}, "none of the lines"},
        {{"garbage", "more garbage"}, "none of the lines"},
        {{"INTERVAL:0"}, "line 1: the interval \"0\""},
        {{"EACH:NO", "INTERVAL:-2"}, "line 2: the interval \"-2\""},
        {{"INTERVAL:abc"}, "the interval \"abc\""},
        {{"INTERVAL:172801"}, "from 1 to 172800"},
        {{"SESSION:12a"}, "the session \"12a\""},
        {{QStringLiteral("INTERVAL:2"), QStringLiteral("CHOICE:1,") + QChar(0) + QStringLiteral("2,")}, "NUL"},
    };
    for (const auto& c : cases) {
        const monfile::ReadResult read = monfile::read(c.lines);
        EXPECT_FALSE(read.parameters.has_value()) << c.says;
        EXPECT_TRUE(read.problem.contains(QString::fromUtf8(c.says))) << read.problem.toStdString();
    }
}

TEST(MonFile, WritesWhatItReadsBackTheSameThroughFileBytes)
{
    // Covers both ends of the interval's range, 1 and 172800. The empty choice must come back as a
    // list that is set but empty, not as a missing one.
    const monfile::Parameters cases[] = {
        {4, QStringLiteral(""), true, QList<qint64>({9, 12})},
        {1, QStringLiteral("315"), false, QList<qint64>()},
        {172800, QStringLiteral(""), false, QList<qint64>({0, 2, 12, 1234567})},
    };
    for (const monfile::Parameters& parameters : cases) {
        const QStringList lines = monfile::write(parameters);
        for (TextFormat format : {TextFormat{}, TextFormat{TextEncoding::Utf8, true, QStringLiteral("\r\n")}}) {
            const monfile::ReadResult read = monfile::read(TextFile::decode(TextFile::encode(lines, format)).lines);
            ASSERT_TRUE(read.parameters.has_value()) << read.problem.toStdString();
            EXPECT_EQ(*read.parameters, parameters);
        }
    }
    EXPECT_EQ(monfile::write({4, QString(), true, QList<qint64>({9, 12})}),
              QStringList({"INTERVAL:4", "SESSION:", "EACH:YES", "CHOICE:9,12,"}));
    // A Windows-1250 file with Slovenian text around the keys reads as well.
    const QByteArray cp1250("Opis: \x9A" "lo \xE8" "ez\r\nINTERVAL:6\r\nEACH:NO\r\n");
    // The bytes 9A and E8 of this text are not valid UTF-8, so the decoder has to find the other
    // encoding by itself. The lines with the keys are plain ASCII.
    const monfile::ReadResult read = monfile::read(TextFile::decode(cp1250).lines);
    ASSERT_TRUE(read.parameters.has_value());
    EXPECT_EQ(read.parameters->interval, 6);
}

} // namespace
