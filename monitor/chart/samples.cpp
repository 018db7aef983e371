/*
 * Packs samples into compact byte strings, reads values and sums back out of them, and converts
 * them to and from text. Text comes in through parse() and query rows through SampleBuilder; both
 * end in Sample::fromLines(), which writes each line as session number, header and values.
 * SampleBuffer keeps its first sample whole and recodes later ones against it, so reading a later
 * one needs that first sample too. The bytes hold no index: readers walk them front to back, and a
 * line's values must be read or skipped before the next line starts.
 */
#include "monitor/chart/samples.h"

#include <limits>

namespace samples {

namespace {

// The line header: the number of values, twice, plus one when the values are differences from the base's line.
qint64 header(qint64 count, bool relative)
{
    // Three values held as differences give 3 * 2 + 1 = 7; Reader::line() gets the count back as 7
    // >> 1 = 3 and the flag as 7 & 1.
    return count * 2 + (relative ? 1 : 0);
}

// Zig-zag keeps small negative numbers short as well: 0, -1, 1 become 0, 1, 2. 300 becomes 600 and
// is written as the two bytes D8 04. The longest number takes ten bytes.
void putNumber(QByteArray& bytes, qint64 number)
{
    // Zig-zag, then seven bits a byte, low bits first.
    quint64 rest = (quint64(number) << 1) ^ quint64(number >> 63);
    // A set high bit says that another byte follows. The last byte has it clear, which is how
    // number() and skip() find where a number ends.
    while (rest >= 0x80) {
        bytes.append(char((rest & 0x7f) | 0x80));
        rest >>= 7;
    }
    bytes.append(char(rest));
}

// Keeps bare pointers into the array it is given, so that array must outlive the reader and stay
// unchanged meanwhile.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), end_(data_ + bytes.size()) {}
    bool atEnd() const { return data_ >= end_; }
    qint64 number()
    {
        quint64 value = 0;
        int shift = 0;
        while (data_ < end_) {
            const auto byte = quint8(*data_++);
            value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
            shift += 7;
        }
        // Undoes the zig-zag: the low bit is the sign, so 599 gives 299 ^ -1 = -300. At the end of
        // the bytes the result is 0.
        return qint64(value >> 1) ^ -qint64(value & 1);
    }
    // Counts the bytes whose high bit is clear, one per number, without decoding anything. A count
    // of 0 moves nothing.
    void skip(qint64 numbers)
    {
        for (; numbers > 0 && data_ < end_; ++data_)
            if (!(quint8(*data_) & 0x80))
                --numbers;
    }
    // The start of a line: its session, the number of its values and whether they are differences.
    struct Line {
        qint64 sid = 0;
        qint64 count = 0;
        bool relative = false;
    };
    Line line()
    {
        Line line;
        line.sid = number();
        const qint64 head = number();
        line.count = head >> 1;
        line.relative = head & 1;
        return line;
    }

private:
    const char* data_;
    const char* end_;
};

// A sample read line by line beside its base: at each line, the base's line at the same place (when the base
// has one). The caller reads or skips the values of both before going on.
class PairedLines {
public:
    PairedLines(const QByteArray& bytes, const QByteArray& base) : values(bytes), baseValues(base) {}
    bool next()
    {
        if (values.atEnd())
            return false;
        line = values.line();
        hasBase = !baseValues.atEnd();
        // Once the base has run out, the default line with count 0 makes skipping the base's
        // values do nothing.
        baseLine = hasBase ? baseValues.line() : Reader::Line{};
        return true;
    }

