// Static aircraft at the park airport's stands.
#include "traffic/static_aircraft.h"

// No park airport is chosen, so no aircraft stand there and nothing was learned.
void gf_removeAllParking() {}
