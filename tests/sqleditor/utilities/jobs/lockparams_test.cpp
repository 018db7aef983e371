/*
 * Checks the rules for lock settings before they are stored: which typed durations and job queue
 * sizes are accepted, and which update steps a save produces. The steps are compared as data, with
 * their SQL text, binds and order, so no database is needed.
 */
#include "sqleditor/utilities/jobs/lockparams.h"

#include <gtest/gtest.h>

namespace {

// An empty problem means the duration is accepted. Text that is no number gets the minimum message
// plus a second line quoting it, while a number below 10 gets the first line alone.
TEST(LockParams, DurationMustBeAWholeNumberAboveNine)
{
    const QString minimum = QString::fromUtf8("Minimalni čas zaklepanja je 10 minut");
    const struct {
        const char* typed;
        QString problem;
    } cases[] = {
        {"10", QString()},
        {"600", QString()},
        {" 45 ", QString()},
        {"9", minimum},
        {"0", minimum},
        {"", minimum + "\r\n'' is not a valid integer value"},
        {"x", minimum + "\r\n'x' is not a valid integer value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lockparams::durationProblem(QString::fromUtf8(c.typed)), c.problem) << c.typed;
}

// The number is written into the statement text itself, so a typed tail such as scope=both must be
// refused as a whole rather than cut off. Both ends of the range, 0 and 4000, are accepted.
TEST(LockParams, JobQueueTakesOnlyAWholeNumberInTheServersRange)
{
    const struct {
        const char* typed;
        std::optional<int> processes;
    } cases[] = {
        {"0", 0}, {"4", 4}, {" 12 ", 12}, {"4000", 4000}, {"4001", std::nullopt}, {"-1", std::nullopt},
        {"", std::nullopt}, {"4 scope=both", std::nullopt}, {"1e3", std::nullopt}, {"2.5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lockparams::jobQueueProcesses(QString::fromLatin1(c.typed)), c.processes) << c.typed;
    EXPECT_EQ(lockparams::changeJobQueueSql(8), "alter system set job_queue_processes=8");
}

TEST(LockParams, SaveWritesTheChangedUserRowsByKeyThenTheFiveAttributesInOrder)
{
    // User rows keep the order given, 17 before 16, and are not sorted by key. Two rows and five
    // attributes make seven steps.
    const QList<lockparams::SaveStep> steps = lockparams::saveSteps(
        {{17, "LockingModeGuid"}, {16, "LockingModeNone"}}, {"TRUE", "FALSE", "30", "60", "120"});
    ASSERT_EQ(steps.size(), 7);
    EXPECT_EQ(steps.at(0).binds, (QVariantMap{{"val", "LockingModeGuid"}, {"sifra107", qint64(17)}}));
    EXPECT_EQ(steps.at(1).binds, (QVariantMap{{"val", "LockingModeNone"}, {"sifra107", qint64(16)}}));
    for (int i = 0; i < 2; ++i) {
        // An empty attribute marks a user row step, which is found by its key instead.
        EXPECT_TRUE(steps.at(i).attribute.isEmpty());
        EXPECT_TRUE(steps.at(i).sql.contains("sifra107 = :sifra107"));
    }
    // The five values are matched to attributes by position alone, so swapping two of them would
    // store 30 under the wrong name without any error.
    const QList<QPair<QString, QString>> singles = {{"LockEnabled", "TRUE"},
                                                    {"AlarmEnabled", "FALSE"},
                                                    {"aiLockingDurationTime", "30"},
                                                    {"aiLockingCleaningPeriod", "60"},
                                                    {"aiLockingPreserveLocks", "120"}};
    for (int i = 0; i < singles.size(); ++i) {
        // The attribute steps start at index 2, after the two user rows.
        const lockparams::SaveStep& step = steps.at(2 + i);
        EXPECT_EQ(step.attribute, singles.at(i).first);
        EXPECT_EQ(step.binds, (QVariantMap{{"val", singles.at(i).second}, {"attr", singles.at(i).first}}));
        EXPECT_TRUE(step.sql.contains("where attr_007=:attr and stat_107='1'"));
    }
}

} // namespace
