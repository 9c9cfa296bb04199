#pragma once
// An ABF file of a recording as it is written: where its sections lie, what
// its header says, and the file itself from its provisional header to its
// final one. A recording too long for one file is written as several such
// parts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/abfheader.h"
#include "convert/ncsheader.h"
#include "convert/report.h"
#include "convert/synchlog.h"
#include "platform/pendingfile.h"

// Where the sections of a file lie. The header fills the first blocks and
// the data follows it; the data is padded to whole blocks, then the synch
// array fills whole blocks of 64 entries, and the tags follow it.
struct AbfLayout {
    static constexpr long long dataBlock = abfHeaderSize / abfBlockSize;  // lDataSectionPtr
    static constexpr long long synchEntrySize = 8;                        // lStart and lLength
    long long dataBytes = 0;
    long long dataPad = 0;     // zeros after the data, to the end of its last block
    long long synchBlock = 0;  // lSynchArrayPtr
    long long synchBytes = 0;  // with the zeros to the end of its last block
    long long tagBlock = 0;    // lTagSectionPtr
};

// The layout of a file of records records of length samples each, over all
// channels.
AbfLayout abflayout(long long records, long long length);

// A channel as the header shows it.
struct AbfChannel {
    std::string name;                  // cut to the field's 10 characters
    std::optional<double> microvolts;  // a step; none: the described "mV" scale
};

// The header every file of a recording shares: gap-free, the channels with
// their names and scales, the sample interval of the interleaved stream and
// the resolution; sizes and start are a file's own (abffile).
AbfHeader abfrecording(const std::vector<AbfChannel>& channels, std::int32_t samples, float rate,
                       std::int32_t adMaxValue);

// The header of one file of records records whose first record starts
// elapsed microseconds after opened, the opening time; without one the
// start stays 0.
AbfHeader abffile(const AbfHeader& recording, std::int32_t records, const std::optional<NcsTime>& opened,
                  std::int64_t elapsed);

// Completes a file's header: where its tags lie and how many there are,
// and the comment and creator of a finished file.
void abffinish(AbfHeader& header, std::int32_t tags);

// The output name for an input: its extension (or, without one, nothing)
// replaced by ".abf"; put in outputdir when that is not empty.
std::string abfname(const std::string& path, const std::string& outputdir = {});

// The name of part number (from 1) of a split output named name.
std::string partname(const std::string& name, int part);

// A file being written under a temporary name beside its own, removed
// unless it is committed.
class AbfPart {
public:
    // Creates the file, named after name, and writes the provisional header.
    bool open(const std::string& name, const AbfHeader& provisional);
    bool append(const void* data, std::size_t n) { return file_.write(data, n); }
    // Ends the data section and writes the synch array of log's records.
    bool writesynch(RecordLog& log, std::uint32_t length);
    // Writes the final header and closes the file, keeping it for commit.
    bool finish(const AbfHeader& final);
    // Renames the finished file to name, in its folder.
    bool commit(const std::string& name);

    std::FILE* file() const { return file_.file(); }
    const std::string& name() const { return name_; }
    // Why a step failed: the file could not be made, written or renamed.
    RunFailure failure() const;

private:
    PendingFile file_;
    std::string name_;
    long long dataBytes_ = 0;
};
