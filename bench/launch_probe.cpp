// launch_probe PROGRAM: starts PROGRAM and prints, in milliseconds from exec, when its window
// is mapped and when it first shows a complete, stable screen, then its memory (kB: see
// process_memory.h) and the shared libraries it has mapped at that moment; then closes its
// window with Alt+F4, as the user would, and prints the milliseconds until the process is gone.
#include "bench/process_memory.h"
#include "bench/x11_capture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The shared objects in the process's mappings, each counted once.
long sharedLibraries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(in, line)) {
        const auto path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos) {
            libraries.insert(line.substr(path));
        }
    }
    return long(libraries.size());
}

// Alt+F4 to the window, then waits for the process to end; milliseconds, or -1 when it
// outlived the wait (it is then killed).
double closeWithAltF4(Display* d, Window w, pid_t pid) {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    usleep(50000); // the focus change reaches the program
    const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L), f4 = XKeysymToKeycode(d, XK_F4);
    XTestFakeKeyEvent(d, alt, True, CurrentTime);
    XTestFakeKeyEvent(d, f4, True, CurrentTime);
    XTestFakeKeyEvent(d, f4, False, CurrentTime);
    XTestFakeKeyEvent(d, alt, False, CurrentTime);
    XSync(d, False);
    const double sent = bench::nowMs();
    while (bench::nowMs() - sent < 5000) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return bench::nowMs() - sent;
        }
        usleep(500);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

constexpr double kGiveUpMs = 20000;
constexpr double kPollMs = 4;

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launch_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "launch_probe: no X server\n");
        return 1;
    }
    const double start = bench::nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window w = 0;
    double mapped = 0;
    while ((w = bench::findWindowOf(d, pid)) == 0) {
        if (bench::nowMs() - start > kGiveUpMs || waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "launch_probe: no window\n");
            kill(pid, SIGKILL);
            return 1;
        }
        usleep(useconds_t(kPollMs * 1000));
    }
    mapped = bench::nowMs() - start;

    const double stable = bench::waitForStableScreen(d, w, start);
    const double content = stable < 0 ? -1 : stable - start;
    const bench::Memory memory = bench::memoryOf(pid, bench::sessionProcesses());
    const long libraries = sharedLibraries(pid);
    const double closed = closeWithAltF4(d, w, pid);
    std::printf("mapped_ms=%.1f content_ms=%.1f pss_kb=%ld private_kb=%ld session_kb=%ld "
                "libraries=%ld close_ms=%.1f\n",
                mapped, content, memory.pssKb, memory.privateKb, memory.sessionKb, libraries,
                closed);
    XCloseDisplay(d);
    return content < 0 ? 1 : 0;
}
