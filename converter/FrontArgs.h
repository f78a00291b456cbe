#pragma once

#include <string>
#include <vector>

namespace rendolia::front {

// Rewrites the converter's argument list (without the program name) for the
// engine in use today: "-cqp N" becomes "-qp N", the encoder "libfaac" becomes
// "aac", a bit rate such as "160kb" becomes "160k", and an odd "-s" width or
// height is rounded down to even. Before the output path (the last word) it
// adds, each only where the line sets none of its own: an even-sides crop for
// encoders that refuse an odd source size, "-pix_fmt yuv420p" for H.264 and
// "-ac 2" for sound encoders that take no more than two channels, so that
// sources as users have them convert and play on common players. The value
// of "-i" and every other word pass unchanged.
std::vector<std::string> RewriteArguments(const std::vector<std::string> &Arguments);

} // namespace rendolia::front
