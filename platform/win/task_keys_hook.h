#pragma once

namespace velmora::win {

// While held, the keys that open the Start menu or switch to another task do nothing: Win
// (either), Alt+Tab, Alt+Esc and Ctrl+Esc, through a low-level keyboard hook of this process,
// which the system removes when the process ends, however it ends. Ctrl+Alt+Del is the
// system's own and is never seen here. The hook runs on the thread that holds it, which must
// pump messages (the window's thread).
void holdTaskKeys();
void releaseTaskKeys();
bool taskKeysHeld();

// Whether a key event is one of those: vk the virtual key, altDown and ctrlDown the state of
// Alt and Ctrl with it.
bool isTaskKey(unsigned long vk, bool altDown, bool ctrlDown);

} // namespace velmora::win
