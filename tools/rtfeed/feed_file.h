// Timed feed files: one datagram per line, each after its offset in seconds from the
// start ("12.5 <datagram>"); blank lines and lines starting with # are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rtfeed {

enum class FeedKind { Traffic, Weather };

struct TimedLine {
    double offset = 0.0;  // seconds of replay time
    std::string text;     // the datagram, exactly as it stands after the offset
    int lineNumber = 0;
};

struct FeedFile {
    std::vector<TimedLine> lines;       // in order of offset; equal offsets keep file order
    std::vector<std::string> problems;  // "line N: ..." for every line that was left out
    std::vector<std::string> warnings;  // "line N: ..." for lines replayed that the program drops
};

// The program reads traffic lines of 29 or more comma-separated fields and drops shorter ones;
// they are replayed all the same, so that its drop rules can be tried, with a warning.
inline constexpr int minTrafficFields = 29;

FeedFile gf_parseFeedText(std::string_view text, FeedKind kind);
// Throws std::runtime_error "cannot read <path>" when the file cannot be opened.
FeedFile gf_readFeedFile(const std::string& path, FeedKind kind);

// A plain decimal number; nothing may follow it.
bool gf_parseSeconds(std::string_view text, double& value);

}  // namespace rtfeed
