// Monitoring parameter files: whatever file the reader accepts, its canonical form (the writer's) reads back as
// the same parameters and is written again unchanged; a refused file says why. The same bytes read as the text
// of a collected sample: an accepted sample's text reads back as the same lines, and held in the sample buffer
// behind a first sample whose lines match its own or lie one place off, it gives back the same lines and values.
#include "fuzz/fuzzsupport.h"

#include "monitor/chart/monfile.h"
#include "monitor/chart/samples.h"
#include "platform/text/textfile.h"

namespace {

void heldBehindAFirstSample(const samples::Sample& sample)
{
    const QList<samples::SampleLine> lines = sample.lines();
    QList<samples::SampleLine> matching = lines;
    for (samples::SampleLine& line : matching)
        for (qint64& value : line.values)
            value = ~value;
    const QList<QList<samples::SampleLine>> firsts = {matching, lines.mid(1)};
    for (const QList<samples::SampleLine>& first : firsts) {
        samples::SampleBuffer buffer;
        buffer.add(samples::Sample::fromLines(first));
        buffer.add(sample);
        fuzz::expect(buffer.sample(2).lines() == lines, "a held sample gives back its lines");
        const qint64 filters[] = {samples::kNoFilter, lines.isEmpty() ? 0 : lines.last().sid};
        for (qint64 filter : filters)
            for (int k = 0; k <= 3; ++k)
                fuzz::expect(buffer.value(2, k, filter) == sample.value(k, filter), "a held sample gives its values");
    }
}

void anyFile(const QByteArray& bytes)
{
    const TextList text = TextFile::decode(bytes);
    const monfile::ReadResult read = monfile::read(text.lines);
    if (!read.parameters) {
        fuzz::expect(!read.problem.isEmpty(), "a refused file says why");
    } else {
        const monfile::Parameters& parameters = *read.parameters;
        const QStringList canonical = monfile::write(parameters);
        const monfile::ReadResult again = monfile::read(TextFile::decode(TextFile::encode(canonical, text.format)).lines);
        fuzz::expect(again.parameters.has_value(), "the canonical form of an accepted file is accepted");
        fuzz::expect(monfile::write(*again.parameters) == canonical, "the canonical form is written back unchanged");
        fuzz::expect(!parameters.interval || again.parameters->interval == parameters.interval, "the interval stays");
        fuzz::expect(!parameters.session || again.parameters->session == parameters.session, "the session stays");
        fuzz::expect(!parameters.eachSession || again.parameters->eachSession == parameters.eachSession,
                     "Each Session stays");
        fuzz::expect(!parameters.choice || again.parameters->choice == parameters.choice, "the choice stays");
        fuzz::expect(!parameters.interval || (*parameters.interval >= 1 && *parameters.interval <= monfile::kMaxInterval),
                     "an accepted interval lets the timer rest");
    }

    const samples::ParseResult sample = samples::parse(text.lines.join(QStringLiteral("\r\n")));
    if (sample.sample) {
        const samples::ParseResult again = samples::parse(sample.sample->text());
        fuzz::expect(again.sample.has_value() && again.sample->lines() == sample.sample->lines(),
                     "a sample's text reads back as the same lines");
        heldBehindAFirstSample(*sample.sample);
    } else {
        fuzz::expect(!sample.problem.isEmpty(), "a refused sample says why");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyFile(fuzz::bytesOf(data, size));
    return 0;
}
