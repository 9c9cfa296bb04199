#include "platform/folders.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#endif

namespace {

bool dots(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

#ifdef _WIN32
bool isfolder(const std::string& name)
{
    const DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool listfolder(const std::string& folder, std::vector<FolderEntry>& entries, SystemError& error)
{
    entries.clear();
    const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/' || folder.back() == ':');
    const std::string prefix = folder.empty() ? "" : separated ? folder : folder + '\\';
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((prefix + '*').c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        error = windowserror();
        // A folder without even "." and "..": the root of an empty drive.
        return error.code == ERROR_FILE_NOT_FOUND;
    }
    do {
        if (dots(found.cFileName))
            continue;
        // A character the code page lacks comes as '?', which no real name
        // holds; the short name, where the volume keeps one, opens the file.
        std::string name = found.cFileName;
        if (name.find('?') != std::string::npos && found.cAlternateFileName[0])
            name = found.cAlternateFileName;
        DWORD attributes = found.dwFileAttributes;
        // A link is followed to what it names, as std::filesystem does.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            attributes = GetFileAttributesA((prefix + name).c_str());
        const bool regular =
            attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
        entries.push_back({name, regular});
    } while (FindNextFileA(h, &found));
    error = windowserror();
    FindClose(h);
    return error.code == ERROR_NO_MORE_FILES;
}
#else
bool isfolder(const std::string& name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool listfolder(const std::string& folder, std::vector<FolderEntry>& entries, SystemError& error)
{
    entries.clear();
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        error = errnoerror();
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (!e)
            break;
        if (dots(e->d_name))
            continue;
        bool regular = e->d_type == DT_REG;
        // A link is followed to what it names, as std::filesystem does; some
        // file systems give no type at all.
        struct stat st;
        if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && fstatat(dirfd(d), e->d_name, &st, 0) == 0)
            regular = S_ISREG(st.st_mode);
        entries.push_back({e->d_name, regular});
    }
    error = errnoerror();
    closedir(d);
    return error.code == 0;
}
#endif
