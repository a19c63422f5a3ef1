#pragma once

// The file-system side of the operator credentials setting, one implementation a platform
// (nix: POSIX calls, win: Win32). The parsing and the rules about what a
// setting means live in credentials_setting.cpp and are the same everywhere.
#include "settings/credentials_setting.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

namespace velmora::settings_files {

// A setting is a few hundred bytes; a user name as long as the sign-in field allows, a little
// over 100 KB.
constexpr qint64 kMaxFileBytes = 1 << 20;

// The station's settings files, in the order they are looked at, and the user's own.
QStringList stationFiles();
QString userFile();

// What is at a settings file's path. absent only when nothing at all is there; otherwise either
// a fault (with the system's error number where one applies) or the file's bytes, unparsed.
struct FileContent {
    bool absent = false;
    StoredCredentials::Fault fault = StoredCredentials::NoFault;
    int error = 0;
    QByteArray bytes;
};
FileContent readFile(const QString& file);

// Puts content in place as a new file, never following a link at the file or its folder.
SettingsError replaceFile(const QString& file, const std::string& content, bool ownerOnly);
// Makes the file's folder as replaceFile would, never through a link, and writes nothing.
SettingsError makeFolder(const QString& file, bool ownerOnly);
// Removes the file; a link there is removed, not followed.
SettingsError removeFile(const QString& file, bool* removed);

} // namespace velmora::settings_files
