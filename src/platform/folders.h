#pragma once
// A folder's entries, named as the file calls take them.

#include <string>
#include <vector>

#include "platform/systemerror.h"

struct FolderEntry {
    // On POSIX the bytes as they are; on Windows in the ANSI code page, so
    // that fopen opens the file by it as by the same name typed in a command.
    std::string name;
    bool regular = false;  // a regular file, or a link to one
};

// Sets entries to those of folder but "." and "..", in no given order;
// false, with error set, when the folder cannot be read.
bool listfolder(const std::string& folder, std::vector<FolderEntry>& entries, SystemError& error);

// Whether name is a folder (or a link to one).
bool isfolder(const std::string& name);
