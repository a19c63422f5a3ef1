/*
 * Turns a cue name into sound on a detached thread that the first known cue starts. play() parses
 * the embedded clips once; after that it only stores an index in `wanted` and writes to an
 * eventfd, and the audio thread wakes, takes the index and plays that clip. With the PulseAudio
 * library loaded, the thread sits in its main loop and all Pulse state changes in callbacks there,
 * so that state needs no lock. ALSA is used when there is no such loop, or when a connection ends
 * before it was ever ready.
 */
#include "platform/nix/sound_player.h"

#include <QByteArray>
#include <QResource>
#include <QString>

#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velmora {

namespace {

// Built by shifts, so neither the host's byte order nor the alignment of p matters: 44 AC 00 00
// gives 0xAC44, 44100. Each byte is widened first, because a top byte of 0x80 or more shifted by
// 24 would not fit an int.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

constexpr std::uint16_t kPcmFormat = 1;

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    // Sizes are compared first, since this form of std::equal would read past the end of a shorter
    // b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct Cue {
    std::string_view name;
    std::string_view resource;
};
// The position here is the cue's index everywhere else: in Audio::clips, `wanted` and `pending`.
constexpr std::array<Cue, 2> kCues{
    {{"ID_START", ":/sounds/start.wav"}, {"ID_FINISH", ":/sounds/finish.wav"}}};

} // namespace

// Walks the chunks after the 12-byte header and returns at the first data chunk, which must follow
// a fmt chunk. The clip points into `data`, so those bytes must outlive it.
std::optional<WaveClip> parseWave(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    WaveClip clip;
    bool haveFormat = false;
    std::size_t at = 12;
    // `at` never passes `size`, because each step is checked against what is left, so the unsigned
    // subtraction cannot wrap.
    while (size - at >= 8) {
        const std::uint8_t* chunk = data + at;
        const std::size_t length = le32(chunk + 4);
        const std::size_t room = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The last field read below ends 24 bytes into the chunk: 8 of header and 16 of body.
            if (length < 16 || length > room) {
                return std::nullopt;
            }
            const std::uint16_t format = le16(chunk + 8);
            clip.channels = le16(chunk + 10);
            clip.rate = le32(chunk + 12);
            clip.bitsPerSample = le16(chunk + 22);
            // These limits carry weight later: at least one channel of 8 bits keeps the frame size
            // above zero for the divisions, and at most 8 channels fit the 8-bit field of the
            // Pulse sample spec.
            if (format != kPcmFormat || clip.channels < 1 || clip.channels > 8 ||
                clip.rate < 1000 || clip.rate > 192000 ||
                (clip.bitsPerSample != 8 && clip.bitsPerSample != 16)) {
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return std::nullopt;
            }
            const std::size_t frame = std::size_t(clip.channels) * clip.bitsPerSample / 8;
            clip.samples = chunk + 8;
            // Rounded down to whole frames: 16-bit stereo has 4-byte frames, so 1003 bytes become
            // 1000.
            clip.bytes = std::min(length, room) / frame * frame;
            if (clip.bytes == 0) {
                return std::nullopt;
            }
            return clip;
        }
        if (length > room) {
            return std::nullopt;
        }
        // Chunks are padded to an even length.
        const std::size_t next = 8 + length + (length & 1);
        // The pad byte counts too: an odd chunk of 5 bytes that ends the file needs 14 with its
        // header, finds 13 and ends the parse.
        if (next > size - at) {
            return std::nullopt;
        }
        at += next;
    }
    return std::nullopt;
}

std::string_view SoundPlayer::clipFor(std::string_view resourceName) {
    for (const Cue& cue : kCues) {
        if (asciiEqualNoCase(cue.name, resourceName)) {
            return cue.resource;
        }
    }
    return {};
}

