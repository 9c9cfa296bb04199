#pragma once
// What a conversion tells as it runs, and why it stopped when it did.

#include <cstdint>
#include <string>

#include "platform/systemerror.h"

// Where a run shows how far it is and what the user should know of its
// output. The front end decides how: a progress window and message boxes,
// or lines on a terminal.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Before the first record: the line that names the run, and its output.
    virtual void announce(const std::string& line, const std::string& output) = 0;
    // At each whole percent, and at the last record.
    virtual void progress(int percent, const std::string& line) = 0;
    // Something the output holds or leaves out, as a warning.
    virtual void warning(const std::string& text) = 0;
};

// Texts of file failures, shown under kFileErrorCaption; a line break sets
// the detail off in a message box.
inline constexpr const char* kCouldntOpen = "\nCouldn't open %s";
inline constexpr const char* kCouldntRead = "\nCouldn't read %s";

// Why a run stopped. Each code has one text, in report.cpp's table.
enum class Failure : std::uint8_t {
    none,
    toomany,        // more inputs than an ABF file has channels
    open,           // a file that cannot be opened
    read,           // or read
    create,         // an output that cannot be made in its folder
    write,          // or written
    replacesinput,  // an output that would take an input's place
    events,         // an event file that cannot be used: its reader's own text
    novalue,        // a header value missing or unusable
    rate,           // a sampling frequency no acquisition system has
    differ,         // headers that disagree
    norecords,      // an input without a whole record
    piecesdiffer,   // channels restarted differently
    pieceorder,     // a restart file that does not follow the file before
    noclock,        // a clock time of a range, and no opening time
    outside,        // a range that holds no record
    toolong,        // more samples than one file holds
    timerange,      // stamps farther apart than one file's synch array reaches
};

struct RunFailure {
    Failure code = Failure::none;
    std::string text;       // the message, as the desktop program shows it
    SystemError error = {};  // the system's reason, where a file call failed
    std::string folder;     // create: the folder in which no file could be made

    explicit operator bool() const { return code != Failure::none; }
};

// The failure of code, its text formatted with the arguments its table
// entry takes.
RunFailure runfailure(Failure code, ...);

// The failure of a file call just made, named after the file, with the
// reason the C library left in errno.
RunFailure filefailure(Failure code, const std::string& name);
