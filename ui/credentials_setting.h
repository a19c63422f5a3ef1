#pragma once

#include "operator_credentials.h"

#include <QString>

#include <memory>
#include <string>

namespace velmora {

// Where the operator credentials setting lives: the station-wide file (first of
// XDG_CONFIG_DIRS, normally /etc/xdg) and the user's own (XDG_CONFIG_HOME, normally ~/.config),
// each Velmora/velmora.conf. A station-wide setting, when present, is the one used.
struct CredentialsFiles {
    QString system;
    QString user;
    static CredentialsFiles standard();
};

struct StoredCredentials {
    enum State { Absent, Valid, Malformed } state = Absent;
    QString file;     // where it was read from
    std::string user; // UTF-8
    std::string hash; // Argon2id hash string
};

// The setting in one file: absent when the file or both keys are missing; malformed when the
// file cannot be read or parsed, a key is missing, or the hash is not an Argon2id string.
StoredCredentials readCredentials(const QString& file);
// The setting that applies: the station-wide one if present, else the user's.
StoredCredentials readCredentials(const CredentialsFiles& files);

// What sign-in accepts for a stored setting: the default (two empty fields) when absent,
// nothing at all when malformed.
std::unique_ptr<OperatorCredentials> operatorCredentials(const StoredCredentials& stored);

// Writes the setting; the user's file is made readable by its owner alone, the station file
// readable by every operator account. Returns an error text, empty on success.
QString writeCredentials(const QString& file, const std::string& user, const std::string& hash,
                         bool ownerOnly);
// Removes the setting's keys from the file. Returns an error text, empty on success.
QString clearCredentials(const QString& file);

} // namespace velmora
