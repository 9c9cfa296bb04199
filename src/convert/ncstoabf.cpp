#include "convert/ncstoabf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "convert/abfpart.h"
#include "convert/abftag.h"
#include "convert/interleave.h"
#include "convert/nevfile.h"
#include "convert/runplan.h"
#include "convert/synchlog.h"
#include "numtext/numshort.h"
#include "numtext/textf.h"
#include "platform/fileops.h"

namespace {

constexpr const char* kExporting = "Exporting %s to ABF.";
constexpr const char* kWindow = "Window #%d of %d at %s seconds";
constexpr const char* kGrew =
    "\n%s grew during the conversion: only the records it held when the conversion began were converted";
constexpr const char* kEventsLeftOut =
    "\n%s: %lld of its %lld events lie before the first record converted or after the last, and are left out";
constexpr const char* kEventsTooFar =
    "\n%s: %lld of its %lld events lie too far into the pause after a part's last record for its 32-bit tag times, "
    "and are left out";

// One run of a plan: it copies the records into one file or several parts,
// then names them; what it keeps is what changes as it copies.
class Run {
public:
    Run(const RunPlan& plan, ProgressSink& sink, NevFile* events);
    RunFailure copy();
    RunFailure commit(ConvertOutcome& outcome);
    void warn() const;
    const std::vector<NcsTiming>& timing() const { return timing_; }

private:
    RunFailure copychunk(int first, int count);
    RunFailure take(int k);
    void gather(int k, std::int64_t last);
    RunFailure place(std::int64_t stamp, double& start);
    double startof(std::int64_t stamp) const;
    RunFailure beginpart();
    RunFailure endpart(std::optional<std::int64_t> next);
    RunFailure flush();
    void report();
    std::string finalname(std::size_t k) const;
    // Microseconds from the reference stamp; modular, so that corrupt time
    // stamps cannot overflow: the checks of the starts reject them.
    std::int64_t since(std::int64_t stamp) const
    {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(stamp) - static_cast<std::uint64_t>(plan_.in.reference));
    }

    const RunPlan& plan_;
    ProgressSink& sink_;
    NcsReader reader_;
    std::optional<AbfTagger> tagger_;
    std::vector<unsigned char> interleaved_;  // the chunk's records that are kept
    int held_ = 0, written_ = 0;              // of them, interleaved and written
    int records_ = 0;                         // gone through, over all files
    int lastPercent_ = 0;
    std::int64_t elapsed_ = 0;  // of the record at hand, from the reference stamp
    // The file being written: its records, the records it may take, and
    // the elapsed time of its first record, from which its start counts.
    AbfPart part_;
    RecordLog log_;
    bool open_ = false;
    std::int32_t capacity_ = 0;
    std::int64_t base_ = 0;
    struct Done {
        AbfPart part;
        std::int32_t records;
    };
    std::vector<Done> done_;
    std::vector<NcsTiming> timing_;
    std::vector<double> skew_;  // per channel, the largest distance of its stamps from the last channel's
    std::vector<std::string> grown_;
};

}  // namespace

ConvertOutcome convertchannels(const std::vector<ChannelFiles>& channels, const std::string& output,
                               const ConvertOptions& options, ProgressSink& sink)
{
    ConvertOutcome outcome;
    RunPlan p;
    if ((outcome.failure = planrun(channels, output, options, sink, p)))
        return outcome;
    NevFile events;
    std::string problem;
    if (!options.events.empty() && !events.open(options.events, problem)) {
        outcome.failure = runfailure(Failure::events, problem.c_str());
        return outcome;
    }
    sink.announce(textf(kExporting, p.path.c_str()), output);
    Run run(p, sink, options.events.empty() ? nullptr : &events);
    if ((outcome.failure = run.copy()) || (outcome.failure = run.commit(outcome))) {
        outcome.parts.clear();
        return outcome;
    }
    outcome.timing = run.timing();
    run.warn();
    return outcome;
}

int ncstoabf(const FileSelection& block, const std::string& path, ProgressWindow& progress)
{
    // With separate files each run converts only the file it is given.
    const bool separate = block.nfiles() > 1 && (block.combine & 0xff) == 'N';
    std::vector<ChannelFiles> channels;
    for (const std::string& file : separate || block.files.empty() ? std::vector<std::string>{path} : block.files)
        channels.push_back({file});
    RecordSink sink(progress);
    const ConvertOutcome outcome = convertchannels(channels, abfname(path), {}, sink);
    if (outcome.failure)
        messagebox(progress.window, outcome.failure.text.c_str(), kFileErrorCaption);
    return outcome.records();
}

int ConvertOutcome::records() const
{
    int n = 0;
    for (const Part& p : parts)
        n += p.records;
    return n;
}

void RecordSink::announce(const std::string& line, const std::string& output)
{
    // Shown at the first report: the window is not redrawn here.
    record_.firstLine = line;
    record_.outputName = output;
}

