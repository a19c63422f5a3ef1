// velmora-credentials: sets, clears and checks the operator credentials setting of a station.
// The password is never stored, shown or logged: only its Argon2id hash is written.
#include "credentials_setting.h"
#include "hashed_credentials.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <sodium.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

using namespace velmora;

namespace {

enum Exit { kOk = 0, kNotSet = 1, kUsage = 2, kMalformed = 3, kFailed = 4 };

const char kHelp[] = R"(Usage: velmora-credentials COMMAND [OPTIONS]

Sets the operator user name and password that the program's sign-in accepts. Without a
setting, sign-in accepts only two empty fields.

Commands:
  set      ask for the user name and for the password twice (without echo), and store the
           name with a hash of the password
  clear    remove the setting, so that sign-in accepts two empty fields again
  check    say whether a setting exists and is well-formed (exit 0: set, 1: not set,
           3: present but unusable, so every sign-in is refused)

Options:
  --system          the station-wide file instead of the user's own
  --user NAME       with set: the user name, instead of asking for it
  --password-stdin  with set: read the password from the first line of standard input
  --help            show this text

Files: the user's $XDG_CONFIG_HOME/Velmora/velmora.conf (~/.config by default) and the
station's $XDG_CONFIG_DIRS/Velmora/velmora.conf (/etc/xdg by default); a station-wide
setting, when present, is the one the program uses.
)";

void say(const std::string& text) {
    std::cout << text << std::endl;
}
int fail(const std::string& text, int code = kFailed) {
    std::cerr << "velmora-credentials: " << text << std::endl;
    return code;
}

// One line from the terminal, echo off when asked; nullopt when there is no terminal.
#ifdef _WIN32
std::optional<std::string> askTerminal(const char* prompt, bool hidden) {
    // The console itself, as /dev/tty elsewhere: redirected standard streams do not count.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) {
        CloseHandle(in);
        CloseHandle(out);
        return std::nullopt;
    }
    DWORD written = 0;
    WriteConsoleA(out, prompt, DWORD(std::char_traits<char>::length(prompt)), &written, nullptr);
    if (hidden) {
        SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
    }
    std::wstring wide;
    bool gotLine = false;
    wchar_t c = 0;
    for (DWORD got = 0; ReadConsoleW(in, &c, 1, &got, nullptr) && got == 1;) {
        if (c == L'\n') {
            gotLine = true;
            break;
        }
        if (c != L'\r') {
            wide += c;
        }
    }
    if (hidden) {
        SetConsoleMode(in, mode);
        WriteConsoleA(out, "\n", 1, &written, nullptr);
    }
    CloseHandle(in);
    CloseHandle(out);
    std::string line(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), line.data(), int(line.size()),
                        nullptr, nullptr);
    if (!wide.empty()) {
        SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
    }
    if (!gotLine && line.empty()) {
        return std::nullopt;
    }
    return line;
}
#else
std::optional<std::string> askTerminal(const char* prompt, bool hidden) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr) {
        return std::nullopt;
    }
    std::fputs(prompt, tty);
    std::fflush(tty);
    termios saved{};
    const int fd = fileno(tty);
    const bool canHide = hidden && tcgetattr(fd, &saved) == 0;
    if (canHide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool gotLine = false;
    for (int c; (c = std::fgetc(tty)) != EOF;) {
        if (c == '\n') {
            gotLine = true;
            break;
        }
        line += char(c);
    }
    if (canHide) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        std::fputs("\n", tty);
    }
    std::fclose(tty);
    if (!gotLine && line.empty()) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}
#endif

void wipe(std::string& secret) {
    if (!secret.empty()) {
        sodium_memzero(secret.data(), secret.size());
    }
    secret.clear();
}

int setCommand(const QString& file, bool system, std::optional<std::string> user,
               bool passwordStdin) {
    if (!user) {
        user = askTerminal("Operator user name: ", false);
        if (!user) {
            return fail("no terminal to ask for the user name; give it with --user", kUsage);
        }
    }
    std::string password;
    if (passwordStdin) {
        if (!std::getline(std::cin, password)) {
            return fail("no password on standard input", kUsage);
        }
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
    } else {
        auto first = askTerminal("Password: ", true);
        if (!first) {
            return fail("no terminal to ask for the password; use --password-stdin", kUsage);
        }
        auto second = askTerminal("Password again: ", true);
        const bool same = second && *first == *second;
        password = *first;
        wipe(*first);
        if (second) {
            wipe(*second);
        }
        if (!same) {
            wipe(password);
            return fail("the two passwords differ; nothing was changed");
        }
    }
    const auto hash = hashPassword(password);
    wipe(password);
    if (!hash) {
        return fail("the password could not be hashed (out of memory?); nothing was changed");
    }
    const QString error = writeCredentials(file, *user, *hash, !system);
    if (!error.isEmpty()) {
        return fail(error.toStdString());
    }
    say("Operator credentials set in " + file.toStdString());
    return kOk;
}

int checkCommand(const StoredCredentials& stored) {
    switch (stored.state) {
    case StoredCredentials::Absent:
        say("Not set: sign-in accepts only two empty fields.");
        return kNotSet;
    case StoredCredentials::Valid:
        say("Set in " + stored.file.toStdString() + " for the user name \"" + stored.user +
            "\"; the password hash is well-formed.");
        return kOk;
    case StoredCredentials::Malformed:
        say("Present in " + stored.file.toStdString() +
            " but unreadable or malformed: every sign-in is refused.");
        return kMalformed;
    }
    return kFailed;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) ||
        args.contains(QStringLiteral("-h"))) {
        std::cout << kHelp;
        return args.isEmpty() ? kUsage : kOk;
    }
    if (sodium_init() < 0) {
        return fail("the hashing library could not start");
    }
    const QString command = args.takeFirst();
    bool system = false, passwordStdin = false;
    std::optional<std::string> user;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--system")) {
            system = true;
        } else if (option == QLatin1String("--password-stdin") && command == QLatin1String("set")) {
            passwordStdin = true;
        } else if (option == QLatin1String("--user") && command == QLatin1String("set") &&
                   !args.isEmpty()) {
            user = args.takeFirst().toStdString();
        } else {
            return fail("unknown option " + option.toStdString() + " (see --help)", kUsage);
        }
    }
    const CredentialsFiles files = CredentialsFiles::standard();
    const QString file = system ? files.system : files.user;
    if (command == QLatin1String("set")) {
        return setCommand(file, system, user, passwordStdin);
    }
    if (command == QLatin1String("clear")) {
        const QString error = clearCredentials(file);
        if (!error.isEmpty()) {
            return fail(error.toStdString());
        }
        say("Operator credentials cleared in " + file.toStdString());
        return kOk;
    }
    if (command == QLatin1String("check")) {
        return checkCommand(system ? readCredentials(file) : readCredentials(files));
    }
    return fail("unknown command " + command.toStdString() + " (see --help)", kUsage);
}
