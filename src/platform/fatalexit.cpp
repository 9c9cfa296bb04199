#include "platform/frontend.h"

#include <cstdlib>

#include "platform/interrupts.h"

void fatalexit(const char* message, int status)
{
    // std::exit leaves the stack as it is: no destructor removes a temporary.
    removetemps();
    messagebox(nullptr, message, "Exiting on error");
    std::exit(status);
}
