#include <gtest/gtest.h>

#include <cerrno>

#include "platform/systemerror.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(SystemReason, SaysWhyInTheSystemsWords)
{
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
    EXPECT_TRUE(!text.empty() && text.find_last_of(".\r\n") == std::string::npos) << text;
#endif
}

}  // namespace
