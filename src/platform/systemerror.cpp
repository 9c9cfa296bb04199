/*
 * Turns an errno value or a Windows error code into the system's text for it, trimmed so a message
 * can go on after it; errnoerror and windowserror capture the last error of either kind right
 * after a failed call.
 */
#include "platform/systemerror.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Messages end in a period (Windows) or a line end (FormatMessage); ours
// go on after the reason.
std::string trimmed(std::string text)
{
    // Strips any run of these, so "Access is denied.\r\n" ends at "denied".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace

std::string systemreason(int error)
{
    return trimmed(std::strerror(error));
}

std::string systemreason(SystemError error)
{
#ifdef _WIN32
    if (error.windows) {
        char text[512];
        const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                       static_cast<DWORD>(error.code), 0, text, sizeof text, nullptr);
        // With no system text the bare number is reported.
        if (n == 0)
            return "Windows error " + std::to_string(static_cast<unsigned long>(error.code));
        return trimmed(std::string(text, n));
    }
#endif
    return systemreason(error.code);
}

SystemError errnoerror()
{
    return {errno, false};
}

#ifdef _WIN32
SystemError windowserror()
{
    return {static_cast<int>(GetLastError()), true};
}
#endif
