#include "SourceDescription.h"

#include <tuple>

namespace rendolia::front {

namespace {

std::string FieldOf(const TStreamFields &Fields, const char *Key)
{
    const auto Found = Fields.find(Key);
    return Found == Fields.end() ? std::string() : Found->second;
}

// A whole number of at most nine digits, else 0.
long long ReadNumber(const std::string &Text)
{
    if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(Text);
}

std::pair<long long, long long> ReadRate(const std::string &Text)
{
    const auto Slash = Text.find('/');
    if (Slash == std::string::npos)
        return {0, 1};
    const long long Num = ReadNumber(Text.substr(0, Slash));
    const long long Den = ReadNumber(Text.substr(Slash + 1));
    return Num > 0 && Den > 0 ? std::make_pair(Num, Den) : std::make_pair(0LL, 1LL);
}

// The rate the engine takes for a stream: the real base rate, unless that is
// a timestamp clock far above an ordinary average rate.
std::pair<long long, long long> EngineRate(const TStreamFields &Fields)
{
    const auto Real = ReadRate(FieldOf(Fields, "r_frame_rate"));
    const auto Average = ReadRate(FieldOf(Fields, "avg_frame_rate"));
    if (Real.first == 0)
        return Average;
    if (Average.first > 0 && Average.first < 70 * Average.second && Real.first > 210 * Real.second)
        return Average;
    return Real;
}

bool IsCover(const TStreamFields &Fields)
{
    return FieldOf(Fields, "disposition:attached_pic") == "1";
}

} // namespace

std::optional<TSourceDescription> DescribeStreams(const std::vector<TStreamFields> &Streams)
{
    const TStreamFields *Video = nullptr;
    const TStreamFields *Audio = nullptr;
    for (const TStreamFields &Fields : Streams) {
        const std::string Kind = FieldOf(Fields, "codec_type");
        // The engine takes a cover picture only where the source has no other picture.
        if (Kind == "video" && (!Video || (IsCover(*Video) && !IsCover(Fields))))
            Video = &Fields;
        else if (Kind == "audio" && !Audio)
            Audio = &Fields;
    }
    if (!Video && !Audio)
        return std::nullopt;

    TSourceDescription Source;
    if (Video) {
        Source.HasVideo = true;
        Source.AttachedPicture = IsCover(*Video);
        Source.Width = static_cast<int>(ReadNumber(FieldOf(*Video, "width")));
        Source.Height = static_cast<int>(ReadNumber(FieldOf(*Video, "height")));
        std::tie(Source.RateNum, Source.RateDen) = EngineRate(*Video);
        Source.FieldOrder = FieldOf(*Video, "field_order");
        Source.Transfer = FieldOf(*Video, "color_transfer");
        Source.Primaries = FieldOf(*Video, "color_primaries");
        Source.Matrix = FieldOf(*Video, "color_space");
    }
    if (Audio) {
        Source.HasAudio = true;
        Source.SampleRate = static_cast<int>(ReadNumber(FieldOf(*Audio, "sample_rate")));
    }
    return Source;
}

} // namespace rendolia::front
