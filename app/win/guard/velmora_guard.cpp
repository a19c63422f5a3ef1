// velmora-guard.exe: started by velmora.exe with two handles it inherits, the program's process
// and its instance lock. Waits for the program to end, however it ends, and shows the taskbar
// again if it is still hidden; then ends, letting go of the lock. No window, no console.
#include <windows.h>

#include <cwchar>

namespace {

bool handleArgument(const wchar_t* text, HANDLE* handle) {
    wchar_t* end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 10);
    if (end == text || *end != L'\0' || value == 0) {
        return false;
    }
    *handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    HANDLE program = nullptr;
    HANDLE lock = nullptr;
    if (args == nullptr || count != 3 || !handleArgument(args[1], &program) ||
        !handleArgument(args[2], &lock)) {
        return 2;
    }
    LocalFree(args);
    if (WaitForSingleObject(program, INFINITE) != WAIT_OBJECT_0) {
        return 1;
    }
    // A normal end has shown it already; the taskbar may have been restarted meanwhile, so it
    // is looked for afresh.
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (taskbar != nullptr && !IsWindowVisible(taskbar)) {
        ShowWindow(taskbar, SW_SHOW);
    }
    CloseHandle(lock);
    CloseHandle(program);
    return 0;
}
