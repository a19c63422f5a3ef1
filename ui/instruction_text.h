#pragma once

#include <QStringList>

namespace velmora {

// The subject's instruction shown before the test, one entry a line (23 lines).
const QStringList& instructionLines();

} // namespace velmora
