// The command-line converter: the conversion engine with its messages on
// the terminal and its progress drawn as a bar.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/info.h"
#include "cli/inputs.h"
#include "convert/ncstoabf.h"
#include "convert/nevfile.h"
#include "numtext/numshort.h"
#include "numtext/textf.h"
#include "platform/folders.h"
#include "platform/interrupts.h"
#include "platform/systemerror.h"
#include "progress/progressterm.h"
#include "progress/progresswindow.h"

#ifdef _WIN32
#include <io.h>
// On Windows the POSIX names map to the runtime's underscore versions, so the terminal check in
// convert compiles on both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#ifndef TESSEL_VERSION
// What --version prints when the build defines no TESSEL_VERSION.
#define TESSEL_VERSION "0"
#endif

namespace {

// exitUsage is returned only for argument problems found before any conversion starts; exitFailed
// as soon as any conversion or info file fails, even if others succeed.
constexpr int exitOk = 0, exitFailed = 1, exitUsage = 2;

// Printed after every usage problem and, ahead of kHelp, for --help.
constexpr const char* kUsage =
    "Usage: tessel convert [--combine] [--plain] [--volts] [--start-time] [--names]\n"
    "                      [--split] [--from T] [--to T] [--events [FILE.nev]]\n"
    "                      [--quiet] [--output-dir DIR] FILE.ncs|FOLDER...\n"
    "       tessel info [--json] FILE|FOLDER...\n"
    "       tessel --help | --version\n";

// Printed only by the help command, after kUsage.
constexpr const char* kHelp =
    "Converts Neuralynx continuously sampled channel files (.ncs) into Axon\n"
    "Binary Files (ABF 1.65 layout, gap-free). Samples are copied unchanged.\n"
    "A FOLDER stands for its .ncs files in natural order (CSC2 before CSC10);\n"
    "files named one by one keep the order given. In a folder, the files that\n"
    "continue a channel after the acquisition restarted (CSC1_0001.ncs,\n"
    "CSC1_0002.ncs, ... beside CSC1.ncs) are appended to it, in that order.\n"
    "\n"
    "convert   Each FILE.ncs becomes FILE.abf beside it. Its header tells readers\n"
    "          what the recording is: each channel in microvolts (from ADBitVolts,\n"
    "          InputInverted honoured), named after its AcqEntName, and the\n"
    "          start date and time from the opening time, where the NCS\n"
    "          header gives them.\n"
    "  --combine         all inputs (at most 16) become the channels of one ABF\n"
    "                    file named after the first; several folders make one\n"
    "                    file each\n"
    "                      tessel convert --combine session/\n"
    "                      tessel convert --combine day1/ day2/ day3/\n"
    "  --plain           write the header the desktop program writes: A/D\n"
    "                    steps as mV, channels \"EEG Ch\" and their number, no\n"
    "                    start time; --volts, --names or --start-time with it\n"
    "                    adds that one back\n"
    "                      tessel convert --plain --start-time CSC1.ncs\n"
    "  --volts           refuse an input without a usable ADBitVolts (by\n"
    "                    default it is written unscaled, with a warning)\n"
    "                      tessel convert --volts CSC1.ncs\n"
    "  --start-time      warn of an input without an opening time (by default\n"
    "                    its start is left 0 without a word)\n"
    "                      tessel convert --start-time CSC1.ncs\n"
    "  --split           write a recording too long for one ABF file as\n"
    "                    NAME_part1.abf, NAME_part2.abf, ...\n"
    "                      tessel convert --split --combine night/\n"
    "  --names           name each channel after its input's AcqEntName (the\n"
    "                    default), cut to the ABF's 10 characters, in ASCII\n"
    "                    ('_' for others)\n"
    "                      tessel convert --plain --names --combine session/\n"
    "  --from T          convert only the records that overlap the range from T\n"
    "  --to T            to T, each record whole; T is seconds from the first\n"
    "                    record or a clock time HH:MM:SS[.mmm] of the opening\n"
    "                    day (24:00:00 and on: the days after); either alone\n"
    "                    runs to the recording's start or end\n"
    "                      tessel convert --from 600 --to 660 CSC1.ncs\n"
    "                      tessel convert --combine --from 10:30:00 --to 10:45:00 session/\n"
    "  --events [FILE.nev]\n"
    "                    write each event of the session's Events.nev (any\n"
    "                    case, in each input's folder) or of FILE.nev as an\n"
    "                    ABF tag, its time in the synch array's unit: sample\n"
    "                    intervals of all channels together; the next argument\n"
    "                    is the file only when it ends in .nev (or use\n"
    "                    --events=FILE)\n"
    "                      tessel convert --combine --events session/\n"
    "                      tessel convert --events session/Events.nev CSC1.ncs\n"
    "  --output-dir DIR  write the ABF files into DIR instead\n"
    "                      tessel convert --output-dir /tmp/abf /media/rec/\n"
    "  --quiet           print nothing on success\n"
    "                      tessel convert --quiet CSC1.ncs CSC2.ncs\n"
    "  Restarts, time-stamp holes, short records, combined inputs that disagree\n"
    "  and files that grow while they convert are told in a warning line each.\n"
    "info      Shows the header values of an NCS or ABF file; for NCS files\n"
    "          also time-stamp holes, backward stamps and short records, for\n"
    "          ABF files their tags. For an event file (.nev): the events'\n"
    "          count, first and last stamps, TTL values and the first events;\n"
    "          a FOLDER adds its Events.nev.\n"
    "                      tessel info session/Events.nev\n"
    "  --json            the same as one JSON array of objects, one per file\n"
    "                    (null for a file that cannot be read)\n"
    "                      tessel info --json session/ > session.json\n"
    "\n"
    "Exit status: 0 when every file converted, 1 when any failed, 2 for a\n"
    "usage error.\n";

// Filled by failuretext with the output's folder and the system's reason.
constexpr const char* kCouldntCreate = "\nCouldn't create a file in %s: %s";
constexpr const char* kInterrupted = "tessel: interrupted; nothing was written\n";
// Printed after a too-long or time-range failure, with the first two part names --split would give
// the output.
constexpr const char* kSplitHint = "tessel: --split writes a recording this long as %s, %s, ...\n";
// Filled with a channel's first file and its non-empty timing summary.
constexpr const char* kGapWarning = "\n%s: %s";
// Shown by EventFiles::beside at most once per folder.
constexpr const char* kNoEventFile = "\n%s holds no Events.nev: converted without tags";
// Filled with the option's name and the text that did not parse.
constexpr const char* kBadTime = "%s takes seconds from the first record or a clock time HH:MM:SS[.mmm], not %s";

// Prints the problem, passed through visible, and then the usage text to stderr; returns exitUsage
// so callers can return its result directly.
int usage(const char* problem)
{
    std::fprintf(stderr, "tessel: %s\n%s", visible(problem).c_str(), kUsage);
    return exitUsage;
}

// A bound of --from or --to.
bool timeoption(const char* name, const char* text, std::optional<TimeBound>& bound, std::string& problem)
{
    // The assignment inside the condition sets the bound in both cases; an empty result from
    // parsetimebound means no parse. For example "--from abc" leaves problem as "--from takes
    // seconds ... not abc".
    if ((bound = parsetimebound(text)))
        return true;
    problem = textf(kBadTime, name, text);
    return false;
}

// Event files are checked once each before any conversion uses them: a
// file that is no event file fails the conversions that need it.
class EventFiles {
public:
    // The first call for a name opens it and shows any error or warning; later calls for the same
    // name return the cached result without reopening or repeating the message. A partial file or
    // one with no events only warns and still counts as usable.
    bool usable(const std::string& name)
    {
        // The entry is inserted as unusable first, so the open's result simply overwrites it.
        auto [at, fresh] = checked_.emplace(name, false);
        if (fresh) {
            NevFile f;
            std::string problem;
            at->second = f.open(name, problem);
            if (!at->second)
                messagebox(nullptr, problem.c_str(), kFileErrorCaption);
            else if (f.partial())
                messagebox(nullptr, textf(kNevPartial, name.c_str(), f.partialbytes()).c_str(), kWarningCaption);
            else if (f.count() == 0)
                messagebox(nullptr, textf(kNevNoEvents, name.c_str()).c_str(), kWarningCaption);
        }
        return at->second;
    }
    // The Events.nev of the folder path lies in; empty, with one warning a
    // folder, where there is none.
    std::string beside(const std::string& path)
    {
        const std::size_t slash = path.find_last_of("/\\");
        // The folder of the path: "rec/CSC1.ncs" gives "rec", "CSC1.ncs" gives ".", and
        // "/CSC1.ncs" gives "/", so a file at the root keeps its root.
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
        std::string file = eventsfile(folder);
        // told_ limits the warning to once per folder, even when several conversions share the
        // folder; the empty result is still returned every time.
        if (file.empty() && told_.insert(folder).second)
            messagebox(nullptr, textf(kNoEventFile, folder.c_str()).c_str(), kWarningCaption);
        return file;
    }

private:
    // Event file name to whether it opened; told_ holds the folders already warned of.
    std::map<std::string, bool> checked_;
    std::set<std::string> told_;
};

// The convert command's arguments.
struct ConvertCommand {
    // events is set by any form of --events; options.events holds a file only when one was named.
    bool combine = false, quiet = false, events = false;
    ConvertOptions options;
    std::string outputdir;
    std::vector<std::string> inputs;
};

// One conversion: its channels and the file it makes.
struct Conversion {
    // One ChannelFiles per channel: its first file followed by the files that continue it.
    std::vector<ChannelFiles> channels;
    std::string output;
};

// The command's arguments; a usage problem when they make no command.
std::string parseconvert(int argc, char** argv, ConvertCommand& cmd)
{
    // flags turns false after "--", so every later argument is an input even if it starts with
    // '-'; a lone "-" is always an input.
    bool plain = false, volts = false, startTime = false, names = false, flags = true;
    std::string problem;
    ConvertOptions& o = cmd.options;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!flags || arg.size() < 2 || arg[0] != '-') {
            cmd.inputs.push_back(arg);
        } else if (arg == "--") {
            flags = false;
        } else if (arg == "--combine" || arg == "--quiet" || arg == "--split" || arg == "--plain" ||
                   arg == "--volts" || arg == "--start-time" || arg == "--names") {
            // Picks the bool the flag sets; repeating a flag has no further effect.
            bool& flag = arg == "--combine" ? cmd.combine : arg == "--quiet" ? cmd.quiet : arg == "--split" ? o.split
                       : arg == "--plain" ? plain : arg == "--volts" ? volts : arg == "--start-time" ? startTime : names;
            flag = true;
        } else if (arg == "--from" || arg == "--to") {
            // An option given as the last argument has no value and makes a usage problem.
            if (++i == argc)
                return textf("%s needs a time", arg.c_str());
            // The same parser fills o.from or o.to, depending on the option.
            if (!timeoption(arg.c_str(), argv[i], arg == "--from" ? o.from : o.to, problem))
                return problem;
        } else if (arg == "--events" || arg.starts_with("--events=")) {
            // The file is optional: a next argument that ends in .nev is it.
            cmd.events = true;
            // --events=FILE takes the text after '='. A bare --events consumes the next argument
            // only when it ends in .nev, so in "--events session/" the folder stays an input and
            // each conversion looks for the Events.nev beside its files.
            if (arg != "--events")
                o.events = arg.substr(std::strlen("--events="));
            else if (i + 1 < argc && hasextension(argv[i + 1], ".nev"))
                o.events = argv[++i];
            // "--events=" with nothing after it is refused rather than falling back to the
            // Events.nev beside the inputs.
            if (arg != "--events" && o.events.empty())
                return "--events= needs a file";
        } else if (arg == "--output-dir") {
            if (++i == argc)
                return "--output-dir needs a folder";
            cmd.outputdir = argv[i];
        } else {
            return textf("unknown option %s", arg.c_str());
        }
    }
    if (cmd.inputs.empty())
        return "no input files";
    // Bounds are compared only when both are clock times or both are seconds: "--from 660 --to
    // 600" is refused, but "--from 10:00:00 --to 600" passes this check.
    if (o.from && o.to && o.from->clock == o.to->clock && o.from->micros >= o.to->micros)
        return "--from must come before --to";
    // What readers should show by default; asked for by name, a value the
    // header lacks is refused (units) or told (start time).
    const Use given = plain ? Use::no : Use::ifpresent;
    o.volts = volts ? Use::required : given;
    o.startTime = startTime ? Use::required : given;
    o.names = names ? Use::ifpresent : given;
    return {};
}

