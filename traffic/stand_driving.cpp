// Driving onto a stand. No stands are loaded yet, so no aircraft drives to one and no static
// aircraft stands anywhere to make way.
#include "traffic/stand_driving.h"

void gf_checkArrivalAtStand(LiveAircraft& /*ac*/) {}

void gf_makeWay(LiveAircraft& /*ac*/, const FoundStand& /*stand*/) {}

void gf_applyCargoRule(LiveAircraft& /*ac*/) {}
