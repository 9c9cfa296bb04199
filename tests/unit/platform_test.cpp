/*
 * Checks the platform layer's error wording and folder listing. systemreason turns an errno value,
 * or on Windows a SystemError, into text. listfolder fills FolderEntry records, which listed sorts
 * by name so they can be compared with an expected list entry by entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/fileops.h"
#include "platform/folders.h"
#include "support/ncsbytes.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(SystemReason, SaysWhyInTheSystemsWords)
{
    // Each errno must give exactly this wording, so the whole text is compared rather than
    // searched.
    const struct {
        int error;
        const char* text;
    } cases[] = {{ENOENT, "No such file or directory"},
                 {EACCES, "Permission denied"},
                 {ENOSPC, "No space left on device"},
                 {EFBIG, "File too large"}};
    for (const auto& c : cases)
        EXPECT_EQ(systemreason(c.error), c.text);
#ifdef _WIN32
    const std::string text = systemreason(SystemError{ERROR_DISK_FULL, true});
    // The check rejects a period, carriage return or line feed anywhere in the text, not only at
    // its end.
    EXPECT_TRUE(!text.empty() && text.find_last_of(".\r\n") == std::string::npos) << text;
#endif
}

// Plain std::string comparison, so actual and expected lists sort the same way bytewise.
bool byname(const FolderEntry& a, const FolderEntry& b)
{
    return a.name < b.name;
}

std::vector<FolderEntry> listed(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    SystemError error;
    // A failure is recorded without stopping the test, and the list comes back empty, so the later
    // size check fails too.
    EXPECT_TRUE(listfolder(folder, entries, error)) << systemreason(error);
    std::sort(entries.begin(), entries.end(), byname);
    return entries;
}

// Entries come as a command line would name them, and only files count.
TEST(ListFolder, NamesWhatFopenOpens)
{
    ScratchDir dir;
    std::filesystem::create_directories("in/sub");
    writebytes("in/CSC1.ncs", "one");
    // regular is true for files and false for folders.
    std::vector<FolderEntry> expected = {{"CSC1.ncs", true}, {"sub", false}};
#ifdef _WIN32
    HANDLE h = CreateFileW(L"in\\Kanal_\u00fc.ncs", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written;
    ASSERT_TRUE(h != INVALID_HANDLE_VALUE && WriteFile(h, "two", 3, &written, nullptr));
    CloseHandle(h);
    char ansi[32];
    // Entries are narrow strings, so the wide name is expected in the ANSI code page.
    ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, L"Kanal_\u00fc.ncs", -1, ansi, sizeof ansi, nullptr, nullptr), 0);
    expected.push_back({ansi, true});
#else
    // Bytes that are no UTF-8 stay as they are, and links are followed.
    writebytes("in/Kanal_\xfc.ncs", "two");
    // A link to a file counts as regular. A dangling link and a link to a folder do not.
    std::filesystem::create_symlink("CSC1.ncs", "in/link.ncs");
    std::filesystem::create_symlink("none.ncs", "in/dangling.ncs");
    std::filesystem::create_directory_symlink("sub", "in/folderlink");
    expected.insert(expected.end(), {{"Kanal_\xfc.ncs", true}, {"link.ncs", true}, {"dangling.ncs", false},
                                     {"folderlink", false}});
#endif
    std::sort(expected.begin(), expected.end(), byname);
    // A trailing slash on the folder must not change the result.
    for (const std::string folder : {"in", "in/"}) {
        const std::vector<FolderEntry> entries = listed(folder);
        ASSERT_EQ(entries.size(), expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name, expected[i].name);
            EXPECT_EQ(entries[i].regular, expected[i].regular) << entries[i].name;
        }
    }
    // Each regular entry must open by folder plus name and yield a byte, so the names are usable
    // as given.
    for (const FolderEntry& e : listed("in"))
        if (e.regular) {
            const FilePtr f = openfile("in/" + e.name, "rb");
            char c;
            EXPECT_TRUE(f && std::fread(&c, 1, 1, f.get()) == 1) << e.name;
        }
    std::vector<FolderEntry> entries;
    SystemError error;
    // A missing folder fails with a nonzero code.
    EXPECT_FALSE(listfolder("none", entries, error));
    EXPECT_NE(error.code, 0);
}

}  // namespace
