// The Win32 workstation layer: the calls it makes, recorded, and their effects on a real
// (wine) desktop where wine has them: the taskbar of the "shell" desktop, the pointer, the
// system menu and its command.
#include "platform/win/pointer_position.h"
#include "platform/win/task_keys_hook.h"
#include "platform/win/taskbar.h"
#include "platform/win/win32_calls.h"
#include "platform/win/win32_system_menu.h"
#include "platform/win/win32_workstation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora::win {
namespace {

// --- The calls, recorded -------------------------------------------------------------------

std::vector<std::string> recorded;
// Made-up handles for the recording functions to hand out and compare with, so that a call given
// some other handle shows up as "?" in the record.
const HWND kTaskbar = reinterpret_cast<HWND>(0x1234);
const HMODULE kModule = reinterpret_cast<HMODULE>(0x400000);
// The recording functions read these three at the moment of the call, so a test sets them before
// it acts on the workstation.
int screenWidth = 1280;
int screenHeight = 1024;
bool taskbarExists = true;

// Building a std::string from a null pointer is undefined, and null is an expected argument here:
// FindWindow gets it as the window name.
std::string text(LPCSTR s) {
    return s == nullptr ? "null" : s;
}

// The functions are matched to the members of Win32Calls by position, so their order must follow
// that type's. An unexpected argument is written as "?", which makes the comparison with the
// expected list fail. The module and screen size queries leave no entry, so the expected lists do
// not mention them.
const Win32Calls recordingCalls{
    [](LPCSTR cls, LPCSTR name) -> HWND {
        recorded.push_back("FindWindow " + text(cls) + " " + text(name));
        return taskbarExists ? kTaskbar : nullptr;
    },
    [](HWND window, int command) -> BOOL {
        recorded.push_back(std::string("ShowWindow ") + (window == kTaskbar ? "taskbar " : "? ") +
                           (command == SW_HIDE   ? "SW_HIDE"
                            : command == SW_SHOW ? "SW_SHOW"
                                                 : "?") +
                           // the taskbar is never hidden, or shown, with the task keys free
                           (taskKeysHeld() ? " keys held" : " keys free"));
        return TRUE;
    },
    [](LPCSTR name, UINT flags) -> HKL {
        recorded.push_back("LoadKeyboardLayout " + text(name) +
                           (flags == KLF_ACTIVATE ? " KLF_ACTIVATE" : " ?"));
        return nullptr;
    },
    [](LPCSTR sound, HMODULE module, DWORD flags) -> BOOL {
        recorded.push_back("PlaySound " + text(sound) + (module == kModule ? " exe " : " ? ") +
                           (flags == (SND_RESOURCE | SND_ASYNC) ? "SND_RESOURCE|SND_ASYNC" : "?"));
        return TRUE;
    },
    [](LPCSTR name) -> HMODULE { return name == nullptr ? kModule : nullptr; },
    [](int index) -> int {
        return index == SM_CXSCREEN ? screenWidth : index == SM_CYSCREEN ? screenHeight : 0;
    },
    [](DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra) {
        recorded.push_back(
            std::string("mouse_event ") +
            (flags == (MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE) ? "ABSOLUTE|MOVE " : "? ") +
            std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(data) + " " +
            std::to_string(extra));
    },
};

// A row's expected calls must match in number, order and text. The defaults describe a 1280 by
// 1024 screen with a taskbar, so only rows that need something else go on to the last three
// members.
struct CallCase {
    const char* name;
    std::function<void(Workstation&)> act;
    std::vector<std::string> calls;
    bool taskbar = true;
    int width = 1280;
    int height = 1024;
};

class RecordedCalls : public testing::TestWithParam<CallCase> {};

TEST_P(RecordedCalls, MakesExactlyTheseCalls) {
    const CallCase& c = GetParam();
    // The record is shared by all rows, and the showTaskbar() at the end of the previous row may
    // have added to it after that row's comparison.
    recorded.clear();
    taskbarExists = c.taskbar;
    screenWidth = c.width;
    screenHeight = c.height;
    Win32Workstation workstation(recordingCalls);
    c.act(workstation);
    EXPECT_EQ(recorded, c.calls);
    workstation.showTaskbar(); // the process-wide "hidden by us" back as found
}

// The pointer rows follow pixel * 65535 / extent. On the 1920 by 1080 screen, 64 gives 2184.5 and
// becomes 2184, and 192 gives 11650.67 and becomes 11651, so width and height must each go with
// their own axis. Without a taskbar the search is still made, but no ShowWindow may follow it.
const CallCase callCases[] = {
    {"HideTaskbar",
     [](Workstation& w) { w.hideTaskbar(); },
     {"FindWindow Shell_TrayWnd null", "ShowWindow taskbar SW_HIDE keys held"}},
    {"ShowTaskbarFindsItAgain",
     [](Workstation& w) { w.hideTaskbar(), w.showTaskbar(); },
     {"FindWindow Shell_TrayWnd null", "ShowWindow taskbar SW_HIDE keys held",
      "FindWindow Shell_TrayWnd null", "ShowWindow taskbar SW_SHOW keys held"}},
    {"NoTaskbarNothingShown",
     [](Workstation& w) { w.hideTaskbar(); },
     {"FindWindow Shell_TrayWnd null"},
     false},
    {"UsEnglishLayout",
     [](Workstation& w) { w.activateKeyboardLayout("00000409"); },
     {"LoadKeyboardLayout 00000409 KLF_ACTIVATE"}},
    {"RussianLayout",
     [](Workstation& w) { w.activateKeyboardLayout("00000419"); },
     {"LoadKeyboardLayout 00000419 KLF_ACTIVATE"}},
    {"StartSound",
     [](Workstation& w) { w.playSound("ID_start"); },
     {"PlaySound ID_start exe SND_RESOURCE|SND_ASYNC"}},
    {"FinishSound",
     [](Workstation& w) { w.playSound("ID_Finish"); },
     {"PlaySound ID_Finish exe SND_RESOURCE|SND_ASYNC"}},
    {"PointerToCorner",
     [](Workstation& w) { w.moveMouse(0, 0); },
     {"mouse_event ABSOLUTE|MOVE 0 0 0 0"}},
    {"PointerToCentre",
     [](Workstation& w) { w.moveMouse(640, 512); },
     {"mouse_event ABSOLUTE|MOVE 32768 32768 0 0"}},
    {"PointerOnFullHd",
     [](Workstation& w) { w.moveMouse(64, 192); },
     {"mouse_event ABSOLUTE|MOVE 2184 11651 0 0"},
     true,
     1920,
     1080},
};

// The row's name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Win32, RecordedCalls, testing::ValuesIn(callCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Pointer normalisation -----------------------------------------------------------------

struct PointerCase {
    const char* name;
    std::uint16_t pixel;
    int extent;
    std::uint32_t expected;
};

class PointerNormalisation : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerNormalisation, RoundsToNearestHalvesToEven) {
    const PointerCase& c = GetParam();
    EXPECT_EQ(normalisedPointerCoordinate(c.pixel, c.extent), c.expected);
}

