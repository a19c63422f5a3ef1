#include "platform/win/task_keys_hook.h"

#include <windows.h>

namespace velmora::win {
namespace {

HHOOK hook = nullptr;
// Alt and Ctrl as the hook itself has seen them go down and up: the key state the system
// keeps is updated only after the hooks have run, and injected keys carry no Alt flag under
// every system.
bool altDown = false;
bool ctrlDown = false;

LRESULT CALLBACK swallowTaskKeys(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        switch (key->vkCode) {
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            altDown = down;
            break;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            ctrlDown = down;
            break;
        default:
            break;
        }
        const bool alt = altDown || (key->flags & LLKHF_ALTDOWN) != 0;
        if (isTaskKey(key->vkCode, alt, ctrlDown)) {
            return 1; // neither the shell nor any window sees it, press or release
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

} // namespace

bool isTaskKey(unsigned long vk, bool altDown, bool ctrlDown) {
    switch (vk) {
    case VK_LWIN:
    case VK_RWIN:
        return true;
    case VK_TAB:
        return altDown;
    case VK_ESCAPE:
        return altDown || ctrlDown;
    default:
        return false;
    }
}

void holdTaskKeys() {
    if (hook == nullptr) {
        altDown = ctrlDown = false;
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, swallowTaskKeys, GetModuleHandleW(nullptr), 0);
    }
}

void releaseTaskKeys() {
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

bool taskKeysHeld() {
    return hook != nullptr;
}

} // namespace velmora::win
