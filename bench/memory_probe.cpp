// memory_probe PID: prints a process's memory now, in kB: proportional set size, private
// pages and the session figure (see process_memory.h).
#include "bench/process_memory.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: memory_probe PID\n");
        return 2;
    }
    const bench::Memory m = bench::memoryOf(pid_t(std::atol(argv[1])), bench::sessionProcesses());
    if (m.pssKb < 0) {
        std::fprintf(stderr, "memory_probe: no such process\n");
        return 1;
    }
    std::printf("pss_kb=%ld private_kb=%ld session_kb=%ld\n", m.pssKb, m.privateKb, m.sessionKb);
    return 0;
}
