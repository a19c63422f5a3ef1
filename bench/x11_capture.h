#pragma once

// Small X11 helpers the benchmark probes share: finding a program's window and fingerprinting
// what it shows.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace bench {

inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The viewable top-level window (or managed client) whose _NET_WM_PID is pid; 0 if none yet.
Window findWindowOf(Display* d, pid_t pid);
// Every viewable top-level window or managed client of pid, menus included.
std::vector<Window> windowsOf(Display* d, pid_t pid);

// A fingerprint of a window area's pixels, and whether it is all one value (an unpainted window
// is all black).
struct Fingerprint {
    std::uint64_t hash = 0;
    unsigned long firstPixel = 0;
    bool uniform = true;
    bool valid = false;
    friend bool operator==(const Fingerprint& a, const Fingerprint& b) {
        return a.valid && b.valid && a.hash == b.hash;
    }
};
Fingerprint fingerprint(Display* d, Window w, int x, int y, unsigned width, unsigned height);

// Window size, and its origin on the root.
bool windowGeometry(Display* d, Window w, int& rootX, int& rootY, unsigned& width,
                    unsigned& height);

// Waits, from `start`, until the window has shown the same painted picture for a while; returns
// when that picture first appeared, or -1 after a long wait.
double waitForStableScreen(Display* d, Window w, double start);

} // namespace bench
