#pragma once
// What tessel info finds in a file: one record per kind of file, read once,
// holding values only; info.cpp shows them as text or JSON.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "convert/abftag.h"
#include "convert/ncsheader.h"
#include "convert/ncstiming.h"
#include "convert/nevfile.h"

// Events and tags shown one by one: the first few, enough to recognise a protocol.
inline constexpr int shownEvents = 5;

struct AbfChannelInfo {
    std::string name, units;  // without trailing blanks
    double unitsPerStep;      // fADCRange / lADCResolution / fInstrumentScaleFactor
};

struct AbfTagInfo {
    AbfTag tag;
    double seconds;  // from the first record
};

struct AbfInfo {
    std::string path;
    float version;
    int mode;                           // nOperationMode
    int channels;                       // nADCNumChannels as written
    std::vector<AbfChannelInfo> shown;  // those of them the header can hold
    float interval;                     // fADCSampleInterval, microseconds
    int samples, samplesPerTrace, episodes;
    int synchEntries, synchBlock;
    std::optional<std::string> synchDamage;  // none when the synch array is sound
    int resolution;
    std::optional<NcsTime> start;  // none when lFileStartDate is 0
    std::string creator, comment;
    int tags, tagBlock;
    std::vector<AbfTagInfo> firstTags{};
    std::optional<std::string> tagProblem{};  // why the tag section was not read
};

struct NevInfo {
    std::string path;
    std::optional<NcsTime> opened;
    long long events;
    int partialBytes;                                   // of a trailing incomplete record, left out
    std::optional<std::uint64_t> earliest{}, latest{};  // microseconds; none without events
    long long outOfOrder = 0;                           // events stamped before the one before them
    std::vector<int> ttls{};                            // the distinct values, ascending
    std::vector<NevEvent> firstEvents{};
};

struct NcsRecords {
    long long count;
    int samples;             // per record
    long long partialBytes;  // after the last whole record
};

struct NcsInfo {
    std::string path;
    // The header values the converter reads; none where the keyword is missing.
    std::optional<std::int32_t> RecordSize, ADMaxValue, ADChannel;
    std::optional<float> SamplingFrequency;
    bool plausible;                    // the frequency lies within what is converted
    std::optional<double> microvolts;  // per step
    std::optional<NcsTime> opened;
    std::optional<NcsRecords> records{};  // none without a usable RecordSize
    std::optional<NcsTiming> timing{};    // none without records and a plausible frequency
    double duration = 0;                  // seconds of samples, with timing
};

using FileInfo = std::variant<AbfInfo, NevInfo, NcsInfo>;

// What path holds, read once in memory of a few records; none (with a
// message shown) when it cannot be read or is none of these kinds.
std::optional<FileInfo> readinfo(const std::string& path);