// The pixel is not limited to the screen, so results above 65535 are expected. In the row past the
// screen the product is 65535 * 65535 = 4294836225, more than a signed 32-bit integer holds. An
// extent of zero must give 0 without a division.
const PointerCase pointerCases[] = {
    {"Origin", 0, 1280, 0},
    {"HalfUpToEven", 640, 1280, 32768},      // 32767.5
    {"HalfDownToEven", 64, 1920, 2184},      // 2184.5
    {"HalfUpToEvenFullHd", 192, 1920, 6554}, // 6553.5
    {"BelowHalf", 1, 1280, 51},              // 51.199...
    {"AboveHalf", 1279, 1280, 65484},        // 65483.8...
    {"FarEdge", 1280, 1280, 65535},
    {"PastTheScreen", 65535, 1024, 4194176}, // 4194176.0009...
    {"NoScreen", 10, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Win32, PointerNormalisation, testing::ValuesIn(pointerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The keys held during the test --------------------------------------------------------

struct TaskKeyCase {
    const char* name;
    unsigned long vk;
    bool alt;
    bool ctrl;
    bool swallowed;
};

class TaskKeys : public testing::TestWithParam<TaskKeyCase> {};

// In these rows a Windows key is swallowed with or without Ctrl, Tab only together with Alt, and
// Esc together with either Alt or Ctrl.
TEST_P(TaskKeys, OnlyTheStartMenuAndTaskSwitchKeys) {
    const TaskKeyCase& c = GetParam();
    EXPECT_EQ(isTaskKey(c.vk, c.alt, c.ctrl), c.swallowed);
}

const TaskKeyCase taskKeyCases[] = {
    {"LeftWin", VK_LWIN, false, false, true},
    {"RightWin", VK_RWIN, false, false, true},
    {"WinWithCtrl", VK_LWIN, false, true, true},
    {"AltTab", VK_TAB, true, false, true},
    {"AltEsc", VK_ESCAPE, true, false, true},
    {"CtrlEsc", VK_ESCAPE, false, true, true},
    // The test's own keys stay: Tab between controls, Esc before the test, Alt+F4, Enter,
    // the Menu key and Alt alone.
    {"Tab", VK_TAB, false, false, false},
    {"CtrlTab", VK_TAB, false, true, false},
    {"Esc", VK_ESCAPE, false, false, false},
    {"AltF4", VK_F4, true, false, false},
    {"Enter", VK_RETURN, false, false, false},
    {"Menu", VK_APPS, false, false, false},
    {"Alt", VK_MENU, true, false, false},
    {"CtrlAltDelete", VK_DELETE, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Win32, TaskKeys, testing::ValuesIn(taskKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Effects on the desktop ----------------------------------------------------------------

// Wine's shell desktop comes up, with its taskbar, once the process has a window of its own.
HWND taskbarWindow() {
    // Being static, the window is made on the first call and kept for the later ones. It has no
    // WS_VISIBLE, so it does not appear on the screen.
    static const HWND ownWindow = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                                nullptr, GetModuleHandleW(nullptr), nullptr);
    (void)ownWindow;
    // Waits up to about ten seconds, 200 tries 50 ms apart. Callers must check for null, which
    // means that no taskbar came up.
    for (int tries = 0; tries < 200; ++tries) {
        if (HWND taskbar = FindWindowA(kTaskbarClass, nullptr)) {
            return taskbar;
        }
        MSG msg;
        // Keeps this thread's messages moving between the tries. PeekMessageW also lets in
        // messages sent from other threads, whose senders would otherwise be held up by the wait.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(50);
    }
    return nullptr;
}

TEST(Desktop, TaskbarHiddenAndShownAgain) {
    const HWND taskbar = taskbarWindow();
    ASSERT_NE(taskbar, nullptr) << "no Shell_TrayWnd: the desktop has no taskbar";
    ASSERT_TRUE(IsWindowVisible(taskbar));
    // Made without a table of calls, so unlike in the recorded tests the real taskbar is hidden
    // and shown.
    Win32Workstation workstation;
    workstation.hideTaskbar();
    EXPECT_FALSE(IsWindowVisible(taskbar));
    EXPECT_TRUE(taskbarHiddenByUs());
    workstation.showTaskbar();
    EXPECT_TRUE(IsWindowVisible(taskbar));
    EXPECT_FALSE(taskbarHiddenByUs());
}

TEST(Desktop, LastResortRestoreShowsOnlyWhatWeHid) {
    const HWND taskbar = taskbarWindow();
    ASSERT_NE(taskbar, nullptr);
    Win32Workstation workstation;
    workstation.hideTaskbar();
    restoreTaskbarIfHidden();
    EXPECT_TRUE(IsWindowVisible(taskbar));
    // Hidden by someone else: left alone.
    ShowWindow(taskbar, SW_HIDE);
    // The first restore has used up the mark left by hideTaskbar(), so this one must do nothing
    // although the taskbar is hidden again.
    restoreTaskbarIfHidden();
    EXPECT_FALSE(IsWindowVisible(taskbar));
    // The desktop is shared with the other tests, some of which require a visible taskbar at their
    // start.
    ShowWindow(taskbar, SW_SHOW);
}

struct PointerMove {
    const char* name;
    std::uint16_t x, y;
};

class PointerOnScreen : public testing::TestWithParam<PointerMove> {};

TEST_P(PointerOnScreen, LandsOnThePixel) {
    const PointerMove& m = GetParam();
    // Starts from a point that differs from both targets in x and y, so a move that does nothing
    // cannot pass.
    ASSERT_TRUE(SetCursorPos(300, 200));
    Win32Workstation().moveMouse(m.x, m.y);
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, m.x);
    EXPECT_EQ(at.y, m.y);
}

// Both points have to lie on the real screen, because the system keeps the pointer within it and
// the test expects the exact pixel.
const PointerMove pointerMoves[] = {{"TopLeftCorner", 0, 0}, {"Centre", 640, 512}};

INSTANTIATE_TEST_SUITE_P(Win32, PointerOnScreen, testing::ValuesIn(pointerMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// The program dies while the taskbar is hidden: the guard brings it back before the process
// goes.
struct DeathCase {
    const char* name;
    // Passed to win32_probe.exe as its argument, to choose the way it ends.
    const char* how;
};

class TaskbarAfterDeath : public testing::TestWithParam<DeathCase> {};

TEST_P(TaskbarAfterDeath, ComesBack) {
    const HWND taskbar = taskbarWindow();
    ASSERT_NE(taskbar, nullptr);
    ASSERT_TRUE(IsWindowVisible(taskbar));
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string probe(self);
    // The probe is expected beside the test program. For C:\t\a.exe the last backslash is at 4, so
    // the first five characters, C:\t\, are kept. With no backslash, npos + 1 wraps to 0 and the
    // bare file name remains.
    probe = probe.substr(0, probe.find_last_of('\\') + 1) + "win32_probe.exe";
    // The command line repeats the program's path as its first argument, so the way to die arrives
    // as the second. The quotes keep a path with spaces in one piece.
    std::string command = "\"" + probe + "\" " + GetParam().how;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(probe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << probe;
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A zero code would mean that the probe ended normally, and then the visible taskbar would say
    // nothing about a crash.
    EXPECT_NE(code, 0U);
    EXPECT_TRUE(IsWindowVisible(taskbar));
    // Shows the taskbar even if the check above failed, so that one failing row does not make the
    // next one fail at its start.
    ShowWindow(taskbar, SW_SHOW);
}

const DeathCase deathCases[] = {{"AccessViolation", "crash"}, {"UncaughtException", "terminate"}};

INSTANTIATE_TEST_SUITE_P(Win32, TaskbarAfterDeath, testing::ValuesIn(deathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain top-level window with a system menu, recording the system commands it receives.
class MenuWindow : public testing::Test {
protected:
    // Static because the window procedure is a plain callback with no fixture to reach. It
    // therefore outlives each test, and SetUp() empties it.
    static inline std::vector<WPARAM> commands;

    // Each system command is noted and then still passed on, so the window otherwise behaves as an
    // ordinary one.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_SYSCOMMAND) {
            commands.push_back(w);
        }
        return DefWindowProcW(window, message, w, l);
    }

    void SetUp() override {
        commands.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"VelmoraMenuTest";
        // The class stays registered for the life of the process, so from the second test on this
        // call fails and the first registration, with the same procedure, is used. The check on
        // the window below catches a class that is really absent.
        RegisterClassW(&windowClass);
        window = CreateWindowW(L"VelmoraMenuTest", L"Velmora", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    // Empties the thread's queue and returns without waiting. Posted messages reach procedure()
    // only through this, so a test calls it before looking at the commands.
    void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    HWND window = nullptr;
};

TEST_F(MenuWindow, MenuEndsWithSeparatorAndAbout) {
    // With FALSE the system gives the window its own copy of the menu, to be changed freely.
    // Fetching it first lets the entries be counted before and after on the same menu.
    HMENU menu = GetSystemMenu(window, FALSE);
    const int before = GetMenuItemCount(menu);
    appendAboutEntry(reinterpret_cast<WId>(window), 1025);
    const int count = GetMenuItemCount(menu);
    ASSERT_EQ(count, before + 2);
    // Both go at the end, after the window commands.
    EXPECT_EQ(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(menu, count - 1), 1025U);
    wchar_t label[64] = {};
    GetMenuStringW(menu, count - 1, label, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(label), L"О программе");
    bool closeBefore = false;
    for (int i = 0; i < count - 2; ++i) {
        closeBefore = closeBefore || GetMenuItemID(menu, i) == UINT(SC_CLOSE);
    }
    EXPECT_TRUE(closeBefore);
}

// The system uses the low four bits of a WM_SYSCOMMAND parameter itself, and handlers commonly
// mask them off with 0xFFF0. The identifier 1025 is 0x401, which such a mask would turn into 1024,
// so the test requires the unmasked value both from systemCommandOf() and in the window procedure.
TEST_F(MenuWindow, PostedCommandArrivesWholeAndIsRecognised) {
    appendAboutEntry(reinterpret_cast<WId>(window), 1025);
    ASSERT_TRUE(PostMessageW(window, WM_SYSCOMMAND, 1025, 0));
    MSG seen{};
    // PM_NOREMOVE leaves the message in the queue after copying it, so pump() can still deliver it
    // to the window and the list below holds it exactly once.
    while (PeekMessageW(&seen, window, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) == FALSE) {
        Sleep(1);
    }
    EXPECT_EQ(systemCommandOf(&seen), 1025);
    pump();
    EXPECT_EQ(commands, std::vector<WPARAM>{1025});
}

// The key message carries 1025 too, so the message type must decide and not the parameter alone.
// Any system command is returned, SC_CLOSE included, which leaves it to the caller to compare the
// identifier. A null message gives no value.
TEST(SystemCommand, OtherMessagesCarryNone) {
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = 1025;
    EXPECT_FALSE(systemCommandOf(&msg).has_value());
    msg.message = WM_SYSCOMMAND;
    msg.wParam = SC_CLOSE;
    EXPECT_EQ(systemCommandOf(&msg), int(SC_CLOSE));
    EXPECT_FALSE(systemCommandOf(nullptr).has_value());
}

} // namespace
} // namespace velmora::win
