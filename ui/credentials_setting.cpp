/*
 * Loads and saves the operator's user name and password hash as a small INI-style file, and turns
 * what was loaded into the object that checks a sign-in. Reading tries the station's files in
 * order and then the user's own, and each file passes through parse(), which yields either a
 * complete setting or a named fault. Writing builds the whole text, puts it in a temporary file
 * and renames that into place, so a reader sees the old setting or the new one. Reading, writing
 * and clearing each have a Windows form and a POSIX form with the same signature.
 */
#include "credentials_setting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <utility>
#ifdef _WIN32
#include <QSaveFile>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {

namespace {

const QString kRelativePath = QStringLiteral("Velmora/velmora.conf");
// The section line and both keys are compared exactly, case included.
constexpr std::string_view kSection = "[OperatorCredentials]";
constexpr std::string_view kUserKey = "UserName";
constexpr std::string_view kHashKey = "PasswordHash";
// A setting is a few hundred bytes; a user name as long as the sign-in field allows, a little
// over 100 KB.
constexpr qint64 kMaxFileBytes = 1 << 20;
// Compared with QString::size(), so it counts UTF-16 units and not bytes.
constexpr int kMaxFieldChars = 32767;

#ifndef _WIN32
// Closes a descriptor when it goes out of scope.
class Fd {
public:
    // A negative number means that no descriptor is held.
    explicit Fd(int fd = -1) : fd_(fd) {}
    // Two owners would close the same number twice, perhaps after it had been reused.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        // The descriptor held before goes to the temporary on the right, whose destructor closes
        // it.
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // The caller takes over closing the descriptor.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};
#endif

// Works on a copy, so the file name, line and cost gathered so far travel with the fault.
StoredCredentials fault(StoredCredentials stored, StoredCredentials::Fault why, int error = 0) {
    stored.state = StoredCredentials::Malformed;
    stored.fault = why;
    stored.error = error;
    return stored;
}

// The result is a view into s and lives no longer than s does.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value as the INI form writes it: plain, or in double quotes; backslash escapes for quote,
// backslash and the named control characters; "@@" for a leading "@". nullopt when it is not a
// plain text value (a list, a typed value, a stray quote or an unknown escape).
std::optional<std::string> decodeValue(std::string_view raw) {
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    const bool quoted = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"';
    if (quoted) {
        raw = raw.substr(1, raw.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Commas and semicolons are plain text only inside quotes: a,b is refused, "a,b" gives
        // a,b.
        if (c == '"' || (!quoted && (c == ',' || c == ';'))) {
            return std::nullopt;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        // A backslash with nothing after it is refused. This also catches "abc\", whose last quote
        // is really an escaped one.
        if (++i == raw.size()) {
            return std::nullopt;
        }
        // The two strings pair up by position: t is at index 7 of kFrom, and index 7 of kTo is the
        // tab.
        static constexpr std::string_view kFrom = "\\\"abfnrtv";
        static constexpr std::string_view kTo = "\\\"\a\b\f\n\r\t\v";
        const auto at = kFrom.find(raw[i]);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        value += kTo[at];
    }
    // "@@x" gives "@x", while "@x" alone marks a typed value and is refused.
    if (value.starts_with("@@")) {
        value.erase(0, 1);
    } else if (value.starts_with("@")) {
        return std::nullopt;
    }
    return value;
}

// The inverse of decodeValue(). The quotes are always written, so commas, semicolons and outer
// spaces survive reading: a"b becomes "a\"b". Tab is the only control character escaped here;
// isStorableUserName() refuses the others in a name.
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

// Expects the section line first, then each key exactly once, in either order. An unknown key, a
// repeated key or a second section line makes the whole file unparsable.
StoredCredentials parse(StoredCredentials stored, const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoded only to find invalid UTF-8; the values are taken from the raw bytes.
    [[maybe_unused]] const QString text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0')) {
        return fault(stored, StoredCredentials::NotText);
    }
    std::optional<std::string> user, hash;
    bool inSection = false;
    int number = 0;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        ++number;
        // The view points into rawLine and is good for this pass only; decodeValue() copies what
        // is kept.
        std::string_view line(rawLine.constData(), rawLine.size());
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        line = trimmed(line);
        if (line.empty() || line.starts_with(';') || line.starts_with('#')) {
            continue;
        }
        // Set before the checks, so that a fault below names the line it arose on.
        stored.line = number;
        if (!inSection) {
            if (line != kSection) {
                return fault(stored, StoredCredentials::Unparsable);
            }
            inSection = true;
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return fault(stored, StoredCredentials::Unparsable);
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        auto* slot = key == kUserKey ? &user : key == kHashKey ? &hash : nullptr;
        // A slot that is already filled means the key came twice.
        if (slot == nullptr || slot->has_value()) {
            return fault(stored, StoredCredentials::Unparsable);
        }
        *slot = decodeValue(trimmed(line.substr(equals + 1)));
        if (!slot->has_value()) {
            return fault(stored, StoredCredentials::Unparsable);
        }
    }
    // The faults from here on concern the file as a whole, so no line is named.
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
    // The hash is examined at loading, so a setting becomes Valid only with a hash that
    // passwordHashProblem() accepts. One that is too costly also carries its cost.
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

QStringList stationFolders() {
    QStringList folders;
#ifdef _WIN32
    // The station's settings folder on Windows, readable by every account.
    folders << QDir::fromNativeSeparators(
        qEnvironmentVariable("PROGRAMDATA", QStringLiteral("C:/ProgramData")));
    return folders;
#endif
    // Relative entries are ignored, as the base directory rules say.
    for (const QString& entry : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
        // Order matters, because the first folder holding a setting wins. "/a:rel:/b" gives /a and
        // /b; an unset variable gives one empty entry, which is dropped, and so the default below.
        if (QDir::isAbsolutePath(entry)) {
            folders << QDir::cleanPath(entry);
        }
    }
    if (folders.isEmpty()) {
        folders << QStringLiteral("/etc/xdg");
    }
    return folders;
}

#ifndef _WIN32
// Creates the missing folders of a path with the given mode, whatever the umask; folders that
// are there are left as they are.
SettingsError makeFolders(const QString& folder, mode_t mode) {
    // Climbs until it meets something that exists, then creates the missing folders from the top
    // down as the calls return.
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        return {};
    }
    if (errno != ENOENT) {
        return {SettingsError::MakeFolder, folder, errno};
    }
    const QString parent = QFileInfo(folder).path();
    // The root is its own parent, which ends the climb.
    if (parent != folder) {
        if (auto error = makeFolders(parent, mode); !error.ok()) {
            return error;
        }
    }
    // EEXIST means that someone else made the folder since the stat call, which is just as good.
    if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST) {
        return {SettingsError::MakeFolder, folder, errno};
    }
    ::chmod(path.constData(), mode);
    return {};
}

// Opens the setting's own folder, never through a symbolic link. create makes it (and the
// folders above it) when missing and gives it the mode, so that a folder left unreadable by an
// earlier umask is mended. -1 with no error when it is missing and create is false.
int openSettingsFolder(const QString& folder, bool create, bool ownerOnly, SettingsError& error) {
    // The station's folder must be open to every account for reading; the user's own only to its
    // owner.
    const mode_t mode = ownerOnly ? 0700 : 0755;
    const QString parent = QFileInfo(folder).path();
    if (create) {
        if (error = makeFolders(parent, mode); !error.ok()) {
            return -1;
        }
    }
    // The parent may be reached through links; only the last step refuses them. Holding it open
    // ties the calls below to this one folder, even if its path is renamed meanwhile.
    const Fd parentFd(
        ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0) {
        // Nothing to open and nothing to create: error stays empty, so that the caller can tell
        // this from a failure.
        if (!create && (errno == ENOENT || errno == ENOTDIR)) {
            return -1;
        }
        error = {SettingsError::OpenFolder, parent, errno};
        return -1;
    }
    const QByteArray name = QFile::encodeName(QFileInfo(folder).fileName());
    if (create && ::mkdirat(parentFd.get(), name.constData(), mode) != 0 && errno != EEXIST) {
        error = {SettingsError::MakeFolder, folder, errno};
        return -1;
    }
    // O_NOFOLLOW makes a link in this place fail instead of leading elsewhere.
    Fd fd(::openat(parentFd.get(), name.constData(),
                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (!create && errno == ENOENT) {
            return -1;
        }
        // A link shows up as ELOOP or ENOTDIR, depending on the system. A plain file also gives
        // ENOTDIR and is reported the same way.
        error = errno == ELOOP || errno == ENOTDIR
                    ? SettingsError{SettingsError::FolderIsLink, folder, 0}
                    : SettingsError{SettingsError::OpenFolder, folder, errno};
        return -1;
    }
    // Done on the open descriptor, and also for a folder that was there before, since mkdirat()
    // leaves such a folder's mode alone.
    if (create && ::fchmod(fd.get(), mode) != 0) {
        error = {SettingsError::MakeFolder, folder, errno};
        return -1;
    }
    return fd.release();
}

// write() may take only part of the data, so it is repeated from where it stopped. An interrupted
// call is tried again, and a call that writes nothing counts as failure.
bool writeAll(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}
#endif

} // namespace

CredentialsFiles CredentialsFiles::standard() {
    CredentialsFiles files;
    for (const QString& folder : stationFolders()) {
        // With the default folder this gives /etc/xdg/Velmora/velmora.conf.
        files.system << folder + QLatin1Char('/') + kRelativePath;
    }
    files.user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QLatin1Char('/') + kRelativePath;
    return files;
}

#ifdef _WIN32
// On Windows the files' own access lists guard them: the user's folder is the account's own,
// the station's inherits ProgramData's (every account reads, administrators write).
StoredCredentials readCredentials(const QString& file) {
    StoredCredentials stored;
    stored.file = file;
    const QFileInfo folder(QFileInfo(file).path());
    if (!folder.exists()) {
        // Returned without a fault, this means that there is no setting here, which lets the
        // search go on to the next file.
        return stored;
    }
    if (!folder.isDir()) {
        return fault(stored, StoredCredentials::FolderInTheWay);
    }
    const QFileInfo info(file);
    // exists() follows the link, so a link that does not exist is one whose target is missing.
    if (info.isSymLink() && !info.exists()) {
        return fault(stored, StoredCredentials::DanglingLink);
    }
    if (!info.exists()) {
        return stored;
    }
    if (!info.isFile()) {
        return fault(stored, StoredCredentials::NotAFile);
    }
    if (info.size() > kMaxFileBytes) {
        return fault(stored, StoredCredentials::TooLarge);
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return fault(stored, StoredCredentials::Unreadable, EACCES);
    }
    // One byte more than the limit is asked for, so a file that grew after the size check is still
    // noticed.
    const QByteArray bytes = in.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        return fault(stored, StoredCredentials::TooLarge);
    }
    if (in.error() != QFileDevice::NoError) {
        return fault(stored, StoredCredentials::Unreadable, EIO);
    }
    return parse(stored, bytes);
}
#else
StoredCredentials readCredentials(const QString& file) {
    StoredCredentials stored;
    stored.file = file;
    const QByteArray path = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(QFileInfo(file).path());
    struct stat st {};
    // lstat() looks at the entry itself, so a folder that is a broken link counts as present here
    // and is reported below instead of passing for a missing setting.
    if (::lstat(folder.constData(), &st) != 0) {
        // Nothing there at all; any other answer means it cannot be told.
        return errno == ENOENT || errno == ENOTDIR
                   ? stored
                   : fault(stored, StoredCredentials::CannotLook, errno);
    }
    if (::lstat(path.constData(), &st) != 0) {
        // The setting is absent only when its folder really is a folder. If stat() fails here,
        // errno below is its answer: a broken link as folder gives ENOENT and so FolderInTheWay.
        if (errno == ENOENT && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return stored;
        }
        return errno == ENOENT || errno == ENOTDIR
                   ? fault(stored, StoredCredentials::FolderInTheWay)
                   : fault(stored, StoredCredentials::CannotLook, errno);
    }
    const bool link = S_ISLNK(st.st_mode);
    // Non-blocking, so that a pipe put in its place cannot hang the program.
    const Fd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        // The entry was there a moment ago, so ENOENT on a link means that its target is missing.
        return link && errno == ENOENT ? fault(stored, StoredCredentials::DanglingLink)
                                       : fault(stored, StoredCredentials::Unreadable, errno);
    }
    // Asked of the open descriptor, so the type and size checks apply to the very file that is
    // read, whatever the path leads to by now.
    if (::fstat(fd.get(), &st) != 0) {
        return fault(stored, StoredCredentials::Unreadable, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return fault(stored, StoredCredentials::NotAFile);
    }
    if (st.st_size > kMaxFileBytes) {
        return fault(stored, StoredCredentials::TooLarge);
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fault(stored, StoredCredentials::Unreadable, errno);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, n);
        // The file can grow while it is read, so the limit is checked again. Exactly 1048576 bytes
        // still pass.
        if (bytes.size() > kMaxFileBytes) {
            return fault(stored, StoredCredentials::TooLarge);
        }
    }
    return parse(stored, bytes);
}
#endif

