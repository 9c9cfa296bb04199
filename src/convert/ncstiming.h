#pragma once
// Continuity of an NCS recording's time stamps, and where each record
// starts in the ABF file's synch array. Each record should start one
// record's duration after the one before it: within half a sample interval
// either way it continues that record; later is a hole, whose time is
// missing; earlier or repeated is the clock stepped back, and the record
// still continues the one before it, in order.

#include <cstdint>
#include <optional>
#include <string>

// The line a recording's stamps should follow: one record's duration apart.
struct NcsLine {
    // samples per record, and the per-channel sampling frequency in Hz.
    NcsLine(std::int32_t samples, double rate) : duration(samples * 1e6 / rate), tolerance(0.5e6 / rate) {}

    // Microseconds that stamp lies after where a record continuing the one
    // stamped previous would start: a hole when above the tolerance, the
    // clock stepped back when below its negative. In floating point:
    // corrupt stamps may lie anywhere in 64 bits.
    double off(std::int64_t previous, std::int64_t stamp) const
    {
        return static_cast<double>(stamp) - static_cast<double>(previous) - duration;
    }
    bool hole(double off) const { return off > tolerance; }
    bool back(double off) const { return off < -tolerance; }

    double duration;   // of one record, microseconds
    double tolerance;  // half a sample interval, microseconds
};

// The synch start, in sample intervals of the interleaved stream (interval
// microseconds each), of a record whose stamp lies off after the line of
// the record before it, which starts at start and holds length samples: it
// follows that record directly, and after a hole by the hole's time too,
// rounded to whole intervals. Never less than start + length.
double synchafter(const NcsLine& line, double start, double length, double off, double interval);

// The synch start of a file's first record, elapsed microseconds after the
// run's reference stamp: rounded to whole intervals, never below 0.
double synchfirst(double elapsed, double interval);

// What a recording's stamps show, gathered record by record.
struct NcsTiming {
    NcsTiming(std::int32_t samples, double rate) : line(samples, rate), samples(samples) {}

    void add(std::int64_t stamp, std::uint32_t valid);
    // The next record opens a file that the acquisition began after it
    // stopped: its jump is a restart, not a hole.
    void restart() { restarting_ = true; }

    NcsLine line;
    std::int32_t samples;
    long long records = 0;
    // Holes: each one a break of the synch array. The last stamp minus the
    // first is the records' duration, less one record, plus missing, plus
    // paused, less back.
    long long holes = 0;
    double missing = 0;  // microseconds
    double largestHole = 0;
    long long backwards = 0;  // records whose clock stepped back
    double back = 0;          // microseconds in all
    long long shortRecords = 0;  // fewer valid samples than the record holds
    long long restarts = 0;
    double paused = 0;  // microseconds from where each file's records end to the next file's first
    std::optional<std::int64_t> first, last;

private:
    bool restarting_ = false;
};

// One line on the restarts, time stamps and valid samples of an input, each
// finding with what the output holds of it: "time-stamp holes: 3, 4.5 s
// missing, the largest 1.5 s (the synch array keeps each hole); ..."; empty
// when there is nothing to tell.
std::string timingsummary(const NcsTiming& t);
