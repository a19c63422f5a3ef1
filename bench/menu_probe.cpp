// menu_probe PROGRAM: starts PROGRAM and, once its first screen is stable and it has settled,
// right-clicks the window's background and prints the milliseconds until the window menu is
// drawn, then chooses "О программе" (the menu's last entry) with the keyboard and prints the
// milliseconds until the About box is drawn. Then ends the program.
#include "bench/x11_capture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kGiveUpMs = 10000;
// An operator opens the menu long after the first screen: the program has settled by then.
constexpr useconds_t kSettleUs = 700000;

// Waits for a viewable window of pid, other than those in `known`, to show a painted picture
// (anything but one colour: a new window first shows what lies under it); returns that window
// and the time it was seen, or 0.
Window waitForNewDrawnWindow(Display* d, pid_t pid, const std::vector<Window>& known,
                             double& seenMs) {
    const double start = bench::nowMs();
    while (bench::nowMs() - start < kGiveUpMs) {
        for (Window w : bench::windowsOf(d, pid)) {
            if (std::find(known.begin(), known.end(), w) != known.end()) {
                continue;
            }
            int x = 0, y = 0;
            unsigned width = 0, height = 0;
            if (!bench::windowGeometry(d, w, x, y, width, height) || width < 20) {
                continue;
            }
            const bench::Fingerprint f = bench::fingerprint(d, w, 0, 0, width, height);
            if (f.valid && !f.uniform) {
                seenMs = bench::nowMs();
                return w;
            }
        }
        usleep(200);
    }
    return 0;
}

void key(Display* d, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
}

int fail(pid_t pid, const char* what) {
    std::fprintf(stderr, "menu_probe: %s\n", what);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: menu_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "menu_probe: no X server\n");
        return 1;
    }
    const double start = bench::nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window w = 0;
    while ((w = bench::findWindowOf(d, pid)) == 0) {
        if (bench::nowMs() - start > kGiveUpMs || waitpid(pid, nullptr, WNOHANG) == pid) {
            return fail(pid, "no window");
        }
        usleep(4000);
    }
    if (bench::waitForStableScreen(d, w, start) < 0) {
        return fail(pid, "no stable first screen");
    }
    usleep(kSettleUs);

    int rootX = 0, rootY = 0;
    unsigned width = 0, height = 0;
    bench::windowGeometry(d, w, rootX, rootY, width, height);
    std::vector<Window> known = bench::windowsOf(d, pid);
    XTestFakeMotionEvent(d, -1, rootX + int(width) / 2, rootY + 40, 0);
    XTestFakeButtonEvent(d, 3, True, 0);
    XTestFakeButtonEvent(d, 3, False, 0);
    XSync(d, False);
    const double clicked = bench::nowMs();
    double menuDrawn = 0;
    const Window menu = waitForNewDrawnWindow(d, pid, known, menuDrawn);
    if (menu == 0) {
        return fail(pid, "no window menu");
    }
    // The menu is drawn; its keyboard grab follows its first frame closely.
    usleep(100000);
    known.push_back(menu);
    key(d, XK_Up);
    key(d, XK_Return);
    XSync(d, False);
    const double chosen = bench::nowMs();
    double aboutDrawn = 0;
    if (waitForNewDrawnWindow(d, pid, known, aboutDrawn) == 0) {
        return fail(pid, "no About box");
    }
    std::printf("menu_ms=%.1f about_ms=%.1f\n", menuDrawn - clicked, aboutDrawn - chosen);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    return 0;
}
