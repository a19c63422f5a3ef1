/*
 * Replaces the real Workstation in tests: each call only appends a line of text such as "mouse
 * 10,20", so a test can compare effects as strings.
 */
#pragma once

#include "platform/workstation.h"

#include <string>
#include <vector>

namespace velmora::testing {

// Records the workstation effects in the order they are asked for.
class RecordingWorkstation final : public Workstation {
public:
    void hideTaskbar() override { calls.emplace_back("hide taskbar"); }
    void showTaskbar() override { calls.emplace_back("show taskbar"); }
    void activateKeyboardLayout(std::string_view name) override {
        calls.push_back("layout " + std::string(name));
    }
    void playSound(std::string_view name) override {
        calls.push_back("sound " + std::string(name));
    }
    void moveMouse(std::uint16_t x, std::uint16_t y) override {
        calls.push_back("mouse " + std::to_string(x) + "," + std::to_string(y));
    }

    // Nothing here empties the list; a test interested only in later effects must clear it first.
    std::vector<std::string> calls;
};

} // namespace velmora::testing
