#include "platform/pendingfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <utility>

#include "platform/interrupts.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int kTries = 100;
constexpr std::size_t kSuffixLength = 13;  // ".XXXXXXXX.tmp"
// The usual file systems' limit (NAME_MAX), which the table of interrupts.h takes.
constexpr std::size_t kNameMax = 255;

#ifdef _WIN32
constexpr const char* kHere = ".\\";
#else
constexpr const char* kHere = "./";
// A descriptor good for the *at calls alone needs no read permission.
#ifdef O_PATH
constexpr int kFolderAccess = O_PATH;
#else
constexpr int kFolderAccess = O_RDONLY;
#endif
#endif

// Numbers another process cannot foresee, without a source that may be
// missing: the clock and the process number seed the generator.
std::uint32_t clocknumber()
{
#ifdef _WIN32
    const std::uint64_t pid = GetCurrentProcessId();
#else
    const std::uint64_t pid = static_cast<std::uint64_t>(getpid());
#endif
    static std::mt19937_64 gen(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               (pid << 32));
    return static_cast<std::uint32_t>(gen());
}

// The first bytes of name, at most max, without splitting a character.
std::string cutname(const std::string& name, std::size_t max)
{
    if (name.size() <= max)
        return name;
#ifdef _WIN32
    std::size_t n = 0;
    while (n < name.size()) {
        const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(name[n])) ? 2 : 1;
        if (n + step > max)
            break;
        n += step;
    }
#else
    // The later bytes of a UTF-8 character are 10xxxxxx.
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
#endif
    return name.substr(0, n);
}

// base and a random suffix, cut so the whole takes at most max bytes.
std::string tempname(const std::string& base, std::size_t max)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(tempnumber()));
    return cutname(base, max > kSuffixLength ? max - kSuffixLength : 0) + suffix;
}

// Where the folder part of a name ends: after its last separator, or at 0.
std::size_t folderend(const std::string& name)
{
#ifdef _WIN32
    const std::size_t last = name.find_last_of("/\\:");
#else
    const std::size_t last = name.find_last_of('/');
#endif
    return last == std::string::npos ? 0 : last + 1;
}

}  // namespace

std::uint32_t (*tempnumber)() = clocknumber;

PendingFile::~PendingFile()
{
    remove();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
{
    take(other);
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        remove();
        take(other);
    }
    return *this;
}

bool PendingFile::open(const std::string& final)
{
    return make(final, false);
}

bool PendingFile::openscratch(const std::string& beside)
{
    return make(beside, true);
}

bool PendingFile::make(const std::string& final, bool scratch)
{
    *this = PendingFile();
    const std::size_t end = folderend(final);
    folder_ = end ? final.substr(0, end) : kHere;
    std::string base = final.substr(end);
    std::string prefix;  // of a temporary name: on Windows the full folder
    std::size_t limit = kNameMax;
#ifdef _WIN32
    char full[MAX_PATH];
    char* filepart = nullptr;
    const DWORD n = GetFullPathNameA(final.c_str(), MAX_PATH, full, &filepart);
    if (n == 0)
        return fail(PENDING_CREATE, windowserror());
    if (n >= MAX_PATH || !filepart)
        return fail(PENDING_CREATE, {n >= MAX_PATH ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME, true});
    prefix.assign(full, filepart);
    base = filepart;
    // The ANSI calls take MAX_PATH - 1 characters in all.
    limit = std::min(limit, MAX_PATH - 1 - prefix.size());
#else
    dir_ = ::open(end ? folder_.c_str() : ".", kFolderAccess | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0)
        return fail(PENDING_CREATE, errnoerror());
    if (const long max = fpathconf(dir_, _PC_NAME_MAX); max > 0)
        limit = std::min(limit, static_cast<std::size_t>(max));
#endif
    final_ = prefix + base;
    SystemError error;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const std::string name = prefix + tempname(base, limit);
        InterruptHold hold;
        if (!scratch && (slot_ = holdtemp(dir_, name.c_str())) < 0)
            return fail(PENDING_CREATE, {EMFILE, false});
        const NewFile made = createnew(dir_, name, scratch, file_, error);
        if (made == NEWFILE_MADE) {
            temp_ = name;
            made_ = !scratch;
            return true;
        }
        droptemp(std::exchange(slot_, -1));
        if (made == NEWFILE_FAILED)
            break;
    }
    return fail(PENDING_CREATE, error);
}

bool PendingFile::write(const void* data, std::size_t n)
{
    if (!file_)
        return fail(PENDING_WRITE, {EBADF, false});
    return std::fwrite(data, 1, n, file_.get()) == n || fail(PENDING_WRITE, errnoerror());
}

bool PendingFile::close()
{
    if (!file_)
        return made_ && failed_ == PENDING_NONE;
    errno = 0;
    bool ok = std::fflush(file_.get()) == 0 && !std::ferror(file_.get());
    SystemError error = errnoerror();
    if (std::fclose(file_.release()) != 0 && ok) {
        ok = false;
        error = errnoerror();
    }
    // An error flag set by an earlier write no longer has its errno.
    if (error.code == 0)
        error.code = EIO;
    return ok || fail(PENDING_WRITE, error);
}

bool PendingFile::commit()
{
    // A file that failed a step is never put in place.
    if (failed_ != PENDING_NONE)
        return false;
    if (!made_)
        return fail(PENDING_RENAME, {EINVAL, false});
    if (file_ && !close())
        return false;
    InterruptHold hold;
#ifdef _WIN32
    if (!replacefile(temp_, final_))
        return fail(PENDING_RENAME, windowserror());
#else
    // A file system without permission bits (FAT) refuses the change; the
    // output is no worse for it than a new file.
    struct stat old;
    if (fstatat(dir_, final_.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode))
        fchmodat(dir_, temp_.c_str(), old.st_mode & 0777, 0);
    if (renameat(dir_, temp_.c_str(), dir_, final_.c_str()) != 0)
        return fail(PENDING_RENAME, errnoerror());
#endif
    droptemp(std::exchange(slot_, -1));
    made_ = false;
    temp_.clear();
    return true;
}

void PendingFile::retarget(const std::string& final)
{
    final_ = final_.substr(0, folderend(final_)) + final.substr(folderend(final));
}

std::string PendingFile::temporary() const
{
    if (temp_.empty())
        return temp_;
    return (folder_ == kHere ? "" : folder_) + temp_.substr(folderend(temp_));
}

bool PendingFile::fail(PendingStep step, SystemError error)
{
    // The first failure is the one to report: a close after a failed write
    // fails too, for a reason it no longer knows.
    if (failed_ == PENDING_NONE) {
        failed_ = step;
        error_ = error;
    }
    return false;
}

void PendingFile::remove() noexcept
{
    file_.reset();
    if (made_) {
        InterruptHold hold;
#ifdef _WIN32
        DeleteFileA(temp_.c_str());
#else
        unlinkat(dir_, temp_.c_str(), 0);
#endif
        droptemp(slot_);
    }
    made_ = false;
    slot_ = -1;
#ifndef _WIN32
    if (dir_ >= 0)
        ::close(dir_);
#endif
    dir_ = -1;
}

void PendingFile::take(PendingFile& other) noexcept
{
    file_ = std::move(other.file_);
    folder_ = std::move(other.folder_);
    final_ = std::move(other.final_);
    temp_ = std::move(other.temp_);
    dir_ = std::exchange(other.dir_, -1);
    slot_ = std::exchange(other.slot_, -1);
    made_ = std::exchange(other.made_, false);
    failed_ = other.failed_;
    error_ = other.error_;
}
