#pragma once
// Why a call of the system failed, kept for a message that says so.

#include <string>

// An errno value, or on Windows the GetLastError code of a failed Windows
// call (the two number their errors differently).
struct SystemError {
    int code = 0;
    bool windows = false;
};

// The system's text for an errno value ("No such file or directory"),
// without a trailing period or line end.
std::string systemreason(int error);

// The same for either kind of error.
std::string systemreason(SystemError error);

// The error the last failed C library call left in errno.
SystemError errnoerror();

#ifdef _WIN32
// The error the last failed Windows call left for GetLastError.
SystemError windowserror();
#endif
