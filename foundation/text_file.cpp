// Line splitting, stream reading and text file writing.
#include "foundation/text_file.h"

#include "foundation/text_conversion.h"

#include <fstream>
#include <stdexcept>

namespace {

// Turns streams into lines and lines into files. The readers take the rest of a stream in one
// piece and end in gf_splitLines, which appends to the caller's vector; TextFile::readAll clears
// its own list first. Files are opened in binary mode both ways, so line ends pass unchanged.
std::string lf_readWhole(std::istream& stream) {
    const auto start = stream.tellg();
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.seekg(start);
    // A failed tellg gives -1, so a stream that cannot tell its position reads as empty.
    if (start < 0 || end <= start) return {};
    std::string bytes(static_cast<std::size_t>(end - start), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer to the bytes really read, or a short read would leave zero bytes at the end.
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return bytes;
}

}  // namespace

bool gf_openForReading(std::ifstream& in, const std::filesystem::path& path) {
    std::error_code error;
    // With the error code a missing path does not throw here; the open below then fails.
    if (std::filesystem::is_directory(path, error)) return false;
    in.open(path, std::ios::binary);
    return in.is_open();
}

void gf_splitLines(std::string_view text, std::vector<std::string>& lines) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // Must return before the next line: npos + 1 wraps to 0, and the loop would never end.
        // "a\r\n\nb" gives "a", "" and "b".
        if (feed == std::string_view::npos) return;
        text.remove_prefix(feed + 1);
    }
}

void gf_readStreamLines(std::istream& stream, std::vector<std::string>& lines) {
    gf_splitLines(lf_readWhole(stream), lines);
}

void gf_readUtf16Lines(std::istream& stream, std::vector<std::string>& lines, Utf16Order orderWithoutMark) {
    const std::string bytes = lf_readWhole(stream);
    if (bytes.size() % 2 != 0) throw std::runtime_error("UTF-16 text with an odd number of bytes");
    Utf16Order order = orderWithoutMark;
    std::size_t start = 0;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            order = Utf16Order::littleEndian;
            start = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            order = Utf16Order::bigEndian;
            start = 2;
        }
    }
    std::wstring units;
    units.reserve((bytes.size() - start) / 2);
    // The size is even and a mark takes two bytes, so i + 1 stays inside.
    for (std::size_t i = start; i < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        units += static_cast<wchar_t>(order == Utf16Order::littleEndian ? (b << 8) | a : (a << 8) | b);
    }
    // The conversion finishes before a line is appended, so invalid UTF-16 leaves the list as it
    // was.
    gf_splitLines(wide_to_utf8(units), lines);
}

TextFileLines TextFile::readAll(std::size_t capacityHint) {
    lines.clear();
    std::ifstream in;
    if (!gf_openForReading(in, path)) return {{}, "open_failed"};
    if (lines.capacity() < capacityHint) lines.reserve(capacityHint);
    gf_readStreamLines(in, lines);
    // The result views this object's own list: it holds until the list changes or the object goes.
    return {lines, {}};
}

bool gf_writeTextFile(std::string_view text, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.put('\n');
    // Closing flushes the buffer, so a failed write may show up only after it.
    out.close();
    return !out.fail();
}

bool gf_writeLines(const std::vector<std::string>& lines, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) {
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.put('\n');
    }
    out.close();
    return !out.fail();
}