// The conversions the inputs make: each file its own, or combined, all of
// them one, and several folders one each (each a session); a usage problem
// when they cannot be made.
std::string planconversions(const ConvertCommand& cmd, std::vector<Conversion>& conversions)
{
    std::vector<InputGroup> groups;
    std::string problem;
    // groupinputs expands the folders and attaches each file's continuation files; its problem
    // becomes a usage error.
    if (!groupinputs(cmd.inputs, groups, problem))
        return problem;
    const auto folders = std::count_if(groups.begin(), groups.end(), [](const InputGroup& g) { return g.folder; });
    // Sessions mode applies only with --combine and more than one folder; one folder combined with
    // files makes a single conversion of all.
    const bool sessions = cmd.combine && folders > 1;
    // In sessions mode a file named on its own would have no session to join, so mixing files and
    // folders is refused.
    if (sessions && folders < static_cast<std::ptrdiff_t>(groups.size()))
        return "--combine takes either folders, one file each, or files, one file of all";
    for (const InputGroup& g : groups)
        for (std::size_t f = 0; f < g.files.size(); ++f) {
            // A new conversion starts for every file without --combine, for the first file
            // overall, and in sessions mode for each folder's first file; its output is named
            // after that file. For example, "--combine day1/ day2/" gives two outputs and
            // "--combine a.ncs b.ncs" gives only a.abf.
            if (!cmd.combine || conversions.empty() || (sessions && f == 0))
                conversions.push_back({{}, abfname(g.files[f], cmd.outputdir)});
            // Constructs the channel holding just its first file, then appends that file's
            // continuations in order.
            ChannelFiles& channel = conversions.back().channels.emplace_back(1, g.files[f]);
            channel.insert(channel.end(), g.continued[f].begin(), g.continued[f].end());
        }
    // The input limit is checked per conversion, after grouping.
    for (const Conversion& c : conversions)
        if (c.channels.size() > static_cast<std::size_t>(maxInputs))
            return textf("--combine takes at most %d files", maxInputs);
    // A missing output folder is reported as a usage problem before anything is written.
    if (!cmd.outputdir.empty() && !isfolder(cmd.outputdir))
        return textf("%s is not a folder", cmd.outputdir.c_str());
    // Conversions of equally named files from several folders into one
    // folder would overwrite each other's output.
    std::map<std::string, const std::string*> outputs;
    for (const Conversion& c : conversions) {
        // Keys are output paths. The stored pointer names the first input that claimed a path, and
        // it stays valid because conversions is not changed after this point. For example,
        // a/CSC1.ncs and b/CSC1.ncs with --output-dir out both map to out/CSC1.abf and are
        // refused.
        auto [at, fresh] = outputs.emplace(c.output, &c.channels.front().front());
        if (!fresh)
            return textf("%s and %s would both write %s", at->second->c_str(), c.channels.front().front().c_str(),
                         at->first.c_str());
    }
    return {};
}

