// sound_probe x11|none: through the workstation layer the program would get on this desktop,
// plays the start sound, the finish sound 0.7 s later (while the start sound still plays), and
// exits 3 s after that. Exits 3 when the desktop is not the one named.
#include "sound_player.h"
#include "workstation_factory.h"
#include "x11_workstation.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "x11") != 0 && std::strcmp(argv[1], "none") != 0)) {
        std::fprintf(stderr, "usage: sound_probe x11|none\n");
        return 2;
    }
    QApplication app(argc, argv);
    const auto workstation = velmora::makeWorkstation();
    const bool x11 = dynamic_cast<velmora::X11Workstation*>(workstation.get()) != nullptr;
    if (x11 != (std::strcmp(argv[1], "x11") == 0)) {
        std::fprintf(stderr, "sound_probe: the desktop is %s\n", x11 ? "x11" : "none");
        return 3;
    }
    workstation->playSound("ID_start");
    QTimer::singleShot(700, [&] { workstation->playSound("ID_Finish"); });
    QTimer::singleShot(3700, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
