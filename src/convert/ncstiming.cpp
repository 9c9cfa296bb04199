#include "convert/ncstiming.h"

#include <cmath>

double synchafter(const NcsLine& line, double start, double length, double off, double interval)
{
    return start + length + (line.hole(off) ? std::round(off / interval) : 0.0);
}

double synchfirst(double elapsed, double interval)
{
    return std::fmax(0.0, std::round(elapsed / interval));
}

void NcsTiming::add(std::int64_t stamp, std::uint32_t valid)
{
    ++records;
    if (valid < static_cast<std::uint32_t>(samples))
        ++shortRecords;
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
        back -= off;
    }
}
