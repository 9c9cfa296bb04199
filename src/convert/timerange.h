#pragma once
// The part of a recording to convert: records that overlap a range of time,
// each bound given in seconds from the first record or as a clock time.

#include <optional>
#include <string>
#include <string_view>

#include "convert/ncsheader.h"
#include "convert/report.h"

struct TimeBound {
    // Microseconds from the first record, or with clock from midnight of the
    // day the recording was opened.
    double micros = 0;
    bool clock = false;
};

// "12.5" (seconds) or "HH:MM:SS[.ffffff]"; hours past 23 run into the
// following days, so a night recording can be cut after midnight. None for
// any other text.
std::optional<TimeBound> parsetimebound(std::string_view text);

// Microseconds of the day of a clock time.
inline double daymicros(int hour, int minute, int second, double fractionMicros)
{
    return ((hour * 60.0 + minute) * 60.0 + second) * 1e6 + fractionMicros;
}

// A range resolved against a recording, in microseconds from its first
// record; a bound not given is none.
struct RecordRange {
    std::optional<double> from, to;
    double spanEnd = 0;  // the end of the recording's last record

    // Whether a record that starts elapsed microseconds after the first and
    // lasts duration overlaps the range, in whole or in part.
    bool holds(double elapsed, double duration) const
    {
        return (!to || elapsed < *to) && (!from || elapsed + duration > *from);
    }
    // The failure of a range in which no record lies, naming path and the
    // span of the records.
    RunFailure outside(const std::string& path) const;
};

// Resolves the bounds against a recording opened at opened (which a clock
// time needs: its absence is told of first, the first input) whose records
// end spanEnd microseconds after the first began. A range that lies
// outside them fails at once; one in a hole only as the records are read.
RunFailure resolverange(const std::optional<TimeBound>& from, const std::optional<TimeBound>& to,
                        const std::optional<NcsTime>& opened, double spanEnd, const std::string& first,
                        const std::string& path, RecordRange& range);
