#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The monitoring parameter file (".mon"): the lines "INTERVAL:<half-seconds>", "SESSION:<sid or nothing>",
// "EACH:YES" or "EACH:NO" and "CHOICE:<statistic numbers, each followed by ",">", in that order when written.
// Reading takes every line holding ":" as key (before the first ":") and value (at most 2000 characters after
// it); keys are compared exactly, a later line replaces an earlier one, other lines are left out.
namespace monfile {

inline constexpr int kMaxValueLength = 2000;
// The longest interval, in half-seconds: a day.
inline constexpr int kMaxInterval = 172800;

struct Parameters {
    std::optional<int> interval;      // half-seconds, 1 or more
    std::optional<QString> session;   // empty, or a session number
    std::optional<bool> eachSession;
    std::optional<QList<qint64>> choice;
    friend bool operator==(const Parameters&, const Parameters&) = default;
};

struct ReadResult {
    std::optional<Parameters> parameters;
    QString problem; // why the file is refused
};

// Refuses, saying why: a file holding a NUL character (not a text file), a file without any of the four
// keys, an interval that is not a whole number from 1 to kMaxInterval, a session that is not empty or a
// whole number. Nothing of a refused file is used.
ReadResult read(const QStringList& lines);

// The four lines (a missing value as the window's default: interval 2, no session, EACH:NO, no choice).
QStringList write(const Parameters& parameters);

// Checks of the window's edits, shared with the file: the interval in half-seconds and a session number.
std::optional<int> intervalValue(const QString& text);
bool validSession(const QString& text);

} // namespace monfile
