// A helper the Windows tests start as a process of its own, for what ends it or takes time:
//   win32_probe crash       hides the taskbar, then dies of an access violation
//   win32_probe terminate   hides the taskbar, then of an exception nobody catches
//   win32_probe sounds      plays the start sound, the finish sound a second later, waits
// With the shutdown guard installed, as the program has it. And, as the end-to-end test's eyes
// and hands on the Windows side:
//   win32_probe serve       answers one command a line on standard input:
//     state                 taskbar=shown|hidden|none main=maximised|normal|minimised|none
//                           about=shown|hidden|none pointer=X,Y
//     client                the main window's client origin on the screen: X,Y
//     activate TITLE        brings the top-level window of that title to the front
//     click X Y             a left click at client point (X, Y) of the main window
#include "shutdown_guard.h"
#include "win32_workstation.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void die(const char* how) {
    if (std::strcmp(how, "crash") == 0) {
        *static_cast<volatile int*>(nullptr) = 1;
    }
    throw std::runtime_error("nobody catches this");
}

HWND topLevel(const char* title) {
    return FindWindowA(nullptr, title);
}

std::string shownState(HWND window) {
    return window == nullptr ? "none" : IsWindowVisible(window) ? "shown" : "hidden";
}

std::string state() {
    const HWND main = topLevel("Velmora");
    std::string mainState = "none";
    if (main != nullptr && IsWindowVisible(main)) {
        mainState = IsZoomed(main) ? "maximised" : IsIconic(main) ? "minimised" : "normal";
    }
    POINT pointer{};
    GetCursorPos(&pointer);
    return "taskbar=" + shownState(FindWindowA("Shell_TrayWnd", nullptr)) + " main=" + mainState +
           " about=" + shownState(topLevel("About")) + " pointer=" + std::to_string(pointer.x) +
           "," + std::to_string(pointer.y);
}

std::string answer(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "state") {
        return state();
    }
    const HWND main = topLevel("Velmora");
    if (command == "client") {
        POINT origin{};
        if (main == nullptr || !ClientToScreen(main, &origin)) {
            return "none";
        }
        return std::to_string(origin.x) + "," + std::to_string(origin.y);
    }
    if (command == "activate") {
        std::string title;
        std::getline(in >> std::ws, title);
        const HWND window = topLevel(title.c_str());
        return window != nullptr && SetForegroundWindow(window) ? "ok" : "no";
    }
    if (command == "click") {
        POINT at{};
        in >> at.x >> at.y;
        if (main == nullptr || !ClientToScreen(main, &at) || !SetCursorPos(at.x, at.y)) {
            return "no";
        }
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        Sleep(20);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        return "ok";
    }
    return "unknown command";
}

int serve() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << answer(line) << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_probe crash|terminate|sounds|serve\n");
        return 2;
    }
    if (std::strcmp(argv[1], "serve") == 0) {
        return serve();
    }
    velmora::win::Win32Workstation workstation;
    velmora::win::ShutdownGuard guard(nullptr);
    if (std::strcmp(argv[1], "sounds") == 0) {
        workstation.playSound("ID_start");
        Sleep(1000);
        workstation.playSound("ID_Finish");
        Sleep(3500);
        return 0;
    }
    workstation.hideTaskbar();
    std::fflush(nullptr);
    die(argv[1]);
}
