#pragma once

namespace velmora {

// Installs Qt's own Russian translations (standard context menus, dialog buttons), so that
// the framework's texts match the interface. Returns false, leaving Qt's English texts, when
// the station has no Russian translation of Qt installed.
bool installQtTranslations();

} // namespace velmora
