#include "convert/runplan.h"

#include <algorithm>

#include "convert/abfpart.h"
#include "numtext/textf.h"
#include "platform/fileops.h"

namespace {

constexpr const char* kUnequal =
    "\nThe inputs differ in length: only the %d records that all of them hold are converted";

// Records are read and written this many bytes of input at a time, over
// all channels: large enough for few system calls, small enough that the
// data stays in the processor's cache between reading and writing.
constexpr long long chunkBytes = 512 * 1024;

// The channels as the header shows them: named after their AcqEntName, or
// as described, "EEG Ch" and their number.
std::vector<AbfChannel> abfchannels(const NcsInputs& in)
{
    std::vector<AbfChannel> channels;
    for (const NcsChannel& c : in.channels) {
        const std::string name = c.entname ? abfascii(*c.entname) + "          " : textf("EEG Ch %d     ", c.head().own.ADChannel);
        channels.push_back({name, c.head().microvolts});
    }
    return channels;
}

}  // namespace

RunFailure planrun(const std::vector<ChannelFiles>& channels, const std::string& output, const ConvertOptions& o,
                   ProgressSink& sink, RunPlan& p)
{
    if (channels.size() > static_cast<std::size_t>(maxInputs))
        return runfailure(Failure::toomany, maxInputs);
    p.path = channels.front().front();
    p.output = output;
    for (const ChannelFiles& channel : channels)
        for (const std::string& name : channel)
            if (samefile(name, output))
                return runfailure(Failure::replacesinput, output.c_str());
    const bool ranged = o.from || o.to;
    const bool restarts = channels.front().size() > 1;
    const HeaderUse use{o.volts, o.startTime, o.names, (o.from && o.from->clock) || (o.to && o.to->clock)};
    if (RunFailure f = readinputs(channels, use, ranged || restarts, sink, p.in))
        return f;

    const NcsInputs& in = p.in;
    p.n = static_cast<int>(channels.size());
    p.length = in.samples * p.n;
    p.recordBytes = static_cast<std::size_t>(p.length) * 2;
    p.line = NcsLine(in.samples, in.header.SamplingFrequency);
    p.recording = abfrecording(abfchannels(in), in.samples, in.header.SamplingFrequency, in.header.ADMaxValue);
    p.interval = p.recording.getreal(abf::fADCSampleInterval);
    p.perChunk = static_cast<int>(std::max<long long>(1, chunkBytes / p.n / in.header.RecordSize));
    p.limit = o.limit;
    p.split = o.split;
    p.start = o.startTime != Use::no ? in.opened : std::nullopt;
    p.events = o.events;
    // A range's record count is known only as it is converted; record counts
    // stay 32-bit however a file is split: lActualEpisodes holds them.
    if (in.records > abfMaxCount || p.length > o.limit || (in.records * p.length > o.limit && !o.split && !ranged))
        return runfailure(Failure::toolong, p.path.c_str());
    p.perPart = o.limit / p.length;
    if (ranged) {
        std::size_t last = in.pieceRecords.size() - 1;
        while (in.pieceRecords[last] == 0)
            --last;
        // In floating point: corrupt stamps may lie anywhere in 64 bits.
        const double end = static_cast<double>(in.channels.back().pieces[last].lastStamp) -
                           static_cast<double>(in.reference) + p.line.duration;
        p.range.emplace();
        if (RunFailure f = resolverange(o.from, o.to, in.opened, end, in.channels.front().name(), p.path, *p.range))
            return f;
    }
    // A channel cut short would repeat stale samples; the run stops where the shortest ends.
    if (in.unequal)
        sink.warning(textf(kUnequal, static_cast<int>(in.records)));
    return {};
}
