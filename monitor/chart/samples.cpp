#include "monitor/chart/samples.h"

#include <limits>

namespace samples {

namespace {

void putNumber(QByteArray& bytes, qint64 number)
{
    // Zig-zag, then seven bits a byte, low bits first.
    quint64 rest = (quint64(number) << 1) ^ quint64(number >> 63);
    while (rest >= 0x80) {
        bytes.append(char((rest & 0x7f) | 0x80));
        rest >>= 7;
    }
    bytes.append(char(rest));
}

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
        return qint64(value >> 1) ^ -qint64(value & 1);
    }
    void skip(qint64 numbers)
    {
        for (; numbers > 0 && data_ < end_; ++data_)
            if (!(quint8(*data_) & 0x80))
                --numbers;
    }

private:
    const char* data_;
    const char* end_;
};

qint64 addBounded(qint64 sum, qint64 value)
{
    qint64 result = 0;
    if (__builtin_add_overflow(sum, value, &result))
        return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

std::optional<qint64> wholeNumber(QStringView text)
{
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
    for (const SampleLine& line : lines) {
        putNumber(sample.bytes_, line.sid);
        putNumber(sample.bytes_, line.values.size());
        for (qint64 value : line.values)
            putNumber(sample.bytes_, value);
    }
    return sample;
}

QList<SampleLine> Sample::lines() const
{
    QList<SampleLine> lines;
    Reader reader(bytes_);
    while (!reader.atEnd()) {
        SampleLine line;
        line.sid = reader.number();
        const qint64 count = reader.number();
        for (qint64 i = 0; i < count && !reader.atEnd(); ++i)
            line.values.append(reader.number());
        lines.append(line);
    }
    return lines;
}

qint64 Sample::value(int k, qint64 filter) const
{
    qint64 sum = 0;
    Reader reader(bytes_);
    while (!reader.atEnd()) {
        const qint64 sid = reader.number();
        const qint64 count = reader.number();
        if (filter != kNoFilter && sid != filter) {
            reader.skip(count);
            continue;
        }
        if (k >= 1 && k <= count) {
            reader.skip(k - 1);
            sum = addBounded(sum, reader.number());
            reader.skip(count - k);
        } else {
            reader.skip(count);
        }
        if (filter != kNoFilter)
            break;
    }
    return sum;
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
        ++number;
        const QStringView line = all.mid(start, end - start);
        if (line.isEmpty())
            continue;
        if (!line.endsWith(u'#'))
            return {std::nullopt, QStringLiteral("line %1 does not end with \"#\"").arg(number)};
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
    return {Sample::fromLines(lines), {}};
}

SampleBuilder::SampleBuilder(const QList<qint64>& chosen) : chosen_(chosen) {}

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
    closeLine();
    Sample sample = Sample::fromLines(lines_);
    lines_.clear();
    return sample;
}

QString serverLabel(const QDateTime& when, QString& lastDay)
{
    const QString day = when.toString(QStringLiteral("dd")) + u'#';
    const QString time = when.toString(QStringLiteral("HH:mm"));
    if (day == lastDay)
        return time;
    lastDay = day;
    return day + time;
}

bool SampleBuffer::add(Sample sample, const QString& label)
{
    if (full())
        return false;
    samples_.push_back(std::move(sample));
    labels_.push_back(label);
    return true;
}

void SampleBuffer::clear()
{
    samples_.clear();
    labels_.clear();
    samples_.shrink_to_fit();
    labels_.shrink_to_fit();
}

QList<qint64> choiceItems(const QString& list)
{
    QList<qint64> items;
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
