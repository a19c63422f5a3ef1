// The operator tool's prompt on Windows: the console itself (CONIN$/CONOUT$), as /dev/tty is
// elsewhere, so redirected standard streams are never asked. Echo is put back however the
// prompt ends by Enter or by the end of the input (Ctrl+Z).
#include "password_prompt.h"

#include <sodium.h>
#include <windows.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

class ConsoleHandle {
public:
    explicit ConsoleHandle(const wchar_t* name)
        : handle_(CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr)) {}
    ~ConsoleHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    ConsoleHandle(const ConsoleHandle&) = delete;
    ConsoleHandle& operator=(const ConsoleHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

class EchoOff {
public:
    EchoOff(HANDLE in, DWORD mode) : in_(in), mode_(mode) {
        SetConsoleMode(in_, mode_ & ~DWORD(ENABLE_ECHO_INPUT));
    }
    ~EchoOff() { SetConsoleMode(in_, mode_); }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    HANDLE in_;
    DWORD mode_;
};

void wipe(std::wstring& text) {
    if (!text.empty()) {
        sodium_memzero(text.data(), text.size() * sizeof(wchar_t));
    }
    text.clear();
}

} // namespace

PromptAnswer askTerminal(const std::string& prompt, bool hidden) {
    ConsoleHandle in(L"CONIN$");
    ConsoleHandle out(L"CONOUT$");
    DWORD mode = 0;
    if (!in.valid() || !out.valid() || !GetConsoleMode(in.get(), &mode)) {
        return {PromptAnswer::NoTerminal, {}};
    }
    PromptAnswer answer;
    std::wstring line;
    {
        std::optional<EchoOff> quiet;
        if (hidden) {
            quiet.emplace(in.get(), mode);
        }
        // The prompt comes once echo is off, so what is typed after it is never shown.
        const int length =
            MultiByteToWideChar(CP_UTF8, 0, prompt.data(), int(prompt.size()), nullptr, 0);
        std::wstring wide(std::size_t(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, prompt.data(), int(prompt.size()), wide.data(), length);
        DWORD written = 0;
        WriteConsoleW(out.get(), wide.data(), DWORD(wide.size()), &written, nullptr);
        wchar_t c = 0;
        for (DWORD got = 0; ReadConsoleW(in.get(), &c, 1, &got, nullptr) && got == 1;) {
            if (c == L'\n') {
                answer.outcome = PromptAnswer::Line;
                break;
            }
            if (c == 26) { // Ctrl+Z: the end of the input
                break;
            }
            if (c != L'\r') {
                line += c;
            }
        }
        if (hidden) {
            WriteConsoleW(out.get(), L"\n", 1, &written, nullptr);
        }
    }
    if (answer.outcome == PromptAnswer::Line) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0,
                                             nullptr, nullptr);
        answer.text.assign(std::size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), answer.text.data(), size,
                            nullptr, nullptr);
    }
    wipe(line);
    return answer;
}

} // namespace velmora