void RecordSink::progress(int percent, const std::string& line)
{
    record_.percentage = percent;
    record_.secondLine = line;
    progupdate(record_);
}

void RecordSink::warning(const std::string& text)
{
    messagebox(record_.window, text.c_str(), kWarningCaption);
}

namespace {

Run::Run(const RunPlan& plan, ProgressSink& sink, NevFile* events)
    : plan_(plan), sink_(sink), reader_(plan.in, plan.perChunk), log_(plan.output),
      timing_(plan.in.channels.size(), NcsTiming(plan.in.samples, plan.in.header.SamplingFrequency)),
      skew_(plan.in.channels.size(), 0.0)
{
    if (events)
        tagger_.emplace(*events, plan.interval, plan.line.duration, plan.limit);
    interleaved_.resize(static_cast<std::size_t>(plan.perChunk) * plan.recordBytes);
}

// Copies every record, file position by file position and a chunk at a
// time, into the open part.
RunFailure Run::copy()
{
    const std::vector<std::int32_t>& pieces = plan_.in.pieceRecords;
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
        if (pieces[piece] == 0)
            continue;
        if (RunFailure f = reader_.open(piece))
            return f;
        if (piece > 0)
            for (NcsTiming& t : timing_)
                t.restart();
        for (int first = 0; first < pieces[piece]; first += plan_.perChunk)
            if (RunFailure f = copychunk(first, std::min(plan_.perChunk, pieces[piece] - first)))
                return f;
        reader_.close(grown_);
    }
    // Only a range can leave no record: one that lies in a hole.
    if (!open_)
        return plan_.range ? plan_.range->outside(plan_.path) : runfailure(Failure::norecords, plan_.path.c_str());
    return endpart(std::nullopt);
}

// Reads count records of every channel from record first of their open
// files, and copies those the run keeps.
RunFailure Run::copychunk(int first, int count)
{
    const std::size_t last = plan_.in.channels.size() - 1;
    // The last channel's stamps make the synch array, and so decide which
    // records a range keeps: the other channels' chunks are read only when
    // it keeps any.
    if (RunFailure f = reader_.read(last, count))
        return f;
    bool any = !plan_.range;
    for (int k = 0; k < count && !any; ++k)
        any = plan_.range->holds(static_cast<double>(since(ncstimestamp(reader_.record(last, k)))), plan_.line.duration);
    for (std::size_t c = 0; c < last; ++c)
        if (RunFailure f = reader_.read(c, count, !any, first + count))
            return f;
    held_ = written_ = 0;
    for (int k = 0; k < count; ++k, ++records_)
        if (RunFailure f = take(k))
            return f;
    return flush();
}

// Copies record k of the chunk, when the run keeps it, into the open part
// or a new one; reports progress either way.
RunFailure Run::take(int k)
{
    const std::int64_t stamp = ncstimestamp(reader_.record(plan_.in.channels.size() - 1, k));
    elapsed_ = since(stamp);
    if (plan_.range && !plan_.range->holds(static_cast<double>(elapsed_), plan_.line.duration)) {
        report();
        return {};
    }
    gather(k, stamp);
    double start = 0;
    if (RunFailure f = place(stamp, start))
        return f;
    const std::int64_t reach = log_.size() ? std::max(log_.back().reach, stamp) : stamp;
    if (!log_.add({stamp, reach, static_cast<std::int32_t>(start)}))
        return runfailure(Failure::write, part_.name().c_str());
    ++held_;
    report();
    return {};
}

// Takes record k of every channel: its stamp and valid samples into the
// channel's timing, its samples interleaved into the chunk's next slot.
// last: the last channel's stamp.
void Run::gather(int k, std::int64_t last)
{
    const std::size_t n = plan_.in.channels.size();
    const unsigned char* samples[maxInputs];
    for (std::size_t c = 0; c < n; ++c) {
        const unsigned char* rec = reader_.record(c, k);
        const std::int64_t stamp = ncstimestamp(rec);
        timing_[c].add(stamp, ncsvalidsamples(rec));
        skew_[c] = std::fmax(skew_[c], std::fabs(static_cast<double>(stamp) - static_cast<double>(last)));
        samples[c] = rec + ncsRecordPrefix;
    }
    interleave(interleaved_.data() + static_cast<std::size_t>(held_) * plan_.recordBytes, samples, static_cast<int>(n),
               plan_.in.samples);
}

// The synch start of the record stamped stamp, in the open part or, where
// it can take no more, in a new one: every sample of a file must have a
// 32-bit time, and its samples a 32-bit count.
RunFailure Run::place(std::int64_t stamp, double& start)
{
    start = startof(stamp);
    const bool outside = start + plan_.length - 1 > plan_.limit;
    const bool full = open_ && log_.size() == capacity_;
    if (!outside && !full)
        return open_ ? RunFailure{} : beginpart();
    if (!plan_.split)
        return runfailure(full ? Failure::toolong : Failure::timerange, plan_.path.c_str());
    start = 0;  // a part counts from its own first record
    if (open_) {
        if (RunFailure f = flush(); f || (f = endpart(stamp)))
            return f;
    }
    return beginpart();
}

