#pragma once

// The output formats, one row each. Plain C++ without Qt: the converter front
// reads it too. The rows stand in the order the format box lists them, and a
// settings file keeps the chosen format as its row's place in this order, so a
// new format goes after the last row.

#include <array>
#include <string_view>

namespace rendolia {

inline constexpr int MinQuality = 0;
inline constexpr int MaxQuality = 10;

using TQualityTable = std::array<int, MaxQuality + 1>;

// A value that follows the quality slider, named in a row's words by "{Name}".
struct TQualityValue {
    std::string_view Name;
    TQualityTable Values;
};

inline constexpr std::array<TQualityValue, 5> QualityValues{{
    {"qscale", {28, 24, 20, 16, 12, 8, 6, 5, 4, 3, 2}},
    {"cqp", {40, 38, 36, 34, 32, 31, 30, 28, 26, 24, 22}},
    {"audio-a", {32, 48, 48, 64, 64, 96, 96, 128, 160, 160, 192}},
    {"audio-b", {32, 48, 64, 96, 96, 128, 160, 192, 192, 256, 320}},
    {"crf-av1", {58, 54, 50, 46, 42, 38, 35, 32, 29, 26, 23}},
}};

// The subtitle tracks a format holds.
enum class TSubtitleRoom {
    None,
    Text, // text subtitles, written as mov_text
    All,  // every kind, as the source has them
};

struct TOutputFormat {
    const char *Extension;  // of the output file, lower-case, without its dot
    const char *Caption;    // the format box's entry
    const char *FilterName; // its entry in the file dialogs
    const char *MimeTypes;  // ';'-separated, as a desktop entry lists them
    bool Video;             // in the dialogs' "Video" entry, so also taken as a source
    bool SourceEntry;       // an entry of its own in the source dialog
    // The converter's option words after the frame size, one blank between
    // words; "{qscale}" and the like stand for the quality's value.
    const char *Words;
    // A frame size the format always has ("176x144"); empty when it is chosen.
    const char *FixedFrameSize;

    // What the converter front knows of the format.
    const char *Muxer;        // the engine's format that the extension stands for
    const char *VideoEncoder; // the muxer's own encoders when the line names none
    const char *AudioEncoder;
    bool CoverAsVideo;      // a re-encoded cover must lose its cover mark: the muxer writes none for a video
    bool SoundStartsAtZero; // the muxer has no start time per stream
    bool IndexAtFront = false; // the muxer can write its index before the media, so playing starts early
    // The encoders of which the engine must have one for the format to be offered,
    // ' '-separated, the converter's own choice first; empty: every engine has them.
    const char *Encoders = "";
    // The language files' key of its entry in the file dialogs; 0: FilterName in every language.
    int FilterTextKey = 0;
    TSubtitleRoom Subtitles = TSubtitleRoom::None;
};

// The words for an output whose extension is none of the rows'.
inline constexpr const char *OtherFormatWords = "-qscale {qscale} -acodec copy";

inline constexpr std::array<TOutputFormat, 11> OutputFormats{{
    {"mp4", "MP4", "Mpeg4", "video/mp4", true, true,
     "-threads 0 -cqp {cqp} -vcodec libx264 -acodec libfaac -ab {audio-a}kb", "", "mp4", "libx264", "aac", true,
     false, true, "", 13166, TSubtitleRoom::Text},
    {"flv", "FLV", "Flash Video", "video/x-flv", true, true,
     "-threads 0 -cqp {cqp} -vcodec libx264 -acodec libfaac -ab {audio-a}kb", "", "flv", "flv", "", false, false, false, "", 13167},
    {"mkv", "MKV", "Matroska Video", "video/x-matroska", true, true,
     "-threads 0 -cqp {cqp} -vcodec libx264 -acodec libfaac -ab {audio-a}kb", "", "matroska", "libx264", "", false,
     false, false, "", 13168, TSubtitleRoom::All},
    {"mpg", "MPG", "MPEG", "video/mpeg", true, true, "-qscale {qscale} -f vcd -ab {audio-b}kb", "", "mpeg",
     "mpeg1video", "mp2", false, false, false, "", 13169},
    {"avi", "AVI", "AVI", "video/x-msvideo;video/vnd.avi", true, true,
     "-qscale {qscale} -f avi -acodec libmp3lame -ab {audio-b}kb", "", "avi", "mpeg4", "libmp3lame", false, true, false, "", 13170},
    {"mov", "MOV", "QuickTime", "video/quicktime", true, true, "-qscale {qscale} -f mov -acodec libfaac -ab {audio-a}kb",
     "", "mov", "libx264", "aac", true, false, true, "", 13171, TSubtitleRoom::Text},
    {"wmv", "WMV", "Windows Media", "video/x-ms-wmv;video/x-ms-asf", true, true,
     "-qscale {qscale} -vcodec wmv2 -acodec wmav2 -ab {audio-a}kb", "", "asf", "msmpeg4v3", "wmav2", false, false, false, "", 13172},
    {"3gp", "3GP", "3GP", "video/3gpp", true, false,
     "-qscale {qscale} -vcodec h263 -acodec libfaac -ac 1 -ar 8000 -ab 32kb", "176x144", "3gp", "h263", "aac", true,
     false, true, "", 13173},
    {"mp3", "MP3", "MP3", "audio/mpeg", false, false, "-acodec libmp3lame -ab {audio-b}kb", "", "mp3", "",
     "libmp3lame", false, false, false, "", 13174},
    // AV1 at a desktop speed; the converter front makes it VP9 where the engine has no AV1 encoder.
    {"webm", "WebM", "WebM", "video/webm", true, true,
     "-crf {crf-av1} -vcodec libsvtav1 -preset 8 -acodec libopus -ab {audio-a}kb", "", "webm", "libvpx-vp9", "libopus",
     true, false, false, "libsvtav1 libvpx-vp9", 13175},
    // The converter front lowers the frame rate and width and makes the palette from the clip.
    {"gif", "GIF", "GIF", "image/gif", false, false, "-an -loop 0", "", "gif", "gif", "", false, false, false, "gif", 13176},
}};

// The row for an extension, given lower-case without its dot; none for another.
constexpr const TOutputFormat *FormatOfExtension(std::string_view Extension)
{
    for (const TOutputFormat &Format : OutputFormats)
        if (Extension == Format.Extension)
            return &Format;
    return nullptr;
}

// The row whose extension the engine writes with this muxer.
constexpr const TOutputFormat *FormatOfMuxer(std::string_view Muxer)
{
    for (const TOutputFormat &Format : OutputFormats)
        if (Muxer == Format.Muxer)
            return &Format;
    return nullptr;
}

// A settings file's number for a format and back; -1 and none stand for no format.
constexpr const TOutputFormat *FormatOfStoredIndex(int Index)
{
    return Index >= 0 && Index < static_cast<int>(OutputFormats.size()) ? &OutputFormats[Index] : nullptr;
}

constexpr int StoredIndexOf(const TOutputFormat *Format)
{
    return Format ? static_cast<int>(Format - OutputFormats.data()) : -1;
}

} // namespace rendolia
