#include "cli/info.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "cli/infomodel.h"
#include "numtext/numshort.h"
#include "numtext/textf.h"

namespace {

// A member of a JSON object: its key and its value written as JSON.
struct Member {
    const char* key;
    std::string json;
};

// One line of the text form and the members of the JSON form that hold the
// same values. A field without a label is the JSON form's alone; one
// without text is a heading.
struct Field {
    const char* label;
    std::optional<std::string> text;
    std::vector<Member> members{};
    std::vector<std::string> items{};  // listed below the line in the text form
};

// What info shows of a file, in either form.
struct FileFields {
    std::string path;
    const char* format;  // in JSON
    std::string kind;    // after the name on the text form's first line
    int column;          // where the text form's values start
    std::vector<Field> fields;
};

FileFields fieldsof(const AbfInfo& m);
FileFields fieldsof(const NevInfo& m);
FileFields fieldsof(const NcsInfo& m);
std::string astext(const FileFields& f);
std::string asjson(const FileFields& f);

}  // namespace

bool showinfo(const std::string& path, bool json)
{
    const std::optional<FileInfo> info = readinfo(path);
    if (!info)
        return false;
    const FileFields fields = std::visit([](const auto& m) { return fieldsof(m); }, *info);
    std::fputs((json ? asjson(fields) : astext(fields)).c_str(), stdout);
    return true;
}

