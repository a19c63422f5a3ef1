#include "app/application.h"

#include "app/instance_lock.h"
#include "app/start_maximised.h"
#include "app/station_exit.h"
#include "platform/workstation_factory.h"
#include "settings/credentials_setting.h"
#include "ui/app_identity.h"
#include "ui/design_font.h"
#include "ui/window_manager_stand_in.h"

#ifdef _WIN32
#include "app/win/bundled_fonts.h"
#include "app/win/shutdown_guard.h"
#else
#include "app/nix/close_key.h"
#include "app/nix/signal_closer.h"
#endif
#include "app/translations.h"

#include <QApplication>
#include <QStyleFactory>

namespace velmora {

void prepareApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
#ifdef _WIN32
    win::loadBundledFonts();
#endif
    installFontSubstitutes();
    // The windows Qt makes itself (the error box, the calendar pop-up, context menus) and the
    // views inside them take the design's font too, not the platform's dialog faces, which a
    // station may lack.
    const QFont dialogs = designFont("MS Sans Serif", 11);
    QApplication::setFont(dialogs);
    // The classes a platform gives faces of its own (Windows: menus, message text, tooltips,
    // item views).
    for (const char* kind : {"QMenu", "QMenuBar", "QMenuItem", "QMessageBoxLabel", "QTipLabel",
                             "QStatusBar", "QAbstractItemView", "QHeaderView"}) {
        QApplication::setFont(dialogs, kind);
    }
    installQtTranslations();
}

Session::Session(Workstation& workstation, const OperatorCredentials& credentials,
                 const Clock& clock)
    : window_(std::make_unique<MainWindow>(workstation, credentials, clock)) {
    window_->setAboutOpener([this] { aboutBox().showFromMenu(); });
    // The About box goes with the main window; one never opened is not made for that.
    QObject::connect(window_.get(), &MainWindow::closed, [this] {
        if (aboutBox_ != nullptr) {
            aboutBox_->hide();
        }
    });
}

AboutBox& Session::aboutBox() {
    if (aboutBox_ == nullptr) {
        createAboutBox();
    }
    return *aboutBox_;
}

void Session::createAboutBox() {
    aboutBox_ = std::make_unique<AboutBox>();
    aboutBox_->setScaleSource(window_.get());
    aboutBox_->setOnOk([w = window_.get()] {
        // The operator carries on in the main window.
        w->activateWindow();
        w->controller().RevealSignIn();
        w->runEnterAction();
    });
}

int runApplication() {
    // Before anything shows or sounds: a second start leaves the running test alone.
    const std::unique_ptr<InstanceLock> instance = InstanceLock::acquire();
    if (instance->outcome() == InstanceLock::Outcome::HeldByOther) {
        instance->raiseRunningWindow();
        return 0;
    }
    prepareApplication();
    // Watches every window from the first: on a display without a window manager it does
    // that one's work.
    WindowManagerStandIn standIn;
    qApp->installEventFilter(&standIn);
    int status = 0;
    {
        const std::unique_ptr<Workstation> workstation = makeWorkstation();
        const std::unique_ptr<OperatorCredentials> credentials =
            operatorCredentials(readCredentials(CredentialsFiles::standard()));
        SystemClock clock;
        Session session(*workstation, *credentials, clock);
#ifdef _WIN32
        win::ShutdownGuard restoreOnAnyEnd(&session.window());
#else
        SignalCloser closeOnSignal(&session.window());
#endif
        QObject::connect(&session.window(), &MainWindow::closed, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        // The first screen is the window's empty background: show it first, build the rest
        // after.
        session.window().completeCreationAfterFirstPaint();
        showMaximisedOnceTaken(&session.window());
#ifndef _WIN32
        closeOnAltF4(&session.window());
#endif
        instance->publishWindow(session.window().winId());
        status = QApplication::exec();
        status =
            stationExitStatus(status, session.window().controller().state().Stage >= StageTest);
    }
    // Everything of ours is closed and restored by now; a sound still playing is not waited for.
    return status;
}

} // namespace velmora
