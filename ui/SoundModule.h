#pragma once

// What the sound module (rendolia_sound.so, Qt Multimedia) and the program
// agree on: one function that starts a wave file playing and returns.
#include <QString>

namespace rendolia {

// Called on the sound thread, which runs an event loop; returns at once.
using TPlaySoundFunction = void (*)(const QString &FileName);
inline constexpr char PlaySoundSymbol[] = "rendolia_play_sound";

} // namespace rendolia
