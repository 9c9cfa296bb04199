/*
 * Reads event files. open() checks the header text and works out, from the file size, the number
 * of complete records and the length of any trailing incomplete one. seek() and nextrecord() then
 * stream records through a batch buffer of at most 256 records, and next() decodes each record
 * into a NevEvent with nevevent(). Record fields are read as little-endian integers at the offsets
 * in the nev field table. The position, the batch counters and the failure flag are state shared
 * by these methods: seek() resets it and nextrecord() advances it.
 */
#include "convert/nevfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "convert/lebytes.h"
#include "convert/ncsheader.h"
#include "convert/report.h"
#include "numtext/numshort.h"
#include "numtext/textf.h"
#include "platform/systemerror.h"

namespace {

constexpr const char* kTooShort = "\n%s is too short for an event file: %lld bytes, less than its %d-byte header";
constexpr const char* kNotEvents = "\n%s is not an event file: %s";
constexpr const char* kEmptyHeader = "its header is empty";
constexpr const char* kNotText = "its header is not text (a control byte at offset %d)";
constexpr const char* kBadLine = "line %d of its header begins with neither '#' nor '-'";
constexpr const char* kFileType = "its header gives FileType %s";
constexpr const char* kRecordSize = "its header gives RecordSize %s, not 184";

// Records are read this many at a time: few system calls, a small buffer.
constexpr std::size_t batchRecords = 256;

// Reads f.size bytes at f.offset as one little-endian unsigned value; the signed fields are cast
// by their callers.
std::uint64_t field(const unsigned char* record, const NevField& f)
{
    return getle(record + f.offset, f.size);
}

// The first word after keyword, up to a blank or the end of its line.
std::string_view keyword(std::string_view text, std::string_view key)
{
    // Empty when the key is absent. Otherwise the word starts after any blanks and tabs that
    // follow findkey's position, and ends at the next blank, tab or line break, or at the text's
    // end.
    const auto pos = findkey(key, text);
    if (!pos)
        return {};
    std::size_t start = *pos;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    return text.substr(start, end - start);
}

}  // namespace

std::uint64_t nevstamp(const unsigned char* record)
{
    return field(record, nev::qwTimeStamp);
}

std::string_view nevtext(const unsigned char* record)
{
    // The view points into record itself, so it is valid only as long as those bytes are. With no
    // NUL in the 128 bytes, all of them count as text.
    const char* text = reinterpret_cast<const char*>(record + nev::EventString.offset);
    const void* nul = std::memchr(text, '\0', nev::EventString.size);
    return {text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : nev::EventString.size};
}

void nevevent(const unsigned char* record, NevEvent& e)
{
    e.stamp = nevstamp(record);
    // nevent_id is stored signed, so a raw 0xFFFF becomes -1; nttl keeps all 16 bits as they are.
    e.id = static_cast<std::int16_t>(field(record, nev::nevent_id));
    e.ttl = static_cast<std::uint16_t>(field(record, nev::nttl));
    e.text = nevtext(record);
}

std::string nevheaderproblem(std::string_view text)
{
    // The checks run in order and the first problem found is returned: empty, then control bytes,
    // then lines, then FileType, then RecordSize.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return kEmptyHeader;
    // Latin-1 letters (the micro sign of some keywords) are text; control bytes are not.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f)
            return textf(kNotText, static_cast<int>(i));
    }
    int number = 0;
    // Using <= also takes a last line that has no newline. For "#a\n-b" the lines are 1 "#a" and 2
    // "-b", and then start is 6, past the size of 5. A trailing newline gives one empty line,
    // which passes.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        ++number;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && line[first] != '#' && line[first] != '-')
            return textf(kBadLine, number);
        start = end + 1;
    }
    const std::string_view type = keyword(text, "-FileType ");
    if (!type.empty() && !sameletters(type, "Event"))
        return textf(kFileType, std::string(type).c_str());
    const std::string_view size = keyword(text, "-RecordSize ");
    // The value must be exactly the text "184": "0184" is refused as well.
    if (!size.empty() && size != "184")
        return textf(kRecordSize, std::string(size).c_str());
    return {};
}

// Begins by resetting every member, so a failed open leaves no file open and no counts from an
// earlier file.
bool NevFile::open(const std::string& path, std::string& problem)
{
    *this = NevFile();
    // Only the command reads event files: its messages end with the system's reason.
    FilePtr f = openfile(path, "rb");
    if (!f) {
        problem = textf(kCouldntOpen, path.c_str()) + ": " + systemreason(errno);
        return false;
    }
    FileHead head;
    // Cleared first so that a short read, which sets no errno, adds no stale system reason to the
    // message.
    errno = 0;
    if (!readhead(f.get(), head)) {
        problem = textf(kCouldntRead, path.c_str()) + (errno ? ": " + systemreason(errno) : "");
        return false;
    }
    const long long size = head.size;
    if (!head.whole()) {
        problem = textf(kTooShort, path.c_str(), size, static_cast<int>(nevHeaderSize));
        return false;
    }
    const std::string_view text = head.text();
    if (const std::string why = nevheaderproblem(text); !why.empty()) {
        problem = textf(kNotEvents, path.c_str(), why.c_str());
        return false;
    }
    header_ = text;
    // With a size of 16384 + 3*184 + 10 bytes, count_ is 3 and partial_ is 10.
    const long long records = size - static_cast<long long>(nevHeaderSize);
    count_ = records / static_cast<long long>(nevRecordSize);
    partial_ = static_cast<int>(records % static_cast<long long>(nevRecordSize));
    // The file is kept only after every check passes. On any earlier return, f goes out of scope
    // and file_ stays empty.
    file_ = std::move(f);
    return true;
}

bool NevFile::seek(std::int64_t index)
{
    // Empties the batch, so the next read refills it from the new position instead of returning
    // records held from the old one.
    used_ = held_ = 0;
    // An index past either end is clamped. seek(count_) places the reader at the end, where
    // nextrecord() returns nullptr.
    index_ = std::clamp<std::int64_t>(index, 0, count_);
    failed_ = !file_ || !seekfile(file_.get(), static_cast<long long>(nevHeaderSize) +
                                                   index_ * static_cast<long long>(nevRecordSize));
    return !failed_;
}

bool NevFile::next(NevEvent& e)
{
    const unsigned char* record = nextrecord();
    if (record)
        nevevent(record, e);
    return record != nullptr;
}

const unsigned char* NevFile::nextrecord()
{
    if (failed_ || !file_ || index_ >= count_)
        return nullptr;
    if (used_ == held_) {
        // With 300 records, the first read takes 256 and the second takes 44; only the records
        // still left are requested.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(batchRecords, count_ - index_));
        batch_.resize(batchRecords * nevRecordSize);
        // A short read sets failed_ and leaves index_ unchanged. Only a successful seek() clears
        // failed_.
        if (std::fread(batch_.data(), nevRecordSize, want, file_.get()) != want) {
            failed_ = true;
            return nullptr;
        }
        used_ = 0;
        held_ = want;
    }
    ++index_;
    // The pointer stays valid until the next refill of batch_.
    return batch_.data() + used_++ * nevRecordSize;
}