StoredCredentials readStationCredentials(const CredentialsFiles& files) {
    // The first file that is not absent decides, even when it is malformed: with the first missing
    // and the second damaged, the second's fault is returned and a third is not read.
    for (const QString& file : files.system) {
        StoredCredentials station = readCredentials(file);
        if (station.state != StoredCredentials::Absent) {
            return station;
        }
    }
    return {};
}

StoredCredentials readCredentials(const CredentialsFiles& files) {
    StoredCredentials station = readStationCredentials(files);
    // The user's own file is read only when no station file exists, so it cannot override or
    // repair the station's setting.
    return station.state != StoredCredentials::Absent ? station : readCredentials(files.user);
}

std::unique_ptr<OperatorCredentials> operatorCredentials(const StoredCredentials& stored) {
    switch (stored.state) {
    case StoredCredentials::Absent:
        return std::make_unique<FixedCredentials>();
    case StoredCredentials::Valid:
        return std::make_unique<HashedCredentials>(stored.user, stored.hash);
    // A damaged setting must not count as a missing one: it ends in credentials that refuse, not
    // in the fixed ones.
    case StoredCredentials::Malformed:
        break;
    }
    return std::make_unique<RefusingCredentials>();
}

// An empty name passes. Invalid UTF-8 is refused because parse() would reject the file written
// with it.
bool isStorableUserName(std::string_view user) {
    const QByteArray bytes(user.data(), qsizetype(user.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError() || text.size() > kMaxFieldChars) {
        return false;
    }
    for (const char c : user) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter would be negative
        // there and look like control characters. Tab is let through because encodeValue() escapes
        // it.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) {
            return false;
        }
    }
    return true;
}

