#include "FrontArgs.h"

#include "FormatTable.h"
#include "FrontInterface.h"

#include <algorithm>
#include <cctype>

namespace rendolia::front {

namespace {

bool AllDigits(const std::string &Text)
{
    if (Text.empty())
        return false;
    for (unsigned char C : Text)
        if (!std::isdigit(C))
            return false;
    return true;
}

// "160kb" -> "160k"; anything else unchanged.
std::string RewriteBitRate(const std::string &Rate)
{
    if (Rate.size() > 2 && Rate.compare(Rate.size() - 2, 2, "kb") == 0
        && AllDigits(Rate.substr(0, Rate.size() - 2)))
        return Rate.substr(0, Rate.size() - 1);
    return Rate;
}

std::optional<long> ReadSide(const std::string &Text)
{
    if (!AllDigits(Text) || Text.size() > 9)
        return std::nullopt;
    return std::stol(Text);
}

std::optional<std::pair<long, long>> ReadFrameSize(const std::string &Size)
{
    const auto X = Size.find('x');
    if (X == std::string::npos)
        return std::nullopt;
    const auto Width = ReadSide(Size.substr(0, X));
    const auto Height = ReadSide(Size.substr(X + 1));
    if (!Width || !Height)
        return std::nullopt;
    return std::make_pair(*Width, *Height);
}

// H.264 and WMV encoders refuse odd frame sides: "853x480" -> "852x480".
std::string RewriteFrameSize(const std::string &Size)
{
    const auto Sides = ReadFrameSize(Size);
    if (!Sides)
        return Size;
    return std::to_string(Sides->first & ~1L) + "x" + std::to_string(Sides->second & ~1L);
}

std::string Lower(std::string Text)
{
    for (char &C : Text)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

bool IsOption(const std::string &Word, const char *Name)
{
    const std::size_t Length = std::char_traits<char>::length(Name);
    return Word.compare(0, Length, Name) == 0 && (Word.size() == Length || Word[Length] == ':');
}

// What the line asks of its output: the words after the last source and
// before the output path, where the last naming of an option wins.
struct TOutputOptions {
    std::string VideoCodec;
    std::string AudioCodec;
    std::string Format;
    std::string FrameSizeValue;
    bool PixelFormat = false;
    bool Channels = false;
    bool FrameSize = false;
    bool VideoFilter = false;
    bool AudioFilter = false;
    bool FrameRate = false;
    bool SampleRate = false;
    bool Disposition = false;
    bool ColourTags = false;
    bool MuxerFlags = false;
    bool Metadata = false;
    bool Map = false;
    bool NegativeTimes = false;
    bool Reordering = false;
    bool NoVideo = false;
    bool NoAudio = false;
    bool SubtitleCodec = false;
};

TOutputOptions ReadOutputOptions(const std::vector<std::string> &Words, std::size_t Begin, std::size_t End)
{
    TOutputOptions Options;
    for (std::size_t I = Begin; I < End; ++I) {
        const std::string &Word = Words[I];
        if (IsOption(Word, "-pix_fmt"))
            Options.PixelFormat = true;
        else if (IsOption(Word, "-ac"))
            Options.Channels = true;
        else if (IsOption(Word, "-s"))
            Options.FrameSize = true;
        else if (Word == "-vf" || Word == "-filter" || IsOption(Word, "-filter:v"))
            Options.VideoFilter = true;
        else if (Word == "-af" || IsOption(Word, "-filter:a"))
            Options.AudioFilter = true;
        else if (Word == "-filter_complex" || Word == "-lavfi")
            Options.VideoFilter = Options.AudioFilter = true;
        else if (IsOption(Word, "-r"))
            Options.FrameRate = true;
        else if (IsOption(Word, "-ar"))
            Options.SampleRate = true;
        else if (IsOption(Word, "-disposition"))
            Options.Disposition = true;
        else if (IsOption(Word, "-color_primaries") || IsOption(Word, "-color_trc") || IsOption(Word, "-colorspace"))
            Options.ColourTags = true;
        else if (IsOption(Word, "-movflags"))
            Options.MuxerFlags = true;
        else if (IsOption(Word, "-map_metadata"))
            Options.Metadata = true;
        else if (Word == "-map")
            Options.Map = true;
        else if (Word == "-avoid_negative_ts")
            Options.NegativeTimes = true;
        else if (Word == "-bf")
            Options.Reordering = true;
        else if (Word == "-vn")
            Options.NoVideo = true;
        else if (Word == "-an")
            Options.NoAudio = true;
        else if (IsOption(Word, "-c:s") || IsOption(Word, "-scodec") || IsOption(Word, "-codec:s"))
            Options.SubtitleCodec = true;
        if (I + 1 == End)
            break;
        if (Word == "-f") {
            Options.Format = Words[++I];
        } else if (Word == "-vcodec" || Word == "-c:v" || Word == "-codec:v") {
            Options.VideoCodec = Words[++I];
        } else if (Word == "-acodec" || Word == "-c:a" || Word == "-codec:a") {
            Options.AudioCodec = Words[++I];
        } else if (Word == "-c" || Word == "-codec") {
            Options.VideoCodec = Options.AudioCodec = Words[++I];
        } else if (Word == "-s" || Word == "-s:v") {
            Options.FrameSizeValue = Words[++I];
        }
    }
    return Options;
}

// The format the engine writes: the one named with "-f", else the one the
// output path's extension stands for.
std::string OutputFormat(const TOutputOptions &Options, const std::string &OutputPath)
{
    if (!Options.Format.empty())
        return Options.Format;
    const auto Slash = OutputPath.find_last_of('/');
    const auto Dot = OutputPath.find_last_of('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash))
        return std::string();
    const std::string Extension = Lower(OutputPath.substr(Dot + 1));
    if (const TOutputFormat *Known = FormatOfExtension(Extension))
        return Known->Muxer;
    // Sound alone in Windows Media.
    if (Extension == "wma")
        return "asf";
    return Extension;
}

struct TMuxerEncoders {
    const char *Video;
    const char *Audio;
};

// The encoders a muxer runs when the line names none: those of the output
// formats, and of the engine's muxers that a line may name with "-f".
TMuxerEncoders DefaultEncoders(const std::string &Format)
{
    if (const TOutputFormat *Known = FormatOfMuxer(Format))
        return {Known->VideoEncoder, Known->AudioEncoder};
    if (Format == "vcd")
        return {"mpeg1video", "mp2"};
    return {"", ""};
}

// The video encoder the engine runs for the output, by name or by the
// format's own choice; empty when the picture is copied, left out, or the
// format is none the front knows.
std::string VideoEncoder(const TOutputOptions &Options, const std::string &Format)
{
    if (Options.NoVideo || Options.VideoCodec == "copy")
        return std::string();
    if (!Options.VideoCodec.empty())
        return Options.VideoCodec;
    return DefaultEncoders(Format).Video;
}

// The same for sound ("libfaac" is already "aac" here).
std::string AudioEncoder(const TOutputOptions &Options, const std::string &Format)
{
    if (Options.NoAudio || Options.AudioCodec == "copy")
        return std::string();
    if (!Options.AudioCodec.empty())
        return Options.AudioCodec;
    return DefaultEncoders(Format).Audio;
}

bool IsH264(const std::string &Encoder)
{
    return Encoder == "libx264" || Encoder == "h264";
}

// A source of odd width or height kept at its size: these encoders refuse it.
bool NeedsEvenSides(const std::string &Encoder)
{
    return IsH264(Encoder) || Encoder == "wmv2" || Encoder == "libsvtav1";
}

// The WMA encoders refuse more than two channels instead of downmixing.
bool TakesTwoChannelsAtMost(const std::string &Encoder)
{
    return Encoder == "wmav1" || Encoder == "wmav2";
}

bool Untagged(const std::string &Name)
{
    return Name.empty() || Name == "unknown" || Name == "unspecified";
}

// Pictures whose fields only the frames themselves tell: DV always, ProRes in
// a container that carries no field order. The probe knows none, but the
// frames come out marked interlaced. (MPEG-4 Part 2 and Motion JPEG can be
// so too, but are mostly progressive camera clips, which keep their words.)
bool FieldsOnlyInFrames(const TSourceDescription &Source)
{
    const std::string &Codec = Source.VideoCodec;
    return Untagged(Source.FieldOrder) && !Source.AttachedPicture && (Codec == "dvvideo" || Codec == "prores");
}

bool IsInterlaced(const TSourceDescription &Source)
{
    const std::string &Order = Source.FieldOrder;
    return Order == "tt" || Order == "bb" || Order == "tb" || Order == "bt" || FieldsOnlyInFrames(Source);
}

bool IsHighDynamicRange(const TSourceDescription &Source)
{
    return Source.Transfer == "smpte2084" || Source.Transfer == "arib-std-b67";
}

// PQ or HLG to BT.709 in linear light. The input's colour is given by its
// code (the same in every engine version); a source that leaves primaries or
// matrix untagged is taken as BT.2020, as phones record it.
std::string ToneMap(const TSourceDescription &Source)
{
    std::string Input = Source.Transfer == "smpte2084" ? "zscale=tin=16" : "zscale=tin=18";
    if (Untagged(Source.Primaries))
        Input += ":pin=9";
    if (Untagged(Source.Matrix))
        Input += ":min=9";
    return Input
           + ":t=linear:npl=100,format=gbrpf32le,zscale=p=709,tonemap=tonemap=hable:desat=0,"
             "zscale=t=709:m=709:r=limited,format=yuv420p";
}

// A chosen size is a box: the picture as shown (the engine turns a rotated
// one upright before the filters) is scaled to fit inside it with square
// pixels and even sides, its shape kept to the nearest even side, as players
// that ignore the pixel shape show it right too.
std::string ScaleInside(long Width, long Height)
{
    const std::string W = std::to_string(Width);
    const std::string H = std::to_string(Height);
    const std::string Wider = "gt(dar," + W + "/" + H + ")";
    return "scale=w='if(" + Wider + "," + W + ",max(2,2*round(" + H + "*dar/2)))':h='if(" + Wider + ",max(2,2*round("
           + W + "/dar/2))," + H + ")',setsar=1";
}

// Encoders of a few sizes (MPEG-1, and H.263, whose phone players mostly
// ignore the pixel shape) take the whole chosen frame: the picture fitted
// inside it, the rest filled with black.
std::string FitInside(long Width, long Height)
{
    return ScaleInside(Width, Height) + ",pad=" + std::to_string(Width) + ":" + std::to_string(Height)
           + ":(ow-iw)/2:(oh-ih)/2";
}

bool NeedsWholeFrame(const std::string &Encoder)
{
    return Encoder == "mpeg1video" || Encoder == "h263";
}

// MPEG-1 sides end at 4095.
const char *const WithinMpeg1Limit =
    "scale=w='2*trunc(iw*min(1,4094/max(iw,ih))/2)':h='2*trunc(ih*min(1,4094/max(iw,ih))/2)'";

// MPEG-1 takes no frame rate below 23.976: a slower source gets the
// smallest legal rate that repeats each of its frames evenly, else 25.
std::string Mpeg1FrameRate(long long Num, long long Den)
{
    struct TRate {
        long long Num;
        long long Den;
        const char *Text;
    };
    static const TRate Legal[] = {
        {24000, 1001, "24000/1001"}, {24, 1, "24"}, {25, 1, "25"}, {30000, 1001, "30000/1001"}, {30, 1, "30"}};
    for (const TRate &Rate : Legal)
        if ((Rate.Num * Den) % (Rate.Den * Num) == 0)
            return Rate.Text;
    return "25";
}

// An animated picture as sites take it: at most 12.5 frames a second (a whole
// number of the format's hundredths), at most 480 wide with square pixels, or
// the chosen size, in 256 colours made from the clip itself.
std::string AnimatedPicture(const std::optional<TSourceDescription> &Source,
                            const std::optional<std::pair<long, long>> &Chosen)
{
    std::string Chain;
    if (!Source || Source->RateNum <= 0 || Source->RateDen <= 0 || Source->RateNum * 2 > 25 * Source->RateDen)
        Chain = "fps=25/2,";
    if (Chosen)
        Chain += ScaleInside(Chosen->first, Chosen->second) + ",";
    else
        Chain += "scale=w='min(480,trunc(iw*sar))':h='max(1,round(min(480,trunc(iw*sar))/dar))',setsar=1,";
    return Chain + "split[c][p];[p]palettegen=stats_mode=diff[palette];[c][palette]paletteuse=dither=bayer:bayer_scale=4";
}

// Slower than film, the slowest rate MPEG-1 takes.
bool BelowFilmRate(const TSourceDescription &Source)
{
    return Source.RateNum > 0 && Source.RateDen > 0 && Source.RateNum * 1001 < 24000 * Source.RateDen;
}

// The least side an encoder takes: SVT-AV1 refuses less than 64, the
// even-sided encoders a side of 1 (the even crop would make it 0).
int SmallestSide(const std::string &Encoder)
{
    if (Encoder == "libsvtav1")
        return 64;
    return NeedsEvenSides(Encoder) ? 2 : 1;
}

std::string PadToSide(int Smallest)
{
    const std::string Side = std::to_string(Smallest);
    return "pad=w='max(iw," + Side + ")':h='max(ih," + Side + ")':x='(ow-iw)/2':y='(oh-ih)/2'";
}

// A picture kept at its size but smaller than the encoder takes: the missing
// rows and columns filled with black around it. (Either side is the smaller
// one, however a rotation turns the picture.)
std::optional<std::string> PaddedToSmallest(const TSourceDescription &Source, const std::string &Encoder)
{
    const int Smallest = SmallestSide(Encoder);
    if (Source.Width <= 0 || Source.Height <= 0 || std::min(Source.Width, Source.Height) >= Smallest)
        return std::nullopt;
    return PadToSide(Smallest);
}

// ASF writes no frame durations: the picture ends with the last frame's
// start, a second early at 1 fps. A slow picture is written at the smallest
// whole multiple of its rate of 10 frames a second or more.
std::optional<std::string> FrameRateForAsf(const TSourceDescription &Source)
{
    if (Source.RateNum <= 0 || Source.RateDen <= 0 || Source.RateNum >= 10 * Source.RateDen)
        return std::nullopt;
    const long long Times = (10 * Source.RateDen + Source.RateNum - 1) / Source.RateNum;
    return "fps=" + std::to_string(Times * Source.RateNum) + "/" + std::to_string(Source.RateDen);
}

// The filter that makes one stereo track, "[sound]", of the source's pair of
// mono tracks; from time 0 where the muxer has no start time per stream.
std::string PairedSound(const TSourceDescription &Source, bool FromZero)
{
    return "[0:" + std::to_string(Source.AudioIndex) + "][0:" + std::to_string(Source.PairedAudioIndex)
           + "]join=inputs=2:channel_layout=stereo:map=0.0-FL|1.0-FR" + (FromZero ? ",aresample=first_pts=0" : "")
           + "[sound]";
}

// The tracks the program asked for: a sound and subtitles by their index.
struct TTrackChoice {
    bool Given = false;
    int Sound = -1;
    std::vector<int> Subtitles;
};

// A stream index of at most six digits; nothing for another word.
std::optional<int> ReadTrackIndex(const std::string &Word)
{
    if (!AllDigits(Word) || Word.size() > 6)
        return std::nullopt;
    return std::stoi(Word);
}

// The maps of the tracks the user keeps: the picture the front chooses (any
// plain picture where the source is not described), the chosen sound and,
// where the format holds them, the subtitles, text ones into MP4 and MOV as
// mov_text; Matroska copies them, but for mov_text, which it cannot hold.
std::vector<std::string> ChosenTrackMaps(const TTrackChoice &Choice, const TOutputOptions &Options,
                                         const std::string &Format, const std::optional<TSourceDescription> &Source)
{
    const TOutputFormat *Muxed = FormatOfMuxer(Format);
    const bool Known = Muxed || Format == "vcd";
    std::vector<std::string> Maps;
    const bool TakesPicture = !Known || *DefaultEncoders(Format).Video || (Source && Source->AttachedPicture);
    if (!Options.NoVideo && TakesPicture) {
        if (!Source)
            Maps.insert(Maps.end(), {"-map", "0:V:0?"});
        else if (Source->HasVideo)
            Maps.insert(Maps.end(), {"-map", "0:" + std::to_string(Source->VideoIndex)});
    }
    if (Choice.Sound >= 0 && !Options.NoAudio)
        Maps.insert(Maps.end(), {"-map", "0:" + std::to_string(Choice.Sound)});
    const TSubtitleRoom Room = Muxed ? Muxed->Subtitles : TSubtitleRoom::None;
    if (Room == TSubtitleRoom::None || Choice.Subtitles.empty())
        return Maps;
    for (const int Index : Choice.Subtitles)
        Maps.insert(Maps.end(), {"-map", "0:" + std::to_string(Index)});
    if (Options.SubtitleCodec)
        return Maps;
    if (Room == TSubtitleRoom::Text) {
        Maps.insert(Maps.end(), {"-c:s", "mov_text"});
        return Maps;
    }
    const auto TimedText = [&Source](int Index) {
        if (!Source)
            return false;
        const auto Found = Source->SubtitleCodecs.find(Index);
        return Found != Source->SubtitleCodecs.end() && Found->second == "mov_text";
    };
    for (std::size_t K = 0; K < Choice.Subtitles.size(); ++K)
        Maps.insert(Maps.end(), {"-c:s:" + std::to_string(K), TimedText(Choice.Subtitles[K]) ? "srt" : "copy"});
    return Maps;
}

struct TOutputAdditions {
    std::vector<std::string> Words;
    bool SizeInFilter = false; // the chosen size is met by the filters, so the line's own "-s" goes
};

// Words that make the output play widely, placed among the output's options.
TOutputAdditions OutputAdditions(const std::vector<std::string> &Words, std::size_t OptionsBegin,
                                 const std::optional<TSourceDescription> &Source, const TTrackChoice &Choice)
{
    const std::size_t OutputIndex = Words.size() - 1;
    const TOutputOptions Options = ReadOutputOptions(Words, OptionsBegin, OutputIndex);
    const std::string Format = OutputFormat(Options, Words[OutputIndex]);
    const TOutputFormat *Muxed = FormatOfMuxer(Format);
    const std::string Video = VideoEncoder(Options, Format);
    const std::string Audio = AudioEncoder(Options, Format);
    const bool Mpeg1 = Video == "mpeg1video";
    const bool Picture = !Video.empty() && (!Source || Source->HasVideo);
    const bool ToneMapped =
        Picture && Source && IsHighDynamicRange(*Source) && Source->ToneMapFilters && !Options.VideoFilter;
    std::vector<std::string> Additions;
    bool SizeInFilter = false;

    // Where the source has a choice, the engine takes the streams described,
    // as far as it would take any: a sound format keeps a cover only. The
    // first of two passes ("null") reads the same picture as the second.
    const bool Known = Muxed || Format == "vcd";
    const bool Mapped =
        !Choice.Given && Source && Source->StreamChoice && !Options.Map && (Known || Format == "null");
    // A pair of mono tracks becomes one stereo track where the sound is encoded
    // and the line filters it in no way of its own.
    const bool Paired = Mapped && Source->HasAudio && Source->PairedAudioIndex >= 0 && !Audio.empty()
                        && !Options.AudioFilter;
    if (Choice.Given && !Options.Map && (Known || Format == "null")) {
        const std::vector<std::string> Maps = ChosenTrackMaps(Choice, Options, Format, Source);
        Additions.insert(Additions.end(), Maps.begin(), Maps.end());
    } else if (Mapped) {
        const bool TakesPicture = !Known || *DefaultEncoders(Format).Video || Source->AttachedPicture;
        if (Source->HasVideo && !Options.NoVideo && TakesPicture)
            Additions.insert(Additions.end(), {"-map", "0:" + std::to_string(Source->VideoIndex)});
        if (Paired)
            Additions.insert(Additions.end(), {"-map", "[sound]"});
        else if (Source->HasAudio && !Options.NoAudio)
            Additions.insert(Additions.end(), {"-map", "0:" + std::to_string(Source->AudioIndex)});
    }
    if (Picture && !Options.VideoFilter) {
        std::string Chain;
        const auto Append = [&Chain](const std::string &Filter) { Chain += (Chain.empty() ? "" : ",") + Filter; };
        // Only frames marked interlaced: a progressive part of the source stays as it is.
        if (Source && IsInterlaced(*Source))
            Append("yadif=deint=interlaced");
        if (ToneMapped)
            Append(ToneMap(*Source));
        // Phones and browsers expect limited range; some engines keep a
        // full-range picture so, marked or not, when they encode it.
        else if (Source && Source->Range == "pc" && Video != "gif")
            Append("scale=out_range=tv");
        const auto Chosen = ReadFrameSize(Options.FrameSizeValue);
        if (Format == "asf" && Source)
            if (const auto Rate = FrameRateForAsf(*Source))
                Append(*Rate);
        // The engine's own scaling to "-s" would stretch the picture again.
        SizeInFilter = Chosen && !NeedsWholeFrame(Video);
        if (Chosen && NeedsWholeFrame(Video))
            Append(FitInside(Chosen->first, Chosen->second));
        else if (Chosen && Video != "gif")
            Append(ScaleInside(Chosen->first, Chosen->second));
        // A strip fitted inside the chosen size may come out thinner than the encoder takes.
        if (Chosen && !NeedsWholeFrame(Video) && SmallestSide(Video) > 2)
            Append(PadToSide(SmallestSide(Video)));
        else if (Mpeg1 && !Options.FrameSize && Source && (Source->Width > 4095 || Source->Height > 4095))
            Append(WithinMpeg1Limit);
        if (!Options.FrameSize && Source)
            if (const auto Padding = PaddedToSmallest(*Source, Video))
                Append(*Padding);
        if (!Options.FrameSize && NeedsEvenSides(Video))
            Append("crop=trunc(iw/2)*2:trunc(ih/2)*2");
        // Last: the palette is made from the picture as it is written.
        if (Video == "gif")
            Append(AnimatedPicture(Source, Chosen));
        if (!Chain.empty())
            Additions.insert(Additions.end(), {"-vf", Chain});
    }
    // Today's engine keeps a 10-bit or 4:4:4 source so in H.264, which most
    // players refuse; the engines of old always wrote 8-bit 4:2:0.
    if (!Options.PixelFormat && IsH264(Video))
        Additions.insert(Additions.end(), {"-pix_fmt", "yuv420p"});
    // FLV counts the encoder's reordering delay into the length: two seconds more at 1 fps.
    if (Picture && IsH264(Video) && Format == "flv" && Source && BelowFilmRate(*Source) && !Options.Reordering)
        Additions.insert(Additions.end(), {"-bf", "0"});
    // Older engines do not take the tags from the filtered picture.
    if (ToneMapped && !Options.ColourTags)
        Additions.insert(Additions.end(), {"-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "bt709"});
    if (Picture && Mpeg1 && !Options.FrameRate && Source && BelowFilmRate(*Source))
        Additions.insert(Additions.end(), {"-r", Mpeg1FrameRate(Source->RateNum, Source->RateDen)});
    // A re-encoded cover keeps its cover mark, which these formats cannot write for a video.
    if (Picture && Source && Source->AttachedPicture && !Options.Disposition
        && Muxed && Muxed->CoverAsVideo)
        Additions.insert(Additions.end(), {"-disposition:v:0", "0"});

    const bool Sound = !Audio.empty() && Source && Source->HasAudio;
    // AVI has no start time per stream: sound that starts late would play early.
    const bool FromZero = Sound && Muxed && Muxed->SoundStartsAtZero && Source->HasVideo && !Options.NoVideo;
    if (Paired)
        Additions.insert(Additions.end(), {"-filter_complex", PairedSound(*Source, FromZero)});
    else if (FromZero && !Options.AudioFilter)
        Additions.insert(Additions.end(), {"-af", "aresample=first_pts=0"});
    // The MP3 encoder's start delay gives the sound times below zero, for which
    // the muxer would move the picture by whole frames: a second each at 1 fps.
    if (FromZero && BelowFilmRate(*Source) && !Options.NegativeTimes)
        Additions.insert(Additions.end(), {"-avoid_negative_ts", "disabled"});
    if (Sound && !Options.SampleRate && Source->SampleRate > 0) {
        // Below 32 kHz MP2 moves to rates whose bit rates end at 160k, which MPEG-1 players do not take.
        // AVI cannot carry the MP3 encoder's delay of 1105 samples, which then
        // plays as sound late by 138 ms at 8 kHz, by 25 ms at 44.1 kHz.
        if ((Audio == "mp2" || (FromZero && Audio == "libmp3lame")) && Source->SampleRate < 32000)
            Additions.insert(Additions.end(), {"-ar", "44100"});
        // Many players refuse AAC above 48 kHz; the WMA encoders refuse it.
        else if ((Audio == "aac" || TakesTwoChannelsAtMost(Audio)) && Source->SampleRate > 48000)
            Additions.insert(Additions.end(), {"-ar", "48000"});
    }
    if (!Options.Channels && TakesTwoChannelsAtMost(Audio))
        Additions.insert(Additions.end(), {"-ac", "2"});
    // The index before the media: a browser or a messenger plays the file while it arrives.
    if (Muxed && Muxed->IndexAtFront && !Options.MuxerFlags)
        Additions.insert(Additions.end(), {"-movflags", "+faststart"});
    // The engine's own mapping of the source's tags leaves out its creation date.
    if (Muxed && OptionsBegin > 0 && !Options.Metadata)
        Additions.insert(Additions.end(), {"-map_metadata", "0"});
    return {Additions, SizeInFilter};
}

bool IsFrameSizeOption(const std::string &Word)
{
    return Word == "-s" || Word == "-s:v";
}

} // namespace

std::vector<std::string> RewriteArguments(const std::vector<std::string> &Arguments,
                                          const std::optional<TSourceDescription> &Source)
{
    std::vector<std::string> Result;
    Result.reserve(Arguments.size() + 12);
    std::size_t OptionsBegin = 0;
    bool OutputStandsAlone = false;
    TTrackChoice Choice;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string &Word = Arguments[I];
        const bool HasValue = I + 1 < Arguments.size();
        OutputStandsAlone = !HasValue;
        if ((Word == SoundOption || Word == SubtitleOption) && I + 2 < Arguments.size()) {
            // The program's own words: never the engine's. A value that is no index is dropped.
            if (const std::optional<int> Index = ReadTrackIndex(Arguments[++I])) {
                Choice.Given = true;
                if (Word == SoundOption)
                    Choice.Sound = *Index;
                else
                    Choice.Subtitles.push_back(*Index);
            }
        } else if (Word == "-i" && HasValue) {
            Result.push_back(Word);
            Result.push_back(Arguments[++I]);
            OptionsBegin = Result.size();
        } else if (Word == "-cqp" && HasValue) {
            Result.push_back("-qp");
        } else if ((Word == "-acodec" || Word == "-c:a") && HasValue) {
            Result.push_back(Word);
            const std::string &Codec = Arguments[++I];
            Result.push_back(Codec == "libfaac" ? "aac" : Codec);
        } else if ((Word == "-ab" || Word == "-b:a") && HasValue) {
            Result.push_back(Word);
            Result.push_back(RewriteBitRate(Arguments[++I]));
        } else if (Word == "-s" && HasValue) {
            Result.push_back(Word);
            Result.push_back(RewriteFrameSize(Arguments[++I]));
        } else {
            Result.push_back(Word);
        }
    }
    if (OutputStandsAlone && OptionsBegin < Result.size()) {
        const TOutputAdditions Additions = OutputAdditions(Result, OptionsBegin, Source, Choice);
        Result.insert(Result.end() - 1, Additions.Words.begin(), Additions.Words.end());
        for (std::size_t I = OptionsBegin; Additions.SizeInFilter && I + 2 < Result.size();) {
            if (IsFrameSizeOption(Result[I]))
                Result.erase(Result.begin() + std::ptrdiff_t(I), Result.begin() + std::ptrdiff_t(I) + 2);
            else
                ++I;
        }
    }
    return Result;
}

std::vector<std::string> WithoutAv1(const std::vector<std::string> &Arguments)
{
    std::vector<std::string> Result;
    bool Av1 = false;
    for (std::size_t I = 0; I < Arguments.size(); ++I) {
        const std::string &Word = Arguments[I];
        const bool HasValue = I + 2 < Arguments.size(); // the last word is the output
        if (Word == "-i" && I + 1 < Arguments.size()) {
            Result.insert(Result.end(), {Word, Arguments[++I]});
        } else if ((Word == "-vcodec" || Word == "-c:v") && HasValue && Arguments[I + 1] == "libsvtav1") {
            // Constant quality, at a speed near SVT-AV1's preset 8.
            Result.insert(Result.end(), {Word, "libvpx-vp9", "-b:v", "0", "-deadline", "good", "-cpu-used", "4",
                                         "-row-mt", "1"});
            ++I;
            Av1 = true;
        } else if (Word == "-preset" && HasValue) {
            ++I; // SVT-AV1's speed; VP9's follows
        } else {
            Result.push_back(Word);
        }
    }
    return Av1 ? Result : Arguments;
}

std::optional<std::string> SourceToDescribe(const std::vector<std::string> &Arguments)
{
    if (Arguments.size() < 3 || Arguments[0] != "-i")
        return std::nullopt;
    for (std::size_t I = 2; I < Arguments.size(); ++I)
        if (Arguments[I] == "-i")
            return std::nullopt;
    // Sources that call for every rewrite there is; two, since the sample
    // rates that need one lie below and above the common ones.
    TSourceDescription Demanding;
    Demanding.HasVideo = Demanding.AttachedPicture = Demanding.ToneMapFilters = true;
    Demanding.Width = 8192;
    Demanding.Height = 1;
    Demanding.RateNum = 1;
    Demanding.FieldOrder = "tt";
    Demanding.Transfer = "smpte2084";
    Demanding.HasAudio = true;
    Demanding.SampleRate = 8000;
    Demanding.StreamChoice = true;
    Demanding.PairedAudioIndex = 2;
    TSourceDescription HighRate = Demanding;
    HighRate.SampleRate = 192000;
    const std::vector<std::string> Plain = RewriteArguments(Arguments);
    if (RewriteArguments(Arguments, Demanding) == Plain && RewriteArguments(Arguments, HighRate) == Plain)
        return std::nullopt;
    return Arguments[1];
}

int ChosenSound(const std::vector<std::string> &Arguments)
{
    int Sound = -1;
    for (std::size_t I = 0; I + 2 < Arguments.size(); ++I)
        if (Arguments[I] == SoundOption)
            Sound = ReadTrackIndex(Arguments[I + 1]).value_or(Sound);
    return Sound;
}

TSourceDescription LikelySource()
{
    TSourceDescription Source;
    Source.HasVideo = Source.HasAudio = true;
    Source.Width = 1920;
    Source.Height = 1080;
    Source.RateNum = 30000;
    Source.RateDen = 1001;
    Source.FieldOrder = "progressive";
    Source.Transfer = Source.Primaries = Source.Matrix = "bt709";
    Source.SampleRate = 48000;
    return Source;
}

} // namespace rendolia::front
