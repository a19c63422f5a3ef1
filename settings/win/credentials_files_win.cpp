// The operator credentials setting's files through Win32 calls: the rules of the POSIX side in
// Windows terms. Nothing that is there counts as absent when reading; writing and removing
// never go through a reparse point (a symbolic link or a junction) at the setting's folder and
// never follow one at the file.
//
// Access rights: the user's file takes those of the user's profile (%APPDATA%), which only the
// user, SYSTEM and the administrators can open. The station's folder, when the tool creates it,
// gets rights of its own, not inherited: administrators and SYSTEM change it, users read it.
// What %PROGRAMDATA% would pass on lets every user add files to a folder made in it, and so
// plant a station setting where there is none.
#include "settings/credentials_setting_files.h"

#include <QDir>
#include <QRandomGenerator>

#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

#include <utility>

// windows.h names a function ReplaceFile too; here it is the step of the setting's errors.
#undef ReplaceFile

namespace velmora::settings_files {

namespace {

const QString kRelativePath = QStringLiteral("Velmora\\velmora.conf");
// SYSTEM and the administrators: full control; users: read and list; inherited by what is
// created inside, and nothing taken from above.
constexpr wchar_t kStationFolderRights[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

// How long a rename waits for a reader to let go of the file: 200 × 25 ms. A reader has it open
// only for a moment, but on a busy machine those moments can follow one another for a while.
constexpr int kReplaceAttempts = 200;
constexpr DWORD kReplaceRetryMs = 25;

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    bool close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0; }

private:
    HANDLE handle_;
};

FileContent fault(StoredCredentials::Fault why, DWORD error = 0) {
    FileContent content;
    content.fault = why;
    content.error = int(error);
    return content;
}

SettingsError failed(SettingsError::Step step, const std::wstring& path,
                     DWORD error = GetLastError()) {
    return {step, QString::fromStdWString(path), int(error)};
}

// The answers that mean nothing at all is at a path.
bool nothingThere(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

std::wstring parentOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring(L".") : path.substr(0, at);
}

std::wstring nameOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// Whether a path leads to a folder, through any links on the way.
bool leadsToFolder(const std::wstring& path) {
    const Handle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return handle.valid() && GetFileInformationByHandle(handle.get(), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A known folder: the environment's variable when it holds an absolute path, as it does in a
// standard session, else the shell's own answer. Empty when neither tells.
QString knownFolder(const char* variable, REFKNOWNFOLDERID id) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) {
        return QDir::toNativeSeparators(QDir::cleanPath(value));
    }
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
        folder = QString::fromWCharArray(path);
    }
    CoTaskMemFree(path);
    return folder;
}

QString settingIn(const QString& folder) {
    // Without a folder to put it in there is no path; one of its own refuses every sign-in
    // (it cannot be looked at) rather than taking a file relative to wherever the program runs.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('\\') + kRelativePath;
}

// Creates the missing folders above the setting's own; folders that are there are left alone.
SettingsError makeFolders(const std::wstring& folder) {
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    if (const DWORD error = GetLastError(); !nothingThere(error)) {
        return failed(SettingsError::MakeFolder, folder, error);
    }
    const std::wstring parent = parentOf(folder);
    if (parent != folder && parent != L".") {
        if (auto error = makeFolders(parent); !error.ok()) {
            return error;
        }
    }
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return failed(SettingsError::MakeFolder, folder);
    }
    return {};
}

// Creates the setting's own folder when missing; the station's gets its own rights.
SettingsError makeSettingsFolder(const std::wstring& folder, bool ownerOnly) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ownerOnly && !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                          kStationFolderRights, SDDL_REVISION_1, &descriptor, nullptr)) {
        return failed(SettingsError::MakeFolder, folder);
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const bool made = CreateDirectoryW(folder.c_str(), descriptor ? &attributes : nullptr) != 0;
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (!made && error != ERROR_ALREADY_EXISTS) {
        return failed(SettingsError::MakeFolder, folder, error);
    }
    return {};
}

// Opens the setting's own folder, never through a reparse point, and holds it so that it cannot
// be renamed or removed meanwhile (no delete sharing). create makes it and the folders above it
// when missing. An invalid handle with no error when it is missing and create is false.
Handle openSettingsFolder(const std::wstring& folder, bool create, bool ownerOnly,
                          SettingsError& error) {
    if (create) {
        if (error = makeFolders(parentOf(folder)); !error.ok()) {
            return Handle();
        }
        if (error = makeSettingsFolder(folder, ownerOnly); !error.ok()) {
            return Handle();
        }
    }
    Handle handle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) {
        const DWORD cause = GetLastError();
        if (!create && nothingThere(cause)) {
            return Handle();
        }
        error = failed(SettingsError::OpenFolder, folder, cause);
        return Handle();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        error = failed(SettingsError::OpenFolder, folder);
        return Handle();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = {SettingsError::FolderIsLink, QString::fromStdWString(folder), 0};
        return Handle();
    }
    return handle;
}