#ifdef _WIN32
SettingsError writeCredentials(const QString& file, const std::string& user,
                               const std::string& hash, bool) {
    const QString folder = QFileInfo(file).path();
    if (QFileInfo(folder).isSymLink()) {
        return {SettingsError::FolderIsLink, folder, 0};
    }
    if (!QDir().mkpath(folder)) {
        return {SettingsError::MakeFolder, folder, EACCES};
    }
    if (!QFileInfo(folder).isDir()) {
        return {SettingsError::FolderIsLink, folder, 0};
    }
    const std::string content = std::string(kSection) + "\n" + std::string(kUserKey) + "=" +
                                encodeValue(user) + "\n" + std::string(kHashKey) + "=" +
                                encodeValue(hash) + "\n";
    // Written beside it and renamed into place, replacing a link there rather than following it.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(content.data(), qint64(content.size())) != qint64(content.size())) {
        return {SettingsError::WriteFile, file, EIO};
    }
    // Only commit() puts the new file in place; on the earlier return QSaveFile drops its
    // temporary file and the old setting stays.
    if (!out.commit()) {
        return {SettingsError::ReplaceFile, file, EIO};
    }
    return {};
}

SettingsError clearCredentials(const QString& file, bool* removed) {
    if (removed != nullptr) {
        *removed = false;
    }
    const QFileInfo info(file);
    // A link with a missing target does not "exist", so it is asked about separately and can still
    // be removed.
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    if (!QFile::remove(file)) {
        return {SettingsError::RemoveFile, file, EACCES};
    }
    if (removed != nullptr) {
        *removed = true;
    }
    return {};
}
#else
SettingsError writeCredentials(const QString& file, const std::string& user,
                               const std::string& hash, bool ownerOnly) {
    // Folders and files are created with their own modes, which a umask that takes the
    // owner's own rights would make unusable before they could be mended.
    struct UmaskForCreating {
        // The umask belongs to the whole process; the destructor puts it back on every way out of
        // the function.
        const mode_t previous = ::umask(022);
        ~UmaskForCreating() { ::umask(previous); }
    } umaskForCreating;
    const QString folder = QFileInfo(file).path();
    SettingsError error;
    const Fd folderFd(openSettingsFolder(folder, true, ownerOnly, error));
    if (folderFd.get() < 0) {
        return error;
    }
    const std::string content = std::string(kSection) + "\n" + std::string(kUserKey) + "=" +
                                encodeValue(user) + "\n" + std::string(kHashKey) + "=" +
                                encodeValue(hash) + "\n";
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
    QByteArray temporary;
    Fd out;
    // O_EXCL refuses a name already in use, so another random one is tried, up to 16 times. Any
    // other error ends the loop at once. The temporary file lies in the target's folder because
    // rename cannot cross file systems.
    for (int attempt = 0; out.get() < 0 && attempt < 16; ++attempt) {
        temporary =
            "." + name + "." + QByteArray::number(QRandomGenerator::system()->generate(), 36);
        out = Fd(::openat(folderFd.get(), temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() < 0 && errno != EEXIST) {
            break;
        }
    }
    if (out.get() < 0) {
        return {SettingsError::WriteFile, file, errno};
    }
    const mode_t mode = ownerOnly ? 0600 : 0644;
    // The order counts: the data must reach the disk before the rename, or a crash could leave the
    // new name on an incomplete file. The chain stops at the first failure, with errno still
    // telling why. release() keeps the destructor from closing the descriptor a second time.
    const bool written = ::fchmod(out.get(), mode) == 0 && writeAll(out.get(), content) &&
                         ::fsync(out.get()) == 0 && ::close(out.release()) == 0;
    if (!written) {
        // Saved first, because unlinkat() may overwrite errno.
        const int cause = errno;
        ::unlinkat(folderFd.get(), temporary.constData(), 0);
        return {SettingsError::WriteFile, file, cause};
    }
    // rename replaces whatever entry is there, a symbolic link included, without following it.
    if (::renameat(folderFd.get(), temporary.constData(), folderFd.get(), name.constData()) != 0) {
        const int cause = errno;
        ::unlinkat(folderFd.get(), temporary.constData(), 0);
        return {SettingsError::ReplaceFile, file, cause};
    }
    ::fsync(folderFd.get());
    // The folder is synced so that the rename itself lasts. The result is not checked, as the new
    // setting is already in place.
    return {};
}

SettingsError clearCredentials(const QString& file, bool* removed) {
    // Stays false when there was nothing to remove, which still counts as success.
    if (removed != nullptr) {
        *removed = false;
    }
    SettingsError error;
    const Fd folderFd(openSettingsFolder(QFileInfo(file).path(), false, false, error));
    if (folderFd.get() < 0) {
        // For a missing folder the error is empty, so this reports success.
        return error;
    }
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
    // Removes the entry itself; if it is a link, its target stays.
    if (::unlinkat(folderFd.get(), name.constData(), 0) != 0) {
        return errno == ENOENT ? SettingsError{}
                               : SettingsError{SettingsError::RemoveFile, file, errno};
    }
    ::fsync(folderFd.get());
    if (removed != nullptr) {
        *removed = true;
    }
    return {};
}
#endif

} // namespace velmora
