#include "platform/nix/sound_player.h"

#include <QHash>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <atomic>

namespace velmora {

namespace {
// How long closing the program waits for an audio thread stuck in a silent sound server.
constexpr unsigned long kShutdownWaitMs = 1500;
std::atomic<bool> abandoned{false};
} // namespace

// Lives on the audio thread; creates the effects on first use there.
class SoundWorker : public QObject {
public:
    void play(const QString& clip) {
        for (QSoundEffect* other : effects_) {
            other->stop();
        }
        QSoundEffect*& effect = effects_[clip];
        if (effect == nullptr) {
            effect = new QSoundEffect(this);
            effect->setSource(QUrl(clip));
        }
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> effects_;
};

SoundPlayer::SoundPlayer() : thread_(new QThread), worker_(new SoundWorker) {
    thread_->setObjectName(QStringLiteral("audio"));
    worker_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start(QThread::LowPriority);
}

SoundPlayer::~SoundPlayer() {
    thread_->quit();
    if (thread_->wait(kShutdownWaitMs)) {
        delete thread_;
        return;
    }
    // Otherwise the thread is left to the end of the process rather than hang the exit.
    abandoned = true;
}

bool SoundPlayer::threadAbandoned() {
    return abandoned;
}

QString SoundPlayer::clipFor(const QString& resourceName) {
    const QString name = resourceName.toUpper();
    if (name == QLatin1String("ID_START")) {
        return QStringLiteral("qrc:/sounds/start.wav");
    }
    if (name == QLatin1String("ID_FINISH")) {
        return QStringLiteral("qrc:/sounds/finish.wav");
    }
    return {};
}

void SoundPlayer::play(const QString& resourceName) {
    const QString clip = clipFor(resourceName);
    if (clip.isEmpty()) {
        return;
    }
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, clip] { worker->play(clip); }, Qt::QueuedConnection);
}

} // namespace velmora
