#include "tools/password_prompt.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handler needs to put the terminal back; set before the handler is installed.
int gTerminal = -1;
termios gSaved{};

extern "C" void restoreTerminalAndDie(int signal) {
    tcsetattr(gTerminal, TCSANOW, &gSaved);
    [[maybe_unused]] const ssize_t ignored = write(gTerminal, "\n", 1);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Echo off for the life of the object, and put back by the handlers if a signal ends the
// process meanwhile.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd, &saved_) != 0) {
            return;
        }
        gTerminal = fd;
        gSaved = saved_;
        struct sigaction action {};
        action.sa_handler = restoreTerminalAndDie;
        sigemptyset(&action.sa_mask);
        for (const int s : kSignals) {
            sigaddset(&action.sa_mask, s);
        }
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &action, &previous_[i]);
        }
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        active_ = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(fd_, TCSAFLUSH, &saved_);
            [[maybe_unused]] const ssize_t ignored = write(fd_, "\n", 1);
        }
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    bool active_ = false;
    termios saved_{};
    struct sigaction previous_[std::size(kSignals)]{};
};

} // namespace

PromptAnswer askTerminal(const std::string& prompt, bool hidden) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (tty == nullptr) {
        return {PromptAnswer::NoTerminal, {}};
    }
    PromptAnswer answer;
    {
        std::unique_ptr<EchoOff> quiet;
        if (hidden) {
            quiet = std::make_unique<EchoOff>(fileno(tty));
        }
        // The prompt comes once the terminal is set, so what is typed after it is never shown.
        std::fputs(prompt.c_str(), tty);
        std::fflush(tty);
        for (int c; (c = std::fgetc(tty)) != EOF;) {
            if (c == '\n') {
                answer.outcome = PromptAnswer::Line;
                break;
            }
            answer.text += char(c);
        }
    }
    std::fclose(tty);
    if (answer.outcome != PromptAnswer::Line) {
        sodium_memzero(answer.text.data(), answer.text.size());
        answer.text.clear();
    } else if (!answer.text.empty() && answer.text.back() == '\r') {
        answer.text.pop_back();
    }
    return answer;
}

void writeText(const std::string& text, bool toError) {
    (toError ? std::cerr : std::cout) << text << std::flush;
}

} // namespace velmora
