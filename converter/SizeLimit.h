#pragma once

#include "InputCut.h"

#include <optional>
#include <string>
#include <vector>

namespace rendolia::front {

// Takes the program's size limit ("-rendolia-size-limit <bytes>") off the
// line, so that the engine never sees it: the limit, or nothing when the line
// has none or its value is no whole number above zero.
std::optional<unsigned long long> TakeSizeLimit(std::vector<std::string> &Arguments);

// What a plan for a size limit starts from.
struct TSizeInputs {
    double Duration = 0; // seconds
    unsigned long long Limit = 0;
    bool Picture = false; // the output has a picture
    bool Sound = false;
    int Width = 0; // the output's frame as the line asks for it
    int Height = 0;
    double FrameRate = 25;
    int SoundRate = 0;          // kbit/s the line asks for; 0: none named
    bool FewBitsPerPixel = false; // an encoder that holds up at fewer bits per pixel (H.264)
};

struct TSizePlan {
    bool Fits = false;  // false: the limit leaves too little for the output
    double TotalRate = 0; // kbit/s for the whole output, container aside
    int VideoRate = 0;  // kbit/s
    int SoundRate = 0;
    int Width = 0; // the frame to encode
    int Height = 0;
    bool Smaller = false; // smaller than the line asked for
};

// The rates and frame that fill the limit: room for the container first, the
// sound lowered in steps of the MP3 rates for small budgets, the rest for the
// picture; a frame that would get too few bits per pixel shrinks in steps that
// keep its shape, with even sides.
TSizePlan PlanSize(const TSizeInputs &Inputs);

// The rate in kbit/s at which the bytes given fill the duration.
double RateOf(unsigned long long Bytes, double Duration);

// A generous guess of the output's size from the line's quality words
// ("-cqp N", "-qscale N") and the sound rate, so that a line that already fits
// runs unchanged; nothing when the line sets no quality it knows. Generous
// from busy pictures: a still one takes far less, which a trial shows.
std::optional<double> PlainSizeGuess(const std::vector<std::string> &Arguments, const TSizeInputs &Inputs);

// What a trial of the plain line made: its picture's packets, key frames
// apart.
struct TTrialPackets {
    int Keys = 0;
    double KeyBytes = 0;
    int Others = 0;
    double OtherBytes = 0;
};

// The plain line's picture alone for Length seconds from Start, quietly, into
// Output: a trial that measures what the whole would take.
std::vector<std::string> TrialWords(const std::vector<std::string> &Arguments, const std::string &VideoEncoder,
                                    double Start, double Length, const std::string &Output);
// The probe's "size,flags" listing of a trial's packets; nothing when it
// lists none or something else.
std::optional<TTrialPackets> CountTrialPackets(const std::string &Listing);
// The bytes of the whole output's picture from trials of Slices slices,
// TrialSeconds in all, of a source of Duration seconds: the key frames each
// slice starts on counted once, as the whole has them.
double PictureFromTrial(const TTrialPackets &Packets, int Slices, double TrialSeconds, double Duration);

// The converter's line with the quality words turned into the plan's rates
// and, where the plan shrinks it, its frame size.
std::vector<std::string> WithRates(const std::vector<std::string> &Arguments, const TSizePlan &Plan);

// The first of two passes: the whole line into Scratch, its statistics in
// PassLog. The sound and the container stay, as they decide which frames the
// second pass makes (a sound that starts first makes a container of even
// frames repeat the first picture), and the two passes must make the same.
std::vector<std::string> FirstPass(const std::vector<std::string> &WithRates, const std::string &PassLog,
                                   const std::string &Scratch);
// The second: into the output, from the first pass's statistics.
std::vector<std::string> SecondPass(const std::vector<std::string> &WithRates, const std::string &PassLog);

// The picture's encoder for the line: the one it names, else its format's.
std::string VideoEncoderOf(const std::vector<std::string> &Arguments);

// Runs the conversion so that its output ends under Limit bytes: unchanged
// where a guess says it fits and the result shows it does, else with rates
// from the source's duration, in two passes where the encoder has them,
// measured and made again at a lower rate when over (at most twice). Tells the
// program on standard error, one line each: "rendolia: pass K of N" before
// each engine run, "rendolia: frame made smaller: WxH", and, when the limit
// cannot be met at all, "rendolia: size limit: <seconds> <bytes> <kbit/s>"
// with no engine started. Overwrite is the engine's word for the output. The
// exit status: the engine's for a failed run, 1 when the output stays over the
// limit (it is then emptied, or removed where the front made it). With a cut,
// the part is what must fit: its length counts, and each run takes the part.
int RunWithinSize(const std::string &Engine, const char *SearchPath, const std::vector<std::string> &Arguments,
                  unsigned long long Limit, const std::string &Overwrite, const TInputCut &Cut = {});

} // namespace rendolia::front
