#pragma once
// What a conversion decides before it copies: its inputs read and checked,
// the sizes and units of the files it writes, where parts begin, the range
// it keeps and the header its files share, each computed once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/abfheader.h"
#include "convert/ncsinput.h"
#include "convert/ncstiming.h"
#include "convert/ncstoabf.h"
#include "convert/report.h"
#include "convert/timerange.h"

// Everything a run decides before it copies.
struct RunPlan {
    std::string path;    // the first channel's first file, which names the run
    std::string output;  // the file, or the name its parts take theirs from
    NcsInputs in;
    int n = 0;                    // channels
    std::int32_t length = 0;      // samples of a record over all channels
    std::size_t recordBytes = 0;  // the same in bytes
    NcsLine line{1, 1};
    double interval = 0;  // fADCSampleInterval as stored: the unit of the synch array and the tags
    int perChunk = 0;     // records read at a time
    std::int32_t perPart = 0;  // records one file can hold
    double limit = 0;          // the largest sample count and synch time of one file
    bool split = false;
    std::optional<RecordRange> range;
    AbfHeader recording;           // what every file's header says, but its size and start
    std::optional<NcsTime> start;  // the opening time, where the start fields count from it
    std::string events;            // the event file whose events become tags
};

// Reads and checks the inputs of channels for a conversion into output,
// with warnings to sink, and plans the run.
RunFailure planrun(const std::vector<ChannelFiles>& channels, const std::string& output, const ConvertOptions& options,
                   ProgressSink& sink, RunPlan& p);
