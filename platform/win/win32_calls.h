#pragma once

#include <windows.h>

namespace velmora::win {

// The Windows services the workstation layer calls, as one table, so that tests can record
// the calls where the real ones have no visible effect (layouts under wine).
struct Win32Calls {
    HWND(WINAPI* findWindow)(LPCSTR className, LPCSTR windowName);
    BOOL(WINAPI* showWindow)(HWND window, int command);
    HKL(WINAPI* loadKeyboardLayout)(LPCSTR layoutName, UINT flags);
    BOOL(WINAPI* playSound)(LPCSTR sound, HMODULE module, DWORD flags);
    HMODULE(WINAPI* moduleHandle)(LPCSTR moduleName);
    int(WINAPI* systemMetrics)(int index);
    void(WINAPI* mouseEvent)(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo);
};

// The real services.
const Win32Calls& systemCalls();

} // namespace velmora::win