namespace {

// The functions of a library loaded at run time, each looked up by its own name.
template <typename F> bool bind(void* library, const char* name, F*& function) {
    // A missing symbol gives null, which the load functions take as the whole library being
    // unusable.
    function = reinterpret_cast<F*>(dlsym(library, name));
    return function != nullptr;
}

// Expects a local `l` in the calling function: with pa_ and stream_new it looks up "pa_stream_new"
// and stores it in l->stream_new.
#define VELMORA_BIND(library, prefix, name) bind(library, #prefix #name, l->name)

// The member types come from the library's own header, so calls through these pointers are checked
// by the compiler although the addresses are found at run time.
struct PulseLibrary {
    decltype(pa_mainloop_new)* mainloop_new;
    decltype(pa_mainloop_get_api)* mainloop_get_api;
    decltype(pa_mainloop_run)* mainloop_run;
    decltype(pa_context_new)* context_new;
    decltype(pa_context_set_state_callback)* context_set_state_callback;
    decltype(pa_context_connect)* context_connect;
    decltype(pa_context_get_state)* context_get_state;
    decltype(pa_context_disconnect)* context_disconnect;
    decltype(pa_context_unref)* context_unref;
    decltype(pa_stream_new)* stream_new;
    decltype(pa_stream_set_state_callback)* stream_set_state_callback;
    decltype(pa_stream_set_write_callback)* stream_set_write_callback;
    decltype(pa_stream_connect_playback)* stream_connect_playback;
    decltype(pa_stream_get_state)* stream_get_state;
    decltype(pa_stream_write)* stream_write;
    decltype(pa_stream_drain)* stream_drain;
    decltype(pa_stream_disconnect)* stream_disconnect;
    decltype(pa_stream_unref)* stream_unref;
    decltype(pa_operation_unref)* operation_unref;

    // Null when the library or one of its functions is missing.
    static PulseLibrary* load() {
        // RTLD_NOW resolves everything at once, so an unusable library fails here and not at some
        // later call.
        void* so = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (so == nullptr) {
            return nullptr;
        }
        auto* l = new PulseLibrary;
        // The chain stops at the first missing function and leaves the later members unset, so a
        // partly bound object must not be handed out.
        const bool all =
            VELMORA_BIND(so, pa_, mainloop_new) && VELMORA_BIND(so, pa_, mainloop_get_api) &&
            VELMORA_BIND(so, pa_, mainloop_run) && VELMORA_BIND(so, pa_, context_new) &&
            VELMORA_BIND(so, pa_, context_set_state_callback) &&
            VELMORA_BIND(so, pa_, context_connect) && VELMORA_BIND(so, pa_, context_get_state) &&
            VELMORA_BIND(so, pa_, context_disconnect) && VELMORA_BIND(so, pa_, context_unref) &&
            VELMORA_BIND(so, pa_, stream_new) && VELMORA_BIND(so, pa_, stream_set_state_callback) &&
            VELMORA_BIND(so, pa_, stream_set_write_callback) &&
            VELMORA_BIND(so, pa_, stream_connect_playback) &&
            VELMORA_BIND(so, pa_, stream_get_state) && VELMORA_BIND(so, pa_, stream_write) &&
            VELMORA_BIND(so, pa_, stream_drain) && VELMORA_BIND(so, pa_, stream_disconnect) &&
            VELMORA_BIND(so, pa_, stream_unref) && VELMORA_BIND(so, pa_, operation_unref);
        if (!all) {
            delete l;
            return nullptr;
        }
        return l;
    }
};

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

struct AlsaLibrary {
    decltype(snd_pcm_open)* pcm_open;
    decltype(snd_pcm_set_params)* pcm_set_params;
    decltype(snd_pcm_writei)* pcm_writei;
    decltype(snd_pcm_wait)* pcm_wait;
    decltype(snd_pcm_recover)* pcm_recover;
    decltype(snd_pcm_delay)* pcm_delay;
    decltype(snd_pcm_drop)* pcm_drop;
    decltype(snd_pcm_close)* pcm_close;
    decltype(snd_lib_error_set_handler)* lib_error_set_handler;

