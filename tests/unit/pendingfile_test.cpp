/*
 * Tests PendingFile, which writes to a temporary beside the final name and replaces the final file
 * only on commit, and the interrupt handling that removes open temporaries. Temporaries are named
 * after the final file plus a dot, eight hex digits from tempnumber and ".tmp". PlantedNumbers
 * swaps tempnumber to force a chosen name. The cases cover every ending without a commit, the mode
 * kept over an older file, names already taken, names and paths at the system's limits, a table of
 * 256 open files, and refused creation. On POSIX the tests that change identity, limits or signals
 * run in a forked child, so the test process is left unchanged.
 */
#include "platform/pendingfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "platform/interrupts.h"
#include "support/ncsbytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Sorted, so comparisons with expected lists do not depend on the order the directory yields its
// names.
std::vector<std::string> entries(const fs::path& folder = ".")
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes the temporary names' numbers those given, the last over and over.
class PlantedNumbers {
public:
    // planted and next are static because tempnumber is a plain function pointer, which only a
    // lambda without captures converts to. The index stops at the last element, so every later
    // call repeats that number.
    explicit PlantedNumbers(std::vector<std::uint32_t> numbers)
    {
        planted = std::move(numbers);
        next = 0;
        tempnumber = [] { return planted[std::min(next++, planted.size() - 1)]; };
    }
    ~PlantedNumbers() { tempnumber = saved_; }

private:
    static inline std::vector<std::uint32_t> planted;
    static inline std::size_t next;
    // A default member initializer runs before the constructor body replaces tempnumber, so this
    // holds the previous generator for the destructor to restore.
    std::uint32_t (*saved_)() = tempnumber;
};

// Short-circuits, so nothing is written after a failed open.
bool opened(PendingFile& p, const std::string& final, const std::string& bytes)
{
    return p.open(final) && p.write(bytes.data(), bytes.size());
}

// Each ending (destruction, close without commit, a move out, assigning an empty file, removetemps
// then close) must leave only the old CSC1.abf with its old bytes. The scratch file from
// openscratch must also be gone when its scope ends.
TEST(PendingFile, LeavesNothingUnlessCommitted)
{
    const std::vector<std::function<void(PendingFile&)>> endings = {
        [](PendingFile&) {},
        [](PendingFile& p) { EXPECT_TRUE(p.close()); },
        [](PendingFile& p) { PendingFile moved(std::move(p)); },
        [](PendingFile& p) { p = PendingFile(); },
        // What the handler of interruptions does: the file goes although open.
        [](PendingFile& p) {
            removetemps();
            // After removetemps the temporary is already gone, yet close must still report
            // success.
            EXPECT_TRUE(p.close() && !fs::exists(p.temporary()));
        },
    };
    ScratchDir dir;
    writebytes("CSC1.abf", "old");
    for (const auto& ending : endings) {
        {
            PendingFile p, scratch;
            ASSERT_TRUE(opened(p, "CSC1.abf", "new"));
            ASSERT_TRUE(scratch.openscratch("CSC1.abf.synch"));
            EXPECT_TRUE(std::regex_match(p.temporary(), std::regex(R"(CSC1\.abf\.[0-9a-f]{8}\.tmp)"))) << p.temporary();
            EXPECT_TRUE(fs::exists(p.temporary()));
            ending(p);
        }
        EXPECT_EQ(entries(), std::vector<std::string>{"CSC1.abf"});
        EXPECT_EQ(readbytes("CSC1.abf"), "old");
    }
}

// With no older file (-1) the committed file must get the mode a fresh file gets here, measured on
// "fresh". Otherwise it takes the older file's mode, such as 0604. fresh is marked maybe_unused
// because the mode check is skipped on Windows.
TEST(PendingFile, CommitReplacesTheOlderFileAndKeepsItsMode)
{
    ScratchDir dir;
    writebytes("fresh", "");
    [[maybe_unused]] const fs::perms fresh = fs::status("fresh").permissions();
    fs::remove("fresh");
    for (const int mode : {-1, 0600, 0640, 0604}) {  // -1: no older file
        if (mode >= 0) {
            writebytes("out.abf", "old");
            fs::permissions("out.abf", fs::perms(mode));
        }
        PendingFile p;
        ASSERT_TRUE(opened(p, "out.abf", "new") && p.commit()) << systemreason(p.error());
        EXPECT_EQ(readbytes("out.abf"), "new");
        EXPECT_EQ(entries(), std::vector<std::string>{"out.abf"});
#ifndef _WIN32
        EXPECT_EQ(fs::status("out.abf").permissions(), mode >= 0 ? fs::perms(mode) : fresh) << mode;
#endif
        fs::remove("out.abf");
    }
}

