/*
 * Builds the table of real Windows functions once, on first use, in the struct's field order.
 */
#include "platform/win/win32_calls.h"

#include <mmsystem.h>

namespace velmora::win {

const Win32Calls& systemCalls() {
    static const Win32Calls calls{
        &FindWindowA,      &ShowWindow,       &LoadKeyboardLayoutA, &PlaySoundA,
        &GetModuleHandleA, &GetSystemMetrics, &mouse_event,
    };
    return calls;
}

} // namespace velmora::win