    Reader values;
    Reader baseValues;
    Reader::Line line;
    Reader::Line baseLine;
    bool hasBase = false;
};

// Differences wrap around the 64-bit range, so every pair of values has one and adding it back is exact.
qint64 difference(qint64 value, qint64 base)
{
    // Done unsigned because signed overflow is undefined. The largest value minus -1 wraps to the
    // smallest, and restored() adds -1 to that and arrives at the largest again.
    return qint64(quint64(value) - quint64(base));
}

qint64 restored(qint64 difference, qint64 base)
{
    return qint64(quint64(base) + quint64(difference));
}

// A packed sample of exactly the size it needs: it is written into a buffer kept for the purpose, then copied
// once, so that samples held side by side for a long time leave no spare room or gaps between them.
template<typename Write>
QByteArray packed(Write write)
{
    // There is one buffer per thread and per type of Write, so a Write must not call packed() with
    // its own type: the inner call would empty the buffer being filled.
    thread_local QByteArray scratch;
    scratch.resize(0);
    write(scratch);
    return QByteArray(scratch.constData(), scratch.size());
}

qint64 addBounded(qint64 sum, qint64 value)
{
    qint64 result = 0;
    // A sum can only overflow when both numbers have the same sign, so the sign of the value tells
    // which bound was passed.
    if (__builtin_add_overflow(sum, value, &result))
        return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

std::optional<qint64> wholeNumber(QStringView text)
{
    // The longest number of 64 bits, -9223372036854775808, has 20 characters. Leading zeros count
    // towards the limit.
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // Only plain decimal digits with an optional sign; no blanks, no "+".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i].isDigit() && text[i].unicode() < 128) && !(i == 0 && text[i] == u'-' && text.size() > 1))
            return std::nullopt;
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

Sample Sample::fromLines(const QList<SampleLine>& lines)
{
    Sample sample;
    sample.bytes_ = packed([&lines](QByteArray& bytes) {
        for (const SampleLine& line : lines) {
            putNumber(bytes, line.sid);
            putNumber(bytes, header(line.values.size(), false));
            for (qint64 value : line.values)
                putNumber(bytes, value);
        }
    });
    return sample;
}

// Gives the numbers as stored and does not look at the relative flag, so a sample held against a
// base must go through absoluteFrom() first.
QList<SampleLine> Sample::lines() const
{
    QList<SampleLine> lines;
    Reader reader(bytes_);
    while (!reader.atEnd()) {
        const Reader::Line head = reader.line();
        SampleLine line{head.sid, {}};
        for (qint64 i = 0; i < head.count && !reader.atEnd(); ++i)
            line.values.append(reader.number());
        lines.append(line);
    }
    return lines;
}

qint64 Sample::value(int k, qint64 filter) const
{
    return valueOn(nullptr, k, filter);
}

qint64 Sample::valueOn(const Sample* base, int k, qint64 filter) const
{
    static const QByteArray none;
    PairedLines lines(bytes_, base ? base->bytes_ : none);
    qint64 sum = 0;
    while (lines.next()) {
        const Reader::Line& line = lines.line;
        const bool wanted = filter == kNoFilter || line.sid == filter;
        // The base's values count only where this line holds differences from them.
        const bool paired = line.relative && lines.hasBase;
        // A k outside 1 to the line's count adds nothing, but both readers still have to pass the
        // line's values, or the next header would be read from the middle of them.
        if (wanted && k >= 1 && k <= line.count) {
            lines.values.skip(k - 1);
            qint64 value = lines.values.number();
            lines.values.skip(line.count - k);
            if (paired) {
                lines.baseValues.skip(k - 1);
                value = restored(value, lines.baseValues.number());
                lines.baseValues.skip(lines.baseLine.count - k);
            } else {
                lines.baseValues.skip(lines.baseLine.count);
            }
            sum = addBounded(sum, value);
        } else {
            lines.values.skip(line.count);
            lines.baseValues.skip(lines.baseLine.count);
        }
        // Stops even when the session's first line was too short to hold a k-th value; a later
        // line of the same session is not tried.
        if (wanted && filter != kNoFilter)
            break;
    }
    return sum;
}

Sample Sample::relativeTo(const Sample& base) const
{
    return recoded(base, true);
}

Sample Sample::absoluteFrom(const Sample& base) const
{
    return recoded(base, false);
}

// Pairing goes by place alone: against base sessions 1, 2, 3, a sample with sessions 1, 3 pairs
// only its first line, and the second is kept whole. Going back needs the same base that was used
// going relative, since nothing in the bytes identifies it.
Sample Sample::recoded(const Sample& base, bool toRelative) const
{
    Sample sample;
    sample.bytes_ = packed([this, &base, toRelative](QByteArray& bytes) {
        PairedLines lines(bytes_, base.bytes_);
        while (lines.next()) {
            const Reader::Line& line = lines.line;
            // Whether this line's values pair with the base line's: the line matches it (going relative), or
            // it holds differences from it (going back).
            const bool paired =
                lines.hasBase && (toRelative ? lines.baseLine.sid == line.sid && lines.baseLine.count == line.count
                                             : line.relative);
            // The session number is written whole in both forms, so valueOn() can filter on it
            // without the base.
            putNumber(bytes, line.sid);
            putNumber(bytes, header(line.count, toRelative && paired));
            for (qint64 i = 0; i < line.count; ++i) {
                const qint64 value = lines.values.number();
                if (!paired)
                    putNumber(bytes, value);
                else if (toRelative)
                    putNumber(bytes, difference(value, lines.baseValues.number()));
                else
                    putNumber(bytes, restored(value, lines.baseValues.number()));
            }
            // A paired line has already used up the base's values in the loop, as both counts are
            // equal.
            if (!paired)
                lines.baseValues.skip(lines.baseLine.count);
        }
    });
    return sample;
}

QString Sample::text() const
{
    QString text;
    for (const SampleLine& line : lines()) {
        text += QString::number(line.sid) + u'#';
        for (qint64 value : line.values)
            text += QString::number(value) + u'#';
        text += QStringLiteral("\r\n");
    }
    return text;
}

ParseResult parse(const QString& text)
{
    QList<SampleLine> lines;
    const QStringView all(text);
    qsizetype start = 0;
    int number = 0;
    for (qsizetype end = all.indexOf(u"\r\n"); end >= 0; start = end + 2, end = all.indexOf(u"\r\n", start)) {
        // Empty lines are counted too, so the number in a problem text is the line's place in the
        // text.
        ++number;
        const QStringView line = all.mid(start, end - start);
        if (line.isEmpty())
            continue;
        if (!line.endsWith(u'#'))
            return {std::nullopt, QStringLiteral("line %1 does not end with \"#\"").arg(number)};
        // The closing "#" is cut off first, since splitting would otherwise give an empty last
        // field, which is no number. "7#105#" gives 7 and 105; "7#" is a session without values.
        const QList<QStringView> fields = line.left(line.size() - 1).split(u'#');
        SampleLine parsed;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const std::optional<qint64> value = wholeNumber(fields[i]);
            if (!value)
                return {std::nullopt, QStringLiteral("line %1 holds \"%2\", which is no whole number of 64 bits")
                                          .arg(number)
                                          .arg(fields[i].left(40).toString())};
            if (i == 0)
                parsed.sid = *value;
            else
                parsed.values.append(*value);
        }
        lines.append(parsed);
    }
    // Text without a single complete line gives an empty sample, not a problem.
    return {Sample::fromLines(lines), {}};
}

SampleBuilder::SampleBuilder(const QList<qint64>& chosen) : chosen_(chosen) {}

// Rows of one session must come together: a sid that returns after another one opens a second
// line. A row whose statistic is not chosen still opens its session's line.
void SampleBuilder::add(qint64 sid, qint64 statistic, qint64 value)
{
    if (line_ && line_->sid != sid)
        closeLine();
    if (!line_) {
        line_ = SampleLine{sid, QList<qint64>(chosen_.size(), 0)};
    }
    const qsizetype slot = chosen_.indexOf(statistic);
    if (slot >= 0)
        line_->values[slot] = value;
}

void SampleBuilder::closeLine()
{
    if (line_)
        lines_.append(*line_);
    line_.reset();
}

Sample SampleBuilder::finish()
{
    // Without this the last session would be lost, as no change of sid follows it. With no rows
    // there is no open line and the sample is empty.
    closeLine();
    Sample sample = Sample::fromLines(lines_);
    lines_.clear();
    return sample;
}

// An empty `lastDay` gives the full form. Calls for 23:59 on the 5th, then 00:00 and 00:01 on the
// 6th, give "05#23:59", "06#00:00" and "00:01".
QString serverLabel(const QDateTime& when, QString& lastDay)
{
    const QString day = when.toString(QStringLiteral("dd")) + u'#';
    const QString time = when.toString(QStringLiteral("HH:mm"));
    if (day == lastDay)
        return time;
    lastDay = day;
    return day + time;
}

bool SampleBuffer::add(const Sample& sample, const QString& label)
{
    if (full())
        return false;
    // The first sample is the base for the others, so it must stay unchanged at the front as long
    // as any of them is held.
    samples_.push_back(samples_.empty() ? sample : sample.relativeTo(samples_.front()));
    labels_.push_back(label);
    return true;
}

// `number` must lie between 1 and count(); it is not checked here.
Sample SampleBuffer::sample(int number) const
{
    const Sample& held = samples_[std::size_t(number - 1)];
    return number == 1 ? held : held.absoluteFrom(samples_.front());
}

qint64 SampleBuffer::value(int number, int k, qint64 filter) const
{
    const Sample& held = samples_[std::size_t(number - 1)];
    return held.valueOn(number == 1 ? nullptr : &samples_.front(), k, filter);
}

qsizetype SampleBuffer::heldBytes() const
{
    // Counts the packed numbers only, not the labels or the objects themselves.
    qsizetype bytes = 0;
    for (const Sample& held : samples_)
        bytes += held.packedSize();
    return bytes;
}

void SampleBuffer::clear()
{
    samples_.clear();
    labels_.clear();
    // clear() alone keeps the vectors' capacity; this asks for it to be given back. The next
    // sample added becomes the new base.
    samples_.shrink_to_fit();
    labels_.shrink_to_fit();
}

QList<qint64> choiceItems(const QString& list)
{
    QList<qint64> items;
    // Splitting "9,12," gives "9", "12" and an empty part; an empty list still gives one empty
    // part, so there is always a last one to remove.
    QStringList parts = list.split(u',');
    parts.removeLast(); // the text after the last "," is no item
    for (const QString& part : std::as_const(parts))
        if (const std::optional<qint64> item = wholeNumber(part))
            items.append(*item);
    return items;
}

QString choiceText(const QList<qint64>& items)
{
    QString text;
    for (qint64 item : items)
        text += QString::number(item) + u',';
    return text;
}

} // namespace samples
