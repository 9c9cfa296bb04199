/*
 * Parses a bound as seconds or as a clock time, in microseconds, then resolves bounds against a
 * recording: a clock bound is shifted by the opening time of day so every bound counts from the
 * first record, and a range that cannot overlap 0 to spanEnd becomes a failure.
 */
#include "convert/timerange.h"

#include "numtext/textf.h"

namespace {

// Digits at pos, at least one and at most most; their value.
bool number(std::string_view s, std::size_t& pos, std::size_t most, long long& value, std::size_t& count)
{
    value = 0;
    count = 0;
    while (pos < s.size() && count < most && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos++] - '0');
        ++count;
    }
    return count > 0;
}

// A fraction of a second after a point at pos, in microseconds; none, or
// nothing after the point, is false.
bool fraction(std::string_view s, std::size_t& pos, std::size_t most, double& micros)
{
    long long v = 0;
    std::size_t n = 0;
    if (pos == s.size())
        return (micros = 0, true);
    if (s[pos] != '.' || !number(s, ++pos, most, v, n))
        return false;
    // Each digit read divides the scale by ten: ".25" gives v 25, scale 1e4, 250000 microseconds.
    double scale = 1e6;
    for (std::size_t i = 0; i < n; ++i)
        scale /= 10;
    micros = static_cast<double>(v) * scale;
    return true;
}

}  // namespace

std::optional<TimeBound> parsetimebound(std::string_view text)
{
    std::size_t pos = 0, n = 0;
    long long a = 0, m = 0, s = 0;
    double part = 0;
    if (!number(text, pos, 12, a, n))
        return std::nullopt;
    // Nothing but digits and an optional fraction: plain seconds.
    if (pos == text.size() || text[pos] == '.') {
        if (!fraction(text, pos, 6, part) || pos != text.size())
            return std::nullopt;
        return TimeBound{static_cast<double>(a) * 1e6 + part, false};
    }
    std::size_t mn = 0, sn = 0;
    // Hours take one or two digits and have no upper limit; minutes and seconds take exactly two
    // digits, at most 59.
    if (n > 2 || text[pos] != ':' || !number(text, ++pos, 2, m, mn) || mn != 2 || pos == text.size() ||
        text[pos] != ':' || !number(text, ++pos, 2, s, sn) || sn != 2 || m > 59 || s > 59 ||
        !fraction(text, pos, 6, part) || pos != text.size())
        return std::nullopt;
    return TimeBound{daymicros(static_cast<int>(a), static_cast<int>(m), static_cast<int>(s), part), true};
}

RunFailure RecordRange::outside(const std::string& path) const
{
    // Given bounds appear in seconds, to ten significant digits.
    std::string range;
    if (from)
        range += textf(" from %.10g s", *from / 1e6);
    if (to)
        range += textf(" to %.10g s", *to / 1e6);
    return runfailure(Failure::outside, path.c_str(), range.c_str(), textf("%.10g", spanEnd / 1e6).c_str());
}

RunFailure resolverange(const std::optional<TimeBound>& from, const std::optional<TimeBound>& to,
                        const std::optional<NcsTime>& opened, double spanEnd, const std::string& first,
                        const std::string& path, RecordRange& range)
{
    // Checked first, since micros dereferences opened for a clock bound.
    if (((from && from->clock) || (to && to->clock)) && !opened)
        return runfailure(Failure::noclock, first.c_str());
    // A clock time counts from midnight of the opening day, a time in seconds from the first record.
    auto micros = [&](const std::optional<TimeBound>& b) -> std::optional<double> {
        if (!b || !b->clock)
            return b ? std::optional(b->micros) : std::nullopt;
        const NcsTime& t = *opened;
        // Opened at 10:00:00.250, a bound of 10:00:05 gives 4750000 microseconds.
        return b->micros - daymicros(t.hour, t.minute, t.second, t.millisecond * 1000.0);
    };
    range = {micros(from), micros(to), spanEnd};
    // Empty when from is not before to, to is not after 0, or from is not before spanEnd; an
    // absent bound passes its test.
    const bool some = (!range.from || !range.to || *range.from < *range.to) && (!range.to || *range.to > 0) &&
                      (!range.from || *range.from < spanEnd);
    return some ? RunFailure{} : range.outside(path);
}
