#pragma once
// File services the engine needs beyond the C library, with the semantics
// of the platform calls they stand for.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/systemerror.h"

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens with std::fopen semantics; a null FilePtr on failure.
FilePtr openfile(const std::string& name, const char* mode);

// What createnew did.
enum NewFile { NEWFILE_MADE, NEWFILE_TAKEN, NEWFILE_FAILED };

// Creates name for reading and writing, in binary, only where nothing, not
// even a link, has that name (O_EXCL | O_NOFOLLOW, or CREATE_NEW); on POSIX
// name is in the folder of descriptor dir. On Windows, where dir is not
// used, the file may be deleted while open; it goes at its last close. A
// scratch file has no name once made (POSIX) or goes when closed (Windows).
// Sets error unless the file is made.
NewFile createnew(int dir, const std::string& name, bool scratch, FilePtr& file, SystemError& error);

// Size of an open file in bytes, or -1 when it cannot be told.
long long filesize(std::FILE* f);

// Renames from over to, replacing an existing to in one step
// (rename(2), or MoveFileEx with MOVEFILE_REPLACE_EXISTING). True on success.
bool replacefile(const std::string& from, const std::string& to);

// True when both names denote the same existing file.
bool samefile(const std::string& a, const std::string& b);

// 64-bit positioning (recordings pass 2 GiB); false or -1 on failure.
bool seekfile(std::FILE* f, long long pos);
long long tellfile(std::FILE* f);
