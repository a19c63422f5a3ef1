// A helper the Windows tests start as a process of its own, for what ends it or takes time:
//   win32_probe crash       hides the taskbar, then dies of an access violation
//   win32_probe terminate   hides the taskbar, then of an exception nobody catches
//   win32_probe sounds      plays the start sound, the finish sound 1.5 s later, waits
// With the shutdown guard installed, as the program has it. And, as the end-to-end test's eyes
// and hands on the Windows side:
//   win32_probe serve       answers one command a line on standard input:
//     state                 taskbar=shown|hidden|none main=maximised|normal|minimised|none
//                           about=shown|hidden|none pointer=X,Y
//     client                the main window's client origin on the screen: X,Y
//     size                  the main window's client size: W,H
//     border TITLE          the border parts of the top-level window of that title, from its
//                           styles: caption close minimise maximise sizing icon, each 0 or 1
//     activate TITLE        brings the top-level window of that title to the front
//     click X Y             a left click at client point (X, Y) of the main window
//     key VK                a press and release of a virtual key (decimal code)
//     pixel X Y             the colour at client point (X, Y) of the main window: RRGGBB
//     region X Y W H        a checksum of the pixels of a client rectangle, to see a change
//     shot PATH             the whole screen into a 24-bit BMP file
//     front                 the title of the window in front
//     frame                 the main window's outer rectangle and the screen's size:
//                           L T R B W H
//     minimise              minimises the main window
//     resources PATH        what an executable's resources say: version=V icon=yes|no
//                           dpi=AWARENESS|none subsystem=gui|console
//     crash                 makes the main window's process die of an access violation, in a
//                           thread started in it from here
//     watch                 from now on, notes every key press that reaches a new low-level
//                           keyboard hook of the inspector's (installed before the program
//                           starts, it sees only what the program's hook lets through)
//     seen                  the virtual keys pressed since the last "seen", in order
//     chord VK...           presses the keys in order and releases them in reverse
//     monitors              each monitor's rectangle, the primary one first: L,T,R,B ...
//     others                the other visible top-level windows of the main window's process,
//                           their outer rectangles: L,T,R,B ... (or nothing)
//     rect TITLE            the outer rectangle of the top-level window of that title: L,T,R,B
//     at X Y                whose top-level window is at screen point (X, Y): ours TITLE,
//                           other TITLE, or none
#include "app/win/shutdown_guard.h"
#include "platform/win/win32_workstation.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// A bottom-up 24-bit picture of the given size, as capture() reads and screenshot() writes it.
BITMAPINFOHEADER pictureHeader(int width, int height) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    return info;
}

// The screen's pixels in a rectangle, bottom-up rows of 24-bit BGR padded to 4 bytes.
std::string capture(int left, int top, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    BITMAPINFOHEADER info = pictureHeader(width, height);
    const DWORD stride = (DWORD(width) * 3 + 3) & ~3U;
    std::string pixels(std::size_t(stride) * height, '\0');
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool screenshot(const std::string& path) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const std::string pixels = capture(0, 0, width, height);
    BITMAPINFOHEADER info = pictureHeader(width, height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + DWORD(pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    return std::fclose(out) == 0;
}

std::string fileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::string data(size, '\0');
    void* value = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\FileVersion", &value, &length) ||
        length == 0) {
        return "none";
    }
    const std::wstring text(static_cast<const wchar_t*>(value), length - 1);
    return std::string(text.begin(), text.end()); // ASCII
}

std::string dpiAwareness(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    if (loaded == nullptr) {
        return "none";
    }
    const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                               SizeofResource(module, found));
    const std::size_t tag = manifest.find("<dpiAwareness");
    const std::size_t start = manifest.find('>', tag);
    const std::size_t end = manifest.find('<', start);
    return tag == std::string::npos || end == std::string::npos
               ? "none"
               : manifest.substr(start + 1, end - start - 1);
}

std::string subsystem(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::uint32_t header = 0;
    std::uint16_t kind = 0;
    file.seekg(0x3C);
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    // The optional header follows the signature and the file header; Subsystem is at 68 in it.
    file.seekg(header + 4 + 20 + 68);
    file.read(reinterpret_cast<char*>(&kind), sizeof kind);
    return !file                                 ? "none"
           : kind == IMAGE_SUBSYSTEM_WINDOWS_GUI ? "gui"
           : kind == IMAGE_SUBSYSTEM_WINDOWS_CUI ? "console"
                                                 : "other";
}

