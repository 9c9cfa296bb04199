/*
 * Lays out, builds and writes one ABF output file: a header, the 16-bit samples of all records, a
 * synch array with one entry per record, and a tag section, where each section after the header
 * starts on a block boundary. abflayout derives the section positions from the record count and
 * the samples per record. abfrecording builds the header shared by all parts of a recording,
 * abffile adds one part's record count, synch pointer and start time, and abffinish adds the tag
 * pointer and the texts. AbfPart writes a provisional header, then the samples, then writesynch;
 * finish seeks back to overwrite the header, and commit gives the file its final name.
 */
#include "convert/abfpart.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "convert/lebytes.h"
#include "numtext/textf.h"
#include "platform/fileops.h"

namespace {

constexpr const char* kCreator = "Brackenwey";
constexpr const char* kComment = "Converted from TESSEL";

long long blocks(long long bytes)
{
    // Rounds up to whole blocks: 0 bytes gives 0 blocks, a block's worth gives 1, and one byte
    // more gives 2.
    return (bytes + static_cast<long long>(abfBlockSize) - 1) / static_cast<long long>(abfBlockSize);
}

bool writezeros(PendingFile& f, long long n)
{
    static const unsigned char zeros[abfBlockSize] = {};
    // Writes in chunks of at most one block; a count of zero or less writes nothing.
    for (; n > 0; n -= std::min<long long>(n, sizeof zeros))
        if (!f.write(zeros, static_cast<std::size_t>(std::min<long long>(n, sizeof zeros))))
            return false;
    return true;
}

// The opening time plus the elapsed time of a file's first record, in the
// ABF start fields; left 0 when the sum leaves the years a date can show.
void setstart(AbfHeader& a, const NcsTime& t, std::int64_t elapsed)
{
    // Far beyond any recording: corrupt stamps, which no date can show.
    if (elapsed > (1LL << 53) || elapsed < -(1LL << 53))
        return;
    using namespace std::chrono;
    // The opening moment is built as a day plus a time of day. The elapsed microseconds are
    // floored to milliseconds, so a negative elapsed time rounds toward earlier.
    const sys_days day = year{t.year} / t.month / t.day;
    const auto at = day + hours{t.hour} + minutes{t.minute} + seconds{t.second} + milliseconds{t.millisecond} +
                    floor<milliseconds>(microseconds{elapsed});
    // A sum that crosses midnight moves the date on: opened at 23:59:59.500 with 1 s elapsed gives
    // the next day at 00:00:00.500, with time 0 and 500 milliseconds.
    const sys_days startDay = floor<days>(at);
    const year_month_day ymd{startDay};
    const int y = static_cast<int>(ymd.year());
    // An impossible date, or a year outside 1900 to 9999, leaves the start fields untouched.
    if (!ymd.ok() || y < 1900 || y > 9999)
        return;
    const auto ms = (at - startDay).count();
    // The date is stored as year × 10000 + month × 100 + day.
    a.setint(abf::lFileStartDate, y * 10000 + static_cast<int>(unsigned(ymd.month())) * 100 +
                                      static_cast<int>(unsigned(ymd.day())));
    // Whole seconds since midnight here; the leftover milliseconds go in their own field.
    a.setint(abf::lFileStartTime, static_cast<std::int32_t>(ms / 1000));
    a.setint(abf::nFileStartMillisecs, static_cast<std::int32_t>(ms % 1000));
}

}  // namespace

AbfLayout abflayout(long long records, long long length)
{
    AbfLayout l;
    // Two bytes per sample. For example, 3 records of 4 samples give 24 data bytes, which fill one
    // block if the block is at least that large, so the synch array begins one block after
    // dataBlock.
    l.dataBytes = 2 * records * length;
    l.dataPad = blocks(l.dataBytes) * static_cast<long long>(abfBlockSize) - l.dataBytes;
    l.synchBlock = AbfLayout::dataBlock + blocks(l.dataBytes);
    // The synch section is records × entry size rounded up to whole blocks, and the tag section
    // follows it.
    l.synchBytes = blocks(records * AbfLayout::synchEntrySize) * static_cast<long long>(abfBlockSize);
    l.tagBlock = l.synchBlock + l.synchBytes / static_cast<long long>(abfBlockSize);
    return l;
}

