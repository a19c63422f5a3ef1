#include "app/win/taskbar_guard.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace velmora::win {

void startTaskbarGuard(void* instanceLock) {
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE, TRUE, 0)) {
        return;
    }
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(length < path.size() ? length : 0);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        path.resize(slash + 1);
        path += kTaskbarGuardExe;
        // The guard reads the two inherited handles from its command line.
        std::wstring commandLine = L"\"" + path + L"\" " +
                                   std::to_wstring(reinterpret_cast<std::uintptr_t>(self)) + L" " +
                                   std::to_wstring(reinterpret_cast<std::uintptr_t>(instanceLock));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr, nullptr, &startup,
                           &started)) {
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
        }
    }
    CloseHandle(self);
}

} // namespace velmora::win
