// The hooks of the park airport's file reading.
#include "airportparking/park_file_hooks.h"

#include <utility>

namespace {

ParkFileHooks installedHooks;

}  // namespace

void gf_setParkFileHooks(ParkFileHooks hooks) { installedHooks = std::move(hooks); }

const ParkFileHooks& gf_parkFileHooks() { return installedHooks; }

void gf_resetParkFileHooks() { installedHooks = {}; }
