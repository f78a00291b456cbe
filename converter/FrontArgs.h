#pragma once

#include <string>
#include <vector>

namespace rendolia::front {

// Rewrites the converter's argument list (without the program name) for the
// engine in use today: "-cqp N" becomes "-qp N", the encoder "libfaac" becomes
// "aac", a bit rate such as "160kb" becomes "160k", and an odd "-s" width or
// height is rounded down to even. The value of "-i" and every other word pass
// unchanged.
std::vector<std::string> RewriteArguments(const std::vector<std::string> &Arguments);

} // namespace rendolia::front