bool writeAll(HANDLE file, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        DWORD written = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(data.size() - done, 1 << 16));
        if (!WriteFile(file, data.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

QStringList stationFiles() {
    return {settingIn(knownFolder("PROGRAMDATA", FOLDERID_ProgramData))};
}

QString userFile() {
    return settingIn(knownFolder("APPDATA", FOLDERID_RoamingAppData));
}

FileContent readFile(const QString& file) {
    if (file.isEmpty()) {
        return fault(StoredCredentials::CannotLook, ERROR_PATH_NOT_FOUND);
    }
    FileContent absent;
    absent.absent = true;
    const std::wstring path = nativePath(file);
    const std::wstring folder = parentOf(path);
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Nothing there at all; any other answer means it cannot be told.
        const DWORD error = GetLastError();
        return nothingThere(error) ? absent : fault(StoredCredentials::CannotLook, error);
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (nothingThere(error)) {
            return leadsToFolder(folder) ? absent : fault(StoredCredentials::FolderInTheWay);
        }
        return fault(StoredCredentials::CannotLook, error);
    }
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return fault(StoredCredentials::NotAFile);
    }
    // Shared for deleting too, so that reading never stands in the way of the tool's rename.
    const Handle handle(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (link && nothingThere(error)) {
            return fault(StoredCredentials::DanglingLink);
        }
        if (link && leadsToFolder(path)) {
            return fault(StoredCredentials::NotAFile);
        }
        return fault(StoredCredentials::Unreadable, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return fault(StoredCredentials::NotAFile);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.get(), &size)) {
        return fault(StoredCredentials::Unreadable, GetLastError());
    }
    if (size.QuadPart > kMaxFileBytes) {
        return fault(StoredCredentials::TooLarge);
    }
    FileContent content;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
            return fault(StoredCredentials::Unreadable, GetLastError());
        }
        if (got == 0) {
            break;
        }
        content.bytes.append(buffer, qsizetype(got));
        if (content.bytes.size() > kMaxFileBytes) {
            return fault(StoredCredentials::TooLarge);
        }
    }
    return content;
}

SettingsError makeFolder(const QString& file, bool ownerOnly) {
    SettingsError error;
    const Handle folder = openSettingsFolder(parentOf(nativePath(file)), true, ownerOnly, error);
    return error;
}

SettingsError replaceFile(const QString& file, const std::string& content, bool ownerOnly) {
    const std::wstring path = nativePath(file);
    const std::wstring folder = parentOf(path);
    SettingsError error;
    const Handle folderHandle = openSettingsFolder(folder, true, ownerOnly, error);
    if (!folderHandle.valid()) {
        return error;
    }
    std::wstring temporary;
    Handle out;
    DWORD cause = 0;
    for (int attempt = 0; !out.valid() && attempt < 16; ++attempt) {
        temporary = folder + L"\\." + nameOf(path) + L"." +
                    QString::number(QRandomGenerator::system()->generate(), 36).toStdWString();
        // A new file only: nothing that is there, a link included, is opened.
        out = Handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        cause = GetLastError();
        if (!out.valid() && cause != ERROR_FILE_EXISTS && cause != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (!out.valid()) {
        return failed(SettingsError::WriteFile, path, cause);
    }
    const bool written = writeAll(out.get(), content) && FlushFileBuffers(out.get()) && out.close();
    if (!written) {
        cause = GetLastError();
        out = Handle();
        DeleteFileW(temporary.c_str());
        return failed(SettingsError::WriteFile, path, cause);
    }
    // A rename replaces the entry that is there, a symbolic link included, without following it.
    // It cannot while someone has the file open, as the program does for a moment when it reads
    // it (and a virus scanner may), so it is tried again for a little while.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        cause = GetLastError();
        if (attempt == kReplaceAttempts ||
            (cause != ERROR_ACCESS_DENIED && cause != ERROR_SHARING_VIOLATION)) {
            break;
        }
        Sleep(kReplaceRetryMs);
    }
    DeleteFileW(temporary.c_str());
    return failed(SettingsError::ReplaceFile, path, cause);
}

SettingsError removeFile(const QString& file, bool* removed) {
    const std::wstring path = nativePath(file);
    SettingsError error;
    const Handle folderHandle = openSettingsFolder(parentOf(path), false, false, error);
    if (!folderHandle.valid()) {
        return error;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD cause = GetLastError();
        return cause == ERROR_FILE_NOT_FOUND ? SettingsError{}
                                             : failed(SettingsError::RemoveFile, path, cause);
    }
    // A link made to a folder is removed as a folder entry; its target is left alone. A real
    // folder is not removed (DeleteFileW refuses it).
    const bool folderLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!(folderLink ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))) {
        return failed(SettingsError::RemoveFile, path);
    }
    if (removed != nullptr) {
        *removed = true;
    }
    return {};
}

} // namespace velmora::settings_files

namespace velmora {

QString systemErrorText(int error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return message;
}

} // namespace velmora
