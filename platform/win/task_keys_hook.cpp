#include "platform/win/task_keys_hook.h"

#include <windows.h>

namespace velmora::win {
namespace {

HHOOK hook = nullptr;

LRESULT CALLBACK swallowTaskKeys(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool alt = (key->flags & LLKHF_ALTDOWN) != 0;
        const bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
        if (isTaskKey(key->vkCode, alt, ctrl)) {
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
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, swallowTaskKeys, GetModuleHandleW(nullptr), 0);
    }
}

void releaseTaskKeys() {
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

} // namespace velmora::win
