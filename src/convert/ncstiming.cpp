/*
 * Sorts each record's stamp against the expected line and places records in the synch array.
 * NcsTiming::add compares each stamp with the one before. The first record only sets first and
 * last. After restart(), the next jump is counted as a pause. Otherwise a jump is counted as a
 * hole or a backward step, and one within the tolerance counts as neither. timingsummary turns the
 * counts into one line.
 */
#include "convert/ncstiming.h"

#include <cmath>
#include <string>
#include <vector>

#include "numtext/numshort.h"
#include "numtext/textf.h"

namespace {

// The parts of a warning: what was found, then what the output holds.
constexpr const char* kRestarts =
    "acquisition restarts: %lld, %s s paused in all (the synch array keeps each restart's jump)";
constexpr const char* kHoles =
    "time-stamp holes: %lld, %s s missing, the largest %s s (the synch array keeps each hole)";
constexpr const char* kBackwards = "stamps going backwards: %lld%s (the records continue in order)";
constexpr const char* kSteppedBack = ", %s s back in all";
constexpr const char* kShortRecords =
    "records with fewer than %d valid samples: %lld (their invalid samples are copied as data)";

// Converts microseconds to seconds for display: 1500000 is shown as 1.5.
std::string seconds(double micros)
{
    return numshort(static_cast<float>(micros / 1e6), 4);
}

}  // namespace

double synchafter(const NcsLine& line, double start, double length, double off, double interval)
{
    // With start 0, length 512, interval 31.25 and off 3125 counted as a hole, this gives 512 +
    // 100 = 612.
    return start + length + (line.hole(off) ? std::round(off / interval) : 0.0);
}

double synchfirst(double elapsed, double interval)
{
    // A stamp earlier than the reference would give a negative start, so it is held at 0.
    return std::fmax(0.0, std::round(elapsed / interval));
}

void NcsTiming::add(std::int64_t stamp, std::uint32_t valid)
{
    ++records;
    if (valid < static_cast<std::uint32_t>(samples))
        ++shortRecords;
    // The restart flag is used up by the next record, even when that record is the very first.
    const bool restarted = restarting_;
    restarting_ = false;
    if (!last) {
        first = last = stamp;
        return;
    }
    const double off = line.off(*last, stamp);
    last = stamp;
    if (restarted) {
        ++restarts;
        paused += off;
    } else if (line.hole(off)) {
        ++holes;
        missing += off;
        largestHole = std::fmax(largestHole, off);
    } else if (line.back(off)) {
        ++backwards;
        // off is negative here, so subtracting it adds to back as a positive amount.
        back -= off;
    }
}

std::string timingsummary(const NcsTiming& t)
{
    std::vector<std::string> parts;
    if (t.restarts)
        parts.push_back(textf(kRestarts, t.restarts, seconds(t.paused).c_str()));
    if (t.holes)
        parts.push_back(textf(kHoles, t.holes, seconds(t.missing).c_str(), seconds(t.largestHole).c_str()));
    if (t.backwards)
        parts.push_back(textf(kBackwards, t.backwards, textf(kSteppedBack, seconds(t.back).c_str()).c_str()));
    if (t.shortRecords)
        parts.push_back(textf(kShortRecords, t.samples, t.shortRecords));
    std::string line;
    // Findings are joined with "; ", and the result is empty when there is nothing to report.
    for (const std::string& p : parts)
        line += (line.empty() ? "" : "; ") + p;
    return line;
}
