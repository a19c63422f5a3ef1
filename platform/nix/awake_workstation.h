#pragma once

#include "platform/workstation.h"

#include <memory>

namespace velmora {

class IdleInhibitor;

// Any workstation, kept awake from the moment it hides the panels until it shows them again.
class AwakeWorkstation final : public Workstation {
public:
    AwakeWorkstation(std::unique_ptr<Workstation> desktop, std::unique_ptr<IdleInhibitor> idle);
    ~AwakeWorkstation() override;

    void hideTaskbar() override;
    void showTaskbar() override;
    void activateKeyboardLayout(std::string_view layoutName) override {
        desktop_->activateKeyboardLayout(layoutName);
    }
    void playSound(std::string_view resourceName) override { desktop_->playSound(resourceName); }
    void moveMouse(std::uint16_t x, std::uint16_t y) override { desktop_->moveMouse(x, y); }

    Workstation& desktop() { return *desktop_; }

private:
    std::unique_ptr<Workstation> desktop_;
    std::unique_ptr<IdleInhibitor> idle_;
};

} // namespace velmora
