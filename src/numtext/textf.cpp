/*
 * Formats printf-style into a string by measuring the text with vsnprintf first, then writing into
 * a buffer of exactly that size.
 */
#include "numtext/textf.h"

#include <cstdio>

std::string textf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vtextf(format, args);
    va_end(args);
    return text;
}

std::string vtextf(const char* format, va_list args)
{
    va_list again;
    // The measuring call uses up args, so the copy feeds the second call.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}
