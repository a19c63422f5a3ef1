#pragma once

#include "core/hashed_credentials.h"
#include "core/operator_credentials.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace velmora {

// Where the operator credentials setting lives, each Velmora/velmora.conf: the station's files
// (one under every entry of XDG_CONFIG_DIRS, normally /etc/xdg; on Windows the one under
// %PROGRAMDATA%) and the user's own (XDG_CONFIG_HOME, normally ~/.config; on Windows %APPDATA%).
// The station's files are looked at first, in order; the first that is there in any form is
// the one used.
struct CredentialsFiles {
    QStringList system;
    QString user;
    static CredentialsFiles standard();
    // The station file the tool writes: the first entry's.
    QString systemTarget() const { return system.value(0); }
};

struct StoredCredentials {
    enum State { Absent, Valid, Malformed } state = Absent;
    // Why a setting that is there cannot be used.
    enum Fault {
        NoFault,
        CannotLook,     // the file's folder cannot be searched (error)
        FolderInTheWay, // something other than a folder stands where its folder should be
        DanglingLink,   // a symbolic link to nothing
        NotAFile,       // a folder, device or pipe
        Unreadable,     // cannot be opened or read (error)
        TooLarge,
        Empty,
        NotText,       // not UTF-8 text, or holds a NUL
        ByteOrderMark, // a UTF-8 byte order mark before the first line
        Unparsable,    // a line that is not part of the setting (line, why)
        NoUserName,
        UnusableUserName, // a name the sign-in field cannot take (a control character, ...)
        NoPasswordHash,
        NotAHash,      // the password hash is not an Argon2id hash string
        HashTooCostly, // the hash asks for more than kMaxHashCost (cost)
    } fault = NoFault;
    QString file;  // where it was found
    int error = 0; // the system's error number (errno, GetLastError), for CannotLook and Unreadable
    int line = 0;  // 1-based, for Unparsable
    // What is wrong with that line.
    enum LineProblem {
        OutsideSection, // before the section header, or another section
        NotKeyValue,    // no "=" in it
        UnknownKey,     // a key other than UserName and PasswordHash
        RepeatedKey,    // a key an earlier line set
        BadValue,       // a list, a typed value, a stray quote or an unknown escape
    } lineProblem = OutsideSection;
    HashCost cost;    // for HashTooCostly
    std::string user; // UTF-8
    std::string hash; // Argon2id hash string
};

// The setting in one file. Absent only when nothing is there; anything that is there and is not
// exactly a user name and a usable password hash is malformed.
StoredCredentials readCredentials(const QString& file);
// The setting that applies: the first station file that is there, else the user's.
StoredCredentials readCredentials(const CredentialsFiles& files);
// The first station file that is there, or an absent setting.
StoredCredentials readStationCredentials(const CredentialsFiles& files);

// What sign-in accepts for a stored setting: the default (two empty fields) when absent,
// nothing at all when malformed.
std::unique_ptr<OperatorCredentials> operatorCredentials(const StoredCredentials& stored);

struct SettingsError {
    enum Step {
        None,
        MakeFolder,   // a folder could not be created (error)
        FolderIsLink, // the setting's own folder is a symbolic link or not a folder
        FolderMode,   // the setting's own folder could not be given its mode (error)
        OpenFolder,   // (error)
        WriteFile,    // the new file could not be written (error)
        ReplaceFile,  // the new file could not be put in place (error)
        RemoveFile,   // (error)
    } step = None;
    QString path;
    int error = 0; // the system's error number (errno, GetLastError)
    bool ok() const { return step == None; }
};

// Writes the setting as a new file renamed into place, never following a symbolic link at the
// file or its folder. The user's file (ownerOnly) gets mode 0600 in a 0700 folder, a station
// file 0644 in a 0755 folder, whatever the umask (set meanwhile, so one thread at a time). On
// Windows the file takes the rights of its folder (see win/).
SettingsError writeCredentials(const QString& file, const std::string& user,
                               const std::string& hash, bool ownerOnly);
// Creates the file's folder, and the folders above it, when missing, with the rights
// writeCredentials gives it; writes no setting. For installers, which prepare the station's
// folder before anyone can put a file there.
SettingsError prepareCredentialsFolder(const QString& file, bool ownerOnly);
// Removes the file (a symbolic link there is removed, not followed). removed tells whether
// there was one.
SettingsError clearCredentials(const QString& file, bool* removed = nullptr);

// What a sign-in field holds, in UTF-16 characters: the user name and the password alike.
inline constexpr int kMaxFieldChars = 32767;

// Whether a user name can be stored and typed in the sign-in field: UTF-8, at most the field's
// 32,767 characters, no control characters other than tab.
bool isStorableUserName(std::string_view user);

// The system's own text for an error number kept above.
QString systemErrorText(int error);

} // namespace velmora
