/*
 * Reads one file once and sums up what it holds, without converting it. readinfo opens the file,
 * reads its head and picks a reader: ABF when the head is a whole ABF header starting with "ABF ",
 * NEV when the header text names an event file or the name ends in .nev, and NCS otherwise. Each
 * reader fills a record of values only, which info.cpp later renders. Every failure goes through
 * refuse, which shows one message and yields none. Memory stays small whatever the file's length,
 * because synch entries, events and NCS records are read in batches or a single pass.
 */
#include "cli/infomodel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/inputs.h"
#include "convert/lebytes.h"
#include "convert/ncstoabf.h"
#include "numtext/numshort.h"
#include "numtext/textf.h"
#include "platform/fileops.h"
#include "platform/frontend.h"

namespace {

std::nullopt_t refuse(const char* format, const std::string& path);
std::nullopt_t refuse(const std::string& message);

AbfInfo readabf(const std::string& path, std::FILE* f, const FileHead& head);
std::vector<AbfChannelInfo> abfchannels(const AbfHeader& a);
std::optional<NcsTime> abfstart(const AbfHeader& a);
std::optional<std::string> synchdamage(std::FILE* f, long long size, const AbfHeader& a);
void readfirsttags(std::FILE* f, long long size, const AbfHeader& a, AbfInfo& m);
std::string trimmed(std::string_view text);

std::optional<NevInfo> readnev(const std::string& path);

std::optional<NcsInfo> readncs(const std::string& path, std::FILE* f, const FileHead& head);
std::optional<NcsTiming> scantiming(std::FILE* f, std::int32_t recordSize, long long records, float frequency);

}  // namespace

std::optional<FileInfo> readinfo(const std::string& path)
{
    FilePtr f = openfile(path, "rb");
    if (!f)
        return refuse(kCouldntOpen, path);
    FileHead head;
    if (!readhead(f.get(), head))
        return refuse(kCouldntRead, path);
    // The length check comes before the signature test, and it is what lets readabf copy
    // abfHeaderSize bytes out of head without reading past its end.
    if (head.bytes.size() >= abfHeaderSize && std::memcmp(head.bytes.data(), "ABF ", 4) == 0)
        return readabf(path, f.get(), head);
    // Event files share the recordings' header form: the name or the header's file type tells them apart.
    if (head.text().find("-FileType Event") != std::string_view::npos || hasextension(path, ".nev"))
        return readnev(path);
    return readncs(path, f.get(), head);
}

