// The prompt on the Windows console. Echo is turned off through the console's input mode, which
// the console shares with the shell that started the tool, so it is put back however the prompt
// ends: by the prompt itself, or by a control handler when Ctrl+C, Ctrl+Break or closing the
// console ends the tool meanwhile.
#include "tools/password_prompt.h"

#include <atomic>
#include <iostream>
#include <iterator>
#include <memory>

#include <windows.h>

namespace velmora {

namespace {

// How Ctrl+C ends a console program by default; the tool ends so too when it reads one.
constexpr UINT kEndedByCtrlC = 0xC000013A; // STATUS_CONTROL_C_EXIT

// The console input and the mode to put back, for the control handler. The handle is kept
// open for the life of the process, so that the handler's thread never meets a closed one.
HANDLE gInput = INVALID_HANDLE_VALUE;
DWORD gSavedMode = 0;
std::atomic<bool> gEchoOff{false};

void restoreEcho() {
    if (gEchoOff.exchange(false)) {
        SetConsoleMode(gInput, gSavedMode);
        // The line the user was typing on ends, as it would have with echo on.
        HANDLE output =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (output != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
            CloseHandle(output);
        }
    }
}

BOOL WINAPI restoreEchoOnControl(DWORD) {
    restoreEcho();
    return FALSE; // the default handler then ends the process as it would have
}

std::wstring toWide(const std::string& text) {
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    return wide;
}

void wipe(std::wstring& secret) {
    if (!secret.empty()) {
        SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    }
    secret.clear();
}

// Echo off for the life of the object, with the control handler in place.
class EchoOff {
public:
    EchoOff() {
        DWORD mode = 0;
        if (!GetConsoleMode(gInput, &mode)) {
            return;
        }
        gSavedMode = mode;
        SetConsoleCtrlHandler(restoreEchoOnControl, TRUE);
        // Line input and Ctrl+C processing stay as they are; only the echo goes.
        gEchoOff = SetConsoleMode(gInput, mode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
    }
    ~EchoOff() {
        restoreEcho();
        SetConsoleCtrlHandler(restoreEchoOnControl, FALSE);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

} // namespace

PromptAnswer askTerminal(const std::string& prompt, bool hidden) {
    // The console itself, as /dev/tty elsewhere: redirected standard streams do not count.
    if (gInput == INVALID_HANDLE_VALUE) {
        gInput =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    }
    HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (gInput == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(gInput, &mode)) {
        if (output != INVALID_HANDLE_VALUE) {
            CloseHandle(output);
        }
        return {PromptAnswer::NoTerminal, {}};
    }
    std::wstring line;
    bool ended = false;       // by Enter
    bool interrupted = false; // the read was cut short by Ctrl+C or Ctrl+Break
    {
        std::unique_ptr<EchoOff> quiet;
        if (hidden) {
            quiet = std::make_unique<EchoOff>();
        }
        // The prompt comes once the console is set, so what is typed after it is never shown.
        const std::wstring text = toWide(prompt);
        DWORD written = 0;
        WriteConsoleW(output, text.data(), DWORD(text.size()), &written, nullptr);
        wchar_t buffer[256];
        while (!ended) {
            DWORD got = 0;
            if (!ReadConsoleW(gInput, buffer, DWORD(std::size(buffer)), &got, nullptr)) {
                interrupted = GetLastError() == ERROR_OPERATION_ABORTED;
                break;
            }
            if (got == 0) {
                break; // the input has ended
            }
            for (DWORD i = 0; i < got && !ended; ++i) {
                if (buffer[i] == L'\n') {
                    ended = true;
                } else {
                    line += buffer[i];
                }
            }
        }
        SecureZeroMemory(buffer, sizeof buffer);
    }
    CloseHandle(output);
    if (interrupted) {
        // The control handler is ending the process; end it the same way here, echo back on.
        wipe(line);
        ExitProcess(kEndedByCtrlC);
    }
    if (!line.empty() && line.back() == L'\r') {
        line.pop_back();
    }
    // Ctrl+Z is how the console ends input; the line then is not an answer.
    if (!ended || line.find(L'\x1a') != std::wstring::npos) {
        wipe(line);
        return {PromptAnswer::NoInput, {}};
    }
    PromptAnswer answer{PromptAnswer::Line, {}};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, line.data(),
                                         int(line.size()), nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        answer.text.assign(std::size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, line.data(), int(line.size()),
                            answer.text.data(), size, nullptr, nullptr);
    } else if (!line.empty()) {
        // A lone surrogate: not text. Kept as a byte that is not UTF-8, so that it is refused
        // as such rather than stored in another form.
        answer.text.push_back(char(0xff));
    }
    wipe(line);
    return answer;
}

void writeText(const std::string& text, bool toError) {
    HANDLE stream = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (stream != INVALID_HANDLE_VALUE && stream != nullptr && GetConsoleMode(stream, &mode)) {
        std::wstring wide = toWide(text);
        DWORD written = 0;
        WriteConsoleW(stream, wide.data(), DWORD(wide.size()), &written, nullptr);
        return;
    }
    // Redirected: UTF-8, as on other systems.
    (toError ? std::cerr : std::cout) << text << std::flush;
}

void holdOwnConsole(const std::string& note) {
    DWORD processes[2] = {};
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleProcessList(processes, 2) != 1 || !GetConsoleMode(input, &mode)) {
        return; // a prompt's console, which stays, or input from elsewhere
    }
    writeText(note);
    FlushConsoleInputBuffer(input);
    wchar_t key[8];
    DWORD read = 0;
    ReadConsoleW(input, key, 8, &read, nullptr);
}

} // namespace velmora
