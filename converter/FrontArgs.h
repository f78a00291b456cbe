#pragma once

#include "SourceDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace rendolia::front {

// Rewrites the converter's argument list (without the program name) for the
// engine in use today: "-cqp N" becomes "-qp N", the encoder "libfaac" becomes
// "aac", a bit rate such as "160kb" becomes "160k", and an odd "-s" width or
// height is rounded down to even. Before the output path (the last word) it
// adds, each only where the line sets none of its own: an even-sides crop for
// encoders that refuse an odd source size, "-pix_fmt yuv420p" for H.264,
// "-ac 2" for sound encoders that take no more than two channels, and at a
// chosen size the picture scaled to fit inside it with square pixels and even
// sides, the engine's "-s" taken off (MPEG-1 and H.263, which need the whole
// frame, keep it with the rest filled black), so that sources as users have
// them convert and play on common players. With a description of the
// source it adds what that source needs: the picture and sound to take where
// it has several (as described; a pair of mono tracks joined as one stereo
// track), a deinterlacer, a tone-map to
// BT.709, a legal MPEG-1 frame rate, size or sample rate, a sample rate that
// players take, a cover picture turned into plain video, an AVI sound
// start padded to the picture's, a picture smaller than its encoder takes
// framed in black, and a slow picture into ASF written at a rate whose last
// frame ends near the source's end. MP4, MOV and 3GP get their index before the
// media, and each of the table's formats the source's tags with its creation
// date. The program's choice of tracks (FrontInterface.h) is taken off the
// line and becomes the maps of the picture, that sound and those subtitles.
// The value of "-i" and every other word pass unchanged.
std::vector<std::string> RewriteArguments(const std::vector<std::string> &Arguments,
                                          const std::optional<TSourceDescription> &Source = std::nullopt);

// The line for an engine without an AV1 encoder: "-vcodec libsvtav1" becomes
// VP9 at constant quality and a like speed; the line unchanged when it names
// no AV1.
std::vector<std::string> WithoutAv1(const std::vector<std::string> &Arguments);

// The source worth describing before the run: the value of the line's one
// "-i", when the line begins with it and some source could change the
// rewrite; nothing otherwise.
std::optional<std::string> SourceToDescribe(const std::vector<std::string> &Arguments);

// The index of the sound the program chose on the line; -1 for none.
int ChosenSound(const std::vector<std::string> &Arguments);

// The source most lines are for: a progressive picture of ordinary colour,
// size and rate, with sound at 48 kHz and no cover. The engine starts with
// its rewrite while the real source is read.
TSourceDescription LikelySource();

} // namespace rendolia::front