// A failure as the command tells it: with the system's reason where there
// is one, and an output that could not be made named by its folder.
std::string failuretext(const RunFailure& f)
{
    // A create failure names the output's folder rather than the file.
    if (f.code == Failure::create)
        return textf(kCouldntCreate, f.folder.c_str(), systemreason(f.error).c_str());
    // An error code of zero means there is no system reason to add.
    return f.error.code ? f.text + ": " + systemreason(f.error) : f.text;
}

// Shows what a conversion made, or why it made nothing; true on success.
bool tell(const Conversion& c, const ConvertOutcome& outcome, bool quiet)
{
    if (outcome.failure) {
        messagebox(nullptr, failuretext(outcome.failure).c_str(), kFileErrorCaption);
        messagebox(nullptr, kProcessingError, kErrorCaption);
        // Only these two failure kinds get the hint about splitting the output into parts.
        if (outcome.failure.code == Failure::toolong || outcome.failure.code == Failure::timerange)
            std::fprintf(stderr, kSplitHint, visible(partname(c.output, 1)).c_str(),
                         visible(partname(c.output, 2)).c_str());
        return false;
    }
    // Readers that ignore the synch array see the pieces around a hole joined.
    for (std::size_t k = 0; k < outcome.timing.size(); ++k)
        if (const std::string summary = timingsummary(outcome.timing[k]); !summary.empty())
            messagebox(nullptr, textf(kGapWarning, c.channels[k].front().c_str(), summary.c_str()).c_str(),
                       kWarningCaption);
    // One status line per part written, with its name and record count.
    for (const ConvertOutcome::Part& part : outcome.parts)
        if (!quiet)
            std::printf(kStatusFormat, visible(part.name).c_str(), part.records), std::printf("\n");
    // Flushes so the lines appear before the next conversion's progress output.
    std::fflush(stdout);
    return true;
}

