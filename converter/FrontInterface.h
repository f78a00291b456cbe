#pragma once

// What the program and its converter front agree on: the environment
// variables between them. Plain C++, shared by both.
namespace rendolia::front {

// The variable that names the engine explicitly (an absolute path).
inline constexpr const char *EngineVariable = "RENDOLIA_FFMPEG";

// Set for the engine, so that a front that is started as the engine (another
// copy of the program folder on PATH) refuses instead of looping.
inline constexpr const char *FrontVariable = "RENDOLIA_FRONT_ACTIVE";

// "<device>:<inode>" of the empty output file the program reserved for the
// run; only that file may be overwritten by the engine.
inline constexpr const char *ReservedOutputVariable = "RENDOLIA_RESERVED_OUTPUT";

// The option by which the program asks for an output under a size in bytes
// ("-rendolia-size-limit 25000000", before the output path); the front takes
// it off the line.
inline constexpr const char *SizeLimitOption = "-rendolia-size-limit";

// "-rendolia-tracks -i <source> -f null <null device>": the front describes the
// source's sound and subtitle tracks instead of converting (the source is never
// the last word, which converters take for their output), one line a track on standard output,
// its fields between tabs: index, "audio" or "subtitle", codec, channels (0:
// not told), "1" for the default track else "0", language, title.
inline constexpr const char *TracksOption = "-rendolia-tracks";

// The tracks the user keeps, by their index in the source, before the output
// path: the sound ("-rendolia-sound 2") and each subtitle track
// ("-rendolia-subtitle 3", again for each). The front takes them off the line
// and maps them with the picture it chooses itself.
inline constexpr const char *SoundOption = "-rendolia-sound";
inline constexpr const char *SubtitleOption = "-rendolia-subtitle";

} // namespace rendolia::front
