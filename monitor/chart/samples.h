#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The samples of the monitoring window. A sample is what one look at the statistics gave: one line per session,
// each the session number and the values of the chosen statistics in the order of the chosen list. In text it is
// "<sid>#<value 1>#...#<value n>#" per line, each line ended by CR LF (the form the server job stores); in memory
// it is held parsed and packed, so a thousand samples of a thousand sessions stay small.
//
// The server's counters only grow, so their values take more room as a day goes on; the buffer therefore holds
// each sample after the first of a run against that first one: a line whose session and number of values match
// the first sample's line at the same place keeps the differences from that line's values, which stay as small
// at the end of a day as at its start.
namespace samples {

// The most samples held; sampling stops when the buffer is full (it does not wrap).
inline constexpr int kMaxSamples = 1000;
// The session filter that means "no filter": the values of every session are summed.
inline constexpr qint64 kNoFilter = 99999;
// The session number of the line that the system-wide query gives.
inline constexpr qint64 kSystemSid = 999999;

struct SampleLine {
    qint64 sid = 0;
    QList<qint64> values;
    friend bool operator==(const SampleLine&, const SampleLine&) = default;
};

// One sample, packed: every number as a variable-length integer.
class Sample {
public:
    Sample() = default;
    static Sample fromLines(const QList<SampleLine>& lines);

    bool isEmpty() const { return bytes_.isEmpty(); }
    QList<SampleLine> lines() const;
    // The value of the k-th statistic (k = 1 is the first value of a line). With a filter only the first line
    // of that session counts; without one (kNoFilter) the values of all lines are summed. A line with fewer
    // values adds nothing. Sums that would leave the 64-bit range stop at its bounds.
    qint64 value(int k, qint64 filter) const;
    // The text form, one line per session, each ended by CR LF.
    QString text() const;
    qsizetype packedSize() const { return bytes_.size(); }

private:
    friend class SampleBuffer;
    // This sample held against `base`, and back.
    Sample relativeTo(const Sample& base) const;
    Sample absoluteFrom(const Sample& base) const;
    Sample recoded(const Sample& base, bool toRelative) const;
    // value(), this sample being held against `base` (or standing alone when null).
    qint64 valueOn(const Sample* base, int k, qint64 filter) const;

    QByteArray bytes_;
};

// Reading the text form. Text after the last CR LF is ignored, as are empty lines. A line that is not
// "<sid>#" followed by whole numbers each ended by "#", or a number outside the 64-bit range, makes the
// text no sample: `problem` says which line and why.
struct ParseResult {
    std::optional<Sample> sample;
    QString problem;
};
ParseResult parse(const QString& text);

// Building a sample from the rows of a sampling query (sid, statistic number, value), in the order the
// query returns them: a new line starts whenever the sid changes; each line holds the values of the chosen
// statistics in the order of `chosen`, a statistic the rows do not give for that session counting 0.
class SampleBuilder {
public:
    explicit SampleBuilder(const QList<qint64>& chosen);
    void add(qint64 sid, qint64 statistic, qint64 value);
    Sample finish();

private:
    void closeLine();

    QList<qint64> chosen_;
    QList<SampleLine> lines_;
    std::optional<SampleLine> line_;
};

// The label of a sample the server collected at `when`: "DD#HH:MI" when its day differs from the day of the
// previous label (`lastDay`, updated), otherwise "HH:MI"; hours run 00 to 23.
QString serverLabel(const QDateTime& when, QString& lastDay);

// The held samples and their labels, numbered from 1.
class SampleBuffer {
public:
    int count() const { return int(samples_.size()); }
    bool full() const { return count() >= kMaxSamples; }
    // Adds a sample; false when the buffer is full.
    bool add(const Sample& sample, const QString& label = {});
    Sample sample(int number) const;
    // sample(number).value(k, filter), without unpacking the sample.
    qint64 value(int number, int k, qint64 filter) const;
    const QString& label(int number) const { return labels_[std::size_t(number - 1)]; }
    void clear();
    // The bytes the held samples take.
    qsizetype heldBytes() const;

private:
    std::vector<Sample> samples_;
    std::vector<QString> labels_;
};

// The statistic numbers of a choice list "9,12,40,": each item ended by ","; a last item without "," and
// items that are no whole number are left out.
QList<qint64> choiceItems(const QString& list);
// The list text of statistic numbers, each followed by ",".
QString choiceText(const QList<qint64>& items);

} // namespace samples
