#pragma once

#include <string>

namespace velmora {

struct PromptAnswer {
    enum Outcome {
        Line,       // a line ended by Enter, in text (UTF-8 on Windows)
        NoTerminal, // no controlling terminal or console to ask on
        NoInput,    // the input ended (Ctrl-D, Ctrl+Z) before Enter
    } outcome = NoInput;
    std::string text;
};

// Asks for one line on the controlling terminal (the console on Windows), with echo off when
// hidden. The terminal's settings are put back however the prompt ends: on POSIX systems
// SIGINT, SIGTERM, SIGHUP and SIGQUIT included (the signal then ends the process as it would
// have), on Windows Ctrl+C, Ctrl+Break and closing the console.
PromptAnswer askTerminal(const std::string& prompt, bool hidden);

// Writes UTF-8 text to standard output, or standard error when toError. A Windows console gets
// it as UTF-16, so that Cyrillic shows whatever its code page.
void writeText(const std::string& text, bool toError = false);

// A console opened for the tool alone (started from the desktop rather than from a prompt)
// closes with the process, before its text can be read: there the note is shown and Enter
// awaited. Everywhere else nothing happens.
void holdOwnConsole(const std::string& note);

} // namespace velmora
