#pragma once
// Number text: the shortest text of a real number with a given number of
// significant digits, and the small text edits and comparisons that the
// number-list parser, the profile code and file names share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Shortest text of value with n significant digits (every caller passes 4):
// trailing zeros of a fraction and a bare trailing point are dropped.
// NaN and magnitudes below 1e-35 give "0", infinities "inf" / "-inf";
// n is clamped to 1..93.
std::string numshort(float value, int n);

// value right-aligned in a field of n + 6 columns (fixed or exponent form),
// then stripped of blanks at both ends.
std::string numtrim(float value, int n);

// Inserts c at index; an index equal to the length appends.
void inschar(std::string& text, std::size_t index, char c);

// Removes the character at index; an index at or past the end changes nothing.
void delchar(std::string& text, int index);

// c in lower case when it is an ASCII capital; any other byte as it is.
inline char asciilower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a and b are equal but for the case of ASCII letters.
bool sameletters(std::string_view a, std::string_view b);

// text with each control byte shown in caret notation, as terminals show
// keys ("^[" for escape, "^J" for a line break, "^?" for delete), so that
// an untrusted text printed on a terminal cannot move the cursor or clear
// the screen.
std::string visible(std::string_view text);

// Removes trailing, then leading blanks; a text of blanks becomes empty.
void trimblanks(std::string& text);

// Copies source into a buffer of size characters (terminator included), cut
// to fit; a size of 0 leaves the buffer alone.
void copycut(char* target, std::size_t size, const char* source);

// atoi of text, but saturating at the 32-bit range instead of undefined.
std::int32_t textint(const char* text);