std::string resources(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        return "none";
    }
    const bool icon = FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14)) != nullptr;
    std::string out = "version=" + fileVersion(wide) + " icon=" + (icon ? "yes" : "no") +
                      " dpi=" + dpiAwareness(module) + " subsystem=" + subsystem(path);
    FreeLibrary(module);
    return out;
}

std::string rectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

BOOL CALLBACK noteMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        auto* found = reinterpret_cast<std::vector<std::string>*>(data);
        const std::string rect = rectText(info.rcMonitor);
        if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
            found->insert(found->begin(), rect);
        } else {
            found->push_back(rect);
        }
    }
    return TRUE;
}

std::string monitors() {
    std::vector<std::string> found;
    EnumDisplayMonitors(nullptr, nullptr, noteMonitor, reinterpret_cast<LPARAM>(&found));
    std::string out;
    for (const std::string& rect : found) {
        if (!out.empty()) {
            out += ' ';
        }
        out += rect;
    }
    return out;
}

struct Others {
    HWND main;
    DWORD process;
    std::string rects;
};

BOOL CALLBACK noteOther(HWND window, LPARAM data) {
    auto* others = reinterpret_cast<Others*>(data);
    DWORD process = 0;
    RECT rect{};
    if (window != others->main && IsWindowVisible(window) &&
        GetWindowThreadProcessId(window, &process) != 0 && process == others->process &&
        GetWindowRect(window, &rect)) {
        if (!others->rects.empty()) {
            others->rects += ' ';
        }
        others->rects += rectText(rect);
    }
    return TRUE;
}

std::string otherWindows(HWND main) {
    Others others{main, 0, {}};
    if (main == nullptr || GetWindowThreadProcessId(main, &others.process) == 0) {
        return "none";
    }
    EnumWindows(noteOther, reinterpret_cast<LPARAM>(&others));
    return others.rects;
}

std::string windowAt(HWND main, POINT at) {
    const HWND window = GetAncestor(WindowFromPoint(at), GA_ROOT);
    if (window == nullptr) {
        return "none";
    }
    DWORD ours = 0, theirs = 0;
    GetWindowThreadProcessId(main, &ours);
    GetWindowThreadProcessId(window, &theirs);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    std::string out = main != nullptr && ours == theirs ? "ours " : "other ";
    out += title;
    return out;
}

std::mutex seenMutex;
std::vector<unsigned long> seenKeys;

