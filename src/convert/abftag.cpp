/*
 * Packs and unpacks the 64-byte comment tags of an ABF file, and writes a file's tag section from
 * an event stream. AbfTagger::write reads each event record and keeps those whose stamp lies in
 * the current file's span. For each one, recordat finds the record it fell during, and the stamp
 * becomes a tag time counted from that record's synch start. The tags go to the part in batches,
 * and the section is padded to a whole block. Earlier files' spans stay in spans_, so the last
 * file can count the events that no file held.
 */
#include "convert/abftag.h"

#include <algorithm>
#include <cmath>

#include "convert/lebytes.h"
#include "platform/fileops.h"

void puttag(std::vector<unsigned char>& out, std::int32_t time, std::string_view comment)
{
    using namespace abftag;
    const std::size_t at = out.size();
    // resize zero-fills the new 64 bytes, so any byte that no field covers stays 0.
    out.resize(at + abfTagSize);
    unsigned char* tag = out.data() + at;
    putle(tag + lTagTime.offset, static_cast<std::uint32_t>(time), 4);
    padcopy(reinterpret_cast<char*>(tag + sComment.offset), comment.substr(0, sComment.width), sComment.width);
    putle(tag + nTagType.offset, static_cast<std::uint16_t>(abfCommentTag), 2);
    putle(tag + nVoiceTagNumber.offset, 0, 2);
}

AbfTag gettag(const unsigned char* tag)
{
    using namespace abftag;
    AbfTag t;
    t.time = static_cast<std::int32_t>(getle(tag + lTagTime.offset, 4));
    t.comment.assign(reinterpret_cast<const char*>(tag + sComment.offset), sComment.width);
    // Trailing blanks and NULs are both cut; an all-blank comment gives npos, which wraps to 0
    // after + 1 and leaves an empty string.
    t.comment.erase(t.comment.find_last_not_of(std::string_view(" \0", 2)) + 1);
    t.type = static_cast<std::int16_t>(getle(tag + nTagType.offset, 2));
    t.voice = static_cast<std::int16_t>(getle(tag + nVoiceTagNumber.offset, 2));
    return t;
}

double abfsynchseconds(const AbfHeader& h, std::int64_t time)
{
    const float unit = h.getreal(abf::fSynchTimeUnit);
    // A unit of 0 or less falls back to the sample interval; both are microseconds, so with
    // interval 25 a time of 1000 is 1000 × 25 / 1e6 = 0.025 s.
    return static_cast<double>(time) * (unit > 0 ? unit : h.getreal(abf::fADCSampleInterval)) / 1e6;
}

bool readtags(std::FILE* f, long long size, const AbfHeader& h, int most, std::vector<AbfTag>& tags)
{
    tags.clear();
    const long long count = h.getint(abf::lNumTagEntries);
    const long long start = h.getint(abf::lTagSectionPtr) * static_cast<long long>(abfBlockSize);
    // A count of 0 passes whatever the pointer says; otherwise the section must start at or after
    // the second block and end within size.
    if (count < 0 || (count > 0 && (start < static_cast<long long>(abfBlockSize) ||
                                    start + count * static_cast<long long>(abfTagSize) > size)))
        return false;
    // A count of 10 with most 4 reads only the first 4 tags; a negative most reads none.
    const auto n = static_cast<std::size_t>(std::clamp<long long>(count, 0, std::max(most, 0)));
    std::vector<unsigned char> bytes(n * abfTagSize);
    if (n > 0 && (!seekfile(f, start) || std::fread(bytes.data(), abfTagSize, n, f) != n))
        return false;
    for (std::size_t k = 0; k < n; ++k)
        tags.push_back(gettag(bytes.data() + k * abfTagSize));
    return true;
}

namespace {

// Tags are written this many at a time.
constexpr std::size_t tagBatch = 512;

// The last record of the log whose reach is at or before stamp, searched
// from record k outwards: events come in time order, as a rule, so the
// search is short. The first record's reach is at or before stamp.
std::int64_t recordat(RecordLog& log, std::int64_t k, double stamp)
{
    const auto within = [&](std::int64_t i) {
        const LoggedRecord* r = log.at(i);
        return r && static_cast<double>(r->reach) <= stamp;
    };
    // Widen the bracket [lo, hi) in steps that double, then halve it.
    std::int64_t lo = k, hi = k + 1, step = 1;
    // Forward, lo stays within and the steps grow 1, 2, 4. From k = 3, with records 3 to 9 within
    // and 10 not, the brackets go [4,5), [5,7), [7,11), and halving gives 9. Backward, record 0 is
    // taken as within without a check, by the precondition.
    if (within(k)) {
        for (; hi < log.size() && within(hi); step *= 2)
            lo = hi, hi = std::min(log.size(), hi + step);
    } else {
        for (hi = k, lo = k - 1; lo > 0 && !within(lo); step *= 2)
            hi = lo, lo = std::max<std::int64_t>(0, lo - step);
    }
    // Halving keeps within(lo) true, and hi is either the log's end or a record not within, so lo
    // ends on the last record within.
    while (hi - lo > 1) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        (within(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace

long long AbfTagger::write(AbfPart& part, RecordLog& log, std::optional<std::int64_t> next)
{
    const LoggedRecord* first = log.at(0);
    if (!first || !events_.rewind())
        return -1;
    // A hole where a part ends belongs to it: its events keep their true times.
    const double end = static_cast<double>(log.back().reach) + duration_;
    // The span ends at the last record's reach plus one record's duration, or at the next part's
    // first stamp when that is later.
    spans_.push_back({static_cast<double>(first->stamp), next ? std::fmax(end, static_cast<double>(*next)) : end});
    const Span span = spans_.back();
    std::vector<unsigned char> tags;
    tags.reserve(tagBatch * abfTagSize);
    long long written = 0;
    std::int64_t k = 0;
    // Straight from each record's bytes into its tag: no event is decoded whole.
    while (const unsigned char* record = events_.nextrecord()) {
        const double stamp = static_cast<double>(nevstamp(record));
        if (stamp >= span.from && stamp < span.to) {
            // k carries over from the previous event, so events in order search from where the
            // last one landed.
            k = recordat(log, k, stamp);
            const LoggedRecord* r = log.at(k);
            if (!r)
                return -1;
            // Whole synch counts since the record's stamp: with r->start 5000, a stamp 1000
            // microseconds after r->stamp and interval 25, time is 5000 + 40 = 5040.
            const double time = r->start + std::trunc((stamp - static_cast<double>(r->stamp)) / interval_);
            if (time <= limit_) {
                puttag(tags, static_cast<std::int32_t>(time), nevtext(record));
                ++written;
            } else {
                ++tooFar_;
            }
        } else if (!next && std::none_of(spans_.begin(), spans_.end(),
                                          [&](const Span& s) { return stamp >= s.from && stamp < s.to; })) {
            // Reached only for the last file, and only for stamps that no span written so far
            // holds.
            ++leftOut_;
        }
        // A full batch of 512 tags is flushed, so at most one batch is held at a time.
        if (tags.size() == tagBatch * abfTagSize) {
            if (!part.append(tags.data(), tags.size()))
                return -1;
            tags.clear();
        }
    }
    // The outer modulo makes the pad 0 when the tags already end on a block boundary.
    const std::size_t pad = (abfBlockSize - tags.size() % abfBlockSize) % abfBlockSize;
    tags.resize(tags.size() + pad);
    // A failed event read also ends the loop, so failed() tells it apart from the end of the
    // events.
    if (events_.failed() || !part.append(tags.data(), tags.size()))
        return -1;
    return written;
}
