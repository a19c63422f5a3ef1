/*
 * Turns the text of a settings file into a StoredCredentials record and back, and turns that
 * record into the object that decides sign-in. Reading runs from readCredentials through
 * settings_files::readFile into parse, which stops at the first problem and returns a record
 * naming it. operatorCredentials then acts on the record's state alone. Writing and removing go
 * the other way, through the settings_files calls that touch the disk. What encodeValue writes has
 * to stay readable by decodeValue, so the two change together.
 */
#include "settings/credentials_setting.h"

#include "settings/credentials_setting_files.h"

#include <QStringDecoder>

#include <cstdio>

namespace velmora {

namespace {

constexpr std::string_view kSection = "[OperatorCredentials]";
constexpr std::string_view kUserKey = "UserName";
constexpr std::string_view kHashKey = "PasswordHash";

// Takes the record by value, so the file name, line and line problem gathered so far travel with
// the fault.
StoredCredentials fault(StoredCredentials stored, StoredCredentials::Fault why, int error = 0) {
    stored.state = StoredCredentials::Malformed;
    stored.fault = why;
    stored.error = error;
    return stored;
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // The last position needs no npos check, since a character to keep was found above. For " a "
    // both positions are 1 and the length is 1.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value as the INI form writes it: plain, or in double quotes; backslash escapes for quote,
// backslash and the named control characters; "@@" for a leading "@". nullopt when it is not a
// plain text value (a list, a typed value, a stray quote or an unknown escape).
std::optional<std::string> decodeValue(std::string_view raw) {
    const bool quoted = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
    if (quoted) {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // An Argon2id hash string has commas between its parameters, so it is read only inside
        // quotes; encodeValue quotes every value.
        if (c == '"' || (!quoted && (c == ',' || c == ';'))) {
            return std::nullopt;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash with nothing after it. The quoted text "a\" ends up here too, because its
        // outer quotes are taken off before escapes are looked at.
        if (++i == raw.size()) {
            return std::nullopt;
        }
        // The two strings are parallel: the position found in kFrom picks the character from kTo,
        // so "t" at index 7 gives the tab at index 7. Additions must go into both at the same
        // place.
        static constexpr std::string_view kFrom = "\\\"abfnrtv";
        static constexpr std::string_view kTo = "\\\"\a\b\f\n\r\t\v";
        const auto at = kFrom.find(raw[i]);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        value += kTo[at];
    }
    // Tested after unescaping: "@@x" becomes "@x", while a single leading "@" marks a typed value
    // and is refused.
    if (value.starts_with("@@")) {
        value.erase(0, 1);
    } else if (value.starts_with("@")) {
        return std::nullopt;
    }
    return value;
}

// The inverse of decodeValue for storable text. Tab is the one control character escaped here; a
// raw newline would split the value over two lines for parse, so names need to pass
// isStorableUserName first.
std::string encodeValue(std::string_view value) {
    std::string out = "\"";
    if (value.starts_with("@")) {
        out += '@';
    }
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

StoredCredentials unparsable(StoredCredentials stored, StoredCredentials::LineProblem why) {
    stored.lineProblem = why;
    return fault(stored, StoredCredentials::Unparsable);
}

StoredCredentials parse(StoredCredentials stored, const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result is turned into a QString, so this otherwise unused
    // variable is what makes hasError meaningful.
    [[maybe_unused]] const QString text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        return fault(stored, StoredCredentials::NotText);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return fault(stored, StoredCredentials::ByteOrderMark);
    }
    std::optional<std::string> user, hash;
    bool inSection = false;
    int number = 0;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        ++number;
        std::string_view line(rawLine.constData(), rawLine.size());
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = trimmed(line);
        if (line.empty() || line.starts_with(';') || line.starts_with('#')) {
            continue;
        }
        stored.line = number;
        using S = StoredCredentials;
        if (!inSection) {
            if (line != kSection) {
                return unparsable(stored, S::OutsideSection);
            }
            inSection = true;
            continue;
        }
        // Even a second header of the same name is refused.
        if (line.starts_with('[')) {
            return unparsable(stored, S::OutsideSection);
        }
        // Splits at the first "=", so those inside a hash string stay in the value.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return unparsable(stored, S::NotKeyValue);
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        auto* slot = key == kUserKey ? &user : key == kHashKey ? &hash : nullptr;
        if (slot == nullptr) {
            return unparsable(stored, S::UnknownKey);
        }
        // Tests whether the key was seen, not whether its value is empty: "UserName=" stores an
        // empty name, and a second UserName line is then a repeat.
        if (slot->has_value()) {
            return unparsable(stored, S::RepeatedKey);
        }
        *slot = decodeValue(trimmed(line.substr(equals + 1)));
        if (!slot->has_value()) {
            return unparsable(stored, S::BadValue);
        }
    }
    // The faults from here on concern the whole file, so no line is named.
    stored.line = 0;
    if (!inSection) {
        return fault(stored, StoredCredentials::Empty); // nothing but blank lines and comments
    }
    if (!user) {
        return fault(stored, StoredCredentials::NoUserName);
    }
    if (!hash) {
        return fault(stored, StoredCredentials::NoPasswordHash);
    }
    stored.user = *user;
    stored.hash = *hash;
    // A name edited in by hand may hold what no one can type at sign-in.
    if (!isStorableUserName(stored.user)) {
        return fault(stored, StoredCredentials::UnusableUserName);
    }
    switch (passwordHashProblem(stored.hash)) {
    case HashProblem::None:
        stored.state = StoredCredentials::Valid;
        return stored;
    case HashProblem::TooCostly:
        stored.cost = *passwordHashCost(stored.hash);
        return fault(stored, StoredCredentials::HashTooCostly);
    case HashProblem::NotArgon2id:
        break;
    }
    return fault(stored, StoredCredentials::NotAHash);
}

} // namespace

CredentialsFiles CredentialsFiles::standard() {
    return {settings_files::stationFiles(), settings_files::userFile()};
}

StoredCredentials readCredentials(const QString& file) {
    StoredCredentials stored;
    stored.file = file;
    const settings_files::FileContent content = settings_files::readFile(file);
    if (content.absent) {
        return stored;
    }
    if (content.fault != StoredCredentials::NoFault) {
        return fault(stored, content.fault, content.error);
    }
    return parse(stored, content.bytes);
}

StoredCredentials readStationCredentials(const CredentialsFiles& files) {
    for (const QString& file : files.system) {
        StoredCredentials station = readCredentials(file);
        // A malformed station file ends the search as well, so it is never passed over in favour
        // of a later file or the user's own.
        if (station.state != StoredCredentials::Absent) {
            return station;
        }
    }
    return {};
}

StoredCredentials readCredentials(const CredentialsFiles& files) {
    StoredCredentials station = readStationCredentials(files);
    return station.state != StoredCredentials::Absent ? station : readCredentials(files.user);
}

std::unique_ptr<OperatorCredentials> operatorCredentials(const StoredCredentials& stored) {
    switch (stored.state) {
    case StoredCredentials::Absent:
        return std::make_unique<FixedCredentials>();
    case StoredCredentials::Valid: {
        // The refusal at the window stays silent; the reason goes where an administrator looks.
        const std::uint64_t mebibytes = passwordHashCost(stored.hash)->memoryKiB / 1024;
        // Reading the cost unchecked relies on parse having set Valid only after
        // passwordHashProblem found nothing wrong. 65536 KiB is reported as 64 MiB. The number is
        // captured by copy, so the callback does not depend on stored still existing.
        return std::make_unique<HashedCredentials>(stored.user, stored.hash, [mebibytes] {
            std::fprintf(stderr,
                         "velmora: the password could not be checked: its hash needs %llu MiB "
                         "of memory, more than this process may use; sign-in refused\n",
                         static_cast<unsigned long long>(mebibytes));
        });
    }
    case StoredCredentials::Malformed:
        break;
    }
    return std::make_unique<RefusingCredentials>();
}

bool isStorableUserName(std::string_view user) {
    const QByteArray bytes(user.data(), qsizetype(user.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Counts UTF-16 units, as the field does: a character outside the basic plane takes two.
    if (utf8.hasError() || text.size() > kMaxFieldChars) {
        return false;
    }
    for (const char c : user) {
        // Without the cast, a platform with signed char would see the bytes of non-ASCII letters
        // as negative, below 0x20, and refuse such names.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
            return false;
        }
    }
    return true;
}

SettingsError writeCredentials(const QString& file, const std::string& user,
                               const std::string& hash, bool ownerOnly) {
    const std::string content = std::string(kSection) + "\n" + std::string(kUserKey) + "=" +
                                encodeValue(user) + "\n" + std::string(kHashKey) + "=" +
                                encodeValue(hash) + "\n";
    return settings_files::replaceFile(file, content, ownerOnly);
}

SettingsError prepareCredentialsFolder(const QString& file, bool ownerOnly) {
    return settings_files::makeFolder(file, ownerOnly);
}

SettingsError clearCredentials(const QString& file, bool* removed) {
    // Cleared up front, so the caller reads false when removal fails or nothing was there.
    if (removed != nullptr) {
        *removed = false;
    }
    return settings_files::removeFile(file, removed);
}

} // namespace velmora
