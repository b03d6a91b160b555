// The static-refresh announcement.
#include "app/static_refresh.h"

#include "app/resources.h"
#include "foundation/setting_controls.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/text_helpers.h"

#include <fmt/format.h>

// Disables the parking controls, tells the user when the refresh is due and sets the worker's
// request flag.
void gf_announceStaticRefresh(std::int32_t secondCount) {
    gf_disableParkingControls();
    // For counts from 0 up the result is 1 to 15: 32 gives 45 - 32 = 13, and 30 gives a full 15.
    const std::int32_t seconds = (secondCount / 15 + 1) * 15 - secondCount;
    if (seconds > 0)
        gf_showNotice(
            fmt::format("{} will update static parking in {} second{} ...", productTitle, seconds, gf_plural(seconds)));
    staticRefreshRequest.store(true);
}