// tempnumber gives 1 and then 2, and the name with 00000001 is already a regular file, a dangling
// symlink, or a symlink to an existing file. open must move on to 00000002 and leave the planted
// entry and any target exactly as they were.
TEST(PendingFile, NeverWritesThroughWhatHasItsName)
{
    const std::string taken = "out.abf.00000001.tmp";
    const std::vector<std::function<void()>> plants = {
        [&] { writebytes(taken, "planted"); },
#ifndef _WIN32
        [&] { fs::create_symlink("victim", taken); },
        [&] { writebytes("victim", "planted"), fs::create_symlink("victim", taken); },
#endif
    };
    for (const auto& plant : plants) {
        ScratchDir dir;
        plant();
        const std::vector<std::string> before = entries();
        PlantedNumbers numbers({1, 2});
        PendingFile p;
        ASSERT_TRUE(opened(p, "out.abf", "new"));
        EXPECT_EQ(p.temporary(), "out.abf.00000002.tmp");
        ASSERT_TRUE(p.commit());
        EXPECT_EQ(readbytes(taken), fs::exists(taken) ? "planted" : "");
        std::vector<std::string> after = entries();
        std::erase(after, "out.abf");
        EXPECT_EQ(after, before);
    }
    ScratchDir dir;
    writebytes(taken, "planted");
    // With 1 as the only number and its name taken, open must give up with PENDING_CREATE.
    PlantedNumbers numbers({1});
    PendingFile p;
    EXPECT_TRUE(!p.open("out.abf") && p.failed() == PENDING_CREATE);
}

// Names as long as the folder takes: their temporaries are cut to fit.
TEST(PendingFile, NamesAtTheFoldersLimit)
{
    // The suffix takes 13 bytes (a dot, eight hex digits and ".tmp"), so kept is the length of the
    // final name's prefix in the temporary. At a limit of 255, a 250-byte name is cut to 242 bytes
    // plus the suffix, 255 in all.
    ScratchDir dir;
#ifdef _WIN32
    const std::size_t limit = std::min<std::size_t>(255, MAX_PATH - 2 - dir.path().string().size());
#else
    const std::size_t limit = static_cast<std::size_t>(pathconf(".", _PC_NAME_MAX));
#endif
    std::vector<std::string> finals = {std::string(limit - 5, 'n'), std::string(limit, 'n')};
#ifndef _WIN32
    // Characters of two bytes in UTF-8 from an odd offset: a cut at an even one would split one.
    finals.push_back("n");
    // "n" followed by two-byte characters puts every character start at an odd offset. The check
    // below requires final[kept] not to be a UTF-8 continuation byte (10xxxxxx), so the cut falls
    // between characters.
    while (finals.back().size() + 2 <= limit)
        finals.back() += "\xc3\xbc";
#endif
    for (const std::string& final : finals) {
        PendingFile p;
        ASSERT_TRUE(opened(p, final, "new")) << final.size() << ": " << systemreason(p.error());
        const std::string temp = fs::path(p.temporary()).filename().string();
        EXPECT_LE(temp.size(), limit);
        const std::size_t kept = temp.size() - 13;
        EXPECT_EQ(temp.substr(0, kept), final.substr(0, kept));
        EXPECT_NE(static_cast<unsigned char>(final[kept]) & 0xc0, 0x80) << "a character split";
        ASSERT_TRUE(p.commit());
        EXPECT_EQ(readbytes(final), "new");
        EXPECT_EQ(entries(), std::vector<std::string>{final});
        fs::remove(final);
    }
}

// All 256 files succeed, though they share one final name, because each has its own temporary. The
// 257th fails with PENDING_CREATE and reports EMFILE. Once one entry is destroyed, a further open
// succeeds.
TEST(PendingFile, FullTableRefusesMore)
{
    ScratchDir dir;
    std::vector<PendingFile> files(256);
    for (PendingFile& p : files)
        ASSERT_TRUE(p.open("out.abf"));
    PendingFile more;
    EXPECT_TRUE(!more.open("out.abf") && more.failed() == PENDING_CREATE);
    EXPECT_EQ(systemreason(more.error()), systemreason(EMFILE));
    files.pop_back();
    EXPECT_TRUE(more.open("out.abf"));
}

#ifndef _WIN32
// A path of about 4090 bytes: its temporary's passes PATH_MAX.
TEST(PendingFile, FolderPathNearPathMax)
{
    ScratchDir dir;
    fs::path folder = dir.path();
    // Adds 100-byte folders, then one component that makes the folder path exactly 4080 bytes. The
    // final path is 4089 bytes and the temporary 4102, past PATH_MAX, yet open and commit must
    // succeed.
    while (4080 - folder.string().size() > 200)
        folder /= std::string(100, 'd');
    folder /= std::string(4080 - folder.string().size() - 1, 'd');
    fs::create_directories(folder);
    const std::string final = (folder / "CSC1.abf").string();
    PendingFile p;
    ASSERT_TRUE(opened(p, final, "new")) << systemreason(p.error());
    EXPECT_GE(p.temporary().size(), std::size_t{PATH_MAX});
    ASSERT_TRUE(p.commit()) << systemreason(p.error());
    EXPECT_EQ(readbytes(final), "new");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"CSC1.abf"});
}

