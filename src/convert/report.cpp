/*
 * Builds a RunFailure from a failure code. A table gives each code its printf-style format, and
 * runfailure() formats the caller's arguments with it, so each caller must pass exactly the
 * arguments its code's format takes. filefailure() adds the system reason for a file call that has
 * just failed.
 */
#include "convert/report.h"

#include <cstdarg>

#include "numtext/textf.h"

namespace {

struct FailureText {
    Failure code;
    const char* format;
};

// Shown under kFileErrorCaption, as kCouldntOpen is.
constexpr FailureText failureTexts[] = {
    {Failure::toomany, "\nAt most %d files can be combined"},
    {Failure::open, kCouldntOpen},
    {Failure::read, kCouldntRead},
    {Failure::create, kCouldntOpen},
    {Failure::write, "\nCouldn't write %s"},
    {Failure::replacesinput, "\n%s would replace one of the inputs"},
    {Failure::events, "%s"},
    {Failure::novalue, "\n%s gives no usable %s"},
    {Failure::rate, "\n%s: SamplingFrequency %.10g is outside %.10g to %.10g Hz, the rates of real acquisition systems"},
    {Failure::differ, "\n%s and %s differ in %s"},
    {Failure::norecords, "\n%s holds no complete record"},
    {Failure::piecesdiffer, "\n%s continues in %d files after restarts, %s in %d: the channels cannot be lined up"},
    {Failure::pieceorder, "\n%s does not start after the last record of %s, which it should continue"},
    {Failure::noclock, "\n%s gives no opening time, which a clock time of the range needs"},
    {Failure::outside,
     "\n%s: no record lies in the range%s, counted from the first record; the records span 0 s to %s s"},
    {Failure::toolong, "\n%s: too many samples for one ABF file"},
    {Failure::timerange, "\n%s: time stamps out of the range of an ABF file"},
};

}  // namespace

RunFailure runfailure(Failure code, ...)
{
    RunFailure f;
    f.code = code;
    // A linear search; each code appears once in the table. Failure::none has no entry, so its
    // text stays empty.
    for (const FailureText& t : failureTexts)
        if (t.code == code) {
            va_list args;
            va_start(args, code);
            f.text = vtextf(t.format, args);
            va_end(args);
        }
    return f;
}

RunFailure filefailure(Failure code, const std::string& name)
{
    // errno is read before runfailure's formatting runs, so no later library call can change it
    // first. The format of code must take exactly one string, the file name.
    const SystemError error = errnoerror();
    RunFailure f = runfailure(code, name.c_str());
    f.error = error;
    return f;
}
