#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/inputs.h"
#include "support/ncsbytes.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(Inputs, NaturalOrder)
{
    // Each name comes before the next.
    const std::vector<const char*> ordered = {"CSC1.ncs", "csc2.NCS", "CSC2_0001.ncs", "CSC10.ncs", "CSC010a.ncs",
                                              "CSC10b.ncs", "Tetrode", "tetrode2", "x99999999999999999999"};
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(natless(ordered[i], ordered[i + 1])) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_FALSE(natless(ordered[i + 1], ordered[i])) << ordered[i + 1] << " < " << ordered[i];
    }
    // Equal as numbers and letters: plain byte order decides, so sorting is total.
    EXPECT_TRUE(natless("CSC01", "CSC1"));
    EXPECT_TRUE(natless("CSC1", "csc1"));
    EXPECT_FALSE(natless("CSC1", "CSC1"));
}

TEST(Inputs, FoldersGroupRestartFilesWithTheirChannel)
{
    ScratchDir dir;
    std::filesystem::create_directories("s/sub.ncs");
    for (const char* name : {"CSC1.ncs", "CSC1_0010.ncs", "CSC1_0002.ncs", "CSC10.ncs", "CSC2.NCS", "CSC2_0001.ncs",
                             "CSC3_0001.ncs", "CSC4_001.ncs", "Events.nev", "notes.txt"})
        writebytes(std::string("s/") + name, "x");
    std::vector<InputGroup> groups;
    std::string problem;
    ASSERT_TRUE(groupinputs({"s", "s/CSC1_0002.ncs"}, groups, problem)) << problem;
    ASSERT_EQ(groups.size(), 2u);
    // A folder: its channels in natural order, each with its restart files by number; a restart file
    // without its channel's first file, or with fewer than four digits, is a channel of its own.
    EXPECT_TRUE(groups[0].folder);
    EXPECT_EQ(groups[0].files, (std::vector<std::string>{"s/CSC1.ncs", "s/CSC2.NCS", "s/CSC3_0001.ncs",
                                                          "s/CSC4_001.ncs", "s/CSC10.ncs"}));
    EXPECT_EQ(groups[0].continued, (std::vector<std::vector<std::string>>{
                                       {"s/CSC1_0002.ncs", "s/CSC1_0010.ncs"}, {"s/CSC2_0001.ncs"}, {}, {}, {}}));
    // A file named by itself is never grouped.
    EXPECT_FALSE(groups[1].folder);
    EXPECT_EQ(groups[1].files, std::vector<std::string>{"s/CSC1_0002.ncs"});
    EXPECT_EQ(eventsfile("s"), "s/Events.nev");

    // A name that is no folder stands for itself, missing or not; a folder needs an .ncs file.
    std::vector<std::string> files;
    EXPECT_TRUE(expandinputs({"none.ncs"}, files, problem));
    EXPECT_EQ(files, std::vector<std::string>{"none.ncs"});
    EXPECT_FALSE(expandinputs({"s/sub.ncs"}, files, problem));
    EXPECT_EQ(problem, "the folder s/sub.ncs holds no .ncs files");
}

#ifdef _WIN32
TEST(Inputs, AFoldersFilesOpenAsTheirNamesTyped)
{
    ScratchDir dir;
    CreateDirectoryA("na1", nullptr);
    HANDLE h = CreateFileW(L"na1\\Kanal_\u00fc.ncs", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    std::vector<std::string> files;
    std::string problem;
    ASSERT_TRUE(expandinputs({"na1"}, files, problem)) << problem;
    ASSERT_EQ(files.size(), 1u);
    FILE* f = std::fopen(files[0].c_str(), "rb");
    EXPECT_NE(f, nullptr) << files[0];
    if (f)
        std::fclose(f);
}
#endif

}  // namespace
