#pragma once

// What the sound module (rendolia_sound.so, Qt Multimedia) and the program
// agree on: one function that starts a wave file playing and returns.
#include <QObject>
#include <QString>

namespace rendolia {

// Called on the sound thread, which runs an event loop; returns at once. What
// the cue leaves behind is a child of Owner, so nothing outlives the thread.
using TPlaySoundFunction = void (*)(const QString &FileName, QObject *Owner);
inline constexpr char PlaySoundSymbol[] = "rendolia_play_sound";

} // namespace rendolia
