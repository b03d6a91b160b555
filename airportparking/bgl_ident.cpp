// Decoding and checking ICAO idents.
#include "airportparking/bgl_ident.h"

#include "aircraftdata/airport_table.h"
#include "airportparking/airport_scan_log.h"
#include "foundation/fixed_code.h"
#include "foundation/text_helpers.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Unpacks an ident from its packed number into text, then checks the text against the airports
// database. Each failure comes back as unsupported together with the text read so far.
constexpr std::uint32_t identBase = 38;

}  // namespace

IcaoIdent gf_decodeIcaoIdent(std::uint32_t value) {
    std::string text;
    bool validDigits = true;
    // Digits come out last character first, hence the reversal below. For 905868 the remainders
    // are 24, 12, 19 and 16, which read "MAHE" and reverse to "EHAM". A value of 0 gives an empty
    // text, which the length check rejects.
    for (std::uint32_t rest = value >> 5; rest > 0; rest /= identBase) {
        const std::uint32_t digit = rest % identBase;
        if (digit < 2) {
            validDigits = false;
            text += digit == 0 ? ' ' : '?';
        } else if (digit < 12) {
            text += static_cast<char>('0' + (digit - 2));
        } else {
            text += static_cast<char>('A' + (digit - 12));
        }
    }
    std::reverse(text.begin(), text.end());
    if (!validDigits) return {std::move(text), false};
    return gf_checkIcaoIdent(text);
}

IcaoIdent gf_checkIcaoIdent(std::string_view text) {
    if (text.size() != 3 && text.size() != 4) return {std::string(text), false};
    std::string upper(text);
    for (char& c : upper) c = gf_toUpperByte(c);
    // Three characters are never supported, and leave before a four-character code is built.
    if (upper.size() != 4) return {std::move(upper), false};
    if (gf_isSupportedAirport(FixedCode<4>(upper))) return {std::move(upper), true};
    gf_addScanLogLine(fmt::format("{} is not an airport supported by RealTraffic ", upper));
    return {std::move(upper), false};
}
