#pragma once
// Temporary files that an interruption removes. Every temporary file of a
// run holds its name in one fixed table while it exists; the handler of
// interruptions removes what the table still names, so that Ctrl+C, a
// hangup or a kill leaves nothing behind.

#ifndef _WIN32
#include <csignal>
#endif

// Installs, once at the start of a command, one handler for SIGINT, SIGTERM
// and SIGHUP (or, on Windows, for Ctrl+C, Ctrl+Break and the closing of
// the console) that removes the temporary files still named, writes line
// to stderr and ends the process as the interruption would have: the
// default action of the signal again, or STATUS_CONTROL_C_EXIT. A signal
// that is ignored (a command started by nohup) stays ignored. SIGXFSZ is
// ignored, so that a file-size limit fails a write (EFBIG) instead of
// ending the process. The line is copied; longer than 255 bytes it is cut.
void catchinterrupts(const char* line);

// Removes every temporary file still named: what an interruption does, for
// an exit that skips destructors (std::exit). The names stay held.
void removetemps();

// Holds name, in the folder of descriptor folder (POSIX; on Windows name is
// a full path and folder is not used), for removal on an interruption. The
// slot it takes, or -1 when the name is longer than the table takes (259
// bytes) or every slot is taken. Call it and the calls that make the file
// under an InterruptHold.
int holdtemp(int folder, const char* name);

// Frees a slot of holdtemp (nothing for -1) once its file is renamed into
// place or removed.
void droptemp(int slot);

// Holds interruptions off while it exists, so that a file and its entry in
// the table are made or removed together: the signals are blocked (POSIX)
// or the handler, which runs on a thread of its own, waits (Windows). Not
// to be nested.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;

private:
#ifndef _WIN32
    sigset_t previous_;
#endif
};
