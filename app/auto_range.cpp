// The remembered range of AUTO_RANGE.
#include "app/auto_range.h"

#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"

#include <atomic>
#include <cstdint>

namespace {

// 0 until first remembered, which stands for RANGE's default.
std::atomic<std::int32_t> rememberedRange{0};

}  // namespace

// The range follows the flight only once the main loop chooses it; until then switching
// AUTO_RANGE on keeps the current range.
void gf_applyAutoRange() {
    if (settings::AUTO_RANGE.value.load()) {
        rememberedRange.store(settings::RANGE.value.load());
    } else {
        const std::int32_t remembered = rememberedRange.load();
        gf_setRange(remembered != 0 ? remembered : settings::RANGE.defaultValue);
        gf_clearNotice();
    }
    gf_enableControlOf(settings::RANGE, !settings::AUTO_RANGE.value.load());
}

void gf_resetAutoRange() { rememberedRange.store(0); }
