#pragma once

#include <string>

namespace rendolia::front {

// What the engine's probe tells of a source, as far as the front's rewrites
// depend on it. Names are the probe's own ("smpte2084", "tt", "unknown").
struct TSourceDescription {
    bool HasVideo = false;
    bool AttachedPicture = false; // the picture is a cover, as music files carry
    int Width = 0;
    int Height = 0;
    long long RateNum = 0; // the frame rate the engine takes; 0 when unknown
    long long RateDen = 1;
    std::string FieldOrder;
    std::string Transfer;
    std::string Primaries;
    std::string Matrix;
    bool HasAudio = false;
    int SampleRate = 0;
    // The engine has the filters that tone-map a picture of high dynamic range.
    bool ToneMapFilters = false;
};

} // namespace rendolia::front
