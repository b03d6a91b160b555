// The destination edit field's effect.
#include "app/edit_fields.h"

#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/worker_requests.h"

#include <fmt/format.h>

// No edit field is made yet: the destination is stored and handed to the worker.
void gf_setDestination(const std::string& icao, double lat, double lon) {
    settings::DESTINATION.setAndSave(icao);
    gf_showNotice(fmt::format("New destination: {}", icao), true);
    gf_requestDestinationFirst(DestinationRequest{icao, lat, lon});
}
