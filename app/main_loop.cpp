// The worker's main loop.
#include "app/main_loop.h"

#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "platform/ui/window_layer.h"

#include <atomic>

namespace {

// The manual range to go back to when AUTO_RANGE is switched off; 0 until first remembered, which
// stands for RANGE's default.
std::atomic<std::int32_t> rememberedRange{0};

}  // namespace

// The loop keeps no counters yet.
void gf_resetMainLoop() {}

// No main loop runs yet, so no per-second pass has been made.
std::int32_t gf_perSecondPassCount() { return 0; }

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
    ui::gf_enableControl(settings::RANGE.window, !settings::AUTO_RANGE.value.load());
}