AbfHeader abfrecording(const std::vector<AbfChannel>& channels, std::int32_t samples, float rate,
                       std::int32_t adMaxValue)
{
    using namespace abf;
    AbfHeader a;
    abfdefaults(a);
    const int n = static_cast<int>(channels.size());
    a.setint(nOperationMode, 3);
    // Samples per episode count all channels together, while samples per trace counts one channel.
    a.setint(lNumSamplesPerEpisode, samples * n);
    a.setint(lSamplesPerTrace, samples);
    // The interval is per sample across all channels: 2 channels at 32000 Hz give 1000000 / 2 /
    // 32000 = 15.625 µs.
    a.setreal(fADCSampleInterval, static_cast<float>(1000000.0 / n / rate));
    a.setint(lADCResolution, adMaxValue + 1);
    a.setint(nADCNumChannels, n);
    a.setreal(fADCRange, 10.0f);
    for (int c = 0; c < n; ++c) {
        const AbfChannel& ch = channels[c];
        a.setreal(fInstrumentScaleFactor, 1.0f, c);
        // Without a scale, a channel keeps factor 1 and "mV", so readers show plain A/D steps.
        a.settext(sADCUnits, "mV", c);
        // Readers show a sample times fADCRange / lADCResolution / fInstrumentScaleFactor.
        if (ch.microvolts) {
            const double resolution = a.getint(lADCResolution);
            // Uses a factor of range / resolution / microvolts-per-step, so the shown value is the
            // sample times microvolts-per-step. For example, with adMaxValue 32767 and 0.5 µV per
            // step, a sample of 100 shows 50 µV.
            a.setreal(fInstrumentScaleFactor, static_cast<float>(a.getreal(fADCRange) / resolution / *ch.microvolts), c);
            a.settext(sADCUnits, "uV", c);
        }
        // The name is copied up to the field's width, in the same way as any settext.
        a.settext(sADCChannelName, ch.name, c);
        a.setint(nADCSamplingSeq, c, c);
        a.setint(nADCPtoLChannelMap, c, c);
    }
    return a;
}

AbfHeader abffile(const AbfHeader& recording, std::int32_t records, const std::optional<NcsTime>& opened,
                  std::int64_t elapsed)
{
    using namespace abf;
    AbfHeader a = recording;
    // Read back from the recording header: samples per record across all channels.
    const std::int32_t length = a.getint(lNumSamplesPerEpisode);
    a.setint(lActualEpisodes, records);
    a.setint(lActualAcqLength, length * records);
    // The synch array's block number depends on this part's record count, so each part gets its
    // own pointer.
    a.setint(lSynchArrayPtr, static_cast<std::int32_t>(abflayout(records, length).synchBlock));
    a.setint(lSynchArraySize, records);
    // Without an opening time the start fields are left as they are.
    if (opened)
        setstart(a, *opened, elapsed);
    return a;
}

void abffinish(AbfHeader& a, std::int32_t tags)
{
    using namespace abf;
    // Recomputed from the header's own record count and length, so the header must have come from
    // abffile.
    const AbfLayout l = abflayout(a.getint(lActualEpisodes), a.getint(lNumSamplesPerEpisode));
    a.setint(lTagSectionPtr, static_cast<std::int32_t>(l.tagBlock));
    a.setint(lNumTagEntries, tags);
    // NUL-padded texts, as finished files carry them.
    std::array<char, 56> comment{};
    // The zeroed arrays span the whole field, so settext overwrites the default spaces with NULs
    // after the text.
    std::memcpy(comment.data(), kComment, std::strlen(kComment));
    a.settext(sFileComment, {comment.data(), comment.size()});
    std::array<char, 11> creator{};
    std::memcpy(creator.data(), kCreator, std::strlen(kCreator));
    a.settext(sCreatorInfo, {creator.data(), creator.size()});
}