    static AlsaLibrary* load() {
        void* so = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (so == nullptr) {
            return nullptr;
        }
        auto* l = new AlsaLibrary;
        const bool all = VELMORA_BIND(so, snd_, pcm_open) &&
                         VELMORA_BIND(so, snd_, pcm_set_params) &&
                         VELMORA_BIND(so, snd_, pcm_writei) && VELMORA_BIND(so, snd_, pcm_wait) &&
                         VELMORA_BIND(so, snd_, pcm_recover) && VELMORA_BIND(so, snd_, pcm_delay) &&
                         VELMORA_BIND(so, snd_, pcm_drop) && VELMORA_BIND(so, snd_, pcm_close) &&
                         VELMORA_BIND(so, snd_, lib_error_set_handler);
        if (!all) {
            delete l;
            return nullptr;
        }
        // ALSA reports every missing device and plugin on stderr; a silent workstation is no
        // error of ours.
        l->lib_error_set_handler(ignoreAlsaMessage);
        return l;
    }
};

#undef VELMORA_BIND

// Pulse frees nothing of ours: the clips live as long as the process.
void keepClip(void*) {}

// Waits for the wake descriptor to be readable, at most timeoutMs (-1: for ever).
bool woken(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // A failed poll counts as not woken, the same as a timeout.
    return n > 0;
}

constexpr int kNoClip = -1;
constexpr std::chrono::seconds kOverdue{2};
constexpr unsigned kAlsaLatencyUs = 100000;
// pcm_wait does not watch the wake descriptor, so this bounds how long a new cue goes unnoticed
// while the ALSA buffer is full.
constexpr int kAlsaWaitMs = 20;

} // namespace

// Everything the audio thread works with. The window's thread writes only `wanted` and the
// wake descriptor.
struct SoundPlayer::Audio {
    std::array<WaveClip, kCues.size()> clips{};
    int wake = -1;
    // A single slot, not a queue: a second request made before the thread wakes replaces the
    // first.
    std::atomic<int> wanted{kNoClip};

    // The audio thread's own.
    PulseLibrary* pulse = nullptr;
    AlsaLibrary* alsa = nullptr;
    bool alsaTried = false;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    // Set once the context has failed or terminated; the next request then drops it and connects
    // anew.
    bool contextEnded = false;
    bool connected = false; // the context was ready once
    // Whether the server answered the last thing asked of it: the connection, or a new stream.
    bool answered = false;
    pa_stream* stream = nullptr;
    int pending = kNoClip; // waiting for the connection
    std::chrono::steady_clock::time_point pendingSince;
    // Points into `clips`; null when no Pulse stream is being fed.
    const WaveClip* playing = nullptr;
    std::size_t written = 0;

    int takeRequest() {
        std::uint64_t count = 0;
        // The descriptor is emptied before the slot is read. The other way round, a request
        // arriving in between would lose its wake and lie in the slot until the next one. This
        // order costs at worst a wake that finds kNoClip, which callers check for.
        [[maybe_unused]] const auto r = ::read(wake, &count, sizeof count);
        return wanted.exchange(kNoClip, std::memory_order_acquire);
    }

    // Only looks, without taking the request, so that whoever waits on the descriptor next still
    // finds it readable.
    bool requestWaiting() const { return woken(wake, 0); }

    void run() {
        pulse = PulseLibrary::load();
        if (pulse != nullptr) {
            pa_mainloop* loop = pulse->mainloop_new();
            if (loop != nullptr) {
                api = pulse->mainloop_get_api(loop);
                // Requests arrive as an event of the main loop, so they are handled on the same
                // thread as the stream and context callbacks.
                api->io_new(
                    api, wake, PA_IO_EVENT_INPUT,
                    [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
                        auto* a = static_cast<Audio*>(self);
                        const int clip = a->takeRequest();
                        if (clip != kNoClip) {
                            a->playThroughPulse(clip);
                        }
                    },
                    this);
                int status = 0;
                // Stays here for as long as the loop runs; should it return, the ALSA loop below
                // takes over.
                pulse->mainloop_run(loop, &status);
            }
        }
        // No PulseAudio client library: ALSA alone.
        for (;;) {
            woken(wake, -1);
            const int clip = takeRequest();
            if (clip != kNoClip) {
                playThroughAlsa(clip);
            }
        }
    }

