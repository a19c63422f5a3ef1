#pragma once

namespace velmora {

// Points the D-Bus library at the session bus that is there, or at none: never lets it start
// a bus of its own. Called before the application object exists.
void useOnlyAnExistingSessionBus();

} // namespace velmora
