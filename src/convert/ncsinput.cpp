/*
 * Reads and checks every input file before a conversion, then reads the records chunk by chunk
 * while it runs. readinputs opens all files first, then calls readheaders, which uses readpiece on
 * each file, then countrecords and readstamps, in that order: counting needs the shared
 * RecordSize, and the stamp reads need the per-position record counts. The results all go into one
 * NcsInputs. NcsReader reopens the files one position at a time and reads unbuffered past the
 * header. warncombined compares each channel with the shared header and with the last channel's
 * stamps.
 */
#include "convert/ncsinput.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "numtext/numshort.h"
#include "numtext/textf.h"

namespace {

// Takes the listed channels that are off, then the last channel, then the first.
constexpr const char* kStampsDisagree =
    "\nThe combined inputs' time stamps disagree: %s; the synch array holds the stamps of %s, counted from the first "
    "stamp of %s";
constexpr const char* kStampsBy = "%s by up to %s s";
constexpr const char* kResolutions =
    "\nThe combined inputs differ in ADMaxValue: %s; the header holds one resolution, %d, which readers apply to "
    "every channel without its own scale from ADBitVolts";
constexpr const char* kResolutionOf = "%s %d";
constexpr const char* kChannel = "channel %d (%s)";
constexpr const char* kNoOpening = "\n%s gives no opening time: the start date and time are left 0";
constexpr const char* kUnscaled = "\n%s gives no usable ADBitVolts: its channel is written unscaled, as --plain writes it";

// "a, b, c" of the texts.
std::string listed(const std::vector<std::string>& texts)
{
    // Joins with ", ": {"a", "b"} gives "a, b", and no texts give an empty string.
    std::string list;
    for (const std::string& t : texts)
        list += (list.empty() ? "" : ", ") + t;
    return list;
}

// A record count of 32 bits: lActualEpisodes holds them, however a file is split.
constexpr long long maxRecords = std::numeric_limits<std::int32_t>::max();

// Every file of every channel, opened once for all the planning reads.
using OpenFiles = std::vector<std::vector<FilePtr>>;

// Declared here so readinputs can call them before their definitions; each depends on what the one
// before it filled in.
RunFailure readheaders(NcsInputs& in, const OpenFiles& files, const HeaderUse& use, ProgressSink& sink);
RunFailure countrecords(NcsInputs& in);
RunFailure readstamps(NcsInputs& in, const OpenFiles& files, bool pieces);

}  // namespace

// Clears in first, so a reused NcsInputs keeps nothing of an earlier run.
RunFailure readinputs(const std::vector<ChannelFiles>& files, const HeaderUse& use, bool stamps, ProgressSink& sink,
                      NcsInputs& in)
{
    in = NcsInputs();
    // Indexed like in.channels and their pieces: files[c][k] is the open file of
    // in.channels[c].pieces[k].
    OpenFiles open;
    for (const ChannelFiles& channel : files) {
        NcsChannel& c = in.channels.emplace_back();
        std::vector<FilePtr>& opened = open.emplace_back();
        for (const std::string& name : channel) {
            // The name is stored before the open, so the failure can name the file that would not
            // open.
            c.pieces.emplace_back().name = name;
            if (!opened.emplace_back(openfile(name, "rb")))
                return filefailure(Failure::open, name);
        }
    }
    // Headers come first: countrecords divides by the RecordSize they set.
    if (RunFailure f = readheaders(in, open, use, sink))
        return f;
    if (RunFailure f = countrecords(in))
        return f;
    return readstamps(in, open, stamps);
}

