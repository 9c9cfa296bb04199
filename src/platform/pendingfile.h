#pragma once
// A file under construction beside its final name: it takes that name only
// when complete, and until then an early return, a failure or an
// interruption (see interrupts.h) removes it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/fileops.h"
#include "platform/systemerror.h"

// What a PendingFile failed at.
enum PendingStep {
    PENDING_NONE,
    PENDING_CREATE,  // making the file in the folder: a message names folder()
    PENDING_WRITE,   // writing, flushing or closing it
    PENDING_RENAME,  // giving it its final name
};

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;

    // Creates "FINAL.XXXXXXXX.tmp" (eight random hex digits) in final's
    // folder, open for reading and writing, only where nothing, not even a
    // link, has that name, and tries another while names are taken. Where
    // that name would pass the folder's limit on a name's length, final's
    // name is cut so it fits. On POSIX the file is reached from a descriptor
    // of the folder, so it works wherever final itself does, however long
    // the folder's path. False, with failed() and error() set, on failure.
    bool open(const std::string& final);

    // Creates a scratch file beside beside as open does, for the run's own
    // use: it has no name once open (POSIX) or goes when closed (Windows),
    // so nothing of it outlives the process. It cannot be committed.
    bool openscratch(const std::string& beside);

    // The open file; null before open and after close.
    std::FILE* file() const { return file_.get(); }

    // Writes n bytes; false, with the reason kept, when not all were written.
    bool write(const void* data, std::size_t n);

    // Flushes and closes the file, keeping it for commit; the result of
    // every step is checked.
    bool close();

    // Makes the final name final's name, in the same folder: a run learns
    // only at the end whether it wrote one file or several parts.
    void retarget(const std::string& final);

    // Closes the file when open, and renames it to its final name, replacing
    // an existing file in one step. On POSIX it takes the permission bits of
    // the file it replaces; a new file has those of any new file (0666 less
    // the umask). On Windows another program holding the old file open is
    // waited out for a second.
    bool commit();

    // The first failure since open, and the system's reason for it.
    PendingStep failed() const { return failed_; }
    const SystemError& error() const { return error_; }

    // The folder of the final name as given, with its separator ("ro/"), or
    // the current folder's name ("./") for a name without one.
    const std::string& folder() const { return folder_; }

    // The temporary file's name, in folder(); empty once committed.
    std::string temporary() const;

private:
    bool make(const std::string& final, bool scratch);
    bool fail(PendingStep step, SystemError error);
    void remove() noexcept;
    void take(PendingFile& other) noexcept;

    FilePtr file_;
    std::string folder_;
    std::string final_;  // Windows: full paths, which a change of the current folder does not move
    std::string temp_;   // POSIX: names in dir_
    int dir_ = -1;
    int slot_ = -1;
    bool made_ = false;  // a file of name temp_ exists and is ours
    PendingStep failed_ = PENDING_NONE;
    SystemError error_;
};

// Where the hex digits of temporary names come from: numbers that another
// process cannot foresee. Tests put their own here to plant files under the
// names a PendingFile will try.
extern std::uint32_t (*tempnumber)();
