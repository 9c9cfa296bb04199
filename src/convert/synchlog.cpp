/*
 * Records go to an in-memory tail that, once full, is written whole to the scratch file at
 * spilled_'s offset; spilled batches are read back one at a time into read_, with readBatch_
 * naming the cached one.
 */
#include "convert/synchlog.h"

#include "platform/fileops.h"

bool RecordLog::add(const LoggedRecord& r)
{
    last_ = r;
    tail_.push_back(r);
    // Spilling at exactly batchSize keeps spilled_ a multiple of batchSize.
    return static_cast<std::int64_t>(tail_.size()) < batchSize || spill();
}

std::span<const LoggedRecord> RecordLog::batch(std::int64_t b)
{
    // With spilled_ at 16384, batch 2 is the tail.
    if (b * batchSize == spilled_)
        return tail_;
    return b == readBatch_ || readback(b) ? std::span<const LoggedRecord>(read_) : std::span<const LoggedRecord>();
}

bool RecordLog::readback(std::int64_t b)
{
    readBatch_ = -1;
    read_.resize(batchSize);
    const auto n = static_cast<std::size_t>(batchSize);
    if (std::fflush(scratch_.file()) != 0 ||
        !seekfile(scratch_.file(), b * batchSize * static_cast<long long>(sizeof(LoggedRecord))) ||
        std::fread(read_.data(), sizeof(LoggedRecord), n, scratch_.file()) != n)
        return false;
    readBatch_ = b;
    return true;
}

void RecordLog::clear()
{
    tail_.clear();
    scratch_ = PendingFile();
    spilled_ = 0;
    readBatch_ = -1;
}

bool RecordLog::spill()
{
    if (!scratch_.file() && !scratch_.openscratch(output_ + ".synch"))
        return false;
    // Read back by this run alone: the records' own layout will do.
    const bool ok = seekfile(scratch_.file(), spilled_ * static_cast<long long>(sizeof(LoggedRecord))) &&
                    scratch_.write(tail_.data(), tail_.size() * sizeof(LoggedRecord));
    // Advanced even on a failed write, so size() still counts the records.
    spilled_ += static_cast<std::int64_t>(tail_.size());
    tail_.clear();
    readBatch_ = -1;
    return ok;
}
