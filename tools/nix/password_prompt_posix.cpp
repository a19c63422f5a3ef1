#include "tools/password_prompt.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the signal handlers need to put the terminal back and to take echo off again; set
// before the handlers are installed.
int gTerminal = -1;
termios gSaved{};
termios gQuiet{};
const char* gPrompt = "";

extern "C" void restoreTerminalAndDie(int signal) {
    tcsetattr(gTerminal, TCSANOW, &gSaved);
    [[maybe_unused]] const ssize_t ignored = write(gTerminal, "\n", 1);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Ctrl-Z: the terminal is the shell's again while the tool is stopped, and the shell may leave
// echo on when the tool is continued, so echo goes off again (and the prompt is asked again)
// before anything more is read.
extern "C" void stopWithTerminalRestored(int) {
    const int savedErrno = errno;
    tcsetattr(gTerminal, TCSANOW, &gSaved);
    [[maybe_unused]] ssize_t ignored = write(gTerminal, "\n", 1);
    struct sigaction stop = {};
    struct sigaction ours = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::raise(SIGTSTP); // stops here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    tcsetattr(gTerminal, TCSANOW, &gQuiet);
    ignored = write(gTerminal, gPrompt, std::strlen(gPrompt));
    errno = savedErrno;
}

// Echo off for the life of the object, and put back by the handlers if a signal ends the
// process meanwhile.
class EchoOff {
public:
    EchoOff(int fd, const std::string& prompt) : fd_(fd) {
        if (tcgetattr(fd, &saved_) != 0) {
            return;
        }
        gTerminal = fd;
        gSaved = saved_;
        gQuiet = saved_;
        gQuiet.c_lflag &= ~tcflag_t(ECHO);
        gPrompt = prompt.c_str();
        struct sigaction action = {};
        action.sa_handler = restoreTerminalAndDie;
        sigemptyset(&action.sa_mask);
        for (const int s : kSignals) {
            sigaddset(&action.sa_mask, s);
        }
        sigaddset(&action.sa_mask, SIGTSTP);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &action, &previous_[i]);
        }
        struct sigaction stop = action;
        stop.sa_handler = stopWithTerminalRestored;
        stop.sa_flags = SA_RESTART; // the read of the answer goes on after the stop
        sigaction(SIGTSTP, &stop, &previousStop_);
        active_ = tcsetattr(fd, TCSAFLUSH, &gQuiet) == 0;
    }
    ~EchoOff() {
        if (active_) {
            tcsetattr(fd_, TCSAFLUSH, &saved_);
            [[maybe_unused]] const ssize_t ignored = write(fd_, "\n", 1);
        }
        sigaction(SIGTSTP, &previousStop_, nullptr);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
        gPrompt = "";
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    bool active_ = false;
    termios saved_{};
    struct sigaction previous_[std::size(kSignals)]{};
    struct sigaction previousStop_ = {};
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
            quiet = std::make_unique<EchoOff>(fileno(tty), prompt);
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

void holdOwnConsole(const std::string&) {}

} // namespace velmora
