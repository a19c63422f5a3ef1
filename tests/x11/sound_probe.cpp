// sound_probe x11|wayland|none: through the workstation layer the program would get on this
// desktop (X11, Wayland, or no display server: the offscreen platform), plays the start sound,
// the finish sound 0.7 s later (while the start sound still plays), and exits 3 s after that.
// Exits 3 when the desktop is not the one named.
#include "platform/nix/awake_workstation.h"
#include "platform/nix/x11_workstation.h"
#include "platform/workstation_factory.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string wanted = argc == 2 ? argv[1] : "";
    if (wanted != "x11" && wanted != "wayland" && wanted != "none") {
        std::fprintf(stderr, "usage: sound_probe x11|wayland|none\n");
        return 2;
    }
    QApplication app(argc, argv);
    const auto workstation = velmora::makeWorkstation();
    const QString platform = QGuiApplication::platformName();
    auto* awake = dynamic_cast<velmora::AwakeWorkstation*>(workstation.get());
    velmora::Workstation* inner = awake != nullptr ? &awake->desktop() : workstation.get();
    const std::string desktop = dynamic_cast<velmora::X11Workstation*>(inner) != nullptr ? "x11"
                                : platform.startsWith(QLatin1String("wayland"))          ? "wayland"
                                : platform == QLatin1String("offscreen")                 ? "none"
                                                                                         : "other";
    if (desktop != wanted) {
        std::fprintf(stderr, "sound_probe: the desktop is %s (Qt platform %s)\n", desktop.c_str(),
                     qPrintable(platform));
        return 3;
    }
    workstation->playSound("ID_start");
    QTimer::singleShot(700, [&] { workstation->playSound("ID_Finish"); });
    QTimer::singleShot(3700, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