LRESULT CALLBACK noteKey(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
        const std::lock_guard lock(seenMutex);
        seenKeys.push_back(reinterpret_cast<const KBDLLHOOKSTRUCT*>(data)->vkCode);
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// The hook runs on a thread of its own that pumps messages, as low-level hooks need. Each
// watch starts afresh with a new hook: wine drops a process's low-level hooks from the chain
// when another process that had one is killed.
DWORD hookThread = 0;

void watchKeys() {
    if (hookThread != 0) {
        PostThreadMessageW(hookThread, WM_QUIT, 0, 0);
    }
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread([ready] {
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, noteKey, GetModuleHandleW(nullptr), 0);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue, for the quit message
        hookThread = GetCurrentThreadId();
        SetEvent(ready);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            DispatchMessageW(&msg);
        }
        UnhookWindowsHookEx(hook);
    }).detach();
    WaitForSingleObject(ready, 5000);
    CloseHandle(ready);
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
    if (command == "size") {
        RECT client{};
        if (main == nullptr || !GetClientRect(main, &client)) {
            return "none";
        }
        return std::to_string(client.right - client.left) + "," +
               std::to_string(client.bottom - client.top);
    }
    if (command == "border") {
        std::string title;
        std::getline(in >> std::ws, title);
        const HWND window = topLevel(title.c_str());
        if (window == nullptr) {
            return "none";
        }
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
        auto bit = [](bool on) { return on ? std::string("1") : std::string("0"); };
        // A caption shows its icon unless the modal-dialog frame style drops it.
        const bool sysMenu = (style & WS_SYSMENU) != 0;
        return "caption=" + bit((style & WS_CAPTION) == WS_CAPTION) + " close=" + bit(sysMenu) +
               " minimise=" + bit((style & WS_MINIMIZEBOX) != 0) +
               " maximise=" + bit((style & WS_MAXIMIZEBOX) != 0) +
               " sizing=" + bit((style & WS_THICKFRAME) != 0) +
               " icon=" + bit(sysMenu && (exStyle & WS_EX_DLGMODALFRAME) == 0);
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
    if (command == "pixel") {
        POINT at{};
        in >> at.x >> at.y;
        if (main == nullptr || !ClientToScreen(main, &at)) {
            return "none";
        }
        HDC screen = GetDC(nullptr);
        const COLORREF colour = GetPixel(screen, at.x, at.y);
        ReleaseDC(nullptr, screen);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                      GetBValue(colour));
        return hex;
    }
    if (command == "key") {
        unsigned vk = 0;
        in >> vk;
        keybd_event(BYTE(vk), 0, 0, 0);
        Sleep(20);
        keybd_event(BYTE(vk), 0, KEYEVENTF_KEYUP, 0);
        return "ok";
    }
    if (command == "watch") {
        watchKeys();
        return "ok";
    }
    if (command == "seen") {
        const std::lock_guard lock(seenMutex);
        std::string out;
        for (const unsigned long vk : seenKeys) {
            out += (out.empty() ? "" : " ") + std::to_string(vk);
        }
        seenKeys.clear();
        return out.empty() ? "none" : out;
    }
    if (command == "chord") {
        std::vector<BYTE> keys;
        for (unsigned vk = 0; in >> vk;) {
            keys.push_back(BYTE(vk));
        }
        for (const BYTE vk : keys) {
            keybd_event(vk, 0, 0, 0);
            Sleep(20);
        }
        for (auto vk = keys.rbegin(); vk != keys.rend(); ++vk) {
            keybd_event(*vk, 0, KEYEVENTF_KEYUP, 0);
            Sleep(20);
        }
        return "ok";
    }
    if (command == "region") {
        POINT at{};
        int width = 0;
        int height = 0;
        in >> at.x >> at.y >> width >> height;
        if (main == nullptr || !ClientToScreen(main, &at) || width < 1 || height < 1) {
            return "none";
        }
        std::uint64_t hash = 1469598103934665603ULL; // FNV-1a
        for (const char byte : capture(at.x, at.y, width, height)) {
            hash = (hash ^ std::uint8_t(byte)) * 1099511628211ULL;
        }
        return std::to_string(hash);
    }
    if (command == "shot") {
        std::string path;
        std::getline(in >> std::ws, path);
        return screenshot(path) ? "ok" : "no";
    }
    if (command == "front") {
        char title[256] = {};
        GetWindowTextA(GetForegroundWindow(), title, sizeof title);
        return title;
    }
    if (command == "resources") {
        std::string path;
        std::getline(in >> std::ws, path);
        return resources(path);
    }
    if (command == "frame") {
        RECT outer{};
        if (main == nullptr || !GetWindowRect(main, &outer)) {
            return "none";
        }
        std::ostringstream out;
        out << outer.left << ' ' << outer.top << ' ' << outer.right << ' ' << outer.bottom << ' '
            << GetSystemMetrics(SM_CXSCREEN) << ' ' << GetSystemMetrics(SM_CYSCREEN);
        return out.str();
    }
    if (command == "monitors") {
        return monitors();
    }
    if (command == "others") {
        return otherWindows(main);
    }
    if (command == "rect") {
        std::string title;
        std::getline(in >> std::ws, title);
        RECT outer{};
        const HWND window = topLevel(title.c_str());
        return window != nullptr && GetWindowRect(window, &outer) ? rectText(outer) : "none";
    }
    if (command == "at") {
        POINT at{};
        in >> at.x >> at.y;
        return windowAt(main, at);
    }
    if (command == "minimise") {
        return main != nullptr && ShowWindow(main, SW_MINIMIZE) ? "ok" : "no";
    }
    if (command == "crash") {
        DWORD pid = 0;
        if (main == nullptr || GetWindowThreadProcessId(main, &pid) == 0) {
            return "no";
        }
        HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                         PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                     FALSE, pid);
        if (process == nullptr) {
            return "no";
        }
        // A thread that starts at address 0: the access violation is the program's own.
        HANDLE thread = CreateRemoteThread(
            process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(std::uintptr_t{0}),
            nullptr, 0, nullptr);
        const bool started = thread != nullptr;
        if (started) {
            CloseHandle(thread);
        }
        CloseHandle(process);
        return started ? "ok" : "no";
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
        // Wine opens its sound device on the first sound, which may take most of a second on a
        // busy machine: the start sound gets time to be heard before the finish cuts it off.
        Sleep(1500);
        workstation.playSound("ID_Finish");
        Sleep(3500);
        return 0;
    }
    workstation.hideTaskbar();
    std::fflush(nullptr);
    die(argv[1]);
}
