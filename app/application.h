#pragma once

#include "core/clock.h"
#include "core/operator_credentials.h"
#include "platform/workstation.h"
#include "ui/about_box.h"
#include "ui/main_window.h"

#include <memory>

namespace velmora {

// Sets what the whole process needs before any window exists: title, style, fonts.
void prepareApplication();

// The program's windows, built and wired as at start-up: the main window, and the About box
// whose OK reveals the sign-in fields and runs the Enter action, made the first time it is
// opened (or asked for).
class Session {
public:
    Session(Workstation& workstation, const OperatorCredentials& credentials, const Clock& clock);

    MainWindow& window() { return *window_; }
    AboutBox& aboutBox();
    // Completes the main window's creation now (tests), instead of after its first frame.
    void complete() { window_->completeCreation(); }

private:
    void createAboutBox();

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AboutBox> aboutBox_;
};

// The program entry once QApplication exists: builds the session, shows the window maximised
// and runs the event loop until the main window closes.
int runApplication();

} // namespace velmora
