#pragma once

#include "settings/credentials_setting.h"

#include <QCoreApplication>
#include <QString>

namespace velmora {

// The tool's texts, in the language of the user's locale where a translation exists.
class ToolText {
    Q_DECLARE_TR_FUNCTIONS(ToolText)

public:
    static QString help();
    // Why a setting that is there cannot be used.
    static QString whyUnusable(const StoredCredentials& stored);
    // What went wrong writing or removing a setting.
    static QString whatFailed(const SettingsError& error);
};

} // namespace velmora
