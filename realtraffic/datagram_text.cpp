// Control characters out of datagram texts.
#include "realtraffic/datagram_text.h"

#include <algorithm>

namespace {

// Control characters are found and replaced byte by byte; the unsigned cast keeps bytes from 0x80
// up, such as UTF-8 parts, from counting as negative.
bool lf_isControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

}  // namespace

bool gf_hasControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), lf_isControl); }

std::string gf_printableText(std::string_view text) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), lf_isControl, '?');
    return out;
}
