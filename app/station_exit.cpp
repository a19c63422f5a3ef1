#include "app/station_exit.h"

#include <QByteArray>
#include <QtGlobal>

namespace velmora {

int stationExitStatus(int status, bool subjectRegistered) {
    if (status != 0 || subjectRegistered || qgetenv("VELMORA_STATION_SESSION") != "1") {
        return status;
    }
    return kLeftStationStatus;
}

} // namespace velmora
