// The operator credentials setting's files through POSIX calls: nothing is followed when
// writing, and nothing that is there counts as absent when reading.
#include "settings/credentials_setting_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velmora::settings_files {

namespace {

const QString kRelativePath = QStringLiteral("Velmora/velmora.conf");

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

FileContent fault(StoredCredentials::Fault why, int error = 0) {
    FileContent content;
    content.fault = why;
    content.error = error;
    return content;
}

// The folder of the station's own setting, where the package's configuration lives. Test
// builds may move it into a test's own folder; a shipped build cannot.
QString stationFolder() {
#ifdef VELMORA_STATION_FOLDER_FOR_TESTS
    const QString moved = qEnvironmentVariable("VELMORA_TEST_STATION_DIR");
    if (QDir::isAbsolutePath(moved)) {
        return QDir::cleanPath(moved);
    }
#endif
    return QStringLiteral(VELMORA_STATION_CONFIG_DIR);
}

QStringList stationFolders() {
    // The station's folder binds every account whatever the environment says; XDG_CONFIG_DIRS
    // may add folders after it, never take it away. Relative entries are ignored, as the base
    // directory rules say.
    QStringList folders{stationFolder()};
    for (const QString& entry : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'))) {
        if (QDir::isAbsolutePath(entry) && !folders.contains(QDir::cleanPath(entry))) {
            folders << QDir::cleanPath(entry);
        }
    }
    return folders;
}

// Creates the missing folders of a path with the given mode, whatever the umask; folders that
// are there are left as they are.
SettingsError makeFolders(const QString& folder, mode_t mode) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat st = {};
    if (::stat(path.constData(), &st) == 0) {
        return {};
    }
    if (errno != ENOENT) {
        return {SettingsError::MakeFolder, folder, errno};
    }
    const QString parent = QFileInfo(folder).path();
    if (parent != folder) {
        if (auto error = makeFolders(parent, mode); !error.ok()) {
            return error;
        }
    }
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
    const mode_t mode = ownerOnly ? 0700 : 0755;
    const QString parent = QFileInfo(folder).path();
    if (create) {
        if (error = makeFolders(parent, mode); !error.ok()) {
            return -1;
        }
    }
    const Fd parentFd(
        ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0) {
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
    Fd fd(::openat(parentFd.get(), name.constData(),
                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (!create && errno == ENOENT) {
            return -1;
        }
        error = errno == ELOOP || errno == ENOTDIR
                    ? SettingsError{SettingsError::FolderIsLink, folder, 0}
                    : SettingsError{SettingsError::OpenFolder, folder, errno};
        return -1;
    }
    // Only a folder of another mode is changed: one that is right as it is may belong to
    // someone else (the station's, for an ordinary account), whose writing then tells why.
    struct stat st = {};
    if (create && (::fstat(fd.get(), &st) != 0 || (st.st_mode & 07777) != mode) &&
        ::fchmod(fd.get(), mode) != 0) {
        error = {SettingsError::FolderMode, folder, errno};
        return -1;
    }
    return fd.release();
}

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

} // namespace

QStringList stationFiles() {
    QStringList files;
    for (const QString& folder : stationFolders()) {
        files << folder + QLatin1Char('/') + kRelativePath;
    }
    return files;
}

QString userFile() {
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say: it would name a
    // different file in every folder the program or the tool is started from.
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(home)) {
        home = QDir::homePath() + QStringLiteral("/.config");
    }
    return QDir::cleanPath(home) + QLatin1Char('/') + kRelativePath;
}

FileContent readFile(const QString& file) {
    FileContent absent;
    absent.absent = true;
    const QByteArray path = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(QFileInfo(file).path());
    struct stat st = {};
    if (::lstat(folder.constData(), &st) != 0) {
        // Nothing there at all; any other answer means it cannot be told.
        return errno == ENOENT || errno == ENOTDIR ? absent
                                                   : fault(StoredCredentials::CannotLook, errno);
    }
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            return absent;
        }
        return errno == ENOENT || errno == ENOTDIR ? fault(StoredCredentials::FolderInTheWay)
                                                   : fault(StoredCredentials::CannotLook, errno);
    }
    const bool link = S_ISLNK(st.st_mode);
    // Non-blocking, so that a pipe put in its place cannot hang the program.
    const Fd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        return link && errno == ENOENT ? fault(StoredCredentials::DanglingLink)
                                       : fault(StoredCredentials::Unreadable, errno);
    }
    if (::fstat(fd.get(), &st) != 0) {
        return fault(StoredCredentials::Unreadable, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return fault(StoredCredentials::NotAFile);
    }
    if (st.st_size > kMaxFileBytes) {
        return fault(StoredCredentials::TooLarge);
    }
    FileContent content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fault(StoredCredentials::Unreadable, errno);
        }
        if (n == 0) {
            break;
        }
        content.bytes.append(buffer, n);
        if (content.bytes.size() > kMaxFileBytes) {
            return fault(StoredCredentials::TooLarge);
        }
    }
    return content;
}

SettingsError makeFolder(const QString& file, bool ownerOnly) {
    struct UmaskForCreating {
        const mode_t previous = ::umask(022);
        ~UmaskForCreating() { ::umask(previous); }
    } umaskForCreating;
    SettingsError error;
    const Fd folderFd(openSettingsFolder(QFileInfo(file).path(), true, ownerOnly, error));
    return error;
}

SettingsError replaceFile(const QString& file, const std::string& content, bool ownerOnly) {
    // Folders and files are created with their own modes, which a umask that takes the
    // owner's own rights would make unusable before they could be mended.
    struct UmaskForCreating {
        const mode_t previous = ::umask(022);
        ~UmaskForCreating() { ::umask(previous); }
    } umaskForCreating;
    const QString folder = QFileInfo(file).path();
    SettingsError error;
    const Fd folderFd(openSettingsFolder(folder, true, ownerOnly, error));
    if (folderFd.get() < 0) {
        return error;
    }
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
    QByteArray temporary;
    Fd out;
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
    const bool written = ::fchmod(out.get(), mode) == 0 && writeAll(out.get(), content) &&
                         ::fsync(out.get()) == 0 && ::close(out.release()) == 0;
    if (!written) {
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
    return {};
}

SettingsError removeFile(const QString& file, bool* removed) {
    SettingsError error;
    const Fd folderFd(openSettingsFolder(QFileInfo(file).path(), false, false, error));
    if (folderFd.get() < 0) {
        return error;
    }
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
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

} // namespace velmora::settings_files

namespace velmora {

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace velmora