// The first file's first record counts from the run's reference stamp, a
// part's or a range's from itself; every other record from the one before.
double Run::startof(std::int64_t stamp) const
{
    if (open_ && log_.size() > 0) {
        const LoggedRecord& previous = log_.back();
        return synchafter(plan_.line, previous.start, plan_.length, plan_.line.off(previous.stamp, stamp),
                          plan_.interval);
    }
    return done_.empty() && !plan_.range ? synchfirst(static_cast<double>(elapsed_), plan_.interval) : 0.0;
}

// Opens the next file, at the record at hand, with a provisional header for
// every record it may take.
RunFailure Run::beginpart()
{
    capacity_ = static_cast<std::int32_t>(std::min<long long>(plan_.in.records - records_, plan_.perPart));
    base_ = done_.empty() && !plan_.range ? 0 : elapsed_;
    // Until the end a run cannot tell whether a second part follows: the first is named as the whole file.
    const std::string name = done_.empty() ? plan_.output : partname(plan_.output, static_cast<int>(done_.size()) + 1);
    part_ = AbfPart();
    if (!part_.open(name, abffile(plan_.recording, capacity_, plan_.start, base_)))
        return part_.failure();
    open_ = true;
    return {};
}

// Completes the open file: its synch array, its tags and its final header.
// next: the stamp of the next part's first record.
RunFailure Run::endpart(std::optional<std::int64_t> next)
{
    long long tags = 0;
    bool ok = part_.writesynch(log_, static_cast<std::uint32_t>(plan_.length));
    if (ok && tagger_ && tagger_->count() > 0)
        ok = (tags = tagger_->write(part_, log_, next)) >= 0;
    const auto records = static_cast<std::int32_t>(log_.size());
    AbfHeader header = abffile(plan_.recording, records, plan_.start, base_);
    abffinish(header, static_cast<std::int32_t>(tags));
    if (!ok || !part_.finish(header))
        return part_.failure();
    done_.push_back({std::move(part_), records});
    log_.clear();
    open_ = false;
    return {};
}

// Writes the chunk's records that are interleaved and not yet written.
RunFailure Run::flush()
{
    const std::size_t bytes = static_cast<std::size_t>(held_ - written_) * plan_.recordBytes;
    if (bytes > 0 && !part_.append(interleaved_.data() + static_cast<std::size_t>(written_) * plan_.recordBytes, bytes))
        return part_.failure();
    written_ = held_;
    return {};
}

// Shows the progress at each whole percent, and at the last record.
void Run::report()
{
    const long long last = plan_.in.records - 1;
    // One record alone divides 0 by 0; it reports completion.
    const int p = last == 0 ? 100 : static_cast<int>(100.0 * records_ / static_cast<double>(last) + 0.9);
    if (p == lastPercent_ && records_ != last)
        return;
    sink_.progress(p, textf(kWindow, records_ + 1, static_cast<int>(plan_.in.records),
                            numshort(static_cast<float>(elapsed_ / 1000000.0), 4).c_str()));
    lastPercent_ = p;
}

std::string Run::finalname(std::size_t k) const
{
    return done_.size() == 1 ? plan_.output : partname(plan_.output, static_cast<int>(k) + 1);
}

// Gives the finished files their names, never an input's, and tells what
// they hold.
RunFailure Run::commit(ConvertOutcome& outcome)
{
    for (std::size_t k = 0; k < done_.size(); ++k)
        for (const NcsChannel& c : plan_.in.channels)
            for (const NcsPiece& p : c.pieces)
                if (samefile(p.name, finalname(k)))
                    return runfailure(Failure::replacesinput, finalname(k).c_str());
    for (std::size_t k = 0; k < done_.size(); ++k) {
        if (!done_[k].part.commit(finalname(k)))
            return done_[k].part.failure();
        outcome.parts.push_back({finalname(k), done_[k].records});
    }
    return {};
}

// What the output leaves out: the records of files that grew, events
// outside its records; and what a combined file cannot show of its inputs.
void Run::warn() const
{
    for (const std::string& name : grown_)
        sink_.warning(textf(kGrew, name.c_str()));
    if (tagger_)
        for (const auto& [text, count] : {std::pair{kEventsLeftOut, tagger_->leftOut()}, {kEventsTooFar, tagger_->tooFar()}})
            if (count)
                sink_.warning(textf(text, plan_.events.c_str(), count, static_cast<long long>(tagger_->count())));

    warncombined(plan_.in, skew_, plan_.line.tolerance, sink_);
}

}  // namespace