    // ---- PulseAudio --------------------------------------------------------------------------

    void playThroughPulse(int clip) {
        // `answered` is false while a connection or a stream is still being set up, so a cue
        // arriving in that time also gets a fresh connection.
        cutStream();
        // A server that left the last request unanswered is stopped or gone: a connection of
        // its own for this one, which also finds a server restarted meanwhile.
        if (context != nullptr && (contextEnded || !answered)) {
            dropContext();
        }
        // Set before connect(), whose failure path and state callback both take the clip from
        // here.
        pending = clip;
        pendingSince = std::chrono::steady_clock::now();
        if (context == nullptr) {
            connect();
        } else if (pulse->context_get_state(context) == PA_CONTEXT_READY) {
            startStream();
        }
    }

    void connect() {
        context = pulse->context_new(api, "Velmora");
        if (context == nullptr) {
            fallBackToAlsa();
            return;
        }
        // Reset before the callback is installed, since contextChanged reads and sets these flags.
        answered = false;
        connected = false;
        contextEnded = false;
        pulse->context_set_state_callback(
            context,
            [](pa_context* c, void* self) {
                auto* a = static_cast<Audio*>(self);
                // Ignores a context that has been replaced meanwhile.
                if (c == a->context) {
                    a->contextChanged();
                }
            },
            this);
        // Never spawn a server of our own: no answer here means no PulseAudio.
        if (pulse->context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            dropContext();
            fallBackToAlsa();
        }
    }

    void contextChanged() {
        switch (pulse->context_get_state(context)) {
        case PA_CONTEXT_READY:
            answered = true;
            connected = true;
            // A server that was stopped for a while and carries on: a cue that long overdue
            // marks nothing any more.
            if (pending != kNoClip && std::chrono::steady_clock::now() - pendingSince > kOverdue) {
                // Ready 2.5 seconds after the request, the cue is dropped; ready after 300 ms, it
                // still plays.
                pending = kNoClip;
            }
            if (pending != kNoClip) {
                startStream();
            }
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            contextEnded = true;
            // No server to be had: ALSA itself. The context is dropped at the next request,
            // not inside its own callback.
            if (!connected) {
                // A context that was ready before it ended does not lead to ALSA: the next cue
                // tries a new connection first, and only if that one never becomes ready is ALSA
                // used.
                fallBackToAlsa();
            }
            pending = kNoClip;
            break;
        default:
            break;
        }
    }

    void dropContext() {
        // The stream goes first, as it belongs to the context. The callback is removed before
        // disconnecting, so that the resulting state change does not come back into
        // contextChanged.
        cutStream();
        pulse->context_set_state_callback(context, nullptr, nullptr);
        if (!contextEnded) {
            pulse->context_disconnect(context);
        }
        pulse->context_unref(context);
        context = nullptr;
        contextEnded = false;
        playing = nullptr;
    }