// Parsing and planning finish before anything is opened, so a usage error writes no file.
int convert(int argc, char** argv)
{
    ConvertCommand cmd;
    std::vector<Conversion> conversions;
    std::string problem = parseconvert(argc, argv, cmd);
    if (problem.empty())
        problem = planconversions(cmd, conversions);
    if (!problem.empty())
        return usage(problem.c_str());
    EventFiles eventFiles;
    // An explicitly named event file is checked once, before any conversion; if it is unusable the
    // whole run stops with exitFailed and no output.
    if (!cmd.options.events.empty() && !eventFiles.usable(cmd.options.events))
        return exitFailed;

    ProgressWindow progress;
    progress.showSecondLine = 1;
    progress.showCancel = 0;
    RecordSink sink(progress);
    // The terminal bar is drawn only when not quiet and stderr is a terminal, so redirected output
    // gets no bar.
    progterminal(!cmd.quiet && isatty(fileno(stderr)));
    int failed = 0;
    for (const Conversion& c : conversions) {
        // Copied for each conversion, so an event file found beside one conversion's files does
        // not carry over to the next.
        ConvertOptions options = cmd.options;
        if (cmd.events && options.events.empty())
            options.events = eventFiles.beside(c.channels.front().front());
        // usable caches its answer, so a shared file is checked only once. An unusable file fails
        // only this conversion, and the loop goes on to the next one.
        if (!options.events.empty() && !eventFiles.usable(options.events)) {
            messagebox(nullptr, kProcessingError, kErrorCaption);
            ++failed;
            continue;
        }
        // progshow and progend bracket each conversion, so every output gets its own progress.
        progshow(nullptr, progress);
        const ConvertOutcome outcome = convertchannels(c.channels, c.output, options, sink);
        progend();
        // Counts failures; any failure makes the exit status exitFailed.
        failed += !tell(c, outcome, cmd.quiet);
    }
    return failed ? exitFailed : exitOk;
}

