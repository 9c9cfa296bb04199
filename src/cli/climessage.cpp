// Messages of the engine on the terminal: one line on stderr, the caption
// first, as "File Error: Couldn't open CSC1.ncs".

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "numtext/numshort.h"
#include "platform/frontend.h"
#include "progress/progressterm.h"

void messagebox(WindowHandle, const char* text, const char* caption)
{
    progend();
    // Message boxes set the detail off with a line break, which a line
    // drops; any control byte after it comes from a name, and is shown.
    std::string_view line = text;
    line.remove_prefix(std::min(line.find_first_not_of('\n'), line.size()));
    std::fprintf(stderr, "%s: %s\n", caption, visible(line).c_str());
    std::fflush(stderr);
}
