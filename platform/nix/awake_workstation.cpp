/*
 * Wraps another workstation so that the idle hold begins before the panels are hidden and ends
 * after they are shown again.
 */
#include "platform/nix/awake_workstation.h"

#include "platform/nix/idle_inhibitor.h"

namespace velmora {

AwakeWorkstation::AwakeWorkstation(std::unique_ptr<Workstation> desktop,
                                   std::unique_ptr<IdleInhibitor> idle)
    : desktop_(std::move(desktop)), idle_(std::move(idle)) {}

// Defined here because destroying the unique_ptr needs the complete IdleInhibitor, which the
// header only declares.
AwakeWorkstation::~AwakeWorkstation() = default;

void AwakeWorkstation::hideTaskbar() {
    idle_->hold();
    desktop_->hideTaskbar();
}

void AwakeWorkstation::showTaskbar() {
    desktop_->showTaskbar();
    idle_->release();
}

} // namespace velmora