namespace {

// Shows a message about the file at path; the record is none. The command
// shows the control bytes of a name.
std::nullopt_t refuse(const char* format, const std::string& path)
{
    // The format holds one %s, which receives the path.
    return refuse(textf(format, path.c_str()));
}

std::nullopt_t refuse(const std::string& message)
{
    messagebox(nullptr, message.c_str(), kFileErrorCaption);
    return std::nullopt;
}

AbfInfo readabf(const std::string& path, std::FILE* f, const FileHead& head)
{
    using namespace abf;
    AbfHeader a;
    // The copy is safe only because readinfo has already checked that head holds at least
    // abfHeaderSize bytes.
    std::memcpy(a.bytes.data(), head.bytes.data(), abfHeaderSize);
    AbfInfo m{
        .path = path,
        .version = a.getreal(fFileVersionNumber),
        .mode = a.getint(nOperationMode),
        .channels = a.getint(nADCNumChannels),
        .shown = abfchannels(a),
        .interval = a.getreal(fADCSampleInterval),
        .samples = a.getint(lActualAcqLength),
        .samplesPerTrace = a.getint(lSamplesPerTrace),
        .episodes = a.getint(lActualEpisodes),
        .synchEntries = a.getint(lSynchArraySize),
        .synchBlock = a.getint(lSynchArrayPtr),
        .synchDamage = synchdamage(f, head.size, a),
        .resolution = a.getint(lADCResolution),
        .start = abfstart(a),
        .creator = trimmed(a.gettext(sCreatorInfo)),
        .comment = trimmed(a.gettext(sFileComment)),
        .tags = a.getint(lNumTagEntries),
        .tagBlock = a.getint(lTagSectionPtr),
    };
    // This call must come after m is built, because it reads m.tags and m.tagBlock from it and
    // sets m.tagProblem.
    readfirsttags(f, head.size, a, m);
    return m;
}

std::vector<AbfChannelInfo> abfchannels(const AbfHeader& a)
{
    using namespace abf;
    std::vector<AbfChannelInfo> shown;
    // The clamp limits the loop to the channels the header has room for, so a negative or corrupt
    // count gives no entries or the maximum. The scale starts in double so that the whole division
    // chain is done in double.
    for (int c = 0; c < std::clamp(a.getint(nADCNumChannels), 0, abfMaxChannels); ++c)
        shown.push_back(
            {trimmed(a.gettext(sADCChannelName, c)), trimmed(a.gettext(sADCUnits, c)),
             double(a.getreal(fADCRange)) / a.getint(lADCResolution) / a.getreal(fInstrumentScaleFactor, c)});
    return shown;
}

std::optional<NcsTime> abfstart(const AbfHeader& a)
{
    const int date = a.getint(abf::lFileStartDate);
    const int time = a.getint(abf::lFileStartTime);
    if (!date)
        return std::nullopt;
    const int ms = a.getint(abf::nFileStartMillisecs);
    // The date is packed as year*10000+month*100+day, and the time is seconds since midnight. For
    // example, a time of 3725 gives 1:02:05.
    return NcsTime{date / 10000, date / 100 % 100, date % 100, time / 3600, time / 60 % 60, time % 60, ms};
}

// A synch array that the format's own reader refuses, or reads wrongly.
constexpr const char* kSynchBack = "damaged: record %lld starts before record %lld";
constexpr const char* kSynchNegative = "damaged: record %lld starts at %d, before the first record";
constexpr const char* kSynchOutside = "damaged: not within the file";
constexpr const char* kSynchUnread = "could not be read";

// What is wrong with the synch array of an ABF file of size bytes: starts
// that go back or below 0, or entries outside the file; none when nothing
// is. Read a batch at a time, whatever its length.
std::optional<std::string> synchdamage(std::FILE* f, long long size, const AbfHeader& a)
{
    constexpr long long batch = 8192;
    const long long count = a.getint(abf::lSynchArraySize);
    // lSynchArrayPtr counts blocks, so it is scaled to a byte offset. The multiplication is done
    // in long long so it cannot overflow int.
    const long long at = a.getint(abf::lSynchArrayPtr) * static_cast<long long>(abfBlockSize);
    if (count <= 0)
        return {};
    // Each entry takes 8 bytes. The array must start after the header and end within size, or none
    // of it is read.
    if (at < static_cast<long long>(abfHeaderSize) || at + 8 * count > size)
        return kSynchOutside;
    std::vector<unsigned char> bytes;
    std::int32_t previous = 0;
    for (long long first = 0; first < count; first += batch) {
        // The last batch is shorter than the rest. For example, a count of 10000 is read as 8192
        // entries, then 1808.
        const auto n = static_cast<std::size_t>(std::min(batch, count - first));
        bytes.resize(8 * n);
        if (!seekfile(f, at + 8 * first) || std::fread(bytes.data(), 8, n, f) != n)
            return kSynchUnread;
        for (std::size_t k = 0; k < n; ++k) {
            const long long record = first + static_cast<long long>(k) + 1;
            // Only the first 4 bytes of each 8-byte entry are checked: a record's start, read as
            // signed little-endian.
            const auto start = static_cast<std::int32_t>(getle(&bytes[8 * k], 4));
            if (start < 0)
                return textf(kSynchNegative, record, start);
            // Records are numbered from 1 in the messages, and previous only counts once the first
            // record has set it.
            if (record > 1 && start < previous)
                return textf(kSynchBack, record, record - 1);
            previous = start;
        }
    }
    return {};
}

constexpr const char* kTagsNegative = "a negative count";
constexpr const char* kTagsInHeader = "at block %d: not after the header";
constexpr const char* kTagsPastEnd = "at block %d: past the end of the file";
constexpr const char* kTagsUnread = "at block %d: could not be read";

// The first tags with their times, or why the section was not read, from
// the values readtags refuses.
void readfirsttags(std::FILE* f, long long size, const AbfHeader& a, AbfInfo& m)
{
    std::vector<AbfTag> tags;
    // readtags reads at most shownEvents tags. When it refuses, the reason is worked out below
    // from the same header values.
    if (readtags(f, size, a, shownEvents, tags)) {
        for (const AbfTag& t : tags)
            m.firstTags.push_back({t, abfsynchseconds(a, t.time)});
        return;
    }
    // The byte just past the tag section, computed in long long so a large count cannot wrap.
    const long long end =
        m.tagBlock * static_cast<long long>(abfBlockSize) + m.tags * static_cast<long long>(abfTagSize);
    // The checks run in order: a negative count first, then a block inside the header, then a
    // section past the end, and only then a plain read failure.
    m.tagProblem = m.tags < 0 ? kTagsNegative
                              : textf(m.tagBlock < 1 ? kTagsInHeader
                                      : end > size   ? kTagsPastEnd
                                                     : kTagsUnread,
                                      m.tagBlock);
}

std::string trimmed(std::string_view text)
{
    // A header text field ends at its first NUL, if it has one, and trailing blanks are then
    // dropped.
    std::string s(text.substr(0, text.find('\0')));
    trimblanks(s);
    return s;
}

std::optional<NevInfo> readnev(const std::string& path)
{
    NevFile nev;
    // The message comes from the reader itself, so here it is shown exactly as given.
    if (std::string problem; !nev.open(path, problem))
        return refuse(problem);
    NevInfo m{
        .path = path, .opened = ncsopened(nev.headertext()), .events = nev.count(), .partialBytes = nev.partialbytes()};
    // One pass, in fixed memory whatever the number of events.
    std::vector<bool> seen(65536);
    std::uint64_t earliest = UINT64_MAX, latest = 0, previous = 0;
    NevEvent e;
    for (std::int64_t k = 0; nev.next(e); ++k) {
        seen[e.ttl] = true;
        earliest = std::min(earliest, e.stamp);
        latest = std::max(latest, e.stamp);
        // Each step back from the event before counts once. The first event has nothing before it,
        // so it is never counted.
        m.outOfOrder += k > 0 && e.stamp < previous;
        previous = e.stamp;
        if (m.firstEvents.size() < static_cast<std::size_t>(shownEvents))
            m.firstEvents.push_back(e);
    }
    if (nev.failed())
        return refuse(kCouldntRead, path);
    for (int v = 0; v < 65536; ++v)
        if (seen[v])
            m.ttls.push_back(v);
    // Without events, earliest would still be UINT64_MAX, so both bounds stay none.
    if (m.events > 0) {
        m.earliest = earliest;
        m.latest = latest;
    }
    return m;
}

// The value of a keyword, or none when it was not found.
template <class T>
std::optional<T> present(bool found, T value)
{
    return found ? std::optional<T>(value) : std::nullopt;
}

constexpr const char* kNeither = "\n%s is neither an NCS recording nor an ABF file";

std::optional<NcsInfo> readncs(const std::string& path, std::FILE* f, const FileHead& head)
{
    NcsHeader h;
    const std::string_view text = head.text();
    // found records which keywords appeared, so a keyword that is present but zero can be told
    // apart from one that is missing.
    const NcsKeysFound found = readncsheader(text, h);
    // A recording has its whole header block, and in it some value the converter reads.
    if (head.size < static_cast<long long>(ncsHeaderSize) ||
        !(found.RecordSize || found.SamplingFrequency || found.ADMaxValue || found.ADChannel))
        return refuse(kNeither, path);
    NcsInfo m{.path = path,
              .RecordSize = present(found.RecordSize, h.RecordSize),
              .ADMaxValue = present(found.ADMaxValue, h.ADMaxValue),
              .ADChannel = present(found.ADChannel, h.ADChannel),
              .SamplingFrequency = present(found.SamplingFrequency, h.SamplingFrequency),
              .plausible = found.SamplingFrequency && ncsplausiblerate(h.SamplingFrequency),
              .microvolts = ncsmicrovolts(text),
              .opened = ncsopened(text)};
    // Records can be counted only with a usable size, and timed only with a rate.
    if (!found.RecordSize || !ncsrecordsizeok(h.RecordSize))
        return m;
    // Whole records fill the bytes after the header, and the remainder is a partial record. For
    // example, 2500 bytes with a RecordSize of 1044 give 2 records and 412 partial bytes.
    const long long bytes = head.size - static_cast<long long>(ncsHeaderSize);
    const long long count = bytes / h.RecordSize;
    m.records = NcsRecords{count, ncssamples(h.RecordSize), bytes - count * h.RecordSize};
    // Without records or with an implausible rate, the counts are still shown but no timing is
    // scanned.
    if (count == 0 || !m.plausible)
        return m;
    // A failed scan refuses the whole file, not just its timing.
    if (!(m.timing = scantiming(f, h.RecordSize, count, h.SamplingFrequency)))
        return refuse(kCouldntRead, path);
    // Multiplying by count first keeps the product in double. For example, 2 records of 512
    // samples at 32000 Hz give 0.032 s.
    m.duration = static_cast<double>(count) * ncssamples(h.RecordSize) / h.SamplingFrequency;
    return m;
}

// Records are read this many bytes at a time for their time stamps.
constexpr long long scanBytes = 512 * 1024;

// The time stamps and valid-sample counts of every record, read once from
// the first record on; none when a read fails.
std::optional<NcsTiming> scantiming(std::FILE* f, std::int32_t recordSize, long long records, float frequency)
{
    NcsTiming t(ncssamples(recordSize), frequency);
    // At least one record per chunk, so a record larger than scanBytes is still read one at a
    // time.
    const long long perChunk = std::max(1LL, scanBytes / recordSize);
    std::vector<unsigned char> chunk(static_cast<std::size_t>(perChunk * recordSize));
    // Records start right after the fixed header, wherever the earlier reads left the file
    // position.
    if (!seekfile(f, ncsHeaderSize))
        return std::nullopt;
    for (long long done = 0; done < records;) {
        const auto count = static_cast<std::size_t>(std::min(perChunk, records - done));
        if (std::fread(chunk.data(), recordSize, count, f) != count)
            return std::nullopt;
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned char* rec = chunk.data() + k * recordSize;
            // t.add is called once per record in file order, which its running counts of holes and
            // steps back rely on.
            t.add(ncstimestamp(rec), ncsvalidsamples(rec));
        }
        done += static_cast<long long>(count);
    }
    return t;
}

}  // namespace