// Only channels before the last are checked for skew, because the last channel is the one skew is
// measured against.
void warncombined(const NcsInputs& in, const std::vector<double>& skew, double tolerance, ProgressSink& sink)
{
    const std::vector<NcsChannel>& channels = in.channels;
    const int n = static_cast<int>(channels.size());
    auto channel = [&](int c) { return textf(kChannel, c, channels[c].name().c_str()); };
    std::vector<std::string> off;
    for (int c = 0; c + 1 < n; ++c)
        if (skew[c] > tolerance)
            off.push_back(textf(kStampsBy, channel(c).c_str(), numshort(static_cast<float>(skew[c] / 1e6), 4).c_str()));
    if (!off.empty())
        sink.warning(textf(kStampsDisagree, listed(off).c_str(), channel(n - 1).c_str(), channel(0).c_str()));

    std::vector<std::string> maxima;
    bool differ = false, unscaled = false;
    for (int c = 0; c < n; ++c) {
        const NcsPiece& head = channels[c].head();
        // One channel whose first file has no microvolts value is enough to make the resolution
        // matter.
        unscaled = unscaled || !head.microvolts;
        if (head.found.ADMaxValue) {
            maxima.push_back(textf(kResolutionOf, channel(c).c_str(), head.own.ADMaxValue));
            // in.header.ADMaxValue holds the last file's value, so the last channel never differs
            // unless its own files differ.
            differ = differ || head.own.ADMaxValue != in.header.ADMaxValue;
        }
    }
    // When every channel carries its own ADBitVolts scale, the shared resolution is not used, so
    // there is no warning.
    if (differ && unscaled)
        sink.warning(textf(kResolutions, listed(maxima).c_str(), in.header.ADMaxValue + 1));
}

// Each channel gets a buffer of perChunk whole records: perChunk 64 with RecordSize 100 gives 6400
// bytes.
NcsReader::NcsReader(const NcsInputs& in, int perChunk)
    : in_(in), recordSize_(static_cast<std::size_t>(in.header.RecordSize)), channels_(in.channels.size())
{
    for (Open& c : channels_)
        c.chunk.resize(static_cast<std::size_t>(perChunk) * recordSize_);
}

RunFailure NcsReader::open(std::size_t piece)
{
    // Kept so that read failures and close can name this position's files.
    piece_ = piece;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const std::string& name = in_.channels[c].pieces[piece].name;
        // Read-only: recordings are never modified and often sit on read-only media.
        channels_[c].file = openfile(name, "rb");
        if (!channels_[c].file)
            return filefailure(Failure::open, name);
        // Whole chunks go straight to the system; a stream buffer would only add a copy.
        std::setvbuf(channels_[c].file.get(), nullptr, _IONBF, 0);
        // Starts each file at its first record, just past the fixed-size header.
        if (!seekfile(channels_[c].file.get(), ncsHeaderSize))
            return filefailure(Failure::read, name);
    }
    return {};
}

// With skip nothing is read into the chunk; the file is moved to absolute record next, not forward
// by count. With next 128 and RecordSize 100, it goes to ncsHeaderSize + 12800.
RunFailure NcsReader::read(std::size_t c, int count, bool skip, long long next)
{
    std::FILE* f = channels_[c].file.get();
    const auto n = static_cast<std::size_t>(count);
    errno = 0;  // a short read at the end of a file sets none
    const bool ok = skip ? seekfile(f, static_cast<long long>(ncsHeaderSize) + next * static_cast<long long>(recordSize_))
                         : std::fread(channels_[c].chunk.data(), recordSize_, n, f) == n;
    return ok ? RunFailure{} : filefailure(Failure::read, in_.channels[c].pieces[piece_].name);
}

void NcsReader::close(std::vector<std::string>& grown)
{
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const NcsPiece& p = in_.channels[c].pieces[piece_];
        // p.size was measured when the header was read, so any growth since then was written
        // during the run.
        if (filesize(channels_[c].file.get()) > p.size)
            grown.push_back(p.name);
        channels_[c].file.reset();
    }
}

