// launch_probe PROGRAM: starts PROGRAM and prints, in milliseconds from exec, when its window
// is mapped and when it first shows a complete, stable screen, then its proportional set size
// (kB) at that moment, and ends it.
#include "bench/x11_capture.h"

#include <cstdio>
#include <fstream>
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
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("mapped_ms=%.1f content_ms=%.1f pss_kb=%ld\n", mapped, content, pss);
    XCloseDisplay(d);
    return content < 0 ? 1 : 0;
}
