// Helpers of the world's objects.
#include "tools/simhost/sim_object.h"

#include <algorithm>
#include <cctype>

namespace simhost {

// Tests an aircraft for ground contact and folds names; an AI object resting at 5 ft is grounded
// up to 6 ft.
bool gf_onGround(const SimObject& object, double groundAltitudeFt) {
    if (object.isUser) return object.userOnGround;
    return object.altitudeFt - groundAltitudeFt <= object.staticCgFt + 1.0;
}

std::string gf_upperAscii(std::string_view text) {
    std::string out(text);
    // std::toupper is undefined for negative char values, hence the unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

}  // namespace simhost
