#pragma once
// The conversion run: NCS recordings, one channel per file, into one ABF
// file in gap-free mode with the channels interleaved sample by sample,
// followed by a synch array giving each record's start time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/abfheader.h"
#include "convert/abfpart.h"
#include "convert/ncsinput.h"
#include "convert/ncstiming.h"
#include "convert/report.h"
#include "convert/timerange.h"
#include "platform/frontend.h"
#include "progress/progresswindow.h"

// A run combines at most this many channels: the ADC channels of an ABF file.
inline constexpr int maxInputs = abfMaxChannels;

// The largest sample count and synch start (in sample intervals) of one
// ABF file: both are 32-bit fields.
inline constexpr std::int32_t abfMaxCount = 2147483647;

// Choices beyond the described conversion; the defaults give it exactly.
struct ConvertOptions {
    Use volts = Use::no;      // scale and units so that readers show microvolts
    Use startTime = Use::no;  // start date and time from the header's opening time
    Use names = Use::no;      // channels named after their inputs' AcqEntName
    bool split = false;       // a recording too long for one file goes into parts
    // Only the records that overlap [from, to) are converted, each whole.
    std::optional<TimeBound> from = {}, to = {};
    // An event file whose events become the file's tags, each in the span
    // of the records it falls in; empty: no tags.
    std::string events = {};
    std::int32_t limit = abfMaxCount;  // lowered by tests to split small recordings
};

// What a run made and saw.
struct ConvertOutcome {
    struct Part {
        std::string name;
        int records;
    };
    std::vector<Part> parts;        // the files written, in order; none after a failure
    std::vector<NcsTiming> timing;  // per channel, in order
    RunFailure failure;

    int records() const;  // in all parts
};

// Converts the channels (at least one, each of one file or more) into the
// ABF file output, or with options.split and a recording too long for one
// file into its parts NAME_part1.abf, NAME_part2.abf... More than maxInputs
// channels are refused. A failure leaves no output behind.
ConvertOutcome convertchannels(const std::vector<ChannelFiles>& channels, const std::string& output,
                               const ConvertOptions& options, ProgressSink& sink);

// A progress sink that fills a progress record, which the front end draws
// (progupdate), and shows warnings in message boxes owned by its window.
class RecordSink : public ProgressSink {
public:
    explicit RecordSink(ProgressWindow& record) : record_(record) {}
    void announce(const std::string& line, const std::string& output) override;
    void progress(int percent, const std::string& line) override;
    void warning(const std::string& text) override;

private:
    ProgressWindow& record_;
};

// The files of the current selection, in the converter parameter block.
struct FileSelection {
    std::int32_t combine = 'N';  // 'Y' or 'N' in the lowest byte
    std::vector<std::string> files;

    int nfiles() const { return static_cast<int>(files.size()); }
};

// The desktop program's run: converts the selection (or, with combine 'N'
// and several files, path alone) into one ABF file named after path, beside
// it. Returns the number of records written; 0 on any failure, which has
// then been shown through messagebox and left no output behind.
int ncstoabf(const FileSelection& block, const std::string& path, ProgressWindow& progress);

// Texts of a conversion's outcome, shown by the front ends' batch loops.
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kProcessingError = "Error in Processing Data";
inline constexpr const char* kStatusCaption = "Tessel ABF Converter";
inline constexpr const char* kStatusFormat = "Output file is %s.\n %d records selected.";
