/*
 * Puts cover windows on the monitors around the test's own. cover() and uncover() just set a flag
 * and call follow(), which closes the old covers and, while the flag is set, builds a new set from
 * the current screen list. Screen signals and a screen change of the test window lead to the same
 * rebuild.
 */
#include "ui/screen_covers.h"

#include "platform/cover_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

QWidget* makeCover(QScreen* screen, const QColor& colour) {
    auto* cover = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    cover->setObjectName(QStringLiteral("screenCover"));
    cover->setAttribute(Qt::WA_ShowWithoutActivating);
    // The cover has no parent to delete it, so closing it does; covers_ holds QPointers, which
    // turn null when that happens.
    cover->setAttribute(Qt::WA_DeleteOnClose);
    cover->setFocusPolicy(Qt::NoFocus);
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, colour);
    cover->setPalette(palette);
    cover->setAutoFillBackground(true);
    cover->setWindowTitle(QStringLiteral(" "));
    cover->setGeometry(screen->geometry());
    cover->winId(); // the native window, to be put on its screen before it is shown
    if (QWindow* native = cover->windowHandle()) {
        native->setScreen(screen);
        makeCoverWindow(native);
    }
    cover->setGeometry(screen->geometry());
    return cover;
}

} // namespace

ScreenCovers::ScreenCovers(QWidget* test) : QObject(test), test_(test) {
    for (auto signal : {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved,
                        &QGuiApplication::primaryScreenChanged}) {
        connect(qGuiApp, signal, this, &ScreenCovers::follow);
    }
    // Should the window manager move the test to another monitor anyway, the covers move too.
    test->installEventFilter(this);
}

bool ScreenCovers::eventFilter(QObject* watched, QEvent* event) {
    if (watched == test_ && event->type() == QEvent::ScreenChangeInternal && covering_) {
        follow();
    }
    // False lets the test window still receive the event.
    return false;
}

// With the flag cleared, follow() returns before it reads test_, which as the parent may itself be
// under destruction here.
ScreenCovers::~ScreenCovers() {
    uncover();
}

void ScreenCovers::cover() {
    covering_ = true;
    follow();
}

void ScreenCovers::uncover() {
    covering_ = false;
    follow();
}

std::vector<QWidget*> ScreenCovers::covers() const {
    std::vector<QWidget*> shown;
    for (const auto& cover : covers_) {
        if (cover != nullptr) {
            shown.push_back(cover);
        }
    }
    return shown;
}

void ScreenCovers::follow() {
    for (const auto& cover : covers_) {
        if (cover != nullptr) {
            cover->close();
        }
    }
    covers_.clear();
    if (!covering_) {
        return;
    }
    // The test stays on the monitor it opened on; before it is shown that is the primary one.
    const QScreen* own = test_->screen() != nullptr ? test_->screen() : qGuiApp->primaryScreen();
    const QColor colour = test_->palette().color(QPalette::Window);
    for (QScreen* screen : QGuiApplication::screens()) {
        // A screen that overlaps the test's, such as a mirrored one, stays uncovered, since its
        // cover would lie over the test. With the test on 0..1919, a screen starting at x = 1920
        // does not intersect and is covered.
        if (screen != own && !screen->geometry().intersects(own->geometry())) {
            QWidget* cover = makeCover(screen, colour);
            cover->show();
            covers_.emplace_back(cover);
        }
    }
}

} // namespace velmora
