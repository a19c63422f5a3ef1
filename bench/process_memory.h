#pragma once

// A process's memory as the benchmark reports it.
#include <sys/types.h>
#include <vector>

namespace bench {

// In kB: the kernel's proportional set size and private pages, and the session figure: the
// resident pages with each one shared only among the process and the desktop's own processes
// (the X server, the window manager, the sound server) divided among those that map it. The
// kernel's PSS also divides by whatever else maps the same libraries on the machine, which
// comes and goes; the session figure does not.
struct Memory {
    long pssKb = -1;
    long privateKb = -1;
    long sessionKb = -1;
};
Memory memoryOf(pid_t pid, const std::vector<pid_t>& session);

// The desktop's processes, from the ids tests/x11/x-session.sh --export-pids exports.
std::vector<pid_t> sessionProcesses();

} // namespace bench
