// Charset detection and reading a file's lines by its charset.
#include "foundation/charset.h"

#include "foundation/shell_state/message_line.h"
#include "foundation/text_conversion.h"
#include "foundation/text_file.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

// Guesses a text file's encoding from its first bytes, and reads a file's lines as UTF-8 by a
// given encoding. Detection looks for a byte-order mark, then for zero bytes among the first four,
// and last tests a sample as UTF-8, with ANSI as the fallback. Reading is a separate call that
// opens the file afresh and takes the charset as an argument, so the caller carries the result
// from one to the other.
constexpr std::size_t sampleSize = 4096;

// Checks the sample as UTF-8; a sequence cut by the end of the sample counts as a fault only
// when the sample is the whole file.
bool lf_isUtf8Sample(std::string_view sample, bool wholeFile) {
    std::size_t i = 0;
    while (i < sample.size()) {
        const auto lead = static_cast<unsigned char>(sample[i]);
        std::size_t more = 0;
        // These bounds hold for the second byte of a sequence only; later bytes are checked
        // against 0x80 to 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only begin overlong forms, so they end in the refusal below, as do
        // stray continuation bytes and leads above 0xF4.
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            // F4 90 would already lie above U+10FFFF, the last code point.
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            // A lead byte E2 at index 4095 of a full sample wants index 4096: accepted when the
            // file goes on, refused when it ends there.
            if (i + k >= sample.size()) return !wholeFile;
            const auto b = static_cast<unsigned char>(sample[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        i += more + 1;
    }
    return true;
}

// The path for a message even when its name is not valid text.
std::string lf_pathText(const std::filesystem::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return gf_ansiToUtf8(path.native());
    }
}

// Relies on the order of the enum's values: noneFound is the one named value outside the range.
bool lf_isReadable(Charset charset) { return charset >= Charset::ansi && charset <= Charset::utf8WithoutBom; }

void lf_readByCharset(Charset charset, std::ifstream& in, std::vector<std::string>& lines) {
    switch (charset) {
        case Charset::unicode:
            gf_readUtf16Lines(in, lines, Utf16Order::littleEndian);
            return;
        case Charset::unicodeBigEndian:
            gf_readUtf16Lines(in, lines, Utf16Order::bigEndian);
            return;
        case Charset::utf8WithBom:
        case Charset::utf8WithoutBom:
            gf_readStreamLines(in, lines);
            return;
        case Charset::ansi: {
            std::vector<std::string> raw;
            raw.reserve(2048);
            gf_readStreamLines(in, raw);
            lines.reserve(raw.size());
            for (const std::string& line : raw) lines.push_back(gf_ansiToUtf8(line));
            return;
        }
        default:
            return;
    }
}

}  // namespace

std::string_view gf_charsetName(Charset charset) {
    static const std::map<Charset, std::string_view> names = {
        {Charset::ansi, "ANSI"},
        {Charset::unicode, "Unicode"},
        {Charset::unicodeBigEndian, "Unicode_big_endian"},
        {Charset::utf8WithBom, "UTF8_with_BOM"},
        {Charset::utf8WithoutBom, "UTF8_without_BOM"},
        {Charset::noneFound, "none_found"},
    };
    const auto found = names.find(charset);
    if (found == names.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

Charset gf_detectCharset(const std::filesystem::path& path) {
    std::ifstream in;
    if (!gf_openForReading(in, path)) return Charset::noneFound;
    // One byte more than the sample tells whether the sample is the whole file.
    std::string head(sampleSize + 1, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A short file leaves padding zeros in the buffer; uncut, they would pass for the zero bytes
    // of UTF-16.
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t n = std::min<std::size_t>(head.size(), 4);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };

    if (n >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return Charset::utf8WithBom;
    if (n >= 2) {
        if (byte(0) == 0xFF && byte(1) == 0xFE) return Charset::unicode;
        if (byte(0) == 0xFE && byte(1) == 0xFF) return Charset::unicodeBigEndian;
        // Latin letters in little endian have their zeros at odd places: "Hi" is 48 00 69 00. Four
        // zero bytes match both tests and count as little endian, which is asked first.
        if (byte(1) == 0 && (n <= 3 || byte(3) == 0)) return Charset::unicode;
        if (byte(0) == 0 && (n <= 3 || byte(2) == 0)) return Charset::unicodeBigEndian;
    }
    const bool wholeFile = head.size() <= sampleSize;
    const std::string_view sample = std::string_view(head).substr(0, sampleSize);
    // An empty file passes the check and counts as UTF-8 without a mark, as does plain ASCII.
    return lf_isUtf8Sample(sample, wholeFile) ? Charset::utf8WithoutBom : Charset::ansi;
}

bool gf_readLinesByCharset(Charset charset, const std::filesystem::path& path, std::vector<std::string>& lines) {
    lines.clear();
    try {
        // For noneFound the notice names "none_found"; for a value outside the enum gf_charsetName
        // itself throws, and its text is shown instead.
        if (!lf_isReadable(charset)) {
            throw std::runtime_error(
                fmt::format("file {} has unknown charset: {}", lf_pathText(path), gf_charsetName(charset)));
        }
        std::ifstream in;
        if (!gf_openForReading(in, path)) return false;
        lf_readByCharset(charset, in, lines);
        return true;
    } catch (const std::exception& error) {
        // Drops the lines read before the exception, so a failed call leaves no partial result.
        lines.clear();
        gf_showNotice(fmt::format("Read failed for '{}': {}", lf_pathText(path), error.what()), true);
        return false;
    }
}
