#pragma once
// The records of the ABF file being written, as its synch array and its
// tags see them: held a batch at a time in memory, the rest in a scratch
// file beside the output, so that memory stays flat however long the file.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pendingfile.h"

struct LoggedRecord {
    std::int64_t stamp = 0;  // of the last input, whose stamps make the synch array
    std::int64_t reach = 0;  // the latest stamp of the file up to this record
    std::int32_t start = 0;  // in the synch array
};

class RecordLog {
public:
    // Records are kept in memory this many at a time.
    static constexpr std::int64_t batchSize = 8192;

    // The output the records belong to names the scratch file.
    explicit RecordLog(std::string output) : output_(std::move(output)) {}

    // False when the scratch file cannot be made or written.
    bool add(const LoggedRecord& r);
    std::int64_t size() const { return spilled_ + static_cast<std::int64_t>(tail_.size()); }
    // The record added last; there must be one.
    const LoggedRecord& back() const { return last_; }
    // Batch b of the records (the last one may be short), read back from
    // the scratch file when spilled; empty on a read failure.
    std::span<const LoggedRecord> batch(std::int64_t b);
    // Record i of size() (it must be one); nullptr on a read failure. Inline:
    // the tags ask for records several times an event.
    const LoggedRecord* at(std::int64_t i)
    {
        if (i >= spilled_)
            return &tail_[static_cast<std::size_t>(i - spilled_)];
        const std::int64_t b = i / batchSize;
        return b == readBatch_ || readback(b) ? &read_[static_cast<std::size_t>(i % batchSize)] : nullptr;
    }
    // Forgets every record, for the next file.
    void clear();

private:
    bool spill();
    bool readback(std::int64_t b);

    std::string output_;
    LoggedRecord last_;
    std::vector<LoggedRecord> tail_;  // the records after the spilled ones
    PendingFile scratch_;
    std::int64_t spilled_ = 0;
    std::vector<LoggedRecord> read_;  // a spilled batch, read back
    std::int64_t readBatch_ = -1;
};
