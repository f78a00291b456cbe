// The sound module: Qt Multimedia and the audio system's libraries are loaded
// with it at the first cue, never at start-up.
#include "SoundModule.h"

#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT void rendolia_play_sound(const QString &FileName, QObject *Owner)
{
    // One effect per cue; it goes once it has played or failed to load, and
    // with its owner at the latest (without an audio device it does neither).
    auto *Effect = new QSoundEffect(Owner);
    QObject::connect(Effect, &QSoundEffect::playingChanged, Effect, [Effect] {
        if (!Effect->isPlaying())
            Effect->deleteLater();
    });
    QObject::connect(Effect, &QSoundEffect::statusChanged, Effect, [Effect] {
        if (Effect->status() == QSoundEffect::Error)
            Effect->deleteLater();
    });
    Effect->setSource(QUrl::fromLocalFile(FileName));
    Effect->play();
}