    void startStream() {
        // Needs a ready context and a valid index in `pending`, which is cleared at once so that
        // the cue starts only once.
        const WaveClip& clip = clips[std::size_t(pending)];
        pending = kNoClip;
        const pa_sample_spec spec{clip.bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8,
                                  clip.rate, std::uint8_t(clip.channels)};
        stream = pulse->stream_new(context, "cue", &spec, nullptr);
        if (stream == nullptr) {
            return;
        }
        playing = &clip;
        written = 0;
        // Stays false until the stream is ready; if the next cue finds it so, the whole connection
        // is replaced.
        answered = false;
        pulse->stream_set_state_callback(
            stream,
            [](pa_stream* s, void* self) {
                auto* a = static_cast<Audio*>(self);
                if (s == a->stream && a->pulse->stream_get_state(s) == PA_STREAM_READY) {
                    a->answered = true;
                }
            },
            this);
        pulse->stream_set_write_callback(
            stream,
            [](pa_stream* s, std::size_t room, void* self) {
                auto* a = static_cast<Audio*>(self);
                if (s == a->stream) {
                    a->feed(room);
                }
            },
            this);
        if (pulse->stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                           nullptr) < 0) {
            cutStream();
        }
    }

    void feed(std::size_t room) {
        // The server may go on asking for data after the last byte is written; there is nothing
        // more to give.
        if (playing == nullptr || written >= playing->bytes) {
            return;
        }
        // With 10000 bytes to play and room for 8192, the first call writes 8192 and the next,
        // given enough room, the last 1808, which starts the drain.
        const std::size_t n = std::min(room, playing->bytes - written);
        // Straight from the embedded clip, without a copy.
        pulse->stream_write(stream, playing->samples + written, n, keepClip, 0, PA_SEEK_RELATIVE);
        written += n;
        if (written == playing->bytes) {
            // The stream is closed only when the server has played what it holds; cutting it right
            // after the last write would lose the end of the clip.
            pa_operation* drain = pulse->stream_drain(
                stream,
                [](pa_stream* s, int, void* self) {
                    auto* a = static_cast<Audio*>(self);
                    if (s == a->stream) {
                        a->cutStream();
                    }
                },
                this);
            if (drain != nullptr) {
                // Gives up only our reference; the drain itself carries on.
                pulse->operation_unref(drain);
            }
        }
    }

    // Stops the clip playing, at once.
    void cutStream() {
        if (stream == nullptr) {
            return;
        }
        // The member is cleared before anything else, so that a late callback for this stream, the
        // drain's included, fails its comparison with `stream` and does nothing.
        pa_stream* s = stream;
        stream = nullptr;
        playing = nullptr;
        pulse->stream_set_state_callback(s, nullptr, nullptr);
        pulse->stream_set_write_callback(s, nullptr, nullptr);
        const pa_stream_state_t state = pulse->stream_get_state(s);
        // Only a stream that is connecting or connected has something to disconnect; in other
        // states releasing it is enough.
        if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) {
            pulse->stream_disconnect(s);
        }
        pulse->stream_unref(s);
    }

    void fallBackToAlsa() {
        // Runs inside the Pulse main loop, which stands still while ALSA plays. Taking `pending`
        // first makes a second call for the same failure harmless.
        const int clip = pending;
        pending = kNoClip;
        if (clip != kNoClip) {
            playThroughAlsa(clip);
        }
    }

    // ---- ALSA --------------------------------------------------------------------------------

    // Plays one clip to its end, or until another is asked for; never blocks in ALSA.
    void playThroughAlsa(int index) {
        // Loading is tried once; after a failure later cues return silently without searching for
        // the library again.
        if (!alsaTried) {
            alsaTried = true;
            alsa = AlsaLibrary::load();
        }
        if (alsa == nullptr) {
            return;
        }
        const WaveClip& clip = clips[std::size_t(index)];
        snd_pcm_t* pcm = nullptr;
        // Non-blocking mode makes a busy device fail here, and a full buffer return -EAGAIN from
        // the write below, instead of holding the thread.
        if (alsa->pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            return;
        }
        // ALSA counts in frames, not bytes: 100000 bytes of 16-bit stereo are 25000 frames.
        // parseWave left no partial frame, so the division is exact.
        const unsigned frameBytes = unsigned(clip.channels) * clip.bitsPerSample / 8;
        const snd_pcm_uframes_t frames = clip.bytes / frameBytes;
        // The 1 allows resampling in software, so a rate the device lacks can still play.
        if (alsa->pcm_set_params(
                pcm, clip.bitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8,
                SND_PCM_ACCESS_RW_INTERLEAVED, clip.channels, clip.rate, 1, kAlsaLatencyUs) == 0) {
            snd_pcm_uframes_t done = 0;
            // The request stays untaken here; the loop that called this picks it up after the
            // return.
            while (!requestWaiting()) {
                if (done < frames) {
                    const snd_pcm_sframes_t n =
                        alsa->pcm_writei(pcm, clip.samples + done * frameBytes, frames - done);
                    if (n == -EAGAIN) {
                        alsa->pcm_wait(pcm, kAlsaWaitMs);
                    } else if (n < 0) {
                        // Recovers from an underrun or a suspend and writes on from `done`; for
                        // other errors it hands back the failure and the clip ends.
                        if (alsa->pcm_recover(pcm, int(n), 1) < 0) {
                            break;
                        }
                    } else {
                        done += snd_pcm_uframes_t(n);
                    }
                } else {
                    // Written: wait for it to play out, still listening for the next clip.
                    snd_pcm_sframes_t left = 0;
                    // The delay is the number of frames still to be heard. An error also ends the
                    // wait, as an underrun is what follows when the last frame has been played.
                    if (alsa->pcm_delay(pcm, &left) < 0 || left <= 0) {
                        break;
                    }
                    woken(wake, kAlsaWaitMs);
                }
            }
        }
        // Discards what is still queued, which is what silences the old clip at once when a new
        // cue cuts it.
        alsa->pcm_drop(pcm);
        alsa->pcm_close(pcm);
    }
};

