// Static aircraft at the park airport's stands. No park airport's stands are loaded, so no
// aircraft stand there, none is planned and nothing was learned.
#include "traffic/static_aircraft.h"

void gf_removeAllParking() {}

void gf_prepareNextStatic() {}

void gf_resetStaticAdjustment() {}

// Without a static parking plan there is nothing to adjust, and no collision is looked for yet.
void gf_adjustParking() {}

void gf_checkUserAirCollisions() {}

void gf_checkUserGroundCollisions() {}
