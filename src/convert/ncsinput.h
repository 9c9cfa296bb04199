#pragma once
// The NCS inputs of a conversion: each channel's files opened and their
// headers checked against each other, the records they hold, the stamps
// that restarts and ranges need, and the records read a chunk at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/ncsheader.h"
#include "convert/report.h"
#include "platform/fileops.h"

// One channel as a caller names it: its file, then the files that continue
// it after the acquisition stopped and restarted, in time order.
using ChannelFiles = std::vector<std::string>;

// How a header value that tells readers what a recording is gets used.
enum class Use : std::uint8_t {
    no,         // not at all: the described header
    ifpresent,  // from each input whose header gives it
    required,   // from every input: one without is refused (units) or told (start time)
};

// What the header reading takes from the header beyond the record layout.
struct HeaderUse {
    Use volts = Use::no;      // microvolts a step, from ADBitVolts
    Use startTime = Use::no;  // the opening time
    Use names = Use::no;      // AcqEntName
    bool clock = false;       // the opening time for a range given as clock times
};

// One file of a channel.
struct NcsPiece {
    std::string name;
    long long size = 0;
    NcsHeader own;  // this file's values, for the consistency checks
    NcsKeysFound found;
    std::optional<double> microvolts;
    // Of its first and last records converted, read where restarts or a
    // range need them.
    std::int64_t firstStamp = 0, lastStamp = 0;
};

struct NcsChannel {
    std::vector<NcsPiece> pieces;  // in time order
    std::optional<std::string> entname;

    const NcsPiece& head() const { return pieces.front(); }
    const std::string& name() const { return pieces.front().name; }
};

// The inputs, read and checked.
struct NcsInputs {
    std::vector<NcsChannel> channels;
    NcsHeader header;  // the values the channels share; the last file's resolution
    std::optional<NcsTime> opened;  // of the first file, where asked for
    std::int32_t samples = 0;       // per record
    // Per file of the channels, from the first: the records every channel holds.
    std::vector<std::int32_t> pieceRecords;
    long long records = 0;  // in all
    bool unequal = false;   // channels of unequal length, cut to the shortest
    std::int64_t reference = 0;  // the first channel's first stamp, from which the synch array counts
};

// Opens every file (a missing one is named before any header is read),
// reads and checks the headers, counts the records and reads the stamps
// that the run's reference and, with stamps, restarts and ranges need.
// Warnings go to sink; the failure is returned.
RunFailure readinputs(const std::vector<ChannelFiles>& files, const HeaderUse& use, bool stamps, ProgressSink& sink,
                      NcsInputs& in);

// Warns of what a combined file cannot show of its inputs: the stamps of
// any but the last channel, which alone reach the synch array (skew: per
// channel the largest distance of its stamps from the last channel's;
// tolerance: what is no distance), and more than one resolution for
// channels without a scale of their own from ADBitVolts.
void warncombined(const NcsInputs& in, const std::vector<double>& skew, double tolerance, ProgressSink& sink);

// The records of every channel, read a chunk at a time, one file position
// after another: the first files of all channels, then those that continue
// them.
class NcsReader {
public:
    NcsReader(const NcsInputs& in, int perChunk);

    // Opens file piece of every channel at its first record.
    RunFailure open(std::size_t piece);
    // Reads the next count records of channel c, or with skip passes over
    // them to the record next of its open file.
    RunFailure read(std::size_t c, int count, bool skip = false, long long next = 0);
    // Record k of channel c's chunk.
    const unsigned char* record(std::size_t c, int k) const
    {
        return channels_[c].chunk.data() + static_cast<std::size_t>(k) * recordSize_;
    }
    // Closes the open files, naming those that grew since their sizes were
    // taken: an acquisition may still be writing, and what came after is
    // not converted.
    void close(std::vector<std::string>& grown);

private:
    struct Open {
        FilePtr file;
        std::vector<unsigned char> chunk;
    };
    const NcsInputs& in_;
    std::size_t recordSize_;
    std::size_t piece_ = 0;
    std::vector<Open> channels_;
};
