#pragma once

namespace velmora::win {

// Makes the faces the window names resolve on any Windows station: "MS Sans Serif" is a
// bitmap font there, so its TrueType successor comes first; the Liberation fonts shipped in
// fonts/ beside the executable stand in where a face is missing (wine has none of them).
// Call before the shared substitutes are installed, so these come first.
void loadBundledFonts();

} // namespace velmora::win