namespace {

std::string astext(const FileFields& f)
{
    std::string text = visible(f.path) + ": " + f.kind + "\n";
    for (const Field& field : f.fields) {
        if (!field.label)
            continue;
        text +=
            field.text ? textf("  %-*s%s\n", f.column, field.label, field.text->c_str()) : textf("  %s\n", field.label);
        for (const std::string& item : field.items)
            text += "    " + item + "\n";
    }
    return text;
}

std::string jsontext(std::string_view v);
std::string jsonobject(const std::vector<Member>& members);

std::string asjson(const FileFields& f)
{
    std::vector<Member> members{{"file", jsontext(f.path)}, {"format", jsontext(f.format)}};
    for (const Field& field : f.fields)
        members.insert(members.end(), field.members.begin(), field.members.end());
    return jsonobject(members);
}

// Bytes outside ASCII are taken as Latin-1, the headers' own code page.
std::string jsontext(std::string_view v)
{
    std::string out = "\"";
    for (unsigned char c : v) {
        if (c == '"' || c == '\\')
            out += {'\\', static_cast<char>(c)};
        else if (c < 0x20 || c >= 0x7f)
            out += textf("\\u%04x", c);
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string jsonnumber(double v)
{
    return std::isfinite(v) ? textf("%.17g", v) : "null";
}

std::string jsoninteger(long long v)
{
    return std::to_string(v);
}

// The items as each writes them, joined by commas.
template <class T, class Each>
std::string joined(const std::vector<T>& items, Each each)
{
    std::string text;
    for (const T& item : items)
        text += (text.empty() ? "" : ", ") + each(item);
    return text;
}

std::string jsonobject(const std::vector<Member>& members)
{
    return "{" + joined(members, [](const Member& m) { return jsontext(m.key) + ": " + m.json; }) + "}";
}

// A value as each form writes it.
struct Value {
    std::string text;
    std::string json;
};

Value whole(long long v)
{
    return {std::to_string(v), jsoninteger(v)};
}

Value real(double v)
{
    return {numshort(static_cast<float>(v), 4), jsonnumber(v)};
}

// A text read from a file: its control bytes would act on the terminal.
Value words(std::string_view v)
{
    return {visible(v), jsontext(v)};
}

Value date(const NcsTime& t)
{
    const std::string text =
        textf("%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
    return {text, jsontext(text)};
}

// The value as make writes it; without one, a note in the text form and null in JSON.
template <class T, class Make>
Value maybe(const std::optional<T>& v, Make make, const char* none = "(missing)")
{
    return v ? make(*v) : Value{none, "null"};
}

// A field of one value, with words after it in the text form.
Field field(const char* label, const char* key, const Value& v, const std::string& after = "")
{
    return {label, v.text + after, {{key, v.json}}};
}

// One of a list: a line in the text form, an object in JSON.
struct Entry {
    std::string line;
    std::vector<Member> members;
};

// The JSON array of the entries of items; their lines go to lines.
template <class T, class Make>
std::string listed(std::vector<std::string>& lines, const std::vector<T>& items, Make entry)
{
    auto object = [&](const T& item) {
        const Entry e = entry(item);
        lines.push_back(e.line);
        return jsonobject(e.members);
    };
    return "[" + joined(items, object) + "]";
}

// Where the text form's values start.
constexpr int abfColumn = 18;
constexpr int ncsColumn = 19;

Field abfchannels(const AbfInfo& m);
Field abfsynch(const AbfInfo& m);
Field abftags(const AbfInfo& m);

FileFields fieldsof(const AbfInfo& m)
{
    const Value version = real(m.version);
    const bool perChannel = m.channels > 0;
    const std::string rate =
        perChannel && m.interval > 0 ? " (" + real(1e6 / m.interval / m.channels).text + " Hz per channel)" : "";
    return {m.path,
            "ABF",
            textf("ABF %s, operation mode %d%s", version.text.c_str(), m.mode, m.mode == 3 ? " (gap-free)" : ""),
            abfColumn,
            {
                {nullptr, {}, {{"version", version.json}, {"operation_mode", jsoninteger(m.mode)}}},
                abfchannels(m),
                field("Sample interval", "sample_interval_us", real(m.interval), " us" + rate),
                field("Samples", "samples", whole(m.samples),
                      perChannel ? textf(" (%d per channel)", m.samples / m.channels) : ""),
                field("Samples per trace", "samples_per_trace", whole(m.samplesPerTrace)),
                field("Episodes", "episodes", whole(m.episodes)),
                abfsynch(m),
                field("ADC resolution", "adc_resolution", whole(m.resolution)),
                field("Start", "start", maybe(m.start, date, "(not recorded)")),
                field("Creator", "creator", words(m.creator)),
                field("Comment", "comment", words(m.comment)),
                abftags(m),
            }};
}

// The count the header gives, and the channels it can hold.
Field abfchannels(const AbfInfo& m)
{
    Field f{"Channels", std::to_string(m.channels)};
    auto channel = [number = 0](const AbfChannelInfo& c) mutable {
        const Value name = words(c.name), units = words(c.units), scale = real(c.unitsPerStep);
        return Entry{
            textf("%2d  %-10s  %-3s  %s per step", number++, name.text.c_str(), units.text.c_str(), scale.text.c_str()),
            {{"name", name.json}, {"units", units.json}, {"units_per_step", scale.json}}};
    };
    f.members = {{"channels", listed(f.items, m.shown, channel)}};
    return f;
}

Field abfsynch(const AbfInfo& m)
{
    return {
        "Synch entries",
        textf("%d (at block %d%s)", m.synchEntries, m.synchBlock, m.synchDamage ? ("; " + *m.synchDamage).c_str() : ""),
        {{"synch_entries", jsoninteger(m.synchEntries)},
         {"synch_block", jsoninteger(m.synchBlock)},
         {"synch_damage", maybe(m.synchDamage, words).json}}};
}

// The count, where the tags are or why they were not read, and the first of them.
Field abftags(const AbfInfo& m)
{
    std::string where;
    if (m.tagProblem)
        where = " (" + *m.tagProblem + ")";
    else if (m.tags)
        where = textf(" (at block %d)", m.tagBlock);
    Field f{"Tags",
            std::to_string(m.tags) + where,
            {{"tags", jsoninteger(m.tags)}, {"tag_block", jsoninteger(m.tagBlock)}}};
    auto tag = [](const AbfTagInfo& t) {
        const Value seconds = real(t.seconds), comment = words(t.tag.comment);
        return Entry{textf("%s s  lTagTime %d  %s", seconds.text.c_str(), t.tag.time, comment.text.c_str()),
                     {{"time", jsoninteger(t.tag.time)},
                      {"seconds", seconds.json},
                      {"type", jsoninteger(t.tag.type)},
                      {"comment", comment.json}}};
    };
    f.members.push_back({"first_tags", m.tagProblem ? "null" : listed(f.items, m.firstTags, tag)});
    return f;
}

std::vector<Field> nevevents(const NevInfo& m);

FileFields fieldsof(const NevInfo& m)
{
    const std::string partial =
        m.partialBytes > 0 ? textf(", then %d bytes of a partial record (left out)", m.partialBytes) : "";
    FileFields f{m.path,
                 "NEV",
                 "NEV events",
                 ncsColumn,
                 {
                     field("Opened", "opened", maybe(m.opened, date)),
                     {"Events",
                      std::to_string(m.events) + partial,
                      {{"events", jsoninteger(m.events)}, {"partial_record_bytes", jsoninteger(m.partialBytes)}}},
                 }};
    // Without events the text form ends at their count; JSON holds every member.
    for (Field& e : nevevents(m)) {
        if (!m.earliest)
            e.label = nullptr;
        f.fields.push_back(std::move(e));
    }
    return f;
}

std::string ttltext(const std::vector<int>& values);

std::vector<Field> nevevents(const NevInfo& m)
{
    const std::string span =
        m.earliest ? textf("%llu ... %llu us (%s s from first to last)", static_cast<unsigned long long>(*m.earliest),
                           static_cast<unsigned long long>(*m.latest),
                           real(static_cast<double>(*m.latest - *m.earliest) / 1e6).text.c_str())
                   : "";
    Field first{"First events", std::nullopt};
    auto event = [](const NevEvent& e) {
        const Value text = words(e.text);
        return Entry{textf("%llu us  id %d  TTL %u  %s", static_cast<unsigned long long>(e.stamp), e.id, e.ttl,
                           text.text.c_str()),
                     {{"timestamp_us", jsoninteger(static_cast<long long>(e.stamp))},
                      {"id", jsoninteger(e.id)},
                      {"ttl", jsoninteger(e.ttl)},
                      {"text", text.json}}};
    };
    first.members = {{"first_events", listed(first.items, m.firstEvents, event)}};
    return {
        {"Time stamps",
         span,
         {{"first_timestamp_us", maybe(m.earliest, whole).json}, {"last_timestamp_us", maybe(m.latest, whole).json}}},
        field("Out of order", "out_of_order", whole(m.outOfOrder)),
        {"TTL values", ttltext(m.ttls), {{"ttl_values", "[" + joined(m.ttls, jsoninteger) + "]"}}},
        first,
    };
}

// TTL values listed in the text form; the JSON form lists all.
constexpr std::size_t shownTtls = 32;

std::string ttltext(const std::vector<int>& values)
{
    std::string text;
    for (std::size_t k = 0; k < values.size() && k < shownTtls; ++k)
        text += (k ? " " : "") + std::to_string(values[k]);
    if (values.size() > shownTtls)
        text += textf(" ... (%d in all)", static_cast<int>(values.size()));
    return text;
}

constexpr const char* kImplausible = " (outside %.10g to %.10g Hz: not converted)";

Field ncsrecords(const NcsRecords& r);
std::vector<Field> ncstiming(const NcsInfo& m);

FileFields fieldsof(const NcsInfo& m)
{
    auto hertz = [](float hz) {
        Value v = real(hz);
        v.text += " Hz";
        return v;
    };
    const bool implausible = m.SamplingFrequency && !m.plausible;
    FileFields f{m.path,
                 "NCS",
                 "NCS recording",
                 ncsColumn,
                 {
                     field("RecordSize", "RecordSize", maybe(m.RecordSize, whole)),
                     field("SamplingFrequency", "SamplingFrequency", maybe(m.SamplingFrequency, hertz),
                           implausible ? textf(kImplausible, ncsMinFrequency, ncsMaxFrequency) : ""),
                     field("ADMaxValue", "ADMaxValue", maybe(m.ADMaxValue, whole)),
                     field("ADChannel", "ADChannel", maybe(m.ADChannel, whole)),
                     field("Microvolts a step", "microvolts_per_step", maybe(m.microvolts, real)),
                     field("Opened", "opened", maybe(m.opened, date)),
                 }};
    if (m.records)
        f.fields.push_back(ncsrecords(*m.records));
    if (m.timing)
        for (Field& t : ncstiming(m))
            f.fields.push_back(std::move(t));
    return f;
}

Field ncsrecords(const NcsRecords& r)
{
    const std::string partial =
        r.partialBytes > 0 ? textf(", then %lld bytes of a partial record", r.partialBytes) : "";
    return {"Records",
            textf("%lld of %d samples", r.count, r.samples) + partial,
            {{"records", jsoninteger(r.count)},
             {"samples_per_record", jsoninteger(r.samples)},
             {"partial_record_bytes", jsoninteger(r.partialBytes)}}};
}

std::vector<Field> ncstiming(const NcsInfo& m)
{
    const NcsTiming& t = *m.timing;
    auto seconds = [](double us) { return real(us / 1e6).text; };
    // Corrupt stamps may lie anywhere in 64 bits: their difference may not fit in them.
    const double span = static_cast<double>(*t.last) - static_cast<double>(*t.first);
    const std::string largest = " (largest " + seconds(t.largestHole) + " s)";
    const std::string missing =
        textf(" (%s s missing, the largest %s s)", seconds(t.missing).c_str(), seconds(t.largestHole).c_str());
    return {
        field("Duration", "duration_s", real(m.duration), " s of samples"),
        {"Time stamps",
         textf("%lld ... %lld us (%s s from first to last record)", static_cast<long long>(*t.first),
               static_cast<long long>(*t.last), seconds(span).c_str()),
         {{"first_timestamp_us", jsoninteger(*t.first)}, {"last_timestamp_us", jsoninteger(*t.last)}}},
        // Each hole is a break of the synch array; nothing else is.
        {"Discontinuities",
         std::to_string(t.holes) + (t.holes ? largest : ""),
         {{"discontinuities", jsoninteger(t.holes)}, {"largest_discontinuity_us", jsonnumber(t.largestHole)}}},
        {"Holes",
         std::to_string(t.holes) + (t.holes ? missing : ""),
         {{"holes", jsoninteger(t.holes)},
          {"missing_us", jsonnumber(t.missing)},
          {"largest_hole_us", jsonnumber(t.largestHole)}}},
        {"Backwards",
         std::to_string(t.backwards) + (t.back > 0 ? " (" + seconds(t.back) + " s back in all)" : ""),
         {{"backwards", jsoninteger(t.backwards)}, {"stepped_back_us", jsonnumber(t.back)}}},
        field("Short records", "short_records", whole(t.shortRecords),
              textf(" (fewer than %d valid samples)", t.samples)),
    };
}

}  // namespace
