#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace velmora {

class SoundWorker;

// Plays the embedded cues without ever holding up the window: the audio objects live on a
// thread of their own, so a sound server that is slow to answer (or never does) delays only the
// sound. A new cue stops one still playing.
class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Resource names match regardless of case: "ID_start", "ID_Finish".
    void play(const QString& resourceName);

    // The embedded clip for a resource name; empty when there is none.
    static QString clipFor(const QString& resourceName);

    // Whether an audio thread had to be left running at shutdown (stuck in a sound server that
    // never answered). The process must then end without running its static destructors,
    // which would wait for that thread forever.
    static bool threadAbandoned();

private:
    QThread* thread_;
    SoundWorker* worker_;
};

} // namespace velmora
