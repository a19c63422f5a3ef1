#pragma once

#include "platform/workstation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace velmora {

// The samples of a PCM RIFF WAVE, in place in the file's bytes.
struct WaveClip {
    const std::uint8_t* samples = nullptr;
    std::size_t bytes = 0; // whole frames only
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed little-endian)
};

// The clip in a RIFF WAVE file of 8- or 16-bit PCM; nothing for any other file. A data chunk
// that claims more than the file holds is cut to what is there.
std::optional<WaveClip> parseWave(const std::uint8_t* data, std::size_t size);

// Plays the embedded cues on every Linux desktop, X11, Wayland or none, on an audio thread of
// its own: through the PulseAudio client library (loaded there on first use, never spawning a
// server), or straight through ALSA when that library or its server is absent. A new cue cuts
// the one playing.
//
// A hung sound server can hold the audio thread forever, so the window's thread hands it work
// through an atomic and a non-blocking wake only, and nothing at exit waits for it: what the
// thread uses is allocated once and never destroyed.
class SoundPlayer {
public:
    static SoundPlayer& instance();

    // Resource names match regardless of case: "ID_start", "ID_Finish". An unknown name plays
    // nothing.
    void play(std::string_view resourceName);

    // The embedded clip for a resource name, as its resource path; empty when there is none.
    static std::string_view clipFor(std::string_view resourceName);

    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

private:
    SoundPlayer() = default;
    struct Audio;
    Audio* audio_ = nullptr; // started on the first play, never destroyed
};

// A desktop's own effects, with the cues played by the one player whatever the desktop is.
class SoundingWorkstation final : public Workstation {
public:
    explicit SoundingWorkstation(std::unique_ptr<Workstation> desktop)
        : desktop_(std::move(desktop)) {}

    void hideTaskbar() override { desktop_->hideTaskbar(); }
    void showTaskbar() override { desktop_->showTaskbar(); }
    void activateKeyboardLayout(std::string_view layoutName) override {
        desktop_->activateKeyboardLayout(layoutName);
    }
    void playSound(std::string_view resourceName) override {
        SoundPlayer::instance().play(resourceName);
    }
    void moveMouse(std::uint16_t x, std::uint16_t y) override { desktop_->moveMouse(x, y); }

    Workstation& desktop() { return *desktop_; }

private:
    std::unique_ptr<Workstation> desktop_;
};

} // namespace velmora
