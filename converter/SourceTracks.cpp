/*
 * Prints a source's sound and subtitle tracks on standard output, one line of tab-separated
 * columns each. DescribeTracks finds the probe and runs it on the source, then hands its answer to
 * TrackListing, which reads it through ReadProbeStreams so that a stream listed twice gives one
 * line.
 */
#include "SourceTracks.h"

#include "EngineLookup.h"
#include "SourceProbe.h"

#include <cstdio>
#include <sys/stat.h>

namespace rendolia::front {

namespace {

// A missing key reads as an empty value. Tabs and line breaks become blanks, as a title holding
// one would shift the columns or split the track's line.
std::string FieldOf(const TStreamFields &Fields, const char *Key)
{
    const auto Found = Fields.find(Key);
    if (Found == Fields.end())
        return std::string();
    std::string Value = Found->second;
    for (char &C : Value)
        if (C == '\t' || C == '\n' || C == '\r')
            C = ' ';
    return Value;
}

} // namespace

std::vector<std::string> TrackProbeArguments(const std::string &Source)
{
    return {"-v", "error", "-show_entries",
            "stream=index,codec_type,codec_name,channels:stream_tags=language,title:stream_disposition=default",
            "-of", "compact=p=0", "-i", Source};
}

std::string TrackListing(const std::string &ProbeListing)
{
    std::string Listing;
    for (const TStreamFields &Fields : ReadProbeStreams(ProbeListing)) {
        const std::string Kind = FieldOf(Fields, "codec_type");
        const std::string Index = FieldOf(Fields, "index");
        if ((Kind != "audio" && Kind != "subtitle") || Index.empty()
            || Index.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string Channels = FieldOf(Fields, "channels");
        // A subtitle has no channel count, so its column holds "0" rather than standing empty.
        const bool Counted = !Channels.empty() && Channels.find_first_not_of("0123456789") == std::string::npos;
        // A default stereo track gives, between tabs: 1, audio, aac, 2, 1, eng, Main. The last two
        // columns may be empty, but their tabs stay.
        Listing += Index + '\t' + Kind + '\t' + FieldOf(Fields, "codec_name") + '\t' + (Counted ? Channels : "0")
                   + '\t' + (FieldOf(Fields, "disposition:default") == "1" ? "1" : "0") + '\t'
                   + FieldOf(Fields, "tag:language") + '\t' + FieldOf(Fields, "tag:title") + '\n';
    }
    return Listing;
}

int DescribeTracks(const std::string &Engine, const char *SearchPath, const std::string &Source)
{
    // A pipe or a device would give the probe what it must not take.
    struct stat Info {};
    if (stat(Source.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) {
        std::fprintf(stderr, "ffmpeg: the source to describe is no regular file\n");
        return 1;
    }
    const std::string Probe = FindProbe(Engine, SearchPath);
    if (Probe.empty()) {
        std::fprintf(stderr, "ffmpeg: no probe found beside the conversion engine\n");
        return 1;
    }
    const std::optional<std::string> Answer =
        RunForOutput(Probe, TrackProbeArguments(Source), std::chrono::steady_clock::now() + ProbeTimeLimit);
    if (!Answer) {
        std::fprintf(stderr, "ffmpeg: the probe could not read the source\n");
        return 1;
    }
    const std::string Listing = TrackListing(*Answer);
    // A source without such tracks prints nothing and still returns 0. The flush counts too, since
    // buffered output may fail only there.
    return std::fwrite(Listing.data(), 1, Listing.size(), stdout) == Listing.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace rendolia::front
