#include "platform/interrupts.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A handler may read the table at any instruction of the code that changes
// it: a slot is claimed, filled and only then armed, and the handler looks
// at armed slots only.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");
enum SlotState { SLOT_FREE, SLOT_FILLING, SLOT_ARMED };

constexpr int kSlots = 256;
constexpr std::size_t kNameSize = 260;  // MAX_PATH, which also takes a POSIX name of NAME_MAX bytes

struct TempSlot {
    std::atomic<int> state{SLOT_FREE};
    int folder = -1;
    char name[kNameSize] = "";
};

TempSlot slots[kSlots];

char interruptLine[256] = "";
std::size_t interruptLength = 0;

// Only calls that are safe in a signal handler: no memory, no stdio, no locks.
void sweep()
{
    for (TempSlot& s : slots)
        if (s.state.load(std::memory_order_acquire) == SLOT_ARMED) {
#ifdef _WIN32
            DeleteFileA(s.name);
#else
            unlinkat(s.folder, s.name, 0);
#endif
        }
}

void keepline(const char* line)
{
    interruptLength = std::min(std::strlen(line), sizeof interruptLine - 1);
    std::memcpy(interruptLine, line, interruptLength);
}

#ifdef _WIN32
// The console handler runs on a thread of its own while the main thread
// goes on: it takes this lock and never gives it back, so the main thread
// makes or removes no temporary file after the sweep.
SRWLOCK tableLock = SRWLOCK_INIT;

BOOL WINAPI onconsole(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    AcquireSRWLockExclusive(&tableLock);
    // The temporaries are opened with FILE_SHARE_DELETE, so they go although
    // the main thread holds them open: at the last close, which the end of
    // the process makes.
    sweep();
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), interruptLine, static_cast<DWORD>(interruptLength), &written, nullptr);
    // Not ExitProcess, which flushes the C library's streams: the main
    // thread may hold their locks, and it stops only when the process does.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}
#else
constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

void caughtset(sigset_t& set)
{
    sigemptyset(&set);
    for (int sig : kCaught)
        sigaddset(&set, sig);
}

extern "C" void oninterrupt(int sig)
{
    sweep();
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, interruptLine, interruptLength);
    // Blocked while its handler runs, the signal raised again ends the
    // process by its default action as soon as the handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}
#endif

}  // namespace

void catchinterrupts(const char* line)
{
    keepline(line);
#ifdef _WIN32
    SetConsoleCtrlHandler(onconsole, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = oninterrupt;
    caughtset(action.sa_mask);
    for (int sig : kCaught) {
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
#endif
}

void removetemps()
{
    InterruptHold hold;
    sweep();
}

int holdtemp(int folder, const char* name)
{
    const std::size_t n = std::strlen(name);
    if (n >= kNameSize)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = SLOT_FREE;
        if (slots[i].state.compare_exchange_strong(expected, SLOT_FILLING, std::memory_order_acquire)) {
            slots[i].folder = folder;
            std::memcpy(slots[i].name, name, n + 1);
            slots[i].state.store(SLOT_ARMED, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void droptemp(int slot)
{
    if (slot >= 0)
        slots[slot].state.store(SLOT_FREE, std::memory_order_release);
}

#ifdef _WIN32
InterruptHold::InterruptHold()
{
    AcquireSRWLockExclusive(&tableLock);
}

InterruptHold::~InterruptHold()
{
    ReleaseSRWLockExclusive(&tableLock);
}
#else
InterruptHold::InterruptHold()
{
    sigset_t set;
    caughtset(set);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptHold::~InterruptHold()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
#endif
