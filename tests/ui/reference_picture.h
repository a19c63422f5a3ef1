#pragma once

#include <QString>

class QWidget;

namespace velmora::testing {

// Compares a picture of a widget with its reference picture tests/ui/reference/<name>.png,
// kept in the repository. A pixel differs when one of its channels is off by more than a
// small amount (font smoothing); the picture matches when the sizes agree and no more than a
// few pixels in ten thousand differ.
//
// When it does not match, the picture taken and a map of the differing pixels (red) are written
// into the build's screens directory and the message names both files. With
// VELMORA_UPDATE_REFERENCES=1 the picture taken becomes the reference instead: look at it
// before committing it.
bool matchesReference(QWidget* widget, const QString& name, QString* message);

// The design's faces resolve to the fonts the program is shipped with (Liberation); pictures
// are only comparable with those. Returns the first face that resolves elsewhere, or empty.
QString faceNotShipped();

} // namespace velmora::testing
