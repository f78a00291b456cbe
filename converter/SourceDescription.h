#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rendolia::front {

// What the engine's probe tells of a source, as far as the front's rewrites
// depend on it. Names are the probe's own ("smpte2084", "tt", "unknown").
struct TSourceDescription {
    bool HasVideo = false;
    bool AttachedPicture = false; // the picture is a cover, as music files carry
    std::string VideoCodec;       // the decoder's name ("dvvideo")
    int Width = 0;
    int Height = 0;
    long long RateNum = 0; // the frame rate the engine takes; 0 when unknown
    long long RateDen = 1;
    std::string FieldOrder;
    std::string Transfer;
    std::string Primaries;
    std::string Matrix;
    std::string Range; // "pc" for full range
    bool HasAudio = false;
    int SampleRate = 0;
    // The source has more than one picture or more than one sound, and engine
    // versions choose among them by rules of their own: the picture and the
    // sound described are the streams of these indices, which the engine is to be told.
    bool StreamChoice = false;
    int VideoIndex = 0;
    int AudioIndex = 0;
    // A professional file's sound as a set of mono tracks: the second of them,
    // which goes with the first (AudioIndex) as one stereo track; -1 for none.
    // A sound chosen otherwise takes this off.
    int PairedAudioIndex = -1;
    // The engine has the filters that tone-map a picture of high dynamic range.
    bool ToneMapFilters = false;
    // The codec of each subtitle track, by its index.
    std::map<int, std::string> SubtitleCodecs;
};

// One stream of a source, its fields under the probe's names ("codec_type",
// "r_frame_rate", "disposition:attached_pic", ...).
using TStreamFields = std::map<std::string, std::string>;

// The source whose streams, in their order, are these: the first picture that
// is no cover (a cover where there is none) and the sound of the index
// ChosenSound, else the default sound, else the first; where none is chosen,
// every sound is mono and there are several, the first two as one pair.
// Nothing when it has neither.
std::optional<TSourceDescription> DescribeStreams(const std::vector<TStreamFields> &Streams, int ChosenSound = -1);

} // namespace rendolia::front
