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

// One stream of a source, its fields under the probe's names ("codec_type",
// "r_frame_rate", "disposition:attached_pic", ...).
using TStreamFields = std::map<std::string, std::string>;

// The source whose streams, in their order, are these: the picture and the
// sound the engine takes. Nothing when it has neither.
std::optional<TSourceDescription> DescribeStreams(const std::vector<TStreamFields> &Streams);

} // namespace rendolia::front
