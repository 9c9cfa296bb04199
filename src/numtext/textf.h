#pragma once
// printf-style formatting into a std::string, for messages of any length.

#include <cstdarg>
#include <string>

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string textf(const char* format, ...);

// The same with the arguments of a variadic caller.
std::string vtextf(const char* format, va_list args);
