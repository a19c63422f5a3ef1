#pragma once

namespace velmora {

// The station session's launcher sets VELMORA_STATION_SESSION=1 and starts a fresh program
// after each one ends. Closed before any subject was registered, the program then ends with
// this status, by which the operator leaves the station session; every other end keeps its
// status. Without the variable every status is as elsewhere.
constexpr int kLeftStationStatus = 10;

int stationExitStatus(int status, bool subjectRegistered);

} // namespace velmora
