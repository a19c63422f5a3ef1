#pragma once

namespace velmora {

// The application title: what the framework's error box is titled with.
inline constexpr char kApplicationTitle[] = "Velmora.Demo";
// The main window's caption exactly as the window manager shows it.
inline constexpr char kMainWindowTitle[] = "Velmora";

} // namespace velmora
