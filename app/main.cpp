#include "app/application.h"

#ifndef _WIN32
#include "app/nix/session_bus.h"
#endif

#include <QApplication>

int main(int argc, char* argv[]) {
#ifndef _WIN32
    // The program starts nothing that outlives it.
    velmora::useOnlyAnExistingSessionBus();
#endif
    QApplication app(argc, argv);
    return velmora::runApplication();
}
