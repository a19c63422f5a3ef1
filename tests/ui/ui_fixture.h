#pragma once

#include "app/application.h"
#include "tests/core/fake_clock.h"
#include "tests/ui/recording_workstation.h"

#include <QPushButton>
#include <QString>
#include <QtTest>

#include <functional>
#include <memory>

namespace velmora::testing {

// One program session on the offscreen platform: main window shown and active, About box
// hidden, a recording workstation and a fake clock. Creation is completed before the window is
// shown, or, as the program does it, after its first frame (AfterFirstFrame).
class UiSession {
public:
    enum Creation { BeforeShow, AfterFirstFrame };
    explicit UiSession(FixedCredentials credentials = {}, Creation creation = BeforeShow);
    ~UiSession();

    MainWindow& window() { return session_->window(); }
    AboutBox& aboutBox() { return session_->aboutBox(); }
    TestController& controller() { return window().controller(); }
    const TestState& state() { return controller().state(); }

    // A control of the main window by name, made with its screen if it is not made yet.
    template <typename T> T* find(const char* name) {
        T* w = qobject_cast<T*>(window().control(QString::fromLatin1(name)));
        if (w == nullptr) {
            qFatal("no control named %s", name);
        }
        return w;
    }

    // Opens the window menu with a right click on the window's background and chooses
    // "О программе" with the mouse.
    void openAboutFromMenu();
    // Clicks the About box's OK.
    void clickAboutOk();
    // Types into the focused control, key by key.
    void typeText(const QString& text);
    // A left click in the middle of a widget, as press and release.
    static void click(QWidget* w);
    // Key press and release sent where the keyboard focus is.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Sign-in with the default credentials, then code and name typed with the keyboard.
    void fillSubject(const QString& code = QStringLiteral("A-17"),
                     const QString& name = QStringLiteral("Иванов И.И."));
    // Sign-in with the default credentials, subject entered with the keyboard: the ready screen.
    void toReadyScreen(const QString& code = QStringLiteral("A-17"),
                       const QString& name = QStringLiteral("Иванов И.И."));
    // A press of scale button n (1..5) with the mouse.
    void pressScale(int n);

    bool closed() const { return closed_; }
    FakeClock clock;
    RecordingWorkstation workstation;

private:
    FixedCredentials credentials_;
    std::unique_ptr<Session> session_;
    bool closed_ = false;
};

// Runs `action` when the next modal dialog is up (e.g. to press its OK), while the caller blocks.
void whenModalShown(std::function<void(QWidget*)> action);

// Saves a picture of a widget into the build folder's screens directory.
void saveScreen(QWidget* w, const QString& name);

} // namespace velmora::testing
