#pragma once

#include <string>

namespace velmora {

struct PromptAnswer {
    enum Outcome {
        Line,       // a line ended by Enter, in text
        NoTerminal, // no controlling terminal to ask on
        NoInput,    // the input ended (Ctrl-D) before Enter
    } outcome = NoInput;
    std::string text;
};

// Asks for one line on the controlling terminal, with echo off when hidden. The terminal's
// settings are put back however the prompt ends, SIGINT, SIGTERM, SIGHUP and SIGQUIT included
// (the signal then ends the process as it would have).
PromptAnswer askTerminal(const std::string& prompt, bool hidden);

} // namespace velmora
