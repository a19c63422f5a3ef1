// click_probe WINDOW: on the program's test screen with pair 1 shown, rates each of the 75 pairs
// with an XTest click on a scale button and then measures, for an XTest click on Continue, the
// time until the window shows the next pair. Prints every time and the median and the 95th
// percentile, in milliseconds.
#include "bench/x11_capture.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// Window coordinates of the controls, as designed.
constexpr int kQuestionsX = 10, kQuestionsY = 504;
constexpr int kLeftX = kQuestionsX + 24, kLeftY = kQuestionsY + 28, kLeftW = 329, kLeftH = 114;
constexpr int kScaleX = kQuestionsX + 368, kScaleY = kQuestionsY + 72;
constexpr int kContinueX = 398 + 111, kContinueY = 682 + 16;
constexpr double kGiveUpMs = 5000;

void click(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
}

// Waits until the area's picture differs from `before`; returns the time it did, or -1.
double waitForChange(Display* d, Window w, int x, int y, int width, int height,
                     const bench::Fingerprint& before) {
    const double start = bench::nowMs();
    while (bench::nowMs() - start < kGiveUpMs) {
        const bench::Fingerprint now =
            bench::fingerprint(d, w, x, y, unsigned(width), unsigned(height));
        if (now.valid && !(now == before)) {
            return bench::nowMs();
        }
        usleep(100);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: click_probe WINDOW-ID\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        return 1;
    }
    const Window w = Window(std::strtoul(argv[1], nullptr, 0));
    int rootX = 0, rootY = 0;
    unsigned width = 0, height = 0;
    if (!bench::windowGeometry(d, w, rootX, rootY, width, height)) {
        std::fprintf(stderr, "click_probe: no such window\n");
        return 1;
    }
    std::vector<double> times;
    for (int item = 1; item <= 75; ++item) {
        const int button = item % 5;
        const int bx = kScaleX + 5 + 55 * button + 20, by = kScaleY + 12 + 18;
        const bench::Fingerprint scale = bench::fingerprint(d, w, kScaleX, kScaleY, 273, 73);
        click(d, rootX + bx, rootY + by);
        if (waitForChange(d, w, kScaleX, kScaleY, 273, 73, scale) < 0) {
            std::fprintf(stderr, "click_probe: the scale did not answer at pair %d\n", item);
            return 1;
        }
        usleep(20000);
        const bench::Fingerprint left = bench::fingerprint(d, w, kLeftX, kLeftY, kLeftW, kLeftH);
        const double t0 = bench::nowMs();
        click(d, rootX + kContinueX, rootY + kContinueY);
        const double t1 = waitForChange(d, w, kLeftX, kLeftY, kLeftW, kLeftH, left);
        if (t1 < 0) {
            std::fprintf(stderr, "click_probe: pair %d did not change\n", item + 1);
            return 1;
        }
        times.push_back(t1 - t0);
        usleep(20000);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1,
                               std::size_t(q * double(sorted.size() - 1) + 0.5))];
    };
    std::printf("click_to_next_pair_ms median=%.2f p95=%.2f max=%.2f n=%zu\n", at(0.5), at(0.95),
                sorted.back(), sorted.size());
    XCloseDisplay(d);
    return 0;
}
