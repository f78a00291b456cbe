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

bool IsDefault(const TStreamFields &Fields)
{
    return FieldOf(Fields, "disposition:default") == "1";
}

// The stream's index in its file; its place in the listing where none is given.
int IndexOf(const TStreamFields &Fields, std::size_t Place)
{
    const std::string Given = FieldOf(Fields, "index");
    return Given.empty() ? static_cast<int>(Place) : static_cast<int>(ReadNumber(Given));
}

// Two sound tracks of one recording: the same coding, rate and language.
bool AlikeTracks(const TStreamFields &First, const TStreamFields &Second)
{
    for (const char *Key : {"codec_name", "sample_rate", "tag:language"})
        if (FieldOf(First, Key) != FieldOf(Second, Key))
            return false;
    return true;
}

} // namespace

std::optional<TSourceDescription> DescribeStreams(const std::vector<TStreamFields> &Streams, int ChosenSound)
{
    std::map<int, std::string> SubtitleCodecs;
    const auto IsChosen = [&](std::size_t At) { return ChosenSound >= 0 && IndexOf(Streams[At], At) == ChosenSound; };
    std::size_t Video = Streams.size();
    std::size_t Audio = Streams.size();
    int Pictures = 0;
    int Sounds = 0;
    std::vector<std::size_t> MonoSounds;
    for (std::size_t I = 0; I < Streams.size(); ++I) {
        const TStreamFields &Fields = Streams[I];
        const std::string Kind = FieldOf(Fields, "codec_type");
        if (Kind == "video") {
            ++Pictures;
            // A cover picture only where the source has no other picture.
            if (Video == Streams.size() || (IsCover(Streams[Video]) && !IsCover(Fields)))
                Video = I;
        } else if (Kind == "audio") {
            ++Sounds;
            if (FieldOf(Fields, "channels") == "1")
                MonoSounds.push_back(I);
            // The user's, else the default sound, else the first: engine versions differ in their own choice.
            if (Audio == Streams.size()
                || (!IsChosen(Audio) && (IsChosen(I) || (!IsDefault(Streams[Audio]) && IsDefault(Fields)))))
                Audio = I;
        } else if (Kind == "subtitle") {
            SubtitleCodecs[IndexOf(Fields, I)] = FieldOf(Fields, "codec_name");
        }
    }
    if (Video == Streams.size() && Audio == Streams.size())
        return std::nullopt;

    TSourceDescription Source;
    Source.StreamChoice = Pictures > 1 || Sounds > 1;
    Source.SubtitleCodecs = std::move(SubtitleCodecs);
    if (Video < Streams.size()) {
        const TStreamFields *Picture = &Streams[Video];
        Source.HasVideo = true;
        Source.VideoIndex = IndexOf(*Picture, Video);
        Source.VideoCodec = FieldOf(*Picture, "codec_name");
        Source.AttachedPicture = IsCover(*Picture);
        Source.Width = static_cast<int>(ReadNumber(FieldOf(*Picture, "width")));
        Source.Height = static_cast<int>(ReadNumber(FieldOf(*Picture, "height")));
        std::tie(Source.RateNum, Source.RateDen) = EngineRate(*Picture);
        Source.FieldOrder = FieldOf(*Picture, "field_order");
        Source.Transfer = FieldOf(*Picture, "color_transfer");
        Source.Primaries = FieldOf(*Picture, "color_primaries");
        Source.Matrix = FieldOf(*Picture, "color_space");
        Source.Range = FieldOf(*Picture, "color_range");
    }
    // One sound channel a track, as studio recorders and cameras write them;
    // not the sounds of several programs, nor a film's languages, nor a sound the user chose.
    const bool Chosen = Audio < Streams.size() && IsChosen(Audio);
    if (!Chosen && Sounds > 1 && MonoSounds.size() == static_cast<std::size_t>(Sounds) && Pictures <= 1
        && AlikeTracks(Streams[MonoSounds[0]], Streams[MonoSounds[1]])) {
        Audio = MonoSounds[0];
        Source.PairedAudioIndex = IndexOf(Streams[MonoSounds[1]], MonoSounds[1]);
    }
    if (Audio < Streams.size()) {
        Source.HasAudio = true;
        Source.AudioIndex = IndexOf(Streams[Audio], Audio);
        Source.SampleRate = static_cast<int>(ReadNumber(FieldOf(Streams[Audio], "sample_rate")));
    }
    return Source;
}

} // namespace rendolia::front
