// launch_probe PROGRAM: starts PROGRAM and prints, in milliseconds from exec, when its window
// is mapped and when it first shows a complete, stable screen, then its proportional set size
// (kB) and the shared libraries it has mapped at that moment; then closes its window with
// Alt+F4, as the user would, and prints the milliseconds until the process is gone.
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

long pssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            break;
        }
        std::getline(in, key);
    }
    return value;
}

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

// Stable: the same picture for this long, polled often.
constexpr double kStableMs = 60;
constexpr double kPollMs = 4;
constexpr double kGiveUpMs = 20000;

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

    bench::Fingerprint last;
    double since = 0, content = -1;
    while (bench::nowMs() - start < kGiveUpMs) {
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
        bench::windowGeometry(d, w, x, y, width, height);
        const bench::Fingerprint now = bench::fingerprint(d, w, 0, 0, width, height);
        const double t = bench::nowMs();
        const bool unpainted = now.uniform && (now.firstPixel & 0xFFFFFF) == 0;
        if (unpainted || !(now == last)) {
            last = now;
            since = t;
        } else if (t - since >= kStableMs) {
            content = since - start;
            break;
        }
        usleep(useconds_t(kPollMs * 1000));
    }
    const long pss = pssKb(pid);
    const long libraries = sharedLibraries(pid);
    const double closed = closeWithAltF4(d, w, pid);
    std::printf("mapped_ms=%.1f content_ms=%.1f pss_kb=%ld libraries=%ld close_ms=%.1f\n", mapped,
                content, pss, libraries, closed);
    XCloseDisplay(d);
    return content < 0 ? 1 : 0;
}
