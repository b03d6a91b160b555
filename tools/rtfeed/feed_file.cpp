// Reading timed feed files.
#include "tools/rtfeed/feed_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rtfeed {

namespace {

// Turns the text of a timed feed file into datagrams sorted by offset. The whole file is read into
// memory and cut into lines, and each line is split at its first blank into offset and datagram. A
// line that cannot be used is noted in problems and parsing goes on, while a short traffic line is
// kept and noted in warnings. The parser for seconds also serves the command line options.
bool lf_isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view lf_trimLeft(std::string_view text) {
    while (!text.empty() && lf_isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// What the program will make of a datagram it is sent; an empty text when it reads it.
std::string lf_datagramWarning(std::string_view datagram, FeedKind kind) {
    if (kind == FeedKind::Traffic) {
        // There is one field more than there are commas, so 28 commas just reach the minimum of
        // 29.
        const auto fields = std::count(datagram.begin(), datagram.end(), ',') + 1;
        if (fields < minTrafficFields) {
            return "a traffic line of " + std::to_string(fields) +
                   " comma-separated fields (the program drops lines of fewer than " +
                   std::to_string(minTrafficFields) + ")";
        }
    }
    return {};
}

}  // namespace

bool gf_parseSeconds(std::string_view text, double& value) {
    // from_chars would take a leading minus, and no caller wants a negative time.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return false;
    }
    double parsed = 0.0;
    // Fixed format knows no exponent: on "1e3" it stops after the 1, and the test of end then
    // refuses the text. "inf" and "nan" do parse, hence the isfinite test.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

FeedFile gf_parseFeedText(std::string_view text, FeedKind kind) {
    FeedFile file;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos; emptying the text then ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and comment lines are skipped, so the reported numbers match the
        // file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view content = lf_trimLeft(line);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        std::size_t split = 0;
        while (split < content.size() && !lf_isBlank(content[split])) {
            ++split;
        }
        const std::string_view offsetText = content.substr(0, split);
        // Only the blanks in front are dropped; trailing ones belong to the datagram and are sent.
        const std::string_view datagram = lf_trimLeft(content.substr(split));
        TimedLine timed;
        timed.lineNumber = lineNumber;
        if (!gf_parseSeconds(offsetText, timed.offset)) {
            file.problems.push_back("line " + std::to_string(lineNumber) + ": offset \"" + std::string(offsetText) +
                                    "\" is not a number of seconds");
            continue;
        }
        if (datagram.empty()) {
            file.problems.push_back("line " + std::to_string(lineNumber) + ": no datagram after the offset");
            continue;
        }
        if (std::string warning = lf_datagramWarning(datagram, kind); !warning.empty())
            file.warnings.push_back("line " + std::to_string(lineNumber) + ": " + warning);
        timed.text = std::string(datagram);
        file.lines.push_back(std::move(timed));
    }
    std::stable_sort(file.lines.begin(), file.lines.end(),
                     [](const TimedLine& a, const TimedLine& b) { return a.offset < b.offset; });
    return file;
}

FeedFile gf_readFeedFile(const std::string& path, FeedKind kind) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return gf_parseFeedText(content.str(), kind);
}

}  // namespace rtfeed