struct ChildEnd {
    int status = -1;  // as waitpid gives it
    std::string errors;
};

// Runs body in a forked child, with its stderr in a pipe, that ends with
// body's number unless a signal ends it first.
ChildEnd inchild(const std::function<int()>& body)
{
    // The parent closes its copy of the write end so that read sees end of file when the child
    // exits. It drains stderr before waitpid, so a child filling the pipe cannot block. A failed
    // pipe returns status -1, which fails any test expecting 0.
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit ends the child without running exit handlers meant for the test process.
        dup2(ends[1], STDERR_FILENO);
        _exit(body());
    }
    close(ends[1]);
    ChildEnd end;
    char buffer[256];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        end.errors.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    waitpid(pid, &end.status, 0);
    return end;
}

// A child's check: 0 when it holds, else its text on stderr and 1.
int check(bool holds, const std::string& text)
{
    return holds ? 0 : (std::fprintf(stderr, "%s\n", text.c_str()), 1);
}

// The exit code a child returns when it cannot test at all; the parent turns it into a skip.
constexpr int kSkipped = 77;

// A folder with mode 0555 must refuse creation with EACCES, and a missing folder must refuse it
// with ENOENT. In both cases folder() names the folder with its trailing slash. Root ignores
// permissions, so the child first becomes uid and gid 65534.
TEST(PendingFile, CreationRefusedNamesTheFolder)
{
    ScratchDir dir;
    fs::create_directory("ro");
    chmod("ro", 0555);
    const struct {
        std::string final, folder;
        int error;
    } cases[] = {{"ro/CSC1.abf", "ro/", EACCES}, {"none/CSC1.abf", "none/", ENOENT}};
    for (const auto& c : cases) {
        const ChildEnd end = inchild([&] {
            // Permissions bind root only once it is someone else.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return kSkipped;
            PendingFile p;
            return check(!p.open(c.final) && p.failed() == PENDING_CREATE && p.error().code == c.error &&
                             p.folder() == c.folder,
                         c.folder + " " + systemreason(p.error()));
        });
        if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kSkipped)
            GTEST_SKIP() << "no other user to be";
        EXPECT_EQ(end.status, 0) << end.errors;
    }
}

constexpr const char* kLine = "tessel: interrupted; nothing was written\n";

// A file-size limit fails the write that passes it, or the close that flushes it.
TEST(PendingFile, FileSizeLimitFailsTheWrite)
{
    ScratchDir dir;
    for (const bool buffered : {false, true}) {
        const ChildEnd end = inchild([&] {
            catchinterrupts(kLine);
            const rlimit limit = {1000, 1000};
            setrlimit(RLIMIT_FSIZE, &limit);
            PendingFile p;
            const std::string bytes(2000, 'x');
            if (!p.open("big.abf") || (!buffered && std::setvbuf(p.file(), nullptr, _IONBF, 0) != 0))
                return check(false, "not opened");
            const bool wrote = p.write(bytes.data(), bytes.size());
            return check(wrote == buffered && !p.close() && p.failed() == PENDING_WRITE && p.error().code == EFBIG,
                         systemreason(p.error()));
        });
        EXPECT_EQ(end.status, 0) << end.errors;
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

// Each child opens three pending files, one with a 255-byte name, and raises the signal. The
// handler must print kLine, remove every temporary and end the child by that same signal. A SIGHUP
// ignored before catchinterrupts stays ignored: raise does nothing, nothing is printed, and the
// temporaries go when the PendingFiles are destroyed on return.
TEST(Interrupts, RemoveTemporariesAndEndAsTheSignalWould)
{
    const struct {
        int signal;
        bool ignored;  // before the command starts, as nohup does
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const auto& c : cases) {
        ScratchDir dir;
        writebytes("CSC1.abf", "old");
        const ChildEnd end = inchild([&] {
            if (c.ignored)
                signal(c.signal, SIG_IGN);
            catchinterrupts(kLine);
            PendingFile output, longname, scratch;
            if (!opened(output, "CSC1.abf", "new") || !opened(longname, std::string(255, 'n'), "new") ||
                !scratch.openscratch("CSC1.abf.synch"))
                return check(false, "not opened");
            raise(c.signal);
            return 0;
        });
        EXPECT_TRUE(c.ignored ? end.status == 0 : WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.signal)
            << end.status;
        EXPECT_EQ(end.errors, c.ignored ? "" : kLine);
        EXPECT_EQ(entries(), std::vector<std::string>{"CSC1.abf"});
        EXPECT_EQ(readbytes("CSC1.abf"), "old");
    }
}
#endif

}  // namespace
