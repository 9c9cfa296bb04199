#include "platform/fileops.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FilePtr openfile(const std::string& name, const char* mode)
{
    return FilePtr(std::fopen(name.c_str(), mode));
}

NewFile createnew(int dir, const std::string& name, bool scratch, FilePtr& file, SystemError& error)
{
#ifdef _WIN32
    (void)dir;
    // FILE_SHARE_DELETE lets a handler of interruptions delete the file
    // while the main thread holds it open.
    const DWORD flags = scratch ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL;
    HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = windowserror();
        return error.code == ERROR_FILE_EXISTS || error.code == ERROR_ALREADY_EXISTS ? NEWFILE_TAKEN : NEWFILE_FAILED;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd == -1) {
        error = errnoerror();
        CloseHandle(h);
    } else {
        file.reset(_fdopen(fd, "w+b"));
        if (!file) {
            error = errnoerror();
            _close(fd);
        }
    }
    if (!file)
        DeleteFileA(name.c_str());
#else
    const int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errnoerror();
        return error.code == EEXIST ? NEWFILE_TAKEN : NEWFILE_FAILED;
    }
    file.reset(fdopen(fd, "w+b"));
    if (!file) {
        error = errnoerror();
        close(fd);
        unlinkat(dir, name.c_str(), 0);
    } else if (scratch && unlinkat(dir, name.c_str(), 0) != 0) {
        error = errnoerror();
        file.reset();
    }
#endif
    return file ? NEWFILE_MADE : NEWFILE_FAILED;
}

long long filesize(std::FILE* f)
{
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0)
        return -1;
#else
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
#endif
    return tellfile(f);
}

bool seekfile(std::FILE* f, long long pos)
{
#ifdef _WIN32
    return _fseeki64(f, pos, SEEK_SET) == 0;
#else
    return fseeko(f, pos, SEEK_SET) == 0;
#endif
}

long long tellfile(std::FILE* f)
{
#ifdef _WIN32
    return _ftelli64(f);
#else
    return ftello(f);
#endif
}

bool replacefile(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    // Another program may hold the old file open for a moment (a virus
    // scanner, an indexer, another run comparing names), and Windows then
    // refuses to replace it: the replacement is tried for a second.
    for (int tries = 1;; ++tries) {
        if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
            return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || tries == 50)
            return false;
        Sleep(20);
    }
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

#ifdef _WIN32
namespace {

// The volume and index that name a file whatever path reaches it.
bool fileid(const std::string& name, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access: the attributes alone, so that a file held open elsewhere still answers.
    HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return ok;
}

}  // namespace

bool samefile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION x, y;
    return fileid(a, x) && fileid(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}
#else
bool samefile(const std::string& a, const std::string& b)
{
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
#endif