int info(int argc, char** argv)
{
    bool json = false;
    std::vector<std::string> args, files;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json")
            json = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usage(textf("unknown option %s", arg.c_str()).c_str());
        else
            args.push_back(arg);
    }
    if (args.empty())
        return usage("info needs a file or folder");
    std::string problem;
    // A folder stands for its recordings and then its event file.
    for (const std::string& arg : args) {
        // Each argument is expanded on its own, so an argument's event file follows that
        // argument's recordings in files.
        if (!expandinputs({arg}, files, problem))
            return usage(problem.c_str());
        if (std::string events = eventsfile(arg); !events.empty())
            files.push_back(events);
    }
    bool ok = true;
    // JSON output puts "[" before the first entry and ",\n" between entries; text output puts
    // nothing before the first and a newline between. For example, two files in JSON print "[",
    // object, ",\n", object, "]\n".
    const char* separator = json ? "[" : "";
    for (const std::string& file : files) {
        std::printf("%s", separator);
        separator = json ? ",\n" : "\n";
        // A file that cannot be read keeps its place in the array.
        if (!showinfo(file, json)) {
            ok = false;
            // null takes the unreadable file's place in the array, so entries stay aligned with
            // the files; text output adds nothing for it.
            std::printf("%s", json ? "null" : "");
        }
        std::fflush(stdout);
    }
    if (json)
        std::printf("]\n");
    return ok ? exitOk : exitFailed;
}

}  // namespace

int main(int argc, char** argv)
{
    // An interrupted run removes the files it was making; a file-size limit fails a write.
    catchinterrupts(kInterrupted);
    if (argc < 2)
        return usage("no command");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s\n%s", kUsage, kHelp);
        return exitOk;
    }
    if (command == "--version") {
        std::printf("tessel %s\n", TESSEL_VERSION);
        return exitOk;
    }
    if (command == "convert")
        return convert(argc - 2, argv + 2);
    if (command == "info")
        return info(argc - 2, argv + 2);
    return usage(textf("unknown command %s", command.c_str()).c_str());
}