namespace {

// The values of the header of p, file f of channel c; the checks of a file
// that continues a channel against the channel's first.
RunFailure readpiece(NcsInputs& in, std::size_t c, NcsPiece& p, std::FILE* f, const HeaderUse& use,
                     ProgressSink& sink)
{
    FileHead head;
    errno = 0;
    // readhead fills in both the file's size and its header text.
    if (!readhead(f, head))
        return filefailure(Failure::read, p.name);
    p.size = head.size;
    const std::string_view text = head.text();
    // Set before parsing so that readncsheader can overwrite it only when the header names a
    // channel.
    p.own.ADChannel = static_cast<std::int32_t>(c);  // a channel without a number is named by position
    p.found = readncsheader(text, p.own);
    // microvolts is filled only when volts are used. Required makes a missing value fatal for
    // every file, while ifpresent warns only for a channel's first file.
    if (use.volts != Use::no && !(p.microvolts = ncsmicrovolts(text)) && use.volts == Use::required)
        return runfailure(Failure::novalue, p.name.c_str(), "ADBitVolts");
    NcsChannel& channel = in.channels[c];
    const NcsPiece& first = channel.head();
    if (&p == &first) {
        if (use.volts == Use::ifpresent && !p.microvolts)
            sink.warning(textf(kUnscaled, p.name.c_str()));
        // The opening time is read only from the first channel's first file. When it is absent,
        // only Use::required warns; otherwise in.opened stays empty without a word.
        if (c == 0 && (use.startTime != Use::no || use.clock) && !(in.opened = ncsopened(text)) &&
            use.startTime == Use::required)
            sink.warning(textf(kNoOpening, p.name.c_str()));
        if (use.names != Use::no)
            channel.entname = ncsentname(text);
    } else {
        // A file that continues a channel must be that channel, at its scale.
        const char* differ = p.found.ADChannel && first.found.ADChannel && p.own.ADChannel != first.own.ADChannel
                                 ? "ADChannel"
                             : p.found.ADMaxValue != first.found.ADMaxValue || p.own.ADMaxValue != first.own.ADMaxValue
                                 ? "ADMaxValue"
                             : p.microvolts != first.microvolts ? "ADBitVolts"
                                                                : nullptr;
        if (differ)
            return runfailure(Failure::differ, first.name.c_str(), p.name.c_str(), differ);
    }
    // A value a header gives must be usable.
    const NcsHeader& v = p.own;
    if (p.found.RecordSize && !ncsrecordsizeok(v.RecordSize))
        return runfailure(Failure::novalue, p.name.c_str(), "RecordSize");
    if (p.found.SamplingFrequency && !ncsplausiblerate(v.SamplingFrequency))
        return runfailure(Failure::rate, p.name.c_str(), keyvalue(text, *findkey(kwSamplingFrequency, text)),
                          ncsMinFrequency, ncsMaxFrequency);
    // Excluding the 32-bit maximum keeps ADMaxValue + 1, as warncombined prints it, within range.
    if (p.found.ADMaxValue && (v.ADMaxValue <= 0 || v.ADMaxValue == std::numeric_limits<std::int32_t>::max()))
        return runfailure(Failure::novalue, p.name.c_str(), "ADMaxValue");
    return {};
}

// Every file's header. The channels of one file share one record layout
// and sample clock; the resolution alone may differ (the last file's is
// used).
RunFailure readheaders(NcsInputs& in, const OpenFiles& files, const HeaderUse& use, ProgressSink& sink)
{
    // The first files that gave a record size and a frequency, to name in a mismatch.
    const NcsPiece* sizeFrom = nullptr;
    // These point into the pieces vectors; they stay valid because no vector grows while headers
    // are read.
    const NcsPiece* rateFrom = nullptr;
    bool resolution = false;
    for (std::size_t c = 0; c < in.channels.size(); ++c) {
        for (std::size_t k = 0; k < in.channels[c].pieces.size(); ++k) {
            NcsPiece& p = in.channels[c].pieces[k];
            if (RunFailure f = readpiece(in, c, p, files[c][k].get(), use, sink))
                return f;
            const NcsHeader& v = p.own;
            if (p.found.RecordSize) {
                // RecordSize and SamplingFrequency must be equal across every file of every
                // channel, so the first file that gave a value is enough to compare against.
                if (sizeFrom && sizeFrom->own.RecordSize != v.RecordSize)
                    return runfailure(Failure::differ, sizeFrom->name.c_str(), p.name.c_str(), "RecordSize");
                sizeFrom = sizeFrom ? sizeFrom : &p;
                in.header.RecordSize = v.RecordSize;
            }
            if (p.found.SamplingFrequency) {
                if (rateFrom && rateFrom->own.SamplingFrequency != v.SamplingFrequency)
                    return runfailure(Failure::differ, rateFrom->name.c_str(), p.name.c_str(), "SamplingFrequency");
                rateFrom = rateFrom ? rateFrom : &p;
                in.header.SamplingFrequency = v.SamplingFrequency;
            }
            if (p.found.ADMaxValue) {
                resolution = true;
                // ADMaxValue may differ between channels: each file that gives one overwrites it,
                // so the last one given wins.
                in.header.ADMaxValue = v.ADMaxValue;
            }
        }
    }
    // Only the first missing value is reported, and it is named against the last channel's first
    // file.
    const char* missing = !sizeFrom ? "RecordSize" : !rateFrom ? "SamplingFrequency" : !resolution ? "ADMaxValue" : nullptr;
    if (missing)
        return runfailure(Failure::novalue, in.channels.back().name().c_str(), missing);
    in.samples = ncssamples(in.header.RecordSize);
    return {};
}

// The records of each file position that every channel holds: the k-th
// files of the channels hold the same stretch of time.
RunFailure countrecords(NcsInputs& in)
{
    const long long recordSize = in.header.RecordSize;
    // Whole records after the header. A trailing partial record is dropped, and a file shorter
    // than the header counts 0 rather than a negative number.
    auto count = [&](const NcsPiece& p) { return std::max(0LL, (p.size - static_cast<long long>(ncsHeaderSize)) / recordSize); };
    const NcsChannel& first = in.channels.front();
    // Every channel must have as many files as the first, because file positions are matched
    // across channels.
    for (const NcsChannel& c : in.channels)
        if (c.pieces.size() != first.pieces.size())
            return runfailure(Failure::piecesdiffer, first.name().c_str(), static_cast<int>(first.pieces.size()),
                              c.name().c_str(), static_cast<int>(c.pieces.size()));
    for (std::size_t k = 0; k < first.pieces.size(); ++k) {
        long long fewest = count(in.channels.back().pieces[k]);
        for (const NcsChannel& c : in.channels)
            fewest = std::min(fewest, count(c.pieces[k]));
        for (const NcsChannel& c : in.channels)
            in.unequal = in.unequal || count(c.pieces[k]) != fewest;
        // More than 32 bits of them are refused anyway; the sum must not overflow first.
        in.pieceRecords.push_back(static_cast<std::int32_t>(std::min(fewest, maxRecords)));
        in.records += in.pieceRecords.back();
    }
    // A run with no common records at all fails, and the channel holding the fewest records
    // overall is named.
    if (in.records > 0)
        return {};
    auto held = [&](const NcsChannel& c) {
        long long n = 0;
        for (const NcsPiece& p : c.pieces)
            n += count(p);
        return n;
    };
    const NcsChannel* shortest = &in.channels.back();
    // The comparison is strict, so the last channel stays the one named unless another holds
    // fewer.
    for (const NcsChannel& c : in.channels)
        if (held(c) < held(*shortest))
            shortest = &c;
    return runfailure(Failure::norecords, shortest->name().c_str());
}

// The first stamp of the first channel, the run's reference, and with
// pieces the first and last converted stamps of every file, which restarts
// and ranges need.
RunFailure readstamps(NcsInputs& in, const OpenFiles& files, bool pieces)
{
    const long long recordSize = in.header.RecordSize;
    // Without pieces, only the first channel is read, and only its first non-empty file, because
    // of the break below.
    for (std::size_t c = 0; c < in.channels.size() && (c == 0 || pieces); ++c) {
        const NcsPiece* before = nullptr;
        for (std::size_t k = 0; k < in.channels[c].pieces.size(); ++k) {
            NcsPiece& p = in.channels[c].pieces[k];
            // Positions with no common records are skipped, so their stamps stay 0 and before
            // keeps pointing at the last non-empty file.
            if (in.pieceRecords[k] == 0)
                continue;
            std::FILE* f = files[c][k].get();
            // Reads the record's first 8 bytes at its absolute offset; the stamp is decoded even
            // after a failed read, but the failure is returned.
            auto stampat = [&](long long record, std::int64_t& stamp) {
                unsigned char bytes[8];
                errno = 0;
                const bool ok = seekfile(f, static_cast<long long>(ncsHeaderSize) + record * recordSize) &&
                                std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
                stamp = ncstimestamp(bytes);
                return ok;
            };
            // The last stamp is taken from the last record converted, pieceRecords[k] - 1, which
            // may come before the file's own end.
            if (!stampat(0, p.firstStamp) || (pieces && !stampat(in.pieceRecords[k] - 1, p.lastStamp)))
                return filefailure(Failure::read, p.name);
            if (!before && c == 0)
                in.reference = p.firstStamp;
            if (!pieces)
                break;
            // Each file must begin strictly after the end of the channel's previous non-empty
            // file; an equal stamp is refused too.
            if (before && p.firstStamp <= before->lastStamp)
                return runfailure(Failure::pieceorder, p.name.c_str(), before->name.c_str());
            before = &p;
        }
    }
    return {};
}

}  // namespace
