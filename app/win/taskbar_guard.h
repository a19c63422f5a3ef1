#pragma once

namespace velmora::win {

// The file name of the guard, beside the program's executable.
inline constexpr wchar_t kTaskbarGuardExe[] = L"velmora-guard.exe";

// Starts the guard: a small process of its own that waits for this one to end, by any means
// (a kill from outside included, which gives this process no chance to act), and then shows the
// taskbar if it is still hidden. It keeps the instance lock (`instanceLock`, an inheritable
// handle) open until it is done. Nothing is reported: without the guard the program runs as
// before, with its own last-resort restores.
void startTaskbarGuard(void* instanceLock);

} // namespace velmora::win