SoundPlayer& SoundPlayer::instance() {
    // Never destroyed: the audio thread may still be using it when the process ends.
    static SoundPlayer* const player = new SoundPlayer;
    return *player;
}

void SoundPlayer::play(std::string_view resourceName) {
    std::size_t index = 0;
    while (index < kCues.size() && !asciiEqualNoCase(kCues[index].name, resourceName)) {
        ++index;
    }
    if (index == kCues.size()) {
        return;
    }
    // Set up without a lock, so play() must be called from one thread only.
    if (audio_ == nullptr) {
        auto* audio = new Audio;
        for (std::size_t i = 0; i < kCues.size(); ++i) {
            const QResource resource(
                QString::fromLatin1(kCues[i].resource.data(), qsizetype(kCues[i].resource.size())));
            const auto* bytes = resource.data();
            auto size = std::size_t(resource.size());
            if (resource.compressionAlgorithm() != QResource::NoCompression) {
                // Unpacked once and kept with the clips.
                const auto* unpacked = new QByteArray(resource.uncompressedData());
                bytes = reinterpret_cast<const uchar*>(unpacked->constData());
                size = std::size_t(unpacked->size());
            }
            // A clip that cannot be parsed becomes an empty one: its cue stays silent while the
            // other still works.
            audio->clips[i] = parseWave(bytes, size).value_or(WaveClip{});
        }
        // Non-blocking on both sides: neither the write in play() nor the read in takeRequest can
        // hang.
        audio->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (audio->wake < 0) {
            delete audio; // silent, and tried again at the next sound
            return;
        }
        // Signals are for the window's thread; the audio thread takes none.
        sigset_t all, previous;
        sigfillset(&all);
        // A new thread inherits the mask of its creator, so signals are blocked before it starts
        // and the caller's mask is put back after.
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        std::thread([audio] { audio->run(); }).detach();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        audio_ = audio;
    }
    // An empty clip must not reach the audio thread: its zero channels would make the frame size a
    // divisor of zero in playThroughAlsa.
    if (audio_->clips[index].bytes == 0) {
        return;
    }
    // Stored before the wake is written; otherwise the thread could wake, find nothing and sleep
    // again.
    audio_->wanted.store(int(index), std::memory_order_release);
    const std::uint64_t one = 1;
    // The result can be ignored: a write refused because the counter is full means the descriptor
    // is readable already.
    [[maybe_unused]] const auto w = ::write(audio_->wake, &one, sizeof one);
}

} // namespace velmora