bool AbfPart::open(const std::string& name, const AbfHeader& provisional)
{
    name_ = name;
    // Returns false as soon as any step fails: opening, turning off buffering, or writing the
    // placeholder header that reserves the header's bytes.
    dataBytes_ = 0;
    // Whole chunks go straight to the system; a stream buffer would only add a copy.
    return file_.open(name) && std::setvbuf(file_.file(), nullptr, _IONBF, 0) == 0 &&
           file_.write(provisional.bytes.data(), provisional.bytes.size());
}

bool AbfPart::writesynch(RecordLog& log, std::uint32_t length)
{
    // Must come after all samples are written. The data is padded to its block boundary, each
    // record then gets an entry holding its start and length, and zeros fill out the synch
    // section.
    const AbfLayout l = abflayout(log.size(), length);
    if (!writezeros(file_, l.dataPad))
        return false;
    std::vector<unsigned char> bytes;
    // The log is read batch by batch while b × batchSize stays below its size; an empty batch
    // before the end counts as a failure.
    for (std::int64_t b = 0; b * RecordLog::batchSize < log.size(); ++b) {
        const std::span<const LoggedRecord> batch = log.batch(b);
        if (batch.empty())
            return false;
        bytes.resize(batch.size() * AbfLayout::synchEntrySize);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            // The record's start is stored as an unsigned 32-bit value.
            putle(&bytes[8 * k], static_cast<std::uint32_t>(batch[k].start), 4);
            putle(&bytes[8 * k + 4], length, 4);
        }
        if (!file_.write(bytes.data(), bytes.size()))
            return false;
    }
    return writezeros(file_, l.synchBytes - log.size() * AbfLayout::synchEntrySize);
}

bool AbfPart::finish(const AbfHeader& final)
{
    // Goes back to the start and overwrites the provisional header with the final one, then
    // closes; any failed step returns false.
    return seekfile(file_.file(), 0) && file_.write(final.bytes.data(), final.bytes.size()) && file_.close();
}

bool AbfPart::commit(const std::string& name)
{
    // name_ follows the new name, so a failure reported after this names the final file.
    file_.retarget(name);
    name_ = name;
    return file_.commit();
}

RunFailure AbfPart::failure() const
{
    // Only a file that could not be created carries its folder; every other failure is reported as
    // a write failure of name_.
    if (file_.failed() == PENDING_CREATE) {
        RunFailure f = runfailure(Failure::create, name_.c_str());
        f.folder = file_.folder();
        f.error = file_.error();
        return f;
    }
    RunFailure f = runfailure(Failure::write, name_.c_str());
    f.error = file_.error();
    return f;
}

std::string abfname(const std::string& path, const std::string& outputdir)
{
    // Only the last component's extension counts: a dot in a folder name
    // must not move the output elsewhere.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A dot counts only within the last component: "rec.d/CSC1" gives "rec.d/CSC1.abf", not
    // "rec.abf".
    const std::size_t dot = path.rfind('.');
    std::string name = (dot != std::string::npos && dot >= base) ? path.substr(0, dot) : path;
    name += ".abf";
    if (outputdir.empty())
        return name;
    std::string dir = outputdir;
    // Adds '/' unless the folder already ends in '/' or '\'; "out" with "rec/CSC1.ncs" gives
    // "out/CSC1.abf".
    if (dir.find_last_of("/\\") != dir.size() - 1)
        dir += '/';
    return dir + name.substr(base);
}

std::string partname(const std::string& name, int part)
{
    const std::string suffix = ".abf";
    // ".abf" is removed before the suffix goes on, so "x.abf" and "x" both give "x_part2.abf" for
    // part 2.
    const bool abf = name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string stem = abf ? name.substr(0, name.size() - suffix.size()) : name;
    return stem + "_part" + std::to_string(part) + suffix;
}
